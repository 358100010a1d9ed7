#pragma once

// Reading what the report window (tests/launch/reportwindow.cpp) wrote down about itself.

#include <QFile>
#include <QMap>
#include <QString>

/// What the report window at path wrote down last, by key: pid, token, maximized, active.
inline QMap<QString, QString> readWindowReport(const QString &path)
{
    QMap<QString, QString> values;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        for (const QString &line : QString::fromUtf8(file.readAll()).split(u'\n'))
            if (const qsizetype equals = line.indexOf(u'='); equals > 0)
                values.insert(line.left(equals), line.mid(equals + 1));
    return values;
}

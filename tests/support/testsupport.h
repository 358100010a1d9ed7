#pragma once

// Small helpers that several tests share.

#include "programstarter.h"

#include <QByteArray>
#include <QFile>
#include <QStringList>
#include <QTest>

/// The bytes of the file at path, or "<missing>".
inline QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

/// Writes bytes as the file at path.
inline void put(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

/// Records what would be started instead of starting it.
class RecordingStarter : public ProgramStarter {
public:
    bool start(const QString &commandLine) override
    {
        started.append(commandLine);
        return true;
    }
    QStringList started;
};

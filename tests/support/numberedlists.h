#pragma once

// Lists of numbered entries, "Button 1", "Button 2", …, as entries and as the list file that
// holds them.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

/// count entries, each prefix and its number, numbered from first on.
inline QStringList numberedEntries(QByteArrayView prefix, int count, int first = 1)
{
    const QString text = QString::fromUtf8(prefix);
    QStringList entries;
    entries.reserve(count);
    for (int number = first; number < first + count; ++number)
        entries.append(text + QString::number(number));
    return entries;
}

/// The list file of numberedEntries(prefix, count, first): one line each, ended by CR LF.
inline QByteArray numberedListFile(QByteArrayView prefix, int count, int first = 1)
{
    QByteArray bytes;
    for (int number = first; number < first + count; ++number)
        bytes.append(prefix).append(QByteArray::number(number)).append("\r\n");
    return bytes;
}

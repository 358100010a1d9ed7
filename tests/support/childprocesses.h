#pragma once

// Reading this process's children from /proc, for the tests of program start on Linux.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>

#include <unistd.h>

enum class Zombies { Counted, Left };

/// The children of this process that run the program named command. Children that have ended
/// but are not yet reaped count only with Zombies::Counted.
inline QList<qint64> childrenRunning(const QByteArray &command, Zombies zombies)
{
    QList<qint64> pids;
    const QByteArray self = QByteArray::number(getpid());
    for (const QString &entry : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat("/proc/" + entry + "/stat");
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // pid (command) state ppid ...
        const QByteArray line = stat.readAll();
        const qsizetype open = line.indexOf(" ("), close = line.lastIndexOf(") ");
        if (open < 0 || close < 0)
            continue;
        const QList<QByteArray> fields = line.mid(close + 2).split(' ');
        if (line.mid(open + 2, close - open - 2) == command && fields.size() > 1 &&
            fields[1] == self && (zombies == Zombies::Counted || fields[0] != "Z"))
            pids.append(entry.toLongLong());
    }
    return pids;
}

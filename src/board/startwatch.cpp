/*
 * Offers two ways to match a window to a watched start: by process or session id, or by
 * application id against names such as appIdsOfProgram() gathers. Both give an index into the
 * starts, or -1. hasEnded() tells when a start is past its time limit or its session is reported
 * dead.
 */
#include "startwatch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <unistd.h>

#include "commandline.h"

qint64 sessionOfProcess(qint64 pid)
{
    const pid_t session = getsid(pid_t(pid));
    return session < 0 ? 0 : session;
}

int startOfProcess(const std::vector<WatchedStart> &starts, qint64 windowPid,
                   const SessionOf &sessionOf)
{
    if (windowPid <= 0)
        return -1;
    for (size_t i = 0; i < starts.size(); ++i)
        if (starts[i].pid == windowPid)
            return int(i);
    // A program may open its window from a child process: with a start of 4000, a window of
    // process 4010 in session 4000 still counts as its own.
    const qint64 session = sessionOf(windowPid);
    for (size_t i = 0; i < starts.size(); ++i)
        if (session != 0 && starts[i].pid == session)
            return int(i);
    return -1;
}

// A window announced before the start, or at the same moment, is not taken for it. Among several
// starts that fit by name, the first in the list wins.
int startOfAppId(const std::vector<WatchedStart> &starts, const QString &appId, quint64 announced)
{
    if (!appId.isEmpty())
        for (size_t i = 0; i < starts.size(); ++i)
            if (starts[i].since < announced && starts[i].names.contains(appId, Qt::CaseInsensitive))
                return int(i);
    // A window that names no program we know of is taken only where it cannot be another's.
    if (starts.size() == 1 && starts.front().since < announced)
        return 0;
    return -1;
}

QStringList appIdsOfProgram(const QString &program)
{
    const QString fileName = QFileInfo(program).fileName();
    QStringList names{fileName};
    // Desktop files that start the same program give the id that toolkits announce.
    for (const QString &folder :
         QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation)) {
        const QDir dir(folder);
        for (const QFileInfo &file :
             dir.entryInfoList({QStringLiteral("*.desktop")}, QDir::Files)) {
            QFile desktopFile(file.filePath());
            if (!desktopFile.open(QIODevice::ReadOnly | QIODevice::Text))
                continue;
            while (!desktopFile.atEnd()) {
                const QString line = QString::fromUtf8(desktopFile.readLine()).trimmed();
                if (!line.startsWith(QLatin1String("Exec=")))
                    continue;
                const QStringList words = splitCommandLine(line.mid(5));
                // Folders are ignored, so /usr/bin/viewer and viewer are the same.
                // completeBaseName() cuts off just the last suffix: org.example.viewer.desktop
                // gives org.example.viewer.
                if (!words.isEmpty() && QFileInfo(words.first()).fileName() == fileName)
                    names.append(file.completeBaseName());
                // Only the first Exec line counts; later ones belong to the entry's extra actions.
                break;
            }
        }
    }
    names.removeDuplicates();
    return names;
}

bool sessionIsAlive(qint64 leader)
{
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool isPid = false;
        entry.toLongLong(&isPid);
        if (!isPid)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        // After the name in parentheses, which may itself hold any character: state, parent,
        // process group, session.
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        // For "4010 (a) b) S 4000 4010 4000" the fields start at S, so index 3 is session 4000.
        if (fields.size() > 3 && fields[3].toLongLong() == leader)
            return true;
    }
    return false;
}

bool hasEnded(const WatchedStart &start, const std::function<bool(qint64)> &sessionAlive,
              int limitMs)
{
    // The age is tested first, which spares the session check once time is up.
    return start.age.hasExpired(limitMs) || !sessionAlive(start.pid);
}

#include "startwatch.h"

#include <QFileInfo>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <unistd.h>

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
    const qint64 session = sessionOf(windowPid);
    for (size_t i = 0; i < starts.size(); ++i)
        if (session != 0 && starts[i].pid == session)
            return int(i);
    return -1;
}

int startOfAppId(const std::vector<WatchedStart> &starts, const QString &appId, quint64 announced,
                 int anonymousWithinMs)
{
    for (size_t i = 0; i < starts.size(); ++i)
        if (starts[i].since < announced && appIdNames(appId, starts[i].names))
            return int(i);
    // A window that names no program we know of is taken only where it cannot be another's:
    // a single start awaited, and only while that start is fresh.
    if (starts.size() == 1 && starts.front().since < announced &&
        !starts.front().age.hasExpired(anonymousWithinMs))
        return 0;
    return -1;
}

bool appIdNames(const QString &appId, const QStringList &names)
{
    if (appId.isEmpty())
        return false;
    if (names.contains(appId, Qt::CaseInsensitive))
        return true;
    // Qt, for one, names a window after the organisation's domain and the file.
    const qsizetype dot = appId.lastIndexOf(u'.');
    return dot > 0 && !names.isEmpty() &&
           QStringView(appId).sliced(dot + 1).compare(names.first(), Qt::CaseInsensitive) == 0;
}

QStringList appIdsOfProgram(const QString &program,
                            const std::function<QStringList(const QString &)> &desktopIds)
{
    QStringList names{QFileInfo(program).fileName()};
    // The desktop files that start the same program give the id that toolkits announce. They
    // were read on a worker: a desktop file may be a pipe, or gigabytes long.
    if (desktopIds)
        names += desktopIds(program);
    names.removeDuplicates();
    return names;
}

namespace {

// Calls seen(pid, session) for each process that still runs; false when /proc cannot be read. A
// process that has ended but is not yet reaped does not count: it can show no window any more.
bool forEachRunningProcess(const std::function<void(qint64 pid, qint64 session)> &seen)
{
    // Plain system calls: this runs on every new window while starts are awaited.
    DIR *folder = opendir("/proc");
    if (!folder)
        return false;
    while (const dirent *entry = readdir(folder)) {
        if (entry->d_name[0] < '1' || entry->d_name[0] > '9')
            continue;
        const std::string path = std::string("/proc/") + entry->d_name + "/stat";
        const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (file < 0)
            continue;
        char text[512];
        const ssize_t size = ::read(file, text, sizeof text - 1);
        ::close(file);
        if (size <= 0)
            continue;
        text[size] = '\0';
        // "pid (command) state ppid pgrp session ...", where the command may hold anything.
        const char *end = std::strrchr(text, ')');
        char state = 0;
        int parent = 0, group = 0, session = 0;
        if (end && std::sscanf(end + 1, " %c %d %d %d", &state, &parent, &group, &session) == 4 &&
            state != 'Z' && state != 'X')
            seen(std::atoll(entry->d_name), session);
    }
    closedir(folder);
    return true;
}

} // namespace

std::optional<QSet<qint64>> runningSessions()
{
    QSet<qint64> sessions;
    if (!forEachRunningProcess([&](qint64, qint64 session) { sessions.insert(session); }))
        return std::nullopt;
    return sessions;
}

QList<qint64> processesOfSession(qint64 leader)
{
    QList<qint64> processes;
    if (!forEachRunningProcess([&](qint64 pid, qint64 session) {
            if (session == leader)
                processes.append(pid);
        }) &&
        ::kill(pid_t(leader), 0) == 0)
        processes.append(leader);
    return processes;
}

bool sessionIsAlive(qint64 leader)
{
    const std::optional<QSet<qint64>> sessions = runningSessions();
    return sessions ? sessions->contains(leader) : ::kill(pid_t(leader), 0) == 0;
}

bool hasEnded(const WatchedStart &start, const std::function<bool(qint64)> &sessionAlive,
              int limitMs)
{
    return start.age.hasExpired(limitMs) || !sessionAlive(start.pid);
}

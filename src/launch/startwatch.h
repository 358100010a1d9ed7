#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

/// One start whose first window is awaited.
struct WatchedStart {
    qint64 pid = 0;
    /// The names its windows may give as app id: the program's file name and desktop ids.
    QStringList names;
    /// Counts the events of the window system: windows announced before it are not its own.
    quint64 since = 0;
    QElapsedTimer age;
    /// Whether its window is to be maximized as well as brought in front.
    bool maximize = true;
};

/// A started program that has shown no window yet is given up on after this long.
constexpr int StartWatchLimitMs = 10000;

/// The session of a process, or 0 when it is gone.
using SessionOf = std::function<qint64(qint64 pid)>;
qint64 sessionOfProcess(qint64 pid);

/// The start that a new window of process windowPid belongs to: the one started as that process,
/// or the one whose session the process runs in, as when it was started through a shell. -1 when
/// none, or when the window names no process.
int startOfProcess(const std::vector<WatchedStart> &starts, qint64 windowPid,
                   const SessionOf &sessionOf = sessionOfProcess);

/// How long after its start a program's window that does not name the program may still be
/// taken as its own, the only start awaited and its process running. Past this any other
/// program's new window is likelier than a slow one of the program's own.
constexpr int AnonymousWindowMs = 1000;

/// The start that a new window known only by its app id belongs to, the window being the
/// announced-th of the window system: the first start that appId names (see appIdNames), or,
/// with a single start awaited, none named, and that start begun less than anonymousWithinMs
/// ago, that one. -1 when none.
int startOfAppId(const std::vector<WatchedStart> &starts, const QString &appId, quint64 announced,
                 int anonymousWithinMs = AnonymousWindowMs);

/// Whether appId names a program that may give its windows names: one of names, or a reversed
/// domain ending in the first of them, the program's file name ("org.example.editor").
bool appIdNames(const QString &appId, const QStringList &names);

/// The names a program started from the file program may give its windows as app id: its file
/// name and the desktop ids that desktopIds gives for it. Reads no file.
QStringList appIdsOfProgram(const QString &program,
                            const std::function<QStringList(const QString &)> &desktopIds = {});

/// The sessions that still have a process running, or nothing when that cannot be told. A process
/// that has ended but is not yet reaped does not count: it can show no window any more.
std::optional<QSet<qint64>> runningSessions();
/// The processes still running in the session led by leader, the leader included; only the leader,
/// while it runs, when that cannot be told otherwise.
QList<qint64> processesOfSession(qint64 leader);
/// Whether a process of the session led by leader, the leader included, still runs.
bool sessionIsAlive(qint64 leader);
/// Whether start is over: given up on, or its process and every process of its session ended.
/// (Each program is started as the leader of a session of its own.)
bool hasEnded(const WatchedStart &start,
              const std::function<bool(qint64)> &sessionAlive = sessionIsAlive,
              int limitMs = StartWatchLimitMs);

// Times a launch from the click on a launch button until the started program runs, against a
// bare posix_spawn of the same program, in the same run. Prints the two medians in microseconds.
// Usage: pellumo_launch_bench RUNNING_SIGNAL_PROGRAM [RUNS]
//
// The started program tells that it runs by writing one byte into a FIFO. Each measurement gets a
// FIFO of its own, made afresh and held open by the benchmark before the program starts: a
// program of an earlier measurement that still holds its FIFO open can neither end the wait early
// nor be left blocked opening one that nobody reads any more. Every wait is bounded, so a program
// that never signals makes the benchmark fail instead of hang.

#include "launchboard.h"
#include "launcherwindow.h"
#include "listsframe.h"
#include "programstarter.h"
#include "slotlist.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

constexpr int SignalTimeoutMs = 20000;
constexpr int ExitTimeoutMs = 20000;

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "pellumo_launch_bench: %s\n", what);
    std::fflush(stderr);
    std::_Exit(1);
}

// A fresh FIFO at path, open for reading, to be handed to exactly one started program. Opened
// for writing too, so that opening never blocks and reading never sees an end of file; never
// inherited by a started program.
int freshFifo(const QByteArray &path)
{
    ::unlink(path.constData());
    if (mkfifo(path.constData(), 0600) != 0)
        fail("cannot make the FIFO");
    const int fd = ::open(path.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        fail("cannot open the FIFO");
    return fd;
}

// Calls start and waits until the started program has written its byte: then it runs. The event
// loop runs meanwhile, as on Wayland the program starts only when the compositor answers. The
// FIFO goes away before its descriptor is closed, so that no program can open it once nobody
// reads it.
bool startAndAwaitRunning(int fd, const QByteArray &path, const std::function<void()> &start)
{
    QEventLoop loop;
    bool running = false;
    QSocketNotifier notifier(fd, QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, &loop, [&] {
        char byte;
        if (::read(fd, &byte, 1) == 1) {
            running = true;
            loop.quit();
        }
    });
    QTimer::singleShot(SignalTimeoutMs, &loop, &QEventLoop::quit);
    start();
    if (!running)
        loop.exec();
    notifier.setEnabled(false);
    ::unlink(path.constData());
    ::close(fd);
    return running;
}

// Reaps pid, killing it if it has not ended in time. True when it ended by itself.
bool reap(pid_t pid)
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < ExitTimeoutMs) {
        const pid_t done = waitpid(pid, nullptr, WNOHANG);
        if (done == pid || (done < 0 && errno != EINTR))
            return done == pid;
        usleep(1000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return false;
}

qint64 median(std::vector<qint64> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s RUNNING_SIGNAL_PROGRAM [RUNS]\n", argv[0]);
        return 2;
    }
    const QByteArray program(argv[1]);
    const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 31;
    QTemporaryDir folder;
    const QByteArray fifo = QFile::encodeName(folder.filePath("running"));

    const std::unique_ptr<ProgramStarter> starter = createProgramStarter();
    LauncherWindow window(folder.path(), starter.get());
    window.startup();
    window.lists()->launches()->append(QString::fromLocal8Bit(program + ' ' + fifo));
    window.showCentred();
    QAbstractButton *button = window.board()->button(1);

    std::vector<qint64> launches;
    std::vector<qint64> spawns;
    QElapsedTimer clock;
    for (int run = 0; run < runs; ++run) {
        int fd = freshFifo(fifo);
        clock.start();
        if (!startAndAwaitRunning(fd, fifo, [button] { button->click(); }))
            fail("the program started by the launch button did not signal");
        launches.push_back(clock.nsecsElapsed());
        // Lets the launcher reap the program it started.
        QCoreApplication::processEvents();

        QByteArray programArg = program;
        QByteArray fifoArg = fifo;
        char *spawnArgs[] = {programArg.data(), fifoArg.data(), nullptr};
        pid_t pid = 0;
        fd = freshFifo(fifo);
        clock.start();
        bool spawned = true;
        const bool running = startAndAwaitRunning(fd, fifo, [&] {
            spawned =
                posix_spawn(&pid, program.constData(), nullptr, nullptr, spawnArgs, environ) == 0;
        });
        if (!spawned)
            fail("posix_spawn failed");
        spawns.push_back(clock.nsecsElapsed());
        const bool ended = reap(pid);
        if (!running)
            fail("the program started by posix_spawn did not signal");
        if (!ended)
            fail("the program started by posix_spawn did not end");
    }
    // The launcher reaps what it started as its event loop runs; whatever is left is reaped here.
    QElapsedTimer waited;
    waited.start();
    while (waitpid(-1, nullptr, WNOHANG) >= 0 && waited.elapsed() < ExitTimeoutMs)
        usleep(1000);
    std::printf("%lld %lld\n", median(launches) / 1000, median(spawns) / 1000);
    return 0;
}

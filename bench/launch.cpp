// Times a launch from the click on a launch button until the started program runs, against a
// bare posix_spawn of the same program, in the same run. Prints the two medians in microseconds.
// Usage: pellumo_launch_bench RUNNING_SIGNAL_PROGRAM [RUNS]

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

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

// Calls start and returns once the started program has written to the FIFO: then it runs. The
// event loop runs meanwhile, as on Wayland the program starts only when the compositor answers.
void startAndAwaitRunning(const QByteArray &fifo, const std::function<void()> &start)
{
    const int fd = open(fifo.constData(), O_RDONLY | O_NONBLOCK);
    QEventLoop loop;
    QSocketNotifier notifier(fd, QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, &loop, &QEventLoop::quit);
    start();
    loop.exec();
    close(fd);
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
    mkfifo(fifo.constData(), 0600);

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
        clock.start();
        startAndAwaitRunning(fifo, [button] { button->click(); });
        launches.push_back(clock.nsecsElapsed());
        QCoreApplication::processEvents();

        QByteArray programArg = program;
        QByteArray fifoArg = fifo;
        char *spawnArgs[] = {programArg.data(), fifoArg.data(), nullptr};
        pid_t pid = 0;
        clock.start();
        startAndAwaitRunning(fifo, [&] {
            posix_spawn(&pid, program.constData(), nullptr, nullptr, spawnArgs, environ);
        });
        spawns.push_back(clock.nsecsElapsed());
        waitpid(pid, nullptr, 0);
    }
    std::printf("%lld %lld\n", median(launches) / 1000, median(spawns) / 1000);
    return 0;
}

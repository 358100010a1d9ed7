// Loads two list files through Data, Load into the visible launcher window and prints the time
// the load took and the longest pause of the event loop meanwhile, both in microseconds.
// Usage: pellumo_load_bench NAMES_FILE LAUNCH_FILE

#include "launcherwindow.h"
#include "listsframe.h"
#include "programstarter.h"
#include "slotlist.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s NAMES_FILE LAUNCH_FILE\n", argv[0]);
        return 2;
    }
    QTemporaryDir folder;
    const std::unique_ptr<ProgramStarter> starter = createProgramStarter();
    LauncherWindow window(folder.path(), starter.get());
    window.startup();
    window.showCentred();

    QTimer::singleShot(500, [&] {
        // The files arrive once the window is up, so that the load fills it from empty.
        QFile::copy(QString::fromLocal8Bit(argv[1]), folder.filePath("list1dat.dat"));
        QFile::copy(QString::fromLocal8Bit(argv[2]), folder.filePath("list2dat.dat"));

        QElapsedTimer clock;
        qint64 last = 0;
        qint64 longest = 0;
        QTimer beat;
        beat.setTimerType(Qt::PreciseTimer);
        beat.setInterval(1);
        QObject::connect(&beat, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            longest = std::max(longest, now - last);
            last = now;
        });
        beat.start();
        clock.start();
        window.findChild<QAction *>(QStringLiteral("da1"))->trigger();
        const qint64 total = clock.nsecsElapsed();
        longest = std::max(longest, total - last);
        const int loaded = window.lists()->names()->count() + window.lists()->launches()->count();
        std::printf("%lld %lld %d\n", total / 1000, longest / 1000, loaded);
        QCoreApplication::quit();
    });
    return app.exec();
}

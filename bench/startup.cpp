// Opens either the launcher window or a bare Qt window of the same size, the way the program
// does, and ends as soon as it has been painted. Prints the microseconds from the moment given in
// PELLUMO_BENCH_T0 (nanoseconds of the real-time clock, taken just before the start) until the
// first paint, and the process's peak memory in KiB.
// Usage: PELLUMO_BENCH_T0=$(date +%s%N) pellumo_startup_bench bare|text|launcher|settled
// [LIST_FOLDER] "settled" is the launcher staying until it has read the whole lists and find has
// folded them, so that its peak memory holds all that a window with those lists keeps. With
// PELLUMO_BENCH_ICONS=1 the launcher stays until the buttons' icons are shown, and a third figure
// follows: the microseconds from the first paint until then.

#include "appstyle.h"
#include "launcherwindow.h"
#include "launchicons.h"
#include "liststore.h"
#include "programstarter.h"
#include "singleinstance.h"
#include "slotfinder.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QScreen>
#include <QStandardPaths>
#include <QStyle>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>

namespace {

long long nowNs()
{
    using namespace std::chrono;
    return duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();
}

class QuitAfterPaint : public QObject {
public:
    using QObject::QObject;
    /// Stays after the first paint until told to quit.
    bool stay = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The whole window is painted in one pass; quitting is queued behind it.
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            QTimer::singleShot(0, qApp, [this] {
                m_paintedNs = nowNs();
                if (!stay)
                    QCoreApplication::quit();
            });
        }
        return QObject::eventFilter(watched, event);
    }

public:
    long long paintedNs() const { return m_paintedNs; }

private:
    bool m_seen = false;
    long long m_paintedNs = 0;
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("pellumo"));
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    QuitAfterPaint quitter;
    const std::unique_ptr<ProgramStarter> starter = createProgramStarter();

    std::unique_ptr<QMainWindow> window;
    long long iconsNs = 0;
    std::unique_ptr<SingleInstance> instance;
    const bool settled = mode == QLatin1String("settled");
    QTimer settling;
    if ((mode == QLatin1String("launcher") || settled) && argc > 2) {
        // As the program does: make sure it is the one window for its list files.
        instance = std::make_unique<SingleInstance>(
            QString::fromLocal8Bit(argv[2]),
            QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation));
        if (instance->claim(StartupTokens::fromEnvironment()) != SingleInstance::Outcome::First)
            return 1;
        QApplication::setStyle(new AppStyle);
        auto launcher =
            std::make_unique<LauncherWindow>(QString::fromLocal8Bit(argv[2]), starter.get());
        launcher->startup();
        launcher->installEventFilter(&quitter);
        if (settled) {
            quitter.stay = true;
            const auto *store = launcher->store();
            const auto *finder = launcher->finder();
            settling.setInterval(10);
            QObject::connect(&settling, &QTimer::timeout, qApp, [store, finder, &quitter] {
                if (quitter.paintedNs() && !store->isReading() && finder->isPrepared())
                    QCoreApplication::quit();
            });
            settling.start();
        }
        if (qEnvironmentVariableIntValue("PELLUMO_BENCH_ICONS")) {
            quitter.stay = true;
            auto *icons = launcher->icons();
            QMainWindow *shown = launcher.get();
            QObject::connect(icons, &LaunchIcons::updated, qApp, [shown, &iconsNs] {
                // The icons are shown once they are painted.
                shown->repaint();
                iconsNs = nowNs();
                QCoreApplication::quit();
            });
        }
        launcher->showCentred();
        window = std::move(launcher);
    } else if (mode == QLatin1String("bare") || mode == QLatin1String("text")) {
        window = std::make_unique<QMainWindow>();
        auto *client = new QWidget;
        // One line of text: what any window that shows text pays for the font system.
        if (mode == QLatin1String("text"))
            new QLabel(QStringLiteral("Pellumo"), client);
        client->setFixedSize(792, 554);
        window->setCentralWidget(client);
        window->setWindowTitle(QStringLiteral("bare"));
        window->installEventFilter(&quitter);
        window->adjustSize();
        window->setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, window->size(),
                                                window->screen()->availableGeometry()));
        window->show();
    } else {
        std::fprintf(stderr, "usage: %s bare|text|launcher|settled [LIST_FOLDER]\n", argv[0]);
        return 2;
    }
    const int status = app.exec();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const char *start = std::getenv("PELLUMO_BENCH_T0");
    const long long startNs = start ? std::atoll(start) : 0;
    if (iconsNs)
        std::printf("%lld %ld %lld\n", (quitter.paintedNs() - startNs) / 1000, usage.ru_maxrss,
                    (iconsNs - quitter.paintedNs()) / 1000);
    else
        std::printf("%lld %ld\n", (quitter.paintedNs() - startNs) / 1000, usage.ru_maxrss);
    std::fflush(stdout);
    // The window's teardown is no part of starting up.
    std::_Exit(status);
}

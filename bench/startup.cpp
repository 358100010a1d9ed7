// Opens either the launcher window or a bare Qt window of the same size, the way the program
// does, and ends as soon as it has been painted; prints the process's peak memory in KiB.
// Usage: pellumo_startup_bench bare|launcher [LIST_FOLDER]

#include "launcherwindow.h"

#include <QApplication>
#include <QMainWindow>
#include <QScreen>
#include <QStyle>
#include <QTimer>

#include <cstdio>
#include <sys/resource.h>

namespace {

class QuitAfterPaint : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        // The whole window is painted in one pass; quitting is queued behind it.
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_seen = false;
};

} // namespace

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("pellumo"));
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    QuitAfterPaint quitter;

    std::unique_ptr<QMainWindow> window;
    if (mode == QLatin1String("launcher") && argc > 2) {
        auto launcher = std::make_unique<LauncherWindow>(QString::fromLocal8Bit(argv[2]));
        launcher->startup();
        launcher->installEventFilter(&quitter);
        launcher->showCentred();
        window = std::move(launcher);
    } else if (mode == QLatin1String("bare")) {
        window = std::make_unique<QMainWindow>();
        auto *client = new QWidget;
        client->setFixedSize(792, 554);
        window->setCentralWidget(client);
        window->setWindowTitle(QStringLiteral("bare"));
        window->installEventFilter(&quitter);
        window->adjustSize();
        window->setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, window->size(),
                                                window->screen()->availableGeometry()));
        window->show();
    } else {
        std::fprintf(stderr, "usage: %s bare|launcher [LIST_FOLDER]\n", argv[0]);
        return 2;
    }
    const int status = app.exec();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%ld\n", usage.ru_maxrss);
    return status;
}

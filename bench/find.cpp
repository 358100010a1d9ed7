// Types into the find field of the launcher window holding two full lists, and prints, in
// microseconds: the first keystroke (which shows the field for the first time), the median
// keystroke until the filtered result is drawn, the slowest, the median time to draw the grid once,
// the median page switch until it is drawn; and after the first entry of both lists has changed,
// the time until find has folded both lists again in idle time, and the longest the event loop
// waited meanwhile; then the memory resident at the end and at its peak, in KiB. Usage:
// pellumo_find_bench LIST_FOLDER

#include "launchboard.h"
#include "launcherwindow.h"
#include "listsframe.h"
#include "liststore.h"
#include "programstarter.h"
#include "slotfinder.h"
#include "slotlist.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

namespace {

qint64 median(std::vector<qint64> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// The pages resident now, in KiB.
long residentKib()
{
    std::ifstream statm("/proc/self/statm");
    long size = 0;
    long resident = 0;
    statm >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

void press(QWidget *target, int key, const QString &text)
{
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &up);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s LIST_FOLDER\n", argv[0]);
        return 2;
    }
    const std::unique_ptr<ProgramStarter> starter = createProgramStarter();
    LauncherWindow window(QString::fromLocal8Bit(argv[1]), starter.get());
    window.startup();
    window.showCentred();
    auto *store = window.store();
    auto *finder = window.finder();
    // The event loop's pauses while find folds the lists again: a timer that should fire every
    // millisecond, and how late it comes.
    QElapsedTimer sinceEdit;
    QElapsedTimer sinceTick;
    qint64 prepareNs = 0;
    qint64 longestPauseNs = 0;
    QTimer tick;
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        longestPauseNs = std::max(longestPauseNs, sinceTick.nsecsElapsed());
        sinceTick.start();
    });
    std::vector<qint64> draws;
    std::vector<qint64> pages;
    // Types as a user would, once the window has been up a moment.
    const auto type = [&] {
        LaunchBoard *board = window.board();
        QElapsedTimer clock;
        // The first keystroke shows the field for the first time.
        board->button(1)->setFocus();
        clock.start();
        press(board->button(1), Qt::Key_B, QStringLiteral("b"));
        board->repaint();
        const qint64 first = clock.nsecsElapsed();
        auto *field = window.findChild<QLineEdit *>(QStringLiteral("findField"));
        std::vector<qint64> keys;
        // Each word typed and taken back again: every keystroke searches all entries anew or
        // among the last matches.
        for (const QString &word : {QStringLiteral("utton 1234"), QStringLiteral("program-777"),
                                    QStringLiteral("option"), QStringLiteral("zz")}) {
            for (const QChar c : word) {
                clock.start();
                press(field, c.toUpper().unicode(), QString(c));
                board->repaint();
                keys.push_back(clock.nsecsElapsed());
            }
            for (qsizetype i = 0; i < word.size(); ++i) {
                clock.start();
                press(field, Qt::Key_Backspace, QString());
                board->repaint();
                keys.push_back(clock.nsecsElapsed());
            }
        }
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        std::printf("%lld %lld %lld %lld %lld %lld %lld %ld %ld\n", first / 1000,
                    median(keys) / 1000, *std::max_element(keys.begin(), keys.end()) / 1000,
                    median(draws) / 1000, median(pages) / 1000, prepareNs / 1000,
                    longestPauseNs / 1000, residentKib(), usage.ru_maxrss);
        // The changed lists would ask to be saved on closing: the window is left as it is.
        std::fflush(stdout);
        std::_Exit(0);
    };
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (store->isReading() || !window.isVisible() || !finder->isPrepared())
            return;
        poll.stop();
        LaunchBoard *board = window.board();
        QElapsedTimer clock;
        for (int i = 0; i < 21; ++i) {
            clock.start();
            board->repaint();
            draws.push_back(clock.nsecsElapsed());
        }
        for (int i = 0; i < 21; ++i) {
            clock.start();
            board->showPage(i % 2 ? 1 : 200);
            board->repaint();
            pages.push_back(clock.nsecsElapsed());
        }
        board->showPage(1);

        // A change at the top of both lists: find folds them both again.
        QObject::connect(
            finder, &SlotFinder::prepared, qApp,
            [&] {
                prepareNs = sinceEdit.nsecsElapsed();
                tick.stop();
                QTimer::singleShot(0, qApp, type);
            },
            Qt::SingleShotConnection);
        sinceEdit.start();
        sinceTick.start();
        tick.start();
        window.lists()->names()->setEntry(0, QStringLiteral("Button One"));
        window.lists()->launches()->setEntry(0, QStringLiteral("/usr/bin/program-one"));
    });
    poll.start();
    return app.exec();
}

// Types into the find field of the launcher window holding two full lists, and prints, in
// microseconds: the first keystroke (which folds the lists), the median keystroke until the
// filtered result is drawn, the median time to draw the grid once, and the median page switch
// until it is drawn.
// Usage: pellumo_find_bench LIST_FOLDER

#include "launchboard.h"
#include "launcherwindow.h"
#include "liststore.h"
#include "programstarter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

qint64 median(std::vector<qint64> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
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
    auto *store = window.findChild<ListStore *>();
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (store->isReading() || !window.isVisible())
            return;
        poll.stop();
        LaunchBoard *board = window.board();
        QElapsedTimer clock;

        std::vector<qint64> draws;
        for (int i = 0; i < 21; ++i) {
            clock.start();
            board->repaint();
            draws.push_back(clock.nsecsElapsed());
        }
        std::vector<qint64> pages;
        for (int i = 0; i < 21; ++i) {
            clock.start();
            board->showPage(i % 2 ? 1 : 200);
            board->repaint();
            pages.push_back(clock.nsecsElapsed());
        }
        board->showPage(1);

        // The first keystroke opens the field and folds both lists.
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
        std::printf("%lld %lld %lld %lld %lld\n", first / 1000, median(keys) / 1000,
                    *std::max_element(keys.begin(), keys.end()) / 1000, median(draws) / 1000,
                    median(pages) / 1000);
        QCoreApplication::quit();
    });
    poll.start();
    return app.exec();
}

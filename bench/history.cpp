// Undo and redo on two lists of 32767 entries in the visible launcher window: the time of one
// step, against one caption refresh measured in the same run, and the memory that 100 steps
// keep, against the memory of the lists themselves. Prints, in nanoseconds and bytes:
//   REFRESH UNDO_MEDIAN UNDO_WORST REDO_MEDIAN REDO_WORST HISTORY_BYTES LISTS_BYTES STEPS
// Usage: pellumo_history_bench

#include "datainputpanel.h"
#include "launchboard.h"
#include "launcherwindow.h"
#include "listhistory.h"
#include "listsframe.h"
#include "programstarter.h"
#include "slotlist.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

#include <malloc.h>

#include <algorithm>
#include <cstdio>

namespace {

qint64 heapBytes()
{
    // Freed memory goes back to the arena, not necessarily the system: only what is in use counts.
    return qint64(mallinfo2().uordblks);
}

qint64 median(QList<qint64> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

void settle()
{
    QCoreApplication::processEvents();
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QTemporaryDir folder;
    const std::unique_ptr<ProgramStarter> starter = createProgramStarter();
    LauncherWindow window(folder.path(), starter.get());
    window.startup();
    window.showCentred();

    QTimer::singleShot(300, [&] {
        SlotList *names = window.lists()->names();
        SlotList *launches = window.lists()->launches();
        LaunchBoard *board = window.board();
        ListHistory *history = window.history();

        const qint64 empty = heapBytes();
        {
            QStringList nameEntries;
            QStringList launchEntries;
            for (int i = 1; i <= SlotList::MaxEntries; ++i) {
                nameEntries.append(QStringLiteral("Button %1").arg(i));
                launchEntries.append(QStringLiteral("/usr/bin/program-%1 --option value").arg(i));
            }
            names->append(nameEntries);
            launches->append(launchEntries);
        }
        settle();
        history->clear();
        settle();
        const qint64 lists = heapBytes() - empty;

        QList<qint64> refreshes;
        for (int i = 0; i < 31; ++i) {
            QElapsedTimer clock;
            clock.start();
            board->refreshCaptions(*names);
            settle();
            refreshes.append(clock.nsecsElapsed());
        }

        // 100 steps as a user makes them, each through its own command.
        auto *entry = window.input()->entryBox();
        auto *add = window.findChild<QAbstractButton *>(QStringLiteral("Command89"));
        auto *remove = window.findChild<QAbstractButton *>(QStringLiteral("Command90"));
        auto *preload = window.findChild<QAction *>(QStringLiteral("pl2"));
        for (int i = 0; i < 100; ++i) {
            const int slot = 1 + (i * 37) % LaunchBoard::SlotCount;
            switch (i % 5) {
            case 0:
                emit board->emptyRequested(slot);
                break;
            case 1:
                emit board->swapRequested(slot, 1 + (slot + 40) % LaunchBoard::SlotCount);
                break;
            case 2:
                entry->setText(QStringLiteral("/usr/bin/added-%1").arg(i));
                add->click();
                break;
            case 3:
                // Deleting near the front moves every later entry.
                names->select(i);
                remove->click();
                break;
            case 4:
                preload->trigger();
                break;
            }
            settle();
        }
        const int steps = history->count();

        QList<qint64> undos;
        QList<qint64> redos;
        for (int round = 0; round < 2; ++round) {
            while (history->canUndo()) {
                QElapsedTimer clock;
                clock.start();
                history->undo();
                settle();
                undos.append(clock.nsecsElapsed());
            }
            while (history->canRedo()) {
                QElapsedTimer clock;
                clock.start();
                history->redo();
                settle();
                redos.append(clock.nsecsElapsed());
            }
        }
        settle();
        const qint64 afterRounds = heapBytes();
        history->clear();
        settle();
        // What the steps kept is what clearing them gives back.
        const qint64 historyBytes = afterRounds - heapBytes();

        std::printf("%lld %lld %lld %lld %lld %lld %lld %d\n", median(refreshes), median(undos),
                    *std::max_element(undos.cbegin(), undos.cend()), median(redos),
                    *std::max_element(redos.cbegin(), redos.cend()), historyBytes, lists, steps);
        // Read through a pipe: out before the program ends, whatever becomes of it.
        std::fflush(stdout);
        // Not quit(), which closes the window: the lists hold edits, and the close question
        // would wait for an answer nobody gives.
        QCoreApplication::exit(0);
    });
    return app.exec();
}

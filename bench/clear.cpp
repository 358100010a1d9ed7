// Data, Clear and its undo and redo in the visible launcher window, on a list file of 4 KiB and
// on one of 512 MiB: the window waits as long for either, and the history keeps none of the
// file. Prints, in nanoseconds and bytes:
//   SMALL_CLEAR LARGE_CLEAR SMALL_UNDO LARGE_UNDO SMALL_REDO LARGE_REDO LARGE_KEPT LARGE_SIZE
// Usage: pellumo_clear_bench

#include "launcherwindow.h"
#include "listhistory.h"
#include "programstarter.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <malloc.h>

#include <algorithm>
#include <cstdio>

namespace {

qint64 heapBytes()
{
    // A large block is mapped on its own, outside the arena.
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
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

// Written out in full, so that a read of it is a read of the disk's blocks.
bool writeFile(const QString &path, qint64 size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray line = QByteArray(126, 'x') + "\r\n";
    QByteArray piece;
    while (piece.size() < (1 << 20))
        piece += line;
    for (qint64 written = 0; written < size;) {
        const qint64 chunk = std::min<qint64>(piece.size(), size - written);
        if (file.write(piece.constData(), chunk) != chunk)
            return false;
        written += chunk;
    }
    return file.flush();
}

struct Figures {
    qint64 clear = 0;
    qint64 undo = 0;
    qint64 redo = 0;
    qint64 kept = 0;
};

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
        ListHistory *history = window.history();
        QAction *clear = window.findChild<QAction *>(QStringLiteral("da2"));
        // A file that Clear deletes and nothing reads: the window's lists stay as they are.
        const QString path = folder.filePath(QStringLiteral("list3dat.dat"));
        const qint64 largeSize = qint64(512) << 20;
        const auto measure = [&](qint64 size) {
            Figures figures;
            if (!writeFile(path, size))
                return figures;
            settle();
            const qint64 before = heapBytes();
            QElapsedTimer clock;
            clock.start();
            clear->trigger();
            figures.clear = clock.nsecsElapsed();
            settle();
            figures.kept = heapBytes() - before;
            QList<qint64> undos;
            QList<qint64> redos;
            for (int round = 0; round < 5; ++round) {
                clock.restart();
                history->undo();
                undos.append(clock.nsecsElapsed());
                settle();
                clock.restart();
                history->redo();
                redos.append(clock.nsecsElapsed());
                settle();
            }
            figures.undo = median(undos);
            figures.redo = median(redos);
            history->clear();
            settle();
            return figures;
        };
        // The first Clear also makes what the window shows for it.
        measure(4096);
        const Figures small = measure(4096);
        const Figures large = measure(largeSize);
        std::printf("%lld %lld %lld %lld %lld %lld %lld %lld\n", small.clear, large.clear,
                    small.undo, large.undo, small.redo, large.redo, large.kept, largeSize);
        // Read through a pipe: out before the program ends, whatever becomes of it.
        std::fflush(stdout);
        QCoreApplication::exit(0);
    });
    return app.exec();
}

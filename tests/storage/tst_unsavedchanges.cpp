// Whether the lists hold anything that closing would lose: what a read takes is no edit, what
// the user does while a read runs is one.

#include "listprint.h"
#include "liststore.h"
#include "memorylimit.h"
#include "opencounter.h"
#include "slotlist.h"
#include "unsavedchanges.h"

#include "numberedlists.h"
#include "testsupport.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#ifdef Q_OS_LINUX
#include <sys/inotify.h>
#include <unistd.h>
#endif

namespace {

// The two lists over a folder of list files, with the change tracking wired as the window wires
// it.
struct Lists {
    QTemporaryDir dir;
    ListFiles files{dir.path()};
    SlotList names;
    SlotList launches;
    ListStore store{files, &names, &launches};
    UnsavedChanges changes{files, &names, &launches};

    Lists()
    {
        QObject::connect(&store, &ListStore::readingChanged, &changes, &UnsavedChanges::setReading);
    }
    void read() { store.read(files.names(), files.launches()); }
};

// Ends the process with a message when the test has not finished in time: a hang is a failure,
// not a test that runs for ever.
class Watchdog {
public:
    explicit Watchdog(std::chrono::seconds limit)
        : m_thread([this, limit] {
            std::unique_lock lock(m_mutex);
            if (!m_done.wait_for(lock, limit, [this] { return m_finished; }))
                qFatal("The window's thread was still busy after %d s", int(limit.count()));
        })
    {}
    ~Watchdog()
    {
        {
            std::lock_guard lock(m_mutex);
            m_finished = true;
        }
        m_done.notify_one();
        m_thread.join();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_finished = false;
    std::thread m_thread;
};

// The lists and their store, the change tracking made from the store as the window makes it.
struct StoredLists {
    QTemporaryDir dir;
    ListFiles files{dir.path()};
    SlotList names;
    SlotList launches;
    ListStore store{files, &names, &launches};
    UnsavedChanges changes{&store};
};

// What a read of the file at path into an empty list takes, printed.
QByteArray printOfRead(const QString &path)
{
    ListPrint print;
    scanListFile(path, [&print](const QString &entry) { print.add(entry); });
    return print.result();
}

} // namespace

class TestUnsavedChanges : public QObject {
    Q_OBJECT

private slots:
    void aPlainReadIsNoChange_data();
    void aPlainReadIsNoChange();
    void editsDuringAReadCount_data();
    void editsDuringAReadCount();
    void theFilesAreReadOnlyOnce_data();
    void theFilesAreReadOnlyOnce();
    void printsInPassingAreThoseOfARead_data();
    void printsInPassingAreThoseOfARead();
    void aSaveReadsNothingBack();
};

void TestUnsavedChanges::aPlainReadIsNoChange_data()
{
    QTest::addColumn<QByteArray>("names");
    QTest::addColumn<qint64>("sparseTail");
    QTest::addColumn<int>("count");

    QTest::newRow("a few entries") << QByteArray("Files\r\nTerminal\r\n") << qint64(0) << 2;
    // The entries a full list has no room for are the read's to leave out, not an edit.
    QTest::newRow("40000 entries")
        << numberedListFile("N", 40000, 0) << qint64(0) << int(SlotList::MaxEntries);
    QTest::newRow("40000 entries, two a line")
        << numberedListFile("N,M", 20000, 0) << qint64(0) << int(SlotList::MaxEntries);
    // A line of 2 GiB (a sparse file, so it costs no disk) ends what the read takes; the check
    // stops there too, instead of holding and decoding the line.
    QTest::newRow("a 2 GiB line") << QByteArray("Files\r\n") << (qint64(2) << 30) << 1;
    // Written a moment ago and without its line end, a line already too long to take is as
    // finished as it will be: the file's print is what the read took.
    QTest::newRow("a line just too long to take")
        << QByteArray("Files\r\n") << qint64(ListFiles::MaxLineBytes + 1) << 1;
}

void TestUnsavedChanges::aPlainReadIsNoChange()
{
    QFETCH(QByteArray, names);
    QFETCH(qint64, sparseTail);
    QFETCH(int, count);

    Lists lists;
    put(lists.files.names(), names);
    put(lists.files.launches(), numberedListFile("L", count, 0));
    if (sparseTail > 0) {
        QFile file(lists.files.names());
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.resize(file.size() + sparseTail));
    }
    // Generous for a loaded machine, far below what holding the line would take.
    const MemoryLimit memory(qint64(768) << 20);
    const Watchdog watchdog(std::chrono::seconds(120));
    lists.read();
    QCOMPARE(lists.names.count(), count);
    QVERIFY(!lists.changes.isModified());

    // Any edit still counts, and undoing it by hand leaves nothing to lose.
    QVERIFY(lists.launches.setEntry(0, QStringLiteral("other")));
    QVERIFY(lists.changes.isModified());
    QVERIFY(lists.launches.setEntry(0, QStringLiteral("L0")));
    QVERIFY(!lists.changes.isModified());

    // Told that the files may have changed, it reads them again when they have.
    lists.changes.filesTouched();
    QVERIFY(!lists.changes.isModified());
    put(lists.files.launches(), "L0\r\n");
    lists.changes.filesTouched();
    QCOMPARE(lists.changes.isModified(), count > 1);
}

void TestUnsavedChanges::editsDuringAReadCount_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<bool>("modifiedAfter");

    QTest::newRow("none") << "none" << false;
    QTest::newRow("an entry added") << "add" << true;
    QTest::newRow("an entry replaced") << "replace" << true;
    // Content counts, as outside a read: an entry added and removed again is no change.
    QTest::newRow("an entry added and removed") << "add and remove" << false;
}

void TestUnsavedChanges::editsDuringAReadCount()
{
    QFETCH(QString, edit);
    QFETCH(bool, modifiedAfter);

    Lists lists;
    put(lists.files.names(), numberedListFile("N", 20000, 0));
    put(lists.files.launches(), numberedListFile("L", 20000, 0));
    std::optional<bool> modifiedDuring;
    std::optional<bool> markedDuring;
    QSignalSpy marks(&lists.changes, &UnsavedChanges::modifiedChanged);
    OnceReady during([&] { return lists.names.count() > 0; },
                     [&] {
                         if (edit == "add" || edit == "add and remove")
                             QVERIFY(lists.names.append(QStringLiteral("Editor")));
                         if (edit == "add and remove")
                             QVERIFY(lists.names.remove(lists.names.count() - 1));
                         if (edit == "replace")
                             QVERIFY(lists.names.setEntry(0, QStringLiteral("Editor")));
                         QCoreApplication::processEvents();
                         markedDuring = !marks.isEmpty() && marks.last().at(0).toBool();
                         modifiedDuring = lists.changes.isModified();
                     });
    lists.read();
    QVERIFY(during.ran);
    QVERIFY(lists.store.isReading() == false);
    // Closing during the read must ask about the edit, and the title shows it at once.
    QCOMPARE(*modifiedDuring, edit != "none");
    QCOMPARE(*markedDuring, edit != "none");
    QCOMPARE(lists.changes.isModified(), modifiedAfter);
}

void TestUnsavedChanges::theFilesAreReadOnlyOnce_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("entries");
    QTest::addColumn<bool>("modified");

    QTest::newRow("the start-up read") << "start" << 20000 << false;
    QTest::newRow("a read of more than a list holds") << "start" << 40000 << false;
    // The lists have no room left, so the read takes nothing: the print still covers what a
    // read into empty lists would take.
    QTest::newRow("a read into full lists of files changed meanwhile")
        << "read into full lists" << 40000 << true;
    QTest::newRow("a save") << "save" << 20000 << false;
    // A line break cannot be written; the print is of what was written, not of the list.
    QTest::newRow("a save of an entry that a read gives back otherwise")
        << "save a line break" << 200 << true;
    QTest::newRow("a clear") << "clear" << 200 << false;
}

// The print of the files comes from the read or the write that passed over them anyway: once an
// operation has ended, nothing opens the files again to tell whether the lists differ.
void TestUnsavedChanges::theFilesAreReadOnlyOnce()
{
#ifndef Q_OS_LINUX
    QSKIP("Opens of files are counted with inotify");
#else
    QFETCH(QString, operation);
    QFETCH(int, entries);
    QFETCH(bool, modified);

    StoredLists lists;
    const QStringList paths{lists.files.names(), lists.files.launches()};
    put(paths[0], numberedListFile("N", entries, 0));
    put(paths[1], numberedListFile("L", entries, 0));
    lists.store.beginRead(paths[0], paths[1], 88);
    lists.store.finishRead();
    if (operation == "read into full lists") {
        QVERIFY(!lists.changes.isModified());
        put(paths[0], numberedListFile("Other N", entries, 0));
        put(paths[1], numberedListFile("Other L", entries, 0));
        lists.store.read(paths[0], paths[1]);
        QCOMPARE(lists.names.count(), int(SlotList::MaxEntries));
        QCOMPARE(lists.names.entry(0), QStringLiteral("N0"));
    } else if (operation.startsWith(u"save")) {
        QVERIFY(lists.launches.setEntry(1, operation == "save" ? QStringLiteral("edited")
                                                               : QStringLiteral("two\nlines")));
        QVERIFY(lists.changes.isModified());
        QCOMPARE(lists.store.write(paths[0], paths[1]), QStringList());
    } else if (operation == "clear") {
        lists.store.clear();
    }

    OpenCounter counter(paths);
    QVERIFY(counter.isValid());
    // As the window tells it after every Data command and read.
    lists.changes.filesTouched();
    QCOMPARE(lists.changes.isModified(), modified);
    QCoreApplication::processEvents();
    QCOMPARE(counter.opens(), 0);
    // And the print taken in passing is the one a read of the files gives.
    for (const QString &path : paths)
        QCOMPARE(lists.store.knownPrint(path), printOfRead(path));
#endif
}

void TestUnsavedChanges::printsInPassingAreThoseOfARead_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint64>("sparseTail");
    QTest::addColumn<int>("alreadyListed");

    const QByteArray odd = "\xEF\xBB\xBF\"quoted, with comma\"\r\n  blanks around  \r\n"
                           "a,b,,c\n\"\"\r\rlone CR\rcaf\xE9 in the old code page\r\n"
                           "\"open quote\r\n\xEF\xBB\xBFmark inside\r\n,\r\n";
    QTest::newRow("odd fields") << odd << qint64(0) << 0;
    QTest::newRow("odd fields, into lists that hold some") << odd << qint64(0) << 5;
    QTest::newRow("more than a list holds") << numberedListFile("N,M", 20000, 0) << qint64(0) << 0;
    QTest::newRow("more than a list holds, into a full list")
        << numberedListFile("N", 40000, 0) << qint64(0) << int(SlotList::MaxEntries);
    QTest::newRow("a line too long to take") << QByteArray("Files\r\n") << (qint64(80) << 20) << 0;
    QTest::newRow("empty") << QByteArray() << qint64(0) << 0;
}

// The print a read or a write makes as it goes is the one a read of the file by itself gives,
// whatever the file holds and however much room the list had; a write prints what it wrote.
void TestUnsavedChanges::printsInPassingAreThoseOfARead()
{
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, sparseTail);
    QFETCH(int, alreadyListed);

    StoredLists lists;
    const QStringList paths{lists.files.names(), lists.files.launches()};
    put(paths[0], bytes);
    if (sparseTail > 0) {
        QFile file(paths[0]);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.resize(file.size() + sparseTail));
        file.close();
        QFile more(paths[0]);
        QVERIFY(more.open(QIODevice::Append));
        QVERIFY(more.write("\r\nafter the long line\r\n") > 0);
    }
    put(paths[1], "L0\r\n");
    for (int i = 0; i < alreadyListed; i += 1000) {
        QStringList some;
        for (int j = i; j < qMin(i + 1000, alreadyListed); ++j)
            some.append(QStringLiteral("listed %1").arg(j));
        QCOMPARE(lists.names.append(some), int(some.size()));
    }
    lists.store.read(paths[0], paths[1]);
    QCOMPARE(lists.store.knownPrint(paths[0]), printOfRead(paths[0]));
    QCOMPARE(lists.store.knownPrint(paths[1]), printOfRead(paths[1]));

    QCOMPARE(lists.store.write(paths[0], paths[1]), QStringList());
    QCOMPARE(lists.store.knownPrint(paths[0]), printOfRead(paths[0]));
    QCOMPARE(lists.store.knownPrint(paths[1]), printOfRead(paths[1]));
    // Every entry of these comes back from the file as it was.
    QCOMPARE(lists.store.knownPrint(paths[0]), ListPrint::of(lists.names.entries()));
}

// What a save wrote is known from the bytes it wrote: neither the unsaved-changes print nor the
// stamp that tells another program's changes from the window's own reads the files back.
void TestUnsavedChanges::aSaveReadsNothingBack()
{
#ifndef Q_OS_LINUX
    QSKIP("Opens of files are counted with inotify");
#else
    StoredLists lists;
    const QStringList paths{lists.files.names(), lists.files.launches()};
    // Several pieces of the content print, the last one short.
    const QByteArray pad(100, 'x');
    put(paths[0], numberedListFile("N" + pad, 25000, 0));
    put(paths[1], numberedListFile("L" + pad, 25000, 0));
    lists.store.read(paths[0], paths[1]);
    QVERIFY(lists.launches.setEntry(1, QStringLiteral("edited")));
    QVERIFY(lists.changes.isModified());

    OpenCounter counter(lists.dir.path(),
                        {QStringLiteral("list1dat.dat"), QStringLiteral("list2dat.dat")});
    QCOMPARE(lists.store.write(paths[0], paths[1]), QStringList());
    lists.changes.filesTouched();
    QVERIFY(!lists.changes.isModified());
    QCoreApplication::processEvents();
    QCOMPARE(counter.opens(), 0);

    // The stamp made from the bytes is the one the file gives: the window's own save is no
    // change of another program's, and a change made at once after it still is one.
    QCOMPARE(lists.store.unseenChanges(paths), QStringList());
    QByteArray same = contents(paths[1]);
    same[same.indexOf("edited")] = 'E';
    const QDateTime modified = QFileInfo(paths[1]).lastModified();
    {
        QFile file(paths[1]);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QCOMPARE(file.write(same), same.size());
        file.close();
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(modified, QFileDevice::FileModificationTime));
    }
    QCOMPARE(lists.store.unseenChanges(paths), QStringList{QStringLiteral("list2dat.dat")});
#endif
}

QTEST_MAIN(TestUnsavedChanges)
#include "tst_unsavedchanges.moc"

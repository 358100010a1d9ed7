#include "filesizelimit.h"
#include "listfiles.h"
#include "slotlist.h"
#include "specialfile.h"

#include "testsupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

QStringList numbered(int count, int width = 1)
{
    QStringList entries;
    entries.reserve(count);
    for (int i = 0; i < count; ++i)
        entries.append(QStringLiteral("entry %1").arg(i, width, 10, QLatin1Char('0')));
    return entries;
}

} // namespace

class TestListFiles : public QObject {
    Q_OBJECT

private slots:
    void init();
    void filesLiveInTheFolder();
    void writeCreatesTheFolderAndReadAppends();
    void emptyListIsAZeroLengthFile();
    void missingFileAddsNothing();
    void failedWriteKeepsTheOldFile_data();
    void failedWriteKeepsTheOldFile();
    void fullListTakesNoMore();
    void specialFilesAreLeftAlone_data();
    void specialFilesAreLeftAlone();
    void linksToRegularFilesStillWork();
    void readsInPiecesAcrossLines_data();
    void readsInPiecesAcrossLines();
    void aLastLineWithoutItsEndWaitsForItsWriter_data();
    void aLastLineWithoutItsEndWaitsForItsWriter();
    void aLastLineTooLongToTakeIsFinished_data();
    void aLastLineTooLongToTakeIsFinished();
    void overlongLineEndsTheRead();
    void newFilesArePrivate();
    void readLetsCommandsRunAndSeeTheListSoFar();
    void readSurvivesTheListGoing();
    void passingOverAHugeLineYields_data();
    void passingOverAHugeLineYields();
    void fileChangedUnderTheReadStopsIt_data();
    void fileChangedUnderTheReadStopsIt();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestListFiles::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestListFiles::filesLiveInTheFolder()
{
    const ListFiles files(m_dir->filePath("data"));
    const QStringList paths{files.names(),          files.launches(), files.backupNames(),
                            files.backupLaunches(), files.spare3(),   files.spare4()};
    const QStringList names{"list1dat.dat",  "list2dat.dat", "list1bkup.dat",
                            "list2bkup.dat", "list3dat.dat", "list4dat.dat"};
    for (int i = 0; i < paths.size(); ++i)
        QCOMPARE(paths[i], m_dir->filePath("data/" + names[i]));
}

void TestListFiles::writeCreatesTheFolderAndReadAppends()
{
    const QString path = m_dir->filePath("new/folder/list1dat.dat");
    QString error;
    QVERIFY(writeListFile(path, {"Firefox", "a, b", ""}, &error));
    QVERIFY(error.isEmpty());
    QCOMPARE(contents(path), QByteArray("Firefox\r\n\"a, b\"\r\n\"\"\r\n"));

    SlotList list;
    list.append("kept");
    QVERIFY(readListFile(path, list).opened);
    QVERIFY(readListFile(path, list).opened);
    QCOMPARE(list.entries(), (QStringList{"kept", "Firefox", "a, b", "", "Firefox", "a, b", ""}));
    QCOMPARE(list.selection(), -1);
}

void TestListFiles::emptyListIsAZeroLengthFile()
{
    const QString path = m_dir->filePath("list2dat.dat");
    put(path, "old\r\n");
    QVERIFY(writeListFile(path, {}));
    QCOMPARE(contents(path), QByteArray());
    SlotList list;
    QVERIFY(readListFile(path, list).opened);
    QCOMPARE(list.count(), 0);
}

void TestListFiles::missingFileAddsNothing()
{
    SlotList list;
    list.append("kept");
    QVERIFY(!readListFile(m_dir->filePath("absent.dat"), list).opened);
    QCOMPARE(list.entries(), QStringList{"kept"});
}

void TestListFiles::failedWriteKeepsTheOldFile_data()
{
    QTest::addColumn<QString>("fault");
    QTest::newRow("folder cannot be created") << "folder";
    QTest::newRow("read-only file") << "read-only";
    QTest::newRow("disk full part-way") << "full";
}

void TestListFiles::failedWriteKeepsTheOldFile()
{
    QFETCH(QString, fault);
    const QByteArray old = "old name\r\n";
    QString path = m_dir->filePath("list1dat.dat");
    put(path, old);
    std::unique_ptr<FileSizeLimit> limit;
    if (fault == "folder") {
        // Tests may run as root, for whom no permission stops a write: a folder that would have
        // to be made inside a plain file cannot be made by anyone.
        path = m_dir->filePath("list1dat.dat/inner/list1dat.dat");
    } else if (fault == "read-only") {
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup));
    } else {
        limit = std::make_unique<FileSizeLimit>(64);
        if (!limit->active())
            QSKIP("this system cannot limit the size of written files");
    }

    QString error;
    QVERIFY(!writeListFile(path, numbered(100), &error));
    limit.reset();
    QVERIFY2(!error.isEmpty(), "a failed write gives its reason");
    QCOMPARE(contents(m_dir->filePath("list1dat.dat")), old);
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{"list1dat.dat"});
}

void TestListFiles::fullListTakesNoMore()
{
    const QString path = m_dir->filePath("big.dat");
    QVERIFY(writeListFile(path, numbered(SlotList::MaxEntries + 5)));
    SlotList list;
    list.append("first");
    const ListFileRead read = readListFile(path, list);
    QVERIFY(read.opened);
    QCOMPARE(read.leftOut, 6);
    QCOMPARE(list.count(), SlotList::MaxEntries);
    QCOMPARE(list.entry(SlotList::MaxEntries - 1), QStringLiteral("entry %1").arg(32765));
    QVERIFY(!list.append("one more"));
}

void TestListFiles::specialFilesAreLeftAlone_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("FIFO") << "fifo";
    QTest::newRow("link to /dev/zero") << "zero";
    QTest::newRow("folder") << "folder";
    QTest::newRow("link to a FIFO") << "fifo link";
    QTest::newRow("socket") << "socket";
}

void TestListFiles::specialFilesAreLeftAlone()
{
    QFETCH(QString, kind);
    const QString path = m_dir->filePath("list1dat.dat");
    if (!makeSpecialFile(kind, path))
        QSKIP("this system has no such kind of file");
    const auto describe = [&] {
        const QFileInfo info(path);
        return QStringLiteral("%1 %2 %3 %4")
            .arg(info.isSymLink() ? info.symLinkTarget() : "-")
            .arg(int(info.isDir()))
            .arg(int(info.isFile()))
            .arg(info.lastModified().toMSecsSinceEpoch());
    };
    const QString before = describe();

    // A read that blocked on the FIFO, or read /dev/zero, would never come back.
    SlotList list;
    list.append("kept");
    QVERIFY(!readListFile(path, list).opened);
    QCOMPARE(list.entries(), QStringList{"kept"});

    QString error;
    QVERIFY(!writeListFile(path, {"new"}, &error));
    QVERIFY2(error.contains("not a regular file"), qPrintable(error));
    QCOMPARE(describe(), before);
}

void TestListFiles::linksToRegularFilesStillWork()
{
    const QString target = m_dir->filePath("real.dat");
    const QString path = m_dir->filePath("list1dat.dat");
    put(target, "a\r\n");
    QVERIFY(QFile::link(target, path));
    SlotList list;
    QVERIFY(readListFile(path, list).opened);
    QCOMPARE(list.entries(), QStringList{"a"});
    QVERIFY(writeListFile(path, {"a", "b"}));
    QVERIFY(QFileInfo(path).isSymLink());
    QCOMPARE(contents(target), QByteArray("a\r\nb\r\n"));
}

void TestListFiles::readsInPiecesAcrossLines_data()
{
    // Files are read a mebibyte at a time; lines must come out whole wherever a piece ends.
    constexpr int Piece = 1 << 20;
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("entries");

    const QByteArray longName(Piece - 1, 'n');
    QTest::newRow("CR the last byte of a piece, LF the first of the next")
        << QByteArray(longName + "\r\nnext\r\n") << QStringList{longName, "next"};
    QTest::newRow("quoted field across a piece end")
        << QByteArray(QByteArray(Piece - 3, 'x') + "\r\n\"a, b\"\r\n")
        << QStringList{QString(Piece - 3, u'x'), "a, b"};
    QTest::newRow("a line of three pieces, no final line end")
        << QByteArray("first\r\n" + QByteArray(3 * Piece, 'y'))
        << QStringList{"first", QString(3 * Piece, u'y')};
    QTest::newRow("UTF-8 character across a piece end")
        << QByteArray(QByteArray(Piece - 1, 'u') + "\xc3\xa9\r\n")
        << QStringList{QString(Piece - 1, u'u') + u'é'};
    QStringList many;
    QByteArray manyBytes;
    for (int i = 0; i < 30000; ++i) {
        many.append(QString(i % 200, QChar(u'a' + i % 26)) + QString::number(i));
        manyBytes += many.last().toLatin1() + (i % 3 ? "\r\n" : "\n");
    }
    QTest::newRow("30000 lines of many lengths") << manyBytes << many;
}

void TestListFiles::readsInPiecesAcrossLines()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, entries);
    const QString path = m_dir->filePath("list1dat.dat");
    put(path, bytes);
    // Written a while ago: a last line without its line end is no writer's unfinished one.
    dateBack(path);
    SlotList list;
    const ListFileRead read = readListFile(path, list);
    QVERIFY(read.opened);
    QCOMPARE(read.leftOut, 0);
    QCOMPARE(list.count(), entries.size());
    QVERIFY(list.entries() == entries);
}

void TestListFiles::aLastLineWithoutItsEndWaitsForItsWriter_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("secondsAgo");
    QTest::addColumn<QStringList>("entries");

    const int quiet = ListFiles::QuietMs / 1000;
    // Another program between two writes: the last line is not taken until it ends.
    QTest::newRow("written just now") << QByteArray("one\r\ntw") << 0 << QStringList{"one"};
    QTest::newRow("the only line, written just now") << QByteArray("tw") << 0 << QStringList();
    QTest::newRow("ended just now")
        << QByteArray("one\r\ntwo\r\n") << 0 << QStringList{"one", "two"};
    // Left alone for the quiet time, it is whole as it is, as editors that end no line save it.
    QTest::newRow("left alone for the quiet time")
        << QByteArray("one\r\ntw") << quiet + 1 << QStringList{"one", "tw"};
    QTest::newRow("dated ahead by another clock")
        << QByteArray("one\r\ntw") << -(quiet + 60) << QStringList{"one", "tw"};
}

void TestListFiles::aLastLineWithoutItsEndWaitsForItsWriter()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, secondsAgo);
    QFETCH(QStringList, entries);
    const QString path = m_dir->filePath("list1dat.dat");
    put(path, bytes);
    if (secondsAgo != 0)
        dateBack(path, secondsAgo);
    const bool unfinished = !bytes.endsWith('\n') && secondsAgo == 0;

    QCOMPARE(isBeingWritten(path), unfinished);
    SlotList list;
    const ListFileRead read = readListFile(path, list);
    QCOMPARE(read.unfinished, unfinished);
    QVERIFY(!read.changed);
    QCOMPARE(list.entries(), entries);
    // The listing of the file, as unsaved changes compare the lists with it, takes the same.
    QStringList scanned;
    scanListFile(path, [&](const QString &entry) { scanned.append(entry); });
    QCOMPARE(scanned, entries);
}

void TestListFiles::aLastLineTooLongToTakeIsFinished_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // Zero bytes after bytes, without a line end.
    QTest::addColumn<qint64>("tail");
    QTest::addColumn<bool>("finished");
    // What a read takes of a finished one.
    QTest::addColumn<QStringList>("entries");

    const qint64 longest = ListFiles::MaxLineBytes;
    QTest::newRow("too long to take")
        << QByteArray("one\r\n") << longest + 1 << true << QStringList{"one"};
    QTest::newRow("as long as a read takes")
        << QByteArray("one\r\n") << longest << false << QStringList{"one"};
    // The byte-order mark in front of the first line is no part of it.
    QTest::newRow("the only line, too long to take after a byte-order mark")
        << QByteArray("\xEF\xBB\xBF") << longest + 1 << true << QStringList();
    QTest::newRow("the only line, as long as a read takes after a byte-order mark")
        << QByteArray("\xEF\xBB\xBF") << longest << false << QStringList();
}

void TestListFiles::aLastLineTooLongToTakeIsFinished()
{
    // Written just now and without its line end, a last line already too long to take never
    // becomes one a read takes, whatever its writer adds: the file is as finished as it will be.
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, tail);
    QFETCH(bool, finished);
    QFETCH(QStringList, entries);
    const QString path = m_dir->filePath("list1dat.dat");
    put(path, bytes);
    {
        // A sparse file: the long line costs no disk.
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.resize(bytes.size() + tail));
    }
    QCOMPARE(isBeingWritten(path), !finished);
    if (!finished)
        return;
    // A read takes it as finished too, at any time.
    SlotList list;
    const ListFileRead read = readListFile(path, list);
    QVERIFY(!read.unfinished);
    QCOMPARE(read.leftOut, 1);
    QCOMPARE(list.entries(), entries);
}

void TestListFiles::overlongLineEndsTheRead()
{
    // A line far beyond any name or command line (64 MiB) is not held; what follows it is
    // counted but not taken either, so the entries that are taken keep their slots.
    const QString path = m_dir->filePath("list1dat.dat");
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("before\r\n");
        const QByteArray piece(1 << 20, 'z');
        for (int i = 0; i < 65; ++i)
            file.write(piece);
        file.write("\r\nafter\r\nlast\r\n");
    }
    SlotList list;
    const ListFileRead read = readListFile(path, list);
    QCOMPARE(list.entries(), QStringList{"before"});
    QCOMPARE(read.leftOut, 3);
}

void TestListFiles::newFilesArePrivate()
{
    // The launch strings can hold passwords: a new folder and new files are the user's alone.
    const QString folder = m_dir->filePath("share/pellumo");
    QVERIFY(writeListFile(folder + "/list1dat.dat", {"secret"}));
    constexpr auto owner = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    constexpr auto mask = owner | QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                          QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    QCOMPARE(QFile::permissions(folder) & mask, owner);
    QCOMPARE(QFile::permissions(m_dir->filePath("share")) & mask, owner);
    QCOMPARE(QFile::permissions(folder + "/list1dat.dat") & mask,
             QFile::ReadOwner | QFile::WriteOwner);

    // A file the user made readable to others stays so when it is saved again.
    const QString shared = folder + "/list2dat.dat";
    put(shared, "old\r\n");
    const auto readable =
        QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
    QVERIFY(QFile::setPermissions(shared, readable));
    QVERIFY(writeListFile(shared, {"new"}));
    QCOMPARE(QFile::permissions(shared) & mask, readable);
}

void TestListFiles::readLetsCommandsRunAndSeeTheListSoFar()
{
    const QStringList entries = numbered(5000, 4);
    const QString path = m_dir->filePath("long.dat");
    QVERIFY(writeListFile(path, entries));

    SlotList list;
    int seenDuringRead = -1;
    // A command that runs while the list fills: it empties the list and adds its own entry. It
    // waits for the first yield after entries: on a slow machine one may come before any.
    const OnceReady command([&] { return list.count() > 0; },
                            [&] {
                                seenDuringRead = list.count();
                                QCOMPARE(list.entries(), entries.first(seenDuringRead));
                                list.removeAll();
                                list.append("added meanwhile");
                            });
    QVERIFY(readListFile(path, list).opened);

    QVERIFY2(seenDuringRead > 0 && seenDuringRead < entries.size(),
             qPrintable(QString::number(seenDuringRead)));
    QCOMPARE(list.entries(), QStringList{"added meanwhile"} + entries.sliced(seenDuringRead));
}

void TestListFiles::readSurvivesTheListGoing()
{
    const QString path = m_dir->filePath("long.dat");
    QVERIFY(writeListFile(path, numbered(5000)));

    auto *list = new SlotList;
    QTimer::singleShot(0, list, [list] { delete list; });
    QPointer<SlotList> watch(list);
    QVERIFY(readListFile(path, *list).opened);
    QVERIFY(watch.isNull());
}

void TestListFiles::passingOverAHugeLineYields_data()
{
    // Sparse files: their NUL bytes cost no disk.
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<qint64>("nulBytes");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<qint64>("leftOut");
    constexpr qint64 GiB = qint64(1) << 30;
    QTest::newRow("1 GiB of NUL bytes")
        << QByteArray() << GiB << QByteArray() << QStringList() << qint64(1);
    QTest::newRow("names, then 1 GiB without a line end, then more names")
        << QByteArray("one\r\ntwo\r\n") << GiB << QByteArray("\r\nthree\r\nfour\r\n")
        << QStringList{"one", "two"} << qint64(3);
}

void TestListFiles::passingOverAHugeLineYields()
{
    QFETCH(QByteArray, before);
    QFETCH(qint64, nulBytes);
    QFETCH(QByteArray, after);
    QFETCH(QStringList, entries);
    QFETCH(qint64, leftOut);
    const QString path = m_dir->filePath("list1dat.dat");
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(before), before.size());
        QVERIFY(file.resize(before.size() + nulBytes));
        QVERIFY(file.seek(before.size() + nulBytes));
        QCOMPARE(file.write(after), after.size());
    }

    // The first part, read before the window shows, stops at the line that is too long.
    SlotList list;
    ListFileReader reader(path, list);
    reader.readHead(88);
    QCOMPARE(list.entries(), entries);
    QVERIFY(!reader.isOver());

    // Passing over the line, the read lets the window handle its events all along.
    int turns = 0;
    QTimer ticks;
    ticks.setInterval(0);
    connect(&ticks, &QTimer::timeout, [&] { ++turns; });
    ticks.start();
    const ListFileRead read = reader.readRest();
    // The read yields at least every 10 ms, and passing over a gibibyte takes longer than 50 ms
    // even from the page cache; without yielding, the loop turns once at the most.
    QVERIFY2(turns >= 5, qPrintable(QString::number(turns)));
    QCOMPARE(list.entries(), entries);
    QCOMPARE(read.leftOut, leftOut);
    QVERIFY(!read.changed);
}

void TestListFiles::fileChangedUnderTheReadStopsIt_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("rewritten shorter in place") << "shorter";
    QTest::newRow("appended to") << "appended";
    QTest::newRow("same size, written anew") << "touched";
    QTest::newRow("replaced by another file") << "replaced";
    QTest::newRow("changed before the rest is read") << "between";
}

void TestListFiles::fileChangedUnderTheReadStopsIt()
{
    QFETCH(QString, change);
    // Entries of 200 bytes: the file spans several of the pieces the reader reads at a time.
    QStringList entries;
    for (int i = 0; i < 20000; ++i)
        entries.append(QStringLiteral("old %1 ").arg(i, 5, 10, QLatin1Char('0')) +
                       QString(190, u'o'));
    const QString path = m_dir->filePath("list1dat.dat");
    QVERIFY(writeListFile(path, entries));

    const auto changeFile = [&] {
        if (change == "replaced") {
            QVERIFY(writeListFile(path, {"new"}));
            return;
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        if (change == "shorter") {
            QVERIFY(file.resize(file.size() / 2));
        } else if (change == "appended") {
            QVERIFY(file.seek(file.size()));
            file.write("new\r\n");
        } else {
            // Another program writes the same number of bytes: only the time tells.
            QVERIFY(file.seek(2 << 20));
            file.write("new, new");
            file.close();
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                                     QFileDevice::FileModificationTime));
        }
    };

    SlotList list;
    ListFileReader reader(path, list);
    reader.readHead(88);
    QCOMPARE(list.count(), 88);
    if (change == "between")
        changeFile();
    else
        QTimer::singleShot(0, &list, changeFile);
    const ListFileRead read = reader.readRest();

    QVERIFY(read.changed);
    // Only entries of the old file, in their order, and none after the change.
    QVERIFY2(list.count() < entries.size(), qPrintable(QString::number(list.count())));
    QVERIFY(list.entries() == entries.first(list.count()));
    QCOMPARE(read.taken, list.count());
}

QTEST_MAIN(TestListFiles)
#include "tst_listfiles.moc"

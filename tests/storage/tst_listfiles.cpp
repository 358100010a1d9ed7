#include "filesizelimit.h"
#include "listfiles.h"
#include "slotlist.h"

#include "testsupport.h"

#include <QFile>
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
    void readLetsCommandsRunAndSeeTheListSoFar();
    void readSurvivesTheListGoing();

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
    QVERIFY(readListFile(path, list));
    QVERIFY(readListFile(path, list));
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
    QVERIFY(readListFile(path, list));
    QCOMPARE(list.count(), 0);
}

void TestListFiles::missingFileAddsNothing()
{
    SlotList list;
    list.append("kept");
    QVERIFY(!readListFile(m_dir->filePath("absent.dat"), list));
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
    QVERIFY(readListFile(path, list));
    QCOMPARE(list.count(), SlotList::MaxEntries);
    QCOMPARE(list.entry(SlotList::MaxEntries - 1), QStringLiteral("entry %1").arg(32765));
    QVERIFY(!list.append("one more"));
}

void TestListFiles::readLetsCommandsRunAndSeeTheListSoFar()
{
    const QStringList entries = numbered(5000, 4);
    const QString path = m_dir->filePath("long.dat");
    QVERIFY(writeListFile(path, entries));

    SlotList list;
    int seenDuringRead = -1;
    // A command that runs while the list fills: it empties the list and adds its own entry.
    QTimer::singleShot(0, &list, [&] {
        seenDuringRead = list.count();
        QCOMPARE(list.entries(), entries.first(seenDuringRead));
        list.removeAll();
        list.append("added meanwhile");
    });
    QVERIFY(readListFile(path, list));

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
    QVERIFY(readListFile(path, *list));
    QVERIFY(watch.isNull());
}

QTEST_MAIN(TestListFiles)
#include "tst_listfiles.moc"

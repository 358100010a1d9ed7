/*
 * Chooses the items of the Data and Backups menus through their actions and checks what happens to
 * list files in a temporary folder, to the two lists, to the board's captions and to the signals.
 * Each test builds its own Storage, seeds files or lists, triggers items by object name and
 * compares at once, since a command has run to its end when trigger returns. A read still lets the
 * event loop turn on the way, and two tests use a zero timer to act in the middle of one. The
 * _data slots supply the rows for the slot of the same name.
 */
#include "backupsmenu.h"
#include "datamenu.h"
#include "launchboard.h"
#include "liststore.h"
#include "slotlist.h"

#include "testsupport.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <optional>

namespace {

// Each entry carries its own index, so a test can tell which entries were kept: a count of 3 gives
// "name 0", "name 1", "name 2".
QStringList numbered(const QString &prefix, int count)
{
    QStringList entries;
    for (int i = 0; i < count; ++i)
        entries.append(prefix + QString::number(i));
    return entries;
}

// Ends every entry with CRLF, the last included, and gives no bytes for an empty list. Nothing is
// quoted here, so an entry such as " Tom, Jerry ", which Save puts in quotes, would not come out
// in the form Save gives it.
QByteArray lines(const QStringList &entries)
{
    QByteArray bytes;
    for (const QString &entry : entries)
        bytes += entry.toUtf8() + "\r\n";
    return bytes;
}

// The lists, the board and both menus over a folder of list files.
struct Storage {
    // The order of the members matters: each is built from those above it (folder from dir, store
    // from folder and the lists, menus from store, spies from menus) and is destroyed before them.
    QTemporaryDir dir;
    // Only a path at first. The folder comes into being with putFiles or the first successful
    // write, so a test can put a plain file in its place.
    QString folder = dir.filePath("pellumo");
    SlotList names;
    SlotList launches;
    LaunchBoard board;
    ListStore store{ListFiles(folder), &names, &launches};
    DataMenu data{&store, &board};
    BackupsMenu backups{&store};
    QSignalSpy dataFailures{&data, &DataMenu::writeFailed};
    QSignalSpy backupFailures{&backups, &BackupsMenu::writeFailed};
    QSignalSpy exits{&data, &DataMenu::exitRequested};

    // Asks the Data menu first and Backups second, and gives null when neither has the name;
    // trigger needs a name that one of them has.
    QAction *action(const char *name) const
    {
        QAction *found = data.findChild<QAction *>(QLatin1String(name));
        return found ? found : backups.findChild<QAction *>(QLatin1String(name));
    }
    void trigger(const char *name) const { action(name)->trigger(); }
    QString path(const char *file) const { return folder + '/' + QLatin1String(file); }
    // The parameters hide the lists of the same names: only files are written here, and the lists
    // stay as they are until a Load.
    void putFiles(const QStringList &names, const QStringList &launches) const
    {
        QDir().mkpath(folder);
        put(path("list1dat.dat"), lines(names));
        put(path("list2dat.dat"), lines(launches));
    }
};

// The items that must be disabled while a read runs. The item da4 is not among them, as it changes
// neither lists nor files and stays enabled.
const char *const FileCommands[] = {"da1", "da2", "da3", "da6", "da5", "bu2", "bu1"};

} // namespace

class TestStorageMenus : public QObject {
    Q_OBJECT

private slots:
    void loadAppendsWithoutRefreshing();
    void saveThenLoadDoublesEachList_data();
    void saveThenLoadDoublesEachList();
    void clearDeletesTheDataFilesOnly();
    void clearPassesOverReadOnlyFiles();
    void entriesThatFindNoRoomAreReportedOnce_data();
    void entriesThatFindNoRoomAreReportedOnce();
    void updateWritesAndRefreshes();
    void failedWritesAreReportedAndKeepTheOldFiles_data();
    void failedWritesAreReportedAndKeepTheOldFiles();
    void exitAsksToCloseOnlyAfterBothWrites();
    void fileCommandsAreRefusedDuringARead();
    void defaultDoesNothing();
    void saveAnswersWhetherTheListsWereWritten();
    void everyItemChosenTouchesTheFiles();
};

void TestStorageMenus::loadAppendsWithoutRefreshing()
{
    Storage s;
    s.putFiles({"a", "b"}, {"x"});
    s.trigger("da1");
    // Selected between two Loads, so that a Load which moved or dropped the selection would show
    // below.
    s.names.select(1);
    s.trigger("da1");
    QCOMPARE(s.names.entries(), (QStringList{"a", "b", "a", "b"}));
    QCOMPARE(s.launches.entries(), (QStringList{"x", "x"}));
    QCOMPARE(s.names.selection(), 1);
    // Still the starting caption although the first name is now "a": a Load does not pass the
    // names on to the board.
    QCOMPARE(s.board.caption(1), QStringLiteral("Command1"));

    // With the names file gone, only the launch list grows.
    QFile::remove(s.path("list1dat.dat"));
    s.trigger("da1");
    QCOMPARE(s.names.count(), 4);
    // Two entries from the first two Loads and one from the third, so a missing names file does
    // not keep the launch file from being read.
    QCOMPARE(s.launches.count(), 3);
}

// The same round trip for each menu. The last column holds the other menu's pair, which must not
// even be created, so a menu that used the wrong files would fail.
void TestStorageMenus::saveThenLoadDoublesEachList_data()
{
    QTest::addColumn<QString>("save");
    QTest::addColumn<QString>("load");
    QTest::addColumn<QStringList>("written");
    QTest::addColumn<QStringList>("untouched");
    QTest::newRow("Data") << "da3"
                          << "da1" << QStringList{"list1dat.dat", "list2dat.dat"}
                          << QStringList{"list1bkup.dat", "list2bkup.dat"};
    QTest::newRow("Backups") << "bu1"
                             << "bu2" << QStringList{"list1bkup.dat", "list2bkup.dat"}
                             << QStringList{"list1dat.dat", "list2dat.dat"};
}

void TestStorageMenus::saveThenLoadDoublesEachList()
{
    QFETCH(QString, save);
    QFETCH(QString, load);
    QFETCH(QStringList, written);
    QFETCH(QStringList, untouched);

    Storage s;
    // The second entry has a comma and outer blanks and the third is empty; both are expected in
    // quotes in the file, and must come back without them.
    const QStringList names{"Files", " Tom, Jerry ", ""};
    s.names.append(names);
    s.launches.append("/usr/bin/nautilus");
    s.trigger(save.toLatin1());
    QCOMPARE(contents(s.folder + '/' + written[0]),
             QByteArray("Files\r\n\" Tom, Jerry \"\r\n\"\"\r\n"));
    QCOMPARE(contents(s.folder + '/' + written[1]), QByteArray("/usr/bin/nautilus\r\n"));
    for (const QString &file : untouched)
        QVERIFY(!QFile::exists(s.folder + '/' + file));

    s.trigger(load.toLatin1());
    // Load appends, so an exact round trip shows as the list twice over: three entries become six,
    // the empty one included.
    QCOMPARE(s.names.entries(), names + names);
    QCOMPARE(s.launches.entries(), (QStringList{"/usr/bin/nautilus", "/usr/bin/nautilus"}));
    QCOMPARE(s.dataFailures.count() + s.backupFailures.count(), 0);
}

void TestStorageMenus::clearDeletesTheDataFilesOnly()
{
    Storage s;
    s.putFiles({"a"}, {"x"});
    // No command in this test writes these two, so they are put by hand to show that Clear deletes
    // them along with the pair that Load reads.
    put(s.path("list3dat.dat"), "3");
    put(s.path("list4dat.dat"), "4");
    s.trigger("da1");
    s.trigger("bu1");
    // Puts "a" on the board, so that the caption check after Clear can tell that Clear leaves the
    // captions alone.
    s.board.refreshCaptions(s.names);

    s.trigger("da2");
    QCOMPARE(s.names.count(), 0);
    QCOMPARE(s.launches.count(), 0);
    // By default entryList sorts by name, which gives the expected list a fixed order.
    QCOMPARE(QDir(s.folder).entryList(QDir::Files),
             (QStringList{"list1bkup.dat", "list2bkup.dat"}));
    QCOMPARE(s.board.caption(1), QStringLiteral("a"));

    // Clear again with nothing left to delete; Load then finds nothing.
    s.trigger("da2");
    s.trigger("da1");
    QCOMPARE(s.names.count(), 0);

    // Clear then Save writes empty files; Backups, Load brings the backup back.
    s.trigger("da3");
    QCOMPARE(contents(s.path("list1dat.dat")), QByteArray());
    QCOMPARE(contents(s.path("list2dat.dat")), QByteArray());
    s.trigger("bu2");
    QCOMPARE(s.names.entries(), QStringList{"a"});
    QCOMPARE(s.launches.entries(), QStringList{"x"});
}

void TestStorageMenus::clearPassesOverReadOnlyFiles()
{
    // Save refuses to overwrite a read-only file, so Clear must not delete it either.
    Storage s;
    s.putFiles({"a"}, {"x"});
    put(s.path("list3dat.dat"), "3");
    // On Unix, deleting a file depends on the permissions of its folder and not on its own, so a
    // plain remove would succeed here.
    QVERIFY(QFile::setPermissions(s.path("list1dat.dat"), QFile::ReadOwner | QFile::ReadGroup));
    QVERIFY(QFile::setPermissions(s.path("list3dat.dat"), QFile::ReadOwner));
    s.trigger("da1");

    s.trigger("da2");
    QCOMPARE(s.names.count(), 0);
    QCOMPARE(s.launches.count(), 0);
    // The writable list2dat.dat is gone while both read-only files remain; the lists were emptied
    // all the same.
    QCOMPARE(QDir(s.folder).entryList(QDir::Files), (QStringList{"list1dat.dat", "list3dat.dat"}));
    QCOMPARE(contents(s.path("list1dat.dat")), QByteArray("a\r\n"));
}

void TestStorageMenus::entriesThatFindNoRoomAreReportedOnce_data()
{
    QTest::addColumn<int>("names");
    QTest::addColumn<int>("launches");
    QTest::addColumn<QStringList>("report");
    // A list holds 32767 entries, so 40000 - 32767 = 7233 are left out. The 10 launches fit and
    // get no line.
    QTest::newRow("40000 names") << 40000 << 10 << QStringList{"list1dat.dat: 7233 entries"};
    // One entry over the limit, and 32800 - 32767 = 33 over it, reported in the order names,
    // launches.
    QTest::newRow("both over") << 32768 << 32800
                               << QStringList{"list1dat.dat: 1 entries",
                                              "list2dat.dat: 33 entries"};
    // The last count that still fits: nothing is left out, so no signal is expected.
    QTest::newRow("exactly full") << 32767 << 32767 << QStringList();
}

void TestStorageMenus::entriesThatFindNoRoomAreReportedOnce()
{
    QFETCH(int, names);
    QFETCH(int, launches);
    QFETCH(QStringList, report);
    Storage s;
    s.putFiles(numbered("name ", names), numbered("launch ", launches));
    QSignalSpy leftOut(&s.store, &ListStore::entriesLeftOut);

    s.trigger("da1");
    QCOMPARE(s.names.count(), qMin(names, SlotList::MaxEntries));
    QCOMPARE(s.launches.count(), qMin(launches, SlotList::MaxEntries));
    // The last slot holds the entry with index 32766, so the list keeps the start of the file and
    // the surplus is cut from its end.
    QCOMPARE(s.names.entry(SlotList::MaxEntries - 1),
             names >= SlotList::MaxEntries ? QStringLiteral("name 32766") : QString());
    if (report.isEmpty()) {
        QCOMPARE(leftOut.count(), 0);
        return;
    }
    // One signal for the whole Load, with a line for each file that had too many entries, even
    // when both had.
    QCOMPARE(leftOut.count(), 1);
    const QStringList lines = leftOut.first().first().toStringList();
    QCOMPARE(lines.size(), report.size());
    for (int i = 0; i < report.size(); ++i)
        QVERIFY2(lines[i].endsWith(report[i] + " left out"), qPrintable(lines[i]));

    // A second Load finds the lists full: everything in both files is left out this time.
    s.trigger("da1");
    QCOMPARE(leftOut.count(), 2);
    // With no room left the count is that of the whole file, 40000 and no longer 7233. Only the
    // names line is checked, as in the first row the launch list still has room.
    QVERIFY(leftOut.last().first().toStringList().first().contains(QString::number(names)));
}

void TestStorageMenus::updateWritesAndRefreshes()
{
    Storage s;
    s.names.append(QStringList{"one", "two"});
    s.trigger("da6");
    QCOMPARE(contents(s.path("list1dat.dat")), QByteArray("one\r\ntwo\r\n"));
    // The launch list is empty, and its file is still written, with no bytes in it.
    QCOMPARE(contents(s.path("list2dat.dat")), QByteArray());
    QCOMPARE(s.board.caption(1), QStringLiteral("one"));
    QCOMPARE(s.board.caption(2), QStringLiteral("two"));
    // There is no third name, so the third caption stays the numbered one.
    QCOMPARE(s.board.caption(3), QStringLiteral("Command3"));
}

void TestStorageMenus::failedWritesAreReportedAndKeepTheOldFiles_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("fault");
    // The files that get a line of their own in the report, names before launches. A file missing
    // from this column could have been written, but must be left as it was too.
    QTest::addColumn<QStringList>("failed");

    const QStringList both{"list1dat.dat", "list2dat.dat"};
    QTest::newRow("Save, folder cannot be made") << "da3"
                                                 << "folder" << both;
    QTest::newRow("UpDate, folder cannot be made") << "da6"
                                                   << "folder" << both;
    QTest::newRow("Save, read-only names file") << "da3"
                                                << "read-only names" << QStringList{"list1dat.dat"};
    QTest::newRow("UpDate, read-only names file")
        << "da6"
        << "read-only names" << QStringList{"list1dat.dat"};
    QTest::newRow("Save, read-only launch file")
        << "da3"
        << "read-only launches" << QStringList{"list2dat.dat"};
    QTest::newRow("Exit, launch file is a folder")
        << "da5"
        << "folder launches" << QStringList{"list2dat.dat"};
    QTest::newRow("Backups, Save, folder cannot be made")
        << "bu1"
        << "folder" << QStringList{"list1bkup.dat", "list2bkup.dat"};
}

void TestStorageMenus::failedWritesAreReportedAndKeepTheOldFiles()
{
    QFETCH(QString, item);
    QFETCH(QString, fault);
    QFETCH(QStringList, failed);

    Storage s;
    if (fault == "folder") {
        // Nobody, root included, can make a folder inside a plain file.
        put(s.folder, "a plain file");
    } else if (fault == "folder launches") {
        s.putFiles({"old"}, {});
        // The call above made an empty launch file, which has to go before a folder can take its
        // name.
        QFile::remove(s.path("list2dat.dat"));
        QVERIFY(QDir().mkdir(s.path("list2dat.dat")));
    } else {
        s.putFiles({"old"}, {"old launch"});
        const char *file = fault == "read-only names" ? "list1dat.dat" : "list2dat.dat";
        QVERIFY(QFile::setPermissions(s.path(file), QFile::ReadOwner));
    }
    // Differs from what the files hold, so a write that went through in spite of the fault would
    // show in them.
    s.names.append("new");
    s.launches.append("new launch");

    s.trigger(item.toLatin1());
    QSignalSpy &spy = item.startsWith("bu") ? s.backupFailures : s.dataFailures;
    // A single signal carries the whole report, even when both files failed.
    QCOMPARE(spy.count(), 1);
    const QStringList lines = spy.first().first().toStringList();
    // One line for each file that failed, and one saying that neither file changed.
    QCOMPARE(lines.size(), failed.size() + 1);
    for (int i = 0; i < failed.size(); ++i) {
        QVERIFY2(lines[i].contains(failed[i]), qPrintable(lines[i]));
        // Takes everything after the first ": "; a line without a reason gives an empty string and
        // fails here.
        QVERIFY2(lines[i].section(": ", 1).size() > 3, "the reason follows the name");
    }
    QCOMPARE(lines.last(), QStringLiteral("Neither file was changed."));
    // Names and launch strings pair up by line: one of the pair alone is never replaced.
    if (fault.startsWith("read-only")) {
        QCOMPARE(contents(s.path("list1dat.dat")), QByteArray("old\r\n"));
        QCOMPARE(contents(s.path("list2dat.dat")), QByteArray("old launch\r\n"));
    } else if (fault == "folder launches") {
        QCOMPARE(contents(s.path("list1dat.dat")), QByteArray("old\r\n"));
        QVERIFY(QFileInfo(s.path("list2dat.dat")).isDir());
        QCOMPARE(s.exits.count(), 0);
    } else {
        QCOMPARE(contents(s.folder), QByteArray("a plain file"));
    }
    // UpDate refreshes the captions whatever became of the writes.
    QCOMPARE(s.board.caption(1),
             item == "da6" ? QStringLiteral("new") : QStringLiteral("Command1"));
}

void TestStorageMenus::exitAsksToCloseOnlyAfterBothWrites()
{
    Storage s;
    put(s.folder, "a plain file");
    s.trigger("da5");
    QCOMPARE(s.dataFailures.count(), 1);
    QCOMPARE(s.exits.count(), 0);

    // With the plain file out of the way, the second Exit can make the folder and write both
    // files.
    QFile::remove(s.folder);
    s.names.append("kept");
    s.trigger("da5");
    // The spy keeps counting over the whole test, so a count still at 1 means that the second Exit
    // reported no failure.
    QCOMPARE(s.dataFailures.count(), 1);
    QCOMPARE(s.exits.count(), 1);
    QCOMPARE(contents(s.path("list1dat.dat")), QByteArray("kept\r\n"));
}

void TestStorageMenus::fileCommandsAreRefusedDuringARead()
{
    Storage s;
    // Enough entries for the read to let the event loop turn before it is done; with too few, the
    // timer would find nothing left to interrupt.
    const QStringList names = numbered("name ", 5000);
    const QStringList launches = numbered("launch ", 5000);
    s.putFiles(names, launches);
    const QByteArray namesFile = contents(s.path("list1dat.dat"));

    bool ranDuringRead = false;
    // The timer cannot fire until the event loop runs, which first happens inside the Load below.
    // The locals captured by reference are still alive then.
    QTimer::singleShot(0, &s.names, [&] {
        // Set before the checks, because a failing QVERIFY in here leaves only the lambda and the
        // test function goes on.
        ranDuringRead = true;
        for (const char *item : FileCommands)
            QVERIFY2(!s.action(item)->isEnabled(), item);
        QVERIFY(s.action("da4")->isEnabled());
        // Chosen anyway, the commands do nothing: no write, no delete, no second read.
        for (const char *item : FileCommands)
            s.trigger(item);
        QCOMPARE(contents(s.path("list1dat.dat")), namesFile);
        QVERIFY(!QFile::exists(s.path("list1bkup.dat")));
        // Editing the list meanwhile is allowed: the read appends the rest after it.
        s.names.append("typed meanwhile");
    });
    s.trigger("da1");

    QVERIFY(ranDuringRead);
    for (const char *item : FileCommands)
        QVERIFY2(s.action(item)->isEnabled(), item);
    // The 5000 entries of one read and the typed one; a second read let through would have added
    // more.
    QCOMPARE(s.names.count(), names.size() + 1);
    const int typed = int(s.names.entries().indexOf("typed meanwhile"));
    // Some entries came before the typed one and some after it, which shows that it was added in
    // the middle of the read. An entry that is missing has index -1 and fails as well.
    QVERIFY(typed > 0 && typed < names.size());
    QStringList read = s.names.entries();
    read.removeAt(typed);
    QCOMPARE(read, names);
    QCOMPARE(s.launches.entries(), launches);
    // Exit was among the commands chosen during the read: it was refused, not put off until the
    // read had ended.
    QCOMPARE(s.exits.count(), 0);
}

void TestStorageMenus::defaultDoesNothing()
{
    Storage s;
    s.putFiles({"a"}, {"x"});
    // List and file now differ, so either a load or a save by da4 would show in the checks below.
    s.names.append("b");
    s.trigger("da4");
    QCOMPARE(s.names.entries(), QStringList{"b"});
    QCOMPARE(contents(s.path("list1dat.dat")), QByteArray("a\r\n"));
    QCOMPARE(QDir(s.folder).entryList(QDir::Files).size(), 2);
}

void TestStorageMenus::saveAnswersWhetherTheListsWereWritten()
{
    Storage s;
    QSignalSpy declined{&s.data, &DataMenu::writeDeclined};
    s.names.append("written");
    QVERIFY(s.data.save());
    QCOMPARE(contents(s.path("list1dat.dat")), QByteArray("written\r\n"));

    // Changed on disk since, and the user keeps the file: nothing written, nothing failed.
    put(s.path("list1dat.dat"), "changed elsewhere, and longer\r\n");
    // Stands in for the user's answer. Cancel makes save return false and emit writeDeclined,
    // which is kept apart from writeFailed.
    s.store.setOverwriteQuestion([](const QStringList &) { return ListStore::Unseen::Cancel; });
    QVERIFY(!s.data.save());
    QCOMPARE(declined.count(), 1);
    QCOMPARE(s.dataFailures.count(), 0);
    QCOMPARE(contents(s.path("list1dat.dat")), QByteArray("changed elsewhere, and longer\r\n"));

    // From here on a question would be answered with consent, so the next false comes from a write
    // that failed and not from one declined.
    s.store.setOverwriteQuestion([](const QStringList &) { return ListStore::Unseen::Overwrite; });
    QFile::remove(s.path("list1dat.dat"));
    QFile::remove(s.path("list2dat.dat"));
    // Only an empty folder can be removed this way, hence the two files go first.
    QVERIFY(QDir().rmdir(s.folder));
    put(s.folder, "a plain file");
    QVERIFY(!s.data.save());
    QCOMPARE(s.dataFailures.count(), 1);

    // Refused while a read runs.
    QFile::remove(s.folder);
    s.putFiles(numbered("name ", 5000), numbered("launch ", 5000));
    // Empty until the timer has run, so the comparison below fails both when save returned true
    // and when it was never called during the read.
    std::optional<bool> savedDuringRead;
    QTimer::singleShot(0, &s.names, [&] { savedDuringRead = s.data.save(); });
    s.trigger("da1");
    QCOMPARE(savedDuringRead, std::optional<bool>(false));
    // Still the one failure from before: a save refused during a read is not reported as a failed
    // write.
    QCOMPARE(s.dataFailures.count(), 1);
}

void TestStorageMenus::everyItemChosenTouchesTheFiles()
{
    Storage s;
    s.putFiles({"a"}, {"x"});
    QSignalSpy touched{&s.data, &DataMenu::filesTouched};
    QSignalSpy cleared{&s.data, &DataMenu::cleared};
    int chosen = 0;
    int clears = 0;
    for (const char *item : {"da1", "da3", "da6", "da4", "da2", "da5"}) {
        s.trigger(item);
        // One signal for each item chosen, da4 included, although that one leaves the files alone.
        QCOMPARE(touched.count(), ++chosen);
        // The comparison adds 1 for da2 and 0 otherwise, so the expected counts run 0, 0, 0, 0, 1,
        // 1.
        clears += QByteArray(item) == "da2";
        QCOMPARE(cleared.count(), clears);
    }
}

QTEST_MAIN(TestStorageMenus)
#include "tst_storagemenus.moc"

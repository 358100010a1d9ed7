/*
 * Follows a launch from a button click to the program starter and back to the message the user
 * gets. A click reaches Launcher::launchSlot(), which selects the slot's position in the name and
 * launch lists and hands a launch string to the starter. All but the last test use the Board
 * fixture, whose starter records launches; the last one runs real programs. Other tests hold
 * describe() and the tooltips against what a click does. Desktop entries are written to temporary
 * folders, and where workers read them the tests wait for the result with the QTRY macros.
 */
#include "buttonentry.h"
#include "catalogreader.h"
#include "entrylooks.h"
#include "launchboard.h"
#include "launcher.h"
#include "launchicons.h"
#include "launchtooltips.h"
#include "opencounter.h"
#include "programstarter.h"
#include "slotlist.h"
#include "specialfile.h"

#include "testsupport.h"
#include "watchdog.h"

#include <QAbstractButton>
#include <QDir>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_LINUX
#include <sys/inotify.h>
#include <unistd.h>
#endif

namespace {

// The number in an entry is its list position, so "l2" is what slot 3 starts.
QStringList numbered(const char *prefix, int count)
{
    QStringList entries;
    for (int i = 0; i < count; ++i)
        entries.append(QLatin1String(prefix) + QString::number(i));
    return entries;
}

// The board, the two lists and the launcher, wired as in the window.
struct Board {
    // Has to come first: the board and both lists are constructed with it as their parent, which
    // also deletes them.
    QWidget host;
    LaunchBoard *board = new LaunchBoard(&host);
    SlotList *names = new SlotList(&host);
    SlotList *launches = new SlotList(&host);
    RecordingStarter starter;
    // Declared last and so destroyed first, while the lists and the starter it was given still
    // exist.
    Launcher launcher{names, launches, &starter};

    Board()
    {
        // The connection drops the text launchSlot() returns, so after a click a failure can be
        // seen only through launchFailed.
        QObject::connect(board, &LaunchBoard::slotClicked, &launcher, &Launcher::launchSlot);
        host.resize(900, 500);
        host.show();
    }
    // Sends mouse events to the button itself, so the launch takes the same path through
    // slotClicked as a user's click.
    void click(int slot) const { QTest::mouseClick(board->button(slot), Qt::LeftButton); }
};

QByteArray entryNamed(const QByteArray &name)
{
    return "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=true\n";
}

} // namespace

// The tests build their own lists and launcher, so no selection or recorded launch carries over
// from one row to the next.
class TestLauncher : public QObject {
    Q_OBJECT

private slots:
    void launchSlot_data();
    void launchSlot();
    void staleCaptionStillStartsItsOwnSlot();
    void everyButtonSelectsItsOwnPosition();
    void failedStartsSayWhy_data();
    void failedStartsSayWhy();
    void describe_data();
    void describe();
    void describeBoundsLongEntries();
    void toolTipsFollowTheListsInBatches();
    void startsADesktopEntryAsTheDesktopWould();
    void entriesAreNamedWithoutReadingThemHere();
    void aPipeNamedAsAnEntryNeverBlocks_data();
    void aPipeNamedAsAnEntryNeverBlocks();
    void aProgramThatFailsAtOnceIsToldOf_data();
    void aProgramThatFailsAtOnceIsToldOf();
};

void TestLauncher::launchSlot_data()
{
    QTest::addColumn<int>("names");
    QTest::addColumn<int>("launches");
    QTest::addColumn<QList<int>>("clicks");
    // A position to select before the clicks, or -1 for none. In the two selection columns -1
    // means that nothing is selected.
    QTest::addColumn<int>("pickedLaunch");
    QTest::addColumn<int>("nameSelection");
    QTest::addColumn<int>("launchSelection");
    QTest::addColumn<QStringList>("started");

    // Slot 3 is position 2, so both lists select 2 and l2 starts.
    QTest::newRow("both lists long enough")
        << 5 << 5 << QList<int>{3} << -1 << 2 << 2 << QStringList{"l2"};
    // Position 2 does not exist in a list of one name, so no name is selected. The launch goes
    // ahead all the same, as it depends on the launch list alone.
    QTest::newRow("name list too short")
        << 1 << 5 << QList<int>{3} << -1 << -1 << 2 << QStringList{"l2"};
    // Click 3 selects position 2 in both lists. Click 7 wants position 6, which the three launch
    // strings do not reach, so the launch selection stays at 2 and l2 starts again while the name
    // selection moves on to 6.
    QTest::newRow("no launch string: the earlier slot again")
        << 10 << 3 << QList<int>{3, 7} << -1 << 6 << 2 << QStringList{"l2", "l2"};
    QTest::newRow("no launch string: the one the user picked")
        << 10 << 3 << QList<int>{7} << 1 << 6 << 1 << QStringList{"l1"};
    // With neither an entry at position 6 nor a selection to fall back on, nothing reaches the
    // starter, yet the name is still selected.
    QTest::newRow("fresh start, no launch string")
        << 10 << 3 << QList<int>{7} << -1 << 6 << -1 << QStringList();
    QTest::newRow("both lists empty") << 0 << 0 << QList<int>{1} << -1 << -1 << -1 << QStringList();
    // The last button, at position 87; the 12 entries after it belong to no button.
    QTest::newRow("slot 88") << 100 << 100 << QList<int>{88} << -1 << 87 << 87
                             << QStringList{"l87"};
}

void TestLauncher::launchSlot()
{
    QFETCH(int, names);
    QFETCH(int, launches);
    QFETCH(QList<int>, clicks);
    QFETCH(int, pickedLaunch);
    QFETCH(int, nameSelection);
    QFETCH(int, launchSelection);
    QFETCH(QStringList, started);

    Board b;
    b.names->append(numbered("n", names));
    b.launches->append(numbered("l", launches));
    // Has to precede the clicks, because a click on a slot with its own launch string replaces
    // this selection.
    if (pickedLaunch >= 0)
        b.launches->select(pickedLaunch);
    for (int slot : clicks)
        b.click(slot);
    QCOMPARE(b.names->selection(), nameSelection);
    QCOMPARE(b.launches->selection(), launchSelection);
    QCOMPARE(b.starter.started, started);
    // A launch never changes the lists themselves.
    QCOMPARE(b.names->entries(), numbered("n", names));
    QCOMPARE(b.launches->entries(), numbered("l", launches));
}

void TestLauncher::staleCaptionStillStartsItsOwnSlot()
{
    Board b;
    b.names->append(QStringList{"Files", "Editor", "Terminal"});
    b.launches->append(QStringList{"nautilus", "gedit", "xterm"});
    b.board->refreshCaptions(*b.names);
    // The captions are not refreshed after these removals, so button 1 still reads Files while
    // position 0 now holds Editor and gedit. The click goes by position and starts gedit.
    b.names->remove(0);
    b.launches->remove(0);
    QCOMPARE(b.board->caption(1), QStringLiteral("Files"));
    b.click(1);
    QCOMPARE(b.starter.started, QStringList{"gedit"});
}

void TestLauncher::everyButtonSelectsItsOwnPosition()
{
    Board b;
    b.names->append(numbered("n", 88));
    // Two more launch strings than buttons, so the lists differ in length and slot 88 is not at
    // the end of this one.
    b.launches->append(numbered("l", 90));
    for (int slot = 1; slot <= 88; ++slot) {
        b.click(slot);
        QCOMPARE(b.names->selection(), slot - 1);
        QCOMPARE(b.launches->selection(), slot - 1);
        QCOMPARE(b.starter.started.last(), QStringLiteral("l%1").arg(slot - 1));
    }
    QCOMPARE(b.starter.started.size(), 88);
}

void TestLauncher::failedStartsSayWhy_data()
{
    QTest::addColumn<QStringList>("launches");
    QTest::addColumn<int>("slot");
    // The launch string the starter is told to refuse; reason is what it then answers, and problem
    // is the message the user should get. An empty failingLine sets up no failure.
    QTest::addColumn<QString>("failingLine");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("problem");

    QTest::newRow("started") << QStringList{"xterm"} << 1 << ""
                             << ""
                             << "";
    // The reason opens with the program's own name. The message has already quoted "foo", so the
    // "foo: " is taken off the reason.
    QTest::newRow("no such program") << QStringList{"foo"} << 1 << "foo"
                                     << "foo: no such program on PATH"
                                     << "Cannot start \"foo\": no such program on PATH";
    // The failure is registered under the whole launch string, but the message quotes only the
    // program, /opt/x/run, as the reason names it.
    QTest::newRow("arguments are left out of the quote")
        << QStringList{"/opt/x/run --fast"} << 1 << "/opt/x/run --fast"
        << "/opt/x/run: not executable"
        << "Cannot start \"/opt/x/run\": not executable";
    // The reason does not begin with a program name, so the message quotes the whole launch string
    // and keeps the reason as it is.
    QTest::newRow("a reason that names no program")
        << QStringList{"C:\\x y.exe -a"} << 1 << "C:\\x y.exe -a"
        << "the program could not be started"
        << "Cannot start \"C:\\x y.exe -a\": the program could not be started";
    // A launch string of blanks counts as empty and gets its own wording in place of the starter's
    // reason.
    QTest::newRow("empty launch string")
        << QStringList{"  "} << 1 << "  "
        << "the launch string names no program"
        << "Nothing is set for this button to start: the launch string is empty";
    // Slot 5 has no entry and nothing is selected, so no launch string can be blamed and the
    // message ends without a reason.
    QTest::newRow("no launch string and none selected")
        << QStringList{"xterm"} << 5 << ""
        << ""
        << "Nothing is set for this button to start";
}

void TestLauncher::failedStartsSayWhy()
{
    QFETCH(QStringList, launches);
    QFETCH(int, slot);
    QFETCH(QString, failingLine);
    QFETCH(QString, reason);
    QFETCH(QString, problem);

    Board b;
    b.launches->append(launches);
    if (!failingLine.isEmpty())
        b.starter.failures.insert(failingLine, reason);
    QSignalSpy failed(&b.launcher, &Launcher::launchFailed);
    b.click(slot);
    if (problem.isEmpty()) {
        QCOMPARE(failed.count(), 0);
    } else {
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.first().at(0).toInt(), slot);
        QCOMPARE(failed.first().at(1).toString(), problem);
    }
    // The returned text is the same as the signal's. This call launches a second time, so it has
    // to come after the checks on the spy.
    QCOMPARE(b.launcher.launchSlot(slot), problem);
}

void TestLauncher::describe_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("launches");
    QTest::addColumn<int>("selectedLaunch");
    QTest::addColumn<int>("slot");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QStringList>("handedOver");

    // The name with tags shows that describe() returns names as they are, with no markup escaped.
    const QStringList names{"Files", "Editor", "<b>Bold</b>"};
    const QStringList launches{"nautilus", "gedit --new-window"};
    QTest::newRow("both entries") << names << launches << -1 << 2
                                  << "Button 2\nName: Editor\nStarts: gedit --new-window"
                                  << QStringList{"gedit --new-window"};
    QTest::newRow("no launch string, none selected")
        << names << launches << -1 << 3
        << "Button 3\nName: <b>Bold</b>\nStarts nothing: no launch string is set for this "
           "button"
        << QStringList();
    // The selection is position 0, which the text counts from 1 and calls entry 1.
    QTest::newRow("no launch string, one selected")
        << names << launches << 0 << 3
        << "Button 3\nName: <b>Bold</b>\nHas no launch string; starts the selected one, entry "
           "1: nautilus"
        << QStringList{"nautilus"};
    QTest::newRow("no name") << names << launches << -1 << 88
                             << "Button 88\nNo name entry\nStarts nothing: no launch string is "
                                "set for this button"
                             << QStringList();
    // Slot 2 has a launch string, a single blank. The text says it starts nothing, but the click
    // still hands the blank to the starter, unlike a slot with no entry, which hands over nothing.
    QTest::newRow("empty launch string")
        << names << QStringList{"", " "} << -1 << 2
        << "Button 2\nName: Editor\nStarts nothing: its launch string is empty" << QStringList{" "};
    // Slot 3 is past the end of the list, so it falls back on the selected position 1, which holds
    // only a blank.
    QTest::newRow("the selected one is empty")
        << names << QStringList{"", " "} << 1 << 3
        << "Button 3\nName: <b>Bold</b>\nStarts nothing: it has no launch string, and the "
           "selected one is empty"
        << QStringList{" "};
}

void TestLauncher::describe()
{
    QFETCH(QStringList, names);
    QFETCH(QStringList, launches);
    QFETCH(int, selectedLaunch);
    QFETCH(int, slot);
    QFETCH(QString, expected);
    QFETCH(QStringList, handedOver);

    Board b;
    b.names->append(names);
    b.launches->append(launches);
    if (selectedLaunch >= 0)
        b.launches->select(selectedLaunch);
    // Taken before the click, since a click can move the launch selection that the description
    // depends on.
    QCOMPARE(b.launcher.describe(slot), expected);
    // The description tells what the click then hands to the starter.
    b.click(slot);
    QCOMPARE(b.starter.started, handedOver);
}

void TestLauncher::describeBoundsLongEntries()
{
    Board b;
    const QString name(1 << 20, u'n');
    const QString launch = "/usr/bin/x " + QString(1 << 20, u'a');
    b.names->append(name);
    b.launches->append(launch);
    const QString description = b.launcher.describe(1);
    // Both entries are over a million characters long, so each must be cut by itself: the name
    // ends in an ellipsis before its line break, the launch string at the very end. The lists keep
    // them whole.
    QVERIFY2(description.size() < 1000, qPrintable(QString::number(description.size())));
    QVERIFY(description.contains(QStringLiteral("nnn\u2026\n")));
    QVERIFY(description.endsWith(QStringLiteral("aaa\u2026")));
    QCOMPARE(b.names->entry(0), name);
    QCOMPARE(b.launches->entry(0), launch);

    // This reason names the program, so only /usr/bin/x is quoted and the message is short without
    // any cutting.
    b.starter.failures.insert(launch, "/usr/bin/x: no such file");
    const QString problem = b.launcher.launchSlot(1);
    QCOMPARE(problem, QStringLiteral("Cannot start \"/usr/bin/x\": no such file"));
    // This reason names no program, so the launch string itself is quoted, as in
    // failedStartsSayWhy(), and has to be cut to keep the message short.
    b.starter.failures.insert(launch, "the system refused");
    QVERIFY(b.launcher.launchSlot(1).size() < 1000);
}

void TestLauncher::toolTipsFollowTheListsInBatches()
{
    Board b;
    LaunchToolTips toolTips(b.board, &b.launcher);
    QAbstractButton *button = b.board->button(5);
    // The constructor has already filled the tooltips, without waiting for the event loop.
    QCOMPARE(button->toolTip(), b.launcher.describe(5));

    struct ChangeCounter : QObject {
        int changes = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            // Adds 1 for a tooltip change and 0 for any other event. Returning false lets the
            // event go on to the button.
            changes += event->type() == QEvent::ToolTipChange;
            return false;
        }
    } counter;
    // Installed after the first fill, so the count covers only what the list changes below cause.
    button->installEventFilter(&counter);
    // Appends one by one, as a read does between its yields.
    for (int i = 0; i < 500; ++i) {
        b.names->append(QStringLiteral("n%1").arg(i));
        b.launches->append(QStringLiteral("l%1").arg(i));
    }
    // The update is put off until the event loop runs, which this macro lets happen. The 1,000
    // appends above must then cost button 5 a single change.
    QTRY_COMPARE(button->toolTip(), QStringLiteral("Button 5\nName: n4\nStarts: l4"));
    QCOMPARE(counter.changes, 1);

    // Entries that belong to no button change no tooltip.
    b.launches->remove(300);
    b.names->append("n500");
    // Lets pending events run, so that an update wrongly queued by the lines above would show in
    // the count.
    QTest::qWait(0);
    QCOMPARE(counter.changes, 1);

    // Nor does anything that leaves them as they were; a removal does.
    b.launches->select(3);
    QTest::qWait(0);
    QCOMPARE(counter.changes, 1);
    b.names->remove(0);
    // Applies the waiting update at once, without the event loop.
    toolTips.flush();
    // Without n0 the names move up by one, so position 4 holds n5. The launch list lost only
    // position 300, so l4 stays.
    QCOMPARE(button->toolTip(), QStringLiteral("Button 5\nName: n5\nStarts: l4"));
    QCOMPARE(counter.changes, 2);

    // The launch list's selection is what a slot without a launch string starts.
    b.launches->removeAll();
    b.launches->append(QStringList{"a", "b"});
    // Slot 5 is past the end of a list of two, so it takes the selected position 1, shown as entry
    // 2. This time a change of selection alone does change the tooltip.
    b.launches->select(1);
    QTRY_COMPARE(button->toolTip(), QStringLiteral("Button 5\nName: n5\nHas no launch string; "
                                                   "starts the selected one, entry 2: b"));
    // Removing the selected entry leaves nothing selected, although "a" is still in the list, so
    // slot 5 has nothing to fall back on.
    b.launches->remove(1);
    QTRY_COMPARE(button->toolTip(), QStringLiteral("Button 5\nName: n5\nStarts nothing: no "
                                                   "launch string is set for this button"));
}

void TestLauncher::startsADesktopEntryAsTheDesktopWould()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath("tool.desktop");
    // The click starts the Exec line without %U, as there are no files to pass. Path becomes the
    // working folder, and the last key turns the maximized option off.
    put(file, "[Desktop Entry]\nType=Application\nName=Handy Tool\nExec=sh -c \"exit 0\" %U\n"
              "Path=" +
                  dir.path().toUtf8() + "\nX-Pellumo-Maximized=false\n");
    const QString missing = dir.filePath("gone.desktop");

    Board b;
    b.launches->append({file, missing});
    QSignalSpy failed(&b.launcher, &Launcher::launchFailed);
    b.click(1);
    QCOMPARE(b.starter.started, QStringList{"sh -c \"exit 0\""});
    QCOMPARE(b.starter.options.first().workingFolder, dir.path());
    QVERIFY(!b.starter.options.first().maximized);
    QCOMPARE(failed.count(), 0);
    // No EntryLooks is set in this test, and the description still gives the entry's Name with the
    // launch string in brackets.
    QVERIFY(b.launcher.describe(1).contains("Starts: Handy Tool (" + file + ")"));

    b.click(2);
    // The missing file is noticed before the starter is asked, so its record does not grow.
    QCOMPARE(b.starter.started.size(), 1);
    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed.first().at(1).toString(),
             "Cannot start \"" + missing + "\": the desktop entry file is missing");
}

// The tooltips name desktop entries from the catalog read on its worker, and from entry files
// read on a worker once until they change: however often they are described, nothing here
// opens an entry file again.
void TestLauncher::entriesAreNamedWithoutReadingThemHere()
{
#ifndef Q_OS_LINUX
    QSKIP("Opens of files are counted with inotify");
#else
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString apps = dir.filePath("applications");
    QVERIFY(QDir().mkpath(apps));
    const QString installed = apps + QStringLiteral("/org.example.Installed.desktop");
    put(installed, entryNamed("Installed Tool"));
    // An entry outside the applications folders.
    const QString own = dir.filePath("own.desktop");
    put(own, entryNamed("Own Tool"));
    // A button's own entry, told by what it runs.
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    // A failing check returns from the test early, so a guard puts the variable back instead of a
    // line at the end.
    const auto restore = qScopeGuard([&dataHome] { qputenv("XDG_DATA_HOME", dataHome); });
    // Has to be set before the calls to ButtonEntry::folder() below, so that the button's entry is
    // written under the temporary folder.
    qputenv("XDG_DATA_HOME", dir.filePath("data").toUtf8());
    const QString button = ButtonEntry::folder() + QStringLiteral("/Monitor.desktop");
    QVERIFY(QDir().mkpath(ButtonEntry::folder()));
    put(button, "[Desktop Entry]\nType=Application\nName=Monitor\nExec=htop -d \"5 0\"\n"
                "Terminal=true\n");

    Board b;
    CatalogReader catalog({apps});
    EntryLooks looks(&catalog);
    b.launcher.setEntryLooks(&looks);
    LaunchToolTips toolTips(b.board, &b.launcher);
    b.names->append({"one", "two", "three"});
    // Three ways to name an entry: the path of a file outside the catalog, the id of an installed
    // one, and the path of a button's own entry.
    b.launches->append({own, "org.example.Installed.desktop", button});
    catalog.start();
    QTRY_VERIFY(b.board->button(1)->toolTip().contains("Starts: Own Tool (" + own + ")"));
    QTRY_VERIFY(b.board->button(2)->toolTip().contains(
        "Starts: Installed Tool (org.example.Installed.desktop)"));
    // Compared in full, because neither the Name, Monitor, nor the path of the file may appear for
    // a button's own entry.
    QTRY_COMPARE(b.board->button(3)->toolTip(), "Button 3\nName: three\nStarts: htop -d \"5 0\"");
    // The counter must not be set up while a worker is still reading, or that read's opens would
    // be counted against the loop below.
    QTRY_VERIFY(!looks.isReading());

    OpenCounter counter({installed, own, button});
    for (int i = 0; i < 20; ++i) {
        // A new name in each round gives flush() a tooltip to rewrite, so the launch strings are
        // described again each time.
        QVERIFY(b.names->setEntry(0, QStringLiteral("name %1").arg(i)));
        toolTips.flush();
        QVERIFY(b.launcher.describe(1).contains("Own Tool"));
        QVERIFY(b.launcher.describe(2).contains("Installed Tool"));
        QVERIFY(b.launcher.describe(3).contains("htop"));
    }
    // Gives a read that the loop might have set off on a worker time to show up in the count.
    QTest::qWait(50);
    QCOMPARE(counter.opens(), 0);

    // An edited entry file is read again, and the tooltip follows it.
    put(own, entryNamed("Renamed Tool"));
    QTRY_VERIFY(b.board->button(1)->toolTip().contains("Starts: Renamed Tool (" + own + ")"));
    QTRY_VERIFY(!looks.isReading());
    // How many opens the edit itself takes is left open; what counts is that describing the entry
    // again adds none.
    const int opensAfterEdit = counter.opens();
    for (int i = 0; i < 20; ++i)
        QVERIFY(b.launcher.describe(1).contains("Renamed Tool"));
    QTest::qWait(50);
    QCOMPARE(counter.opens(), opensAfterEdit);
#endif
}

void TestLauncher::aPipeNamedAsAnEntryNeverBlocks_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("a FIFO") << "fifo";
    QTest::newRow("a link to a FIFO") << "fifo link";
    // Opening this device does not wait, but reading it never comes to an end, so here the file
    // must not be read through.
    QTest::newRow("a link to the zero device") << "zero";
}

// Nothing that shows or starts a launch string opens a pipe in a way that waits for a writer:
// not the tooltip, not the icon, not the click.
void TestLauncher::aPipeNamedAsAnEntryNeverBlocks()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString pipe = dir.filePath("pipe.desktop");
    // Not every system can make each kind of file, so such a row is skipped, not failed.
    if (!makeSpecialFile(kind, pipe))
        QSKIP("No such file on this system");
    const QString apps = dir.filePath("applications");
    QVERIFY(QDir().mkpath(apps));

    // A blocked open would hold up this thread, and no QTRY timeout could then take effect. The
    // watchdog therefore starts before the launcher first sees the pipe.
    const Watchdog watchdog(30, "a pipe named as a desktop entry");
    Board b;
    CatalogReader catalog({apps});
    LaunchIcons icons(b.board, b.launches, &catalog);
    // The tooltips and the icons share one EntryLooks, so both depend on the same reading of the
    // pipe.
    b.launcher.setEntryLooks(icons.entryLooks());
    LaunchToolTips toolTips(b.board, &b.launcher);
    b.launches->append(pipe);
    icons.start();
    // Until the icons are current a missing icon would mean only that the reading is not done yet.
    QTRY_VERIFY(icons.isCurrent());
    toolTips.flush();
    // With no name to be had from the pipe, the tooltip falls back on the launch string itself.
    QCOMPARE(b.board->button(1)->toolTip(), "Button 1\nNo name entry\nStarts: " + pipe);
    QVERIFY(b.board->button(1)->icon().isNull());

    QSignalSpy failed(&b.launcher, &Launcher::launchFailed);
    b.click(1);
    // The launcher turns the pipe down itself; the starter is never asked.
    QVERIFY(b.starter.started.isEmpty());
    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed.first().at(1).toString(),
             "Cannot start \"" + pipe + "\": the desktop entry is not a file that can be read");
}

void TestLauncher::aProgramThatFailsAtOnceIsToldOf_data()
{
    QTest::addColumn<QString>("launch");
    QTest::addColumn<QString>("problem");
    QTest::newRow("status 2") << "sh -c \"exit 2\""
                              << "Started \"sh\", which ended at once with status 2";
    // The shell puts its own process id in place of $$, so it kills itself and ends by a signal,
    // not with a status.
    QTest::newRow("killed") << "sh -c \"kill -9 $$\""
                            << "Started \"sh\", which ended at once by signal 9 (Killed)";
    // Ending at once with status 0 is no failure, so nothing may be reported.
    QTest::newRow("status 0") << "sh -c \"exit 0\""
                              << "";
    // A mark that the test replaces with a path, as the temporary folder does not exist yet when
    // the rows are made. The message then gives the entry's Name, not the path or "sh".
    QTest::newRow("entry, status 3")
        << "<entry>"
        << "Started \"Failing Tool\", which ended at once with status 3";
}

void TestLauncher::aProgramThatFailsAtOnceIsToldOf()
{
    QFETCH(QString, launch);
    QFETCH(QString, problem);
    QTemporaryDir dir;
    if (launch == "<entry>") {
        launch = dir.filePath("failing.desktop");
        put(launch,
            "[Desktop Entry]\nType=Application\nName=Failing Tool\nExec=sh -c \"exit 3\"\n");
    }
    QWidget host;
    SlotList names(&host), launches(&host);
    launches.append(launch);
    // The real starter, in place of the recording one that Board would bring. It is declared
    // before the launcher so that it outlives it.
    const std::unique_ptr<ProgramStarter> starter = createProgramStarter();
    Launcher launcher(&names, &launches, starter.get());
    QSignalSpy failed(&launcher, &Launcher::launchFailed);
    // The start itself succeeds, so no problem is returned. That the program ended at once is
    // known only later and arrives through launchFailed.
    QCOMPARE(launcher.launchSlot(1), QString());
    // Long enough for the program to have ended and been reaped.
    QTest::qWait(1000);
    if (problem.isEmpty()) {
        QCOMPARE(failed.count(), 0);
        return;
    }
    // A slow machine may need longer than the wait above, so the signal gets up to 10 more
    // seconds. The status 0 row cannot wait for a signal and relies on the fixed wait alone.
    QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, 10000);
    QCOMPARE(failed.first().at(0).toInt(), 1);
    QCOMPARE(failed.first().at(1).toString(), problem);
}

QTEST_MAIN(TestLauncher)
#include "tst_launcher.moc"

/*
 * Checks how the launcher window behaves from start-up until its lists are read: the first paint
 * comes before the full lists, and commands, edits or closing during the read leave the entries
 * and files as they were. FirstPaint filters the window's events and takes a snapshot at the first
 * paint, while duringRead gives OnceReady the moment to run a test's action in the middle of the
 * names file. Both are set up before the window is shown, because the rest of the read follows the
 * paint. The action da1 is disabled during a read, so the tests wait for it to be enabled before
 * comparing the lists.
 */
#include "appstyle.h"
#include "launchboard.h"
#include "launcherwindow.h"
#include "launchfeedback.h"
#include "listsframe.h"
#include "programstarter.h"
#include "slotlist.h"

#include "numberedlists.h"
#include "testsupport.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// The image plugins loaded into this process.
QStringList loadedImagePlugins()
{
    // The kernel's list of what is mapped into this process. Where it cannot be opened the result
    // is empty, the same as with no plugin loaded.
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return {};
    QStringList plugins;
    for (const QByteArray &line : maps.readAll().split('\n')) {
        // The path is the line's last field, its only one with a slash.
        const QString path = QString::fromLocal8Bit(line.mid(line.indexOf('/')));
        // A library is mapped in several pieces with a line for each, so a path already noted is
        // passed over.
        if (line.contains("/imageformats/") && !plugins.contains(path))
            plugins.append(path);
    }
    return plugins;
}

// What the window looked like when it was first painted, and the image plugins loaded by then.
class FirstPaint : public QObject {
public:
    // The filter sits on the window itself, so paints of its child widgets do not count. It has to
    // be made before the window is shown, or the first paint is missed.
    explicit FirstPaint(LauncherWindow &window)
        : m_window(window)
    {
        window.installEventFilter(this);
    }

    bool seen = false;
    QStringList captions;
    // Stays -1 until a paint is seen, so that it cannot be taken for the count of an empty list.
    int names = -1;
    int launches = -1;
    // Starts as true, so a test that expects false cannot pass without a paint.
    bool loadEnabled = true;
    QStringList imagePlugins;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !seen) {
            seen = true;
            for (int slot = 1; slot <= LaunchBoard::SlotCount; ++slot)
                captions.append(m_window.board()->caption(slot));
            names = m_window.lists()->names()->count();
            launches = m_window.lists()->launches()->count();
            loadEnabled = m_window.findChild<QAction *>("da1")->isEnabled();
            imagePlugins = loadedImagePlugins();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    LauncherWindow &m_window;
};

// Whether the name list holds more than the buttons' entries and the read is still going.
std::function<bool()> duringRead(const SlotList *list)
{
    // Both ends are left out: up to 88 entries may be the part read for the buttons, and
    // MaxEntries is a finished list. The file has to hold MaxEntries names, as after
    // writeFullLists; a shorter list would still meet the condition once its read was over. The
    // list has to outlive the function returned.
    return [list] {
        const int count = list->count();
        return count > LaunchBoard::SlotCount && count < SlotList::MaxEntries;
    };
}

} // namespace

// QTest runs the slots in the order they are declared, and an image plugin, once loaded, stays in
// the process for the tests that follow.
class TestStartup : public QObject {
    Q_OBJECT

private slots:
    void init();
    // First: it needs a process that has read no picture yet.
    void showingTheWindowLoadsNoImagePlugin();
    void fullListsFollowTheFirstPaint();
    void listCommandsWaitForTheRead_data();
    void listCommandsWaitForTheRead();
    void listEditsWaitForTheRead_data();
    void listEditsWaitForTheRead();
    void closingDuringTheRead_data();
    void closingDuringTheRead();
    void hugeLineKeepsTheWindowResponsive();
    void longNamesFollowTheFirstPaint();

private:
    void writeFullLists();

    std::unique_ptr<QTemporaryDir> m_dir;
    RecordingStarter m_starter;
    QByteArray m_names;
    QByteArray m_launches;
};

void TestStartup::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// Fills both lists to the limit that duringRead counts on and keeps the bytes, so that a test can
// tell afterwards whether the files changed.
void TestStartup::writeFullLists()
{
    m_names = numberedListFile("Button ", SlotList::MaxEntries);
    m_launches = numberedListFile("/usr/bin/program-", SlotList::MaxEntries);
    put(m_dir->filePath("list1dat.dat"), m_names);
    put(m_dir->filePath("list2dat.dat"), m_launches);
}

void TestStartup::showingTheWindowLoadsNoImagePlugin()
{
#ifndef Q_OS_LINUX
    QSKIP("reads the process's mappings from /proc");
#endif
    // As the program starts.
    QApplication::setStyle(new AppStyle);
    // The directory is empty, so the window comes up without any list file. The application now
    // owns the style and keeps it for the later tests.
    LauncherWindow window(m_dir->path(), &m_starter);
    FirstPaint paint(window);
    window.startup();
    window.showCentred();
    QTRY_VERIFY(paint.seen);
    QCOMPARE(paint.imagePlugins, QStringList());

    // Where a picture is read by guessing its format, the plugins are loaded: the check above
    // would have seen them.
    QImageReader(QStringLiteral(":/qt-project.org/styles/commonstyle/images/fusion_groupbox.png"))
        .read();
    // If nothing shows up even now, the empty list at the first paint proved nothing, so the test
    // counts as skipped and not as passed.
    if (loadedImagePlugins().isEmpty())
        QSKIP("no image plugin is installed");
}

void TestStartup::fullListsFollowTheFirstPaint()
{
    writeFullLists();
    LauncherWindow window(m_dir->path(), &m_starter);
    FirstPaint paint(window);
    window.startup();
    window.showCentred();
    QTRY_VERIFY(paint.seen);

    // Shown before the read ended, with every button named at once.
    QCOMPARE(paint.captions, numberedEntries("Button ", LaunchBoard::SlotCount));
    // How far the read has got by the first paint depends on the machine, so the checks ask just
    // that it has not ended.
    QVERIFY2(paint.names < SlotList::MaxEntries, qPrintable(QString::number(paint.names)));
    QVERIFY2(paint.launches < SlotList::MaxEntries, qPrintable(QString::number(paint.launches)));
    QVERIFY(!paint.loadEnabled);

    QTRY_VERIFY(window.findChild<QAction *>("da1")->isEnabled());
    QCOMPARE(window.lists()->names()->entries(), numberedEntries("Button ", SlotList::MaxEntries));
    QCOMPARE(window.lists()->launches()->entries(),
             numberedEntries("/usr/bin/program-", SlotList::MaxEntries));
    QCOMPARE(window.lists()->names()->selection(), -1);
    QCOMPARE(window.board()->caption(LaunchBoard::SlotCount), QStringLiteral("Button 88"));
    QCOMPARE(contents(m_dir->filePath("list1dat.dat")), m_names);
}

void TestStartup::listCommandsWaitForTheRead_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("Data, Load") << "da1";
    QTest::newRow("Data, Clear") << "da2";
    QTest::newRow("Data, Save") << "da3";
    QTest::newRow("Data, UpDate") << "da6";
    QTest::newRow("Data, Exit") << "da5";
    QTest::newRow("Backups, Load") << "bu2";
    QTest::newRow("Backups, Save") << "bu1";
}

// Triggers a command in the middle of the read even though it is found disabled. A command that
// got through would show in the entries, the files, the list of files or, for Exit, in the window
// being gone.
void TestStartup::listCommandsWaitForTheRead()
{
    QFETCH(QString, command);
    writeFullLists();
    // Gives Backups, Load something to read: if it ran, the names would no longer be the full
    // list.
    put(m_dir->filePath("list1bkup.dat"), "backup\r\n");
    LauncherWindow window(m_dir->path(), &m_starter);
    window.startup();
    bool enabled = true;
    OnceReady during(duringRead(window.lists()->names()), [&] {
        QAction *action = window.findChild<QAction *>(command);
        enabled = action->isEnabled();
        action->trigger();
    });
    window.showCentred();
    QTRY_VERIFY(during.ran);
    QVERIFY(!enabled);

    QTRY_VERIFY(window.findChild<QAction *>("da1")->isEnabled());
    QVERIFY(window.isVisible());
    QCOMPARE(window.lists()->names()->entries(), numberedEntries("Button ", SlotList::MaxEntries));
    QCOMPARE(window.lists()->launches()->count(), SlotList::MaxEntries);
    QCOMPARE(contents(m_dir->filePath("list1dat.dat")), m_names);
    QCOMPARE(contents(m_dir->filePath("list2dat.dat")), m_launches);
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files),
             (QStringList{"list1bkup.dat", "list1dat.dat", "list2dat.dat"}));
}

void TestStartup::listEditsWaitForTheRead_data()
{
    QTest::addColumn<bool>("atStartup");
    // The Data Input panel's controls, the launch list's chosen first where a row ends in "2".
    QTest::addColumn<QString>("control");
    // A menu item instead, or nothing.
    QTest::addColumn<QString>("item");

    // Each edit has either a control or a menu item. The 2 in "Command89 2" is no part of the
    // object name: the test splits at the space and, when there is a second part, clicks Option2
    // before it uses the control.
    const QList<std::tuple<const char *, const char *, const char *>> edits{
        {"Add name", "Command89", ""},
        {"Add name by Enter", "Text13", ""},
        {"Add launch string", "Command89 2", ""},
        {"Delete name", "Command90", ""},
        {"Delete launch string", "Command90 2", ""},
        {"Clear All names", "Command93", ""},
        {"Clear All launch strings", "Command93 2", ""},
        {"Defaults, Clear All", "", "dt4"},
        {"Defaults, Buttons", "", "dt2"},
        {"PreLoad, WinNT/XP", "", "pl2"},
    };
    for (const auto &[name, control, item] : edits) {
        QTest::addRow("%s, read at start-up", name) << true << control << item;
        QTest::addRow("%s, Data, Load", name) << false << control << item;
    }
}

// Tries one edit in the middle of a read, which comes about in two ways: the files are there at
// start-up, or the window starts in an empty directory and the files are written later and read by
// Data, Load.
void TestStartup::listEditsWaitForTheRead()
{
    QFETCH(bool, atStartup);
    QFETCH(QString, control);
    QFETCH(QString, item);
    if (atStartup)
        writeFullLists();
    LauncherWindow window(m_dir->path(), &m_starter);
    window.startup();
    SlotList *names = window.lists()->names();
    SlotList *launches = window.lists()->launches();
    bool enabled = true;
    QString told;
    // In the middle of the names file, when the launch file is still to come: what moves a name
    // now would pair every later one with another slot's launch string.
    OnceReady during(duringRead(names), [&] {
        if (!item.isEmpty()) {
            QAction *action = window.findChild<QAction *>(item);
            enabled = action->isEnabled();
            action->trigger();
            return;
        }
        const QStringList parts = control.split(u' ');
        // The list is chosen before an entry in it is selected, and the selection gives the Delete
        // rows something to delete.
        if (parts.size() > 1)
            QTest::mouseClick(window.findChild<QRadioButton *>("Option2"), Qt::LeftButton);
        (parts.size() > 1 ? launches : names)->select(3);
        auto *entry = window.findChild<QLineEdit *>("Text13");
        entry->setText(QStringLiteral("added"));
        if (parts[0] == "Text13") {
            entry->setFocus();
            QTest::keyClick(entry, Qt::Key_Return);
        } else {
            QTest::mouseClick(window.findChild<QAbstractButton *>(parts[0]), Qt::LeftButton);
        }
        // The message is read here, right after the edit was tried, while its balloon is still up.
        for (const auto *balloon : window.findChildren<LaunchFeedback *>())
            if (balloon->isVisible())
                told = balloon->text();
    });
    // The whole read runs inside this call, so that a message box is noticed whenever it comes. A
    // QVERIFY that fails in the function leaves that function alone, and the test goes on to the
    // checks below.
    const ModalBox box = modalBoxAfter([&] {
        window.showCentred();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        if (!atStartup) {
            writeFullLists();
            window.findChild<QAction *>("da1")->trigger();
        }
        // The action da1 is enabled when no read is going on, too, so waiting for it alone would
        // not show that the edit was tried.
        QTRY_VERIFY(during.ran);
        QTRY_VERIFY(window.findChild<QAction *>("da1")->isEnabled());
    });

    // Refused, saying why: the lists are the files' entries, pair by pair, and nothing was
    // left out.
    QVERIFY2(!box.seen, qPrintable(box.informativeText));
    QCOMPARE(names->entries(), numberedEntries("Button ", SlotList::MaxEntries));
    QCOMPARE(launches->entries(), numberedEntries("/usr/bin/program-", SlotList::MaxEntries));
    if (item.isEmpty())
        QVERIFY2(told.contains("still being read"), qPrintable(told));
    else
        QVERIFY(!enabled);
    if (item.isEmpty())
        QCOMPARE(window.findChild<QLineEdit *>("Text13")->text(), QStringLiteral("added"));

    // Save writes them back as they were read.
    window.findChild<QAction *>("da3")->trigger();
    QCOMPARE(contents(m_dir->filePath("list1dat.dat")), m_names);
    QCOMPARE(contents(m_dir->filePath("list2dat.dat")), m_launches);
    // What was disabled during the read is enabled again afterwards; rows without a menu item
    // check pl2 for this.
    QVERIFY(window.findChild<QAction *>(item.isEmpty() ? "pl2" : item)->isEnabled());
}

void TestStartup::closingDuringTheRead_data()
{
    QTest::addColumn<bool>("beforePaint");
    QTest::newRow("before the first paint") << true;
    QTest::newRow("while the rest is read") << false;
}

void TestStartup::closingDuringTheRead()
{
    QFETCH(bool, beforePaint);
    writeFullLists();
    LauncherWindow window(m_dir->path(), &m_starter);
    window.startup();
    std::unique_ptr<OnceReady> during;
    if (!beforePaint)
        during = std::make_unique<OnceReady>(duringRead(window.lists()->names()),
                                             [&] { window.close(); });
    window.showCentred();
    // Comes straight after showing, without a return to the event loop in between here.
    if (beforePaint)
        window.close();
    QTRY_VERIFY(!window.isVisible());
    QVERIFY(!during || during->ran);

    // The read stopped; nothing was written, and nothing more happens afterwards.
    QVERIFY(window.lists()->names()->count() < SlotList::MaxEntries);
    // Runs the event loop for a while, so that a step of the read still waiting there would get
    // its turn and show in the checks below.
    QTest::qWait(50);
    QVERIFY(!window.isVisible());
    QCOMPARE(contents(m_dir->filePath("list1dat.dat")), m_names);
    QCOMPARE(contents(m_dir->filePath("list2dat.dat")), m_launches);
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files).size(), 2);
}

void TestStartup::hugeLineKeepsTheWindowResponsive()
{
    // A names file of 1 GiB of NUL bytes, one line without an end, costs no disk when sparse.
    const QString names = m_dir->filePath("list1dat.dat");
    {
        QFile file(names);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(qint64(1) << 30));
    }
    put(m_dir->filePath("list2dat.dat"), "xterm\r\n");
    LauncherWindow window(m_dir->path(), &m_starter);
    FirstPaint paint(window);
    window.startup();
    int turns = 0;
    QTimer ticks;
    // With an interval of 0 the timer fires once for each turn of the event loop, so turns stays
    // low if the read holds the loop up.
    ticks.setInterval(0);
    connect(&ticks, &QTimer::timeout, [&] { ++turns; });
    ticks.start();
    const ModalBox box = modalBoxAfter([&] {
        window.showCentred();
        // Going through 1 GiB may take longer than the default time of QTRY_VERIFY, so this waits
        // up to a minute.
        QTRY_VERIFY_WITH_TIMEOUT(window.findChild<QAction *>("da1")->isEnabled(), 60000);
    });
    QVERIFY(paint.seen);
    QVERIFY2(turns > 10, qPrintable(QString::number(turns)));
    QVERIFY2(box.informativeText.contains("1 entries left out"), qPrintable(box.informativeText));
    // The line left out does not become an empty entry. Slot 1 therefore has a launch string but
    // no name, and its button shows Command1.
    QCOMPARE(window.lists()->names()->count(), 0);
    QCOMPARE(window.lists()->launches()->entries(), QStringList{"xterm"});
    QCOMPARE(window.board()->caption(1), QStringLiteral("Command1"));
}

void TestStartup::longNamesFollowTheFirstPaint()
{
    // 88 names of 4 KiB each: reading all of them would hold up the window for nothing but the
    // start of each caption.
    QByteArray names;
    QStringList expected;
    for (int i = 1; i <= LaunchBoard::SlotCount; ++i) {
        // The number comes first, so the names differ at their start. Name 1 has 7 characters
        // before its 4096 n's, 4103 in all, and the 88 names make about 360 KB.
        const QByteArray name = "Name " + QByteArray::number(i) + ' ' + QByteArray(4 << 10, 'n');
        names += name + "\r\n";
        expected.append(QString::fromLatin1(name));
    }
    put(m_dir->filePath("list1dat.dat"), names);
    put(m_dir->filePath("list2dat.dat"),
        numberedListFile("/usr/bin/program-", LaunchBoard::SlotCount));
    LauncherWindow window(m_dir->path(), &m_starter);
    FirstPaint paint(window);
    window.startup();
    window.showCentred();
    QTRY_VERIFY(paint.seen);

    // Some names were there for the first paint, not all of them.
    QVERIFY2(paint.names > 0 && paint.names < LaunchBoard::SlotCount,
             qPrintable(QString::number(paint.names)));
    QCOMPARE(paint.captions.first(), expected.first());
    // The launch strings are short, so all 88 are there by the first paint although the names are
    // not.
    QCOMPARE(paint.launches, LaunchBoard::SlotCount);

    QTRY_VERIFY(window.findChild<QAction *>("da1")->isEnabled());
    QCOMPARE(window.lists()->names()->entries(), expected);
    for (int slot = 1; slot <= LaunchBoard::SlotCount; ++slot)
        QCOMPARE(window.board()->caption(slot), expected.at(slot - 1));
}

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"

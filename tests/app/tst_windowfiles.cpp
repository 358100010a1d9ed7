// The window and its list files together: what a user types or pastes, saves and loads, and
// what the window tells about files it could not take whole.

#include "launcherwindow.h"
#include "listsframe.h"
#include "slotlist.h"

#include "numberedlists.h"
#include "testsupport.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

// Drives a LauncherWindow over a temporary folder through clipboard, mouse and menu actions, then
// compares the entries in its lists with the list files on disk. QtTest calls init() before each
// test function and each of its data rows, so every window starts from a folder of its own. The
// paste test begins with that folder empty, while the start-up test must write its files before
// the window reads them.
class TestWindowFiles : public QObject {
    Q_OBJECT

private slots:
    void init();
    void pastedLineBreaksNeverSplitAnEntry_data();
    void pastedLineBreaksNeverSplitAnEntry();
    void entriesLeftOutAtStartupAreToldOnce();

private:
    void paste(QLineEdit *box, const QString &text);

    std::unique_ptr<QTemporaryDir> m_dir;
    // Each window is a local of its test and gets this object's address, so the member outlives
    // it.
    RecordingStarter m_starter;
};

// Assigning the new folder destroys the previous QTemporaryDir, which removes its files. A failed
// check here makes QtTest skip the test function.
void TestWindowFiles::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// Goes through the clipboard and the paste keys, as setText() would bypass the box's handling of a
// paste. The text is inserted at the cursor, so the box has to be empty beforehand.
void TestWindowFiles::paste(QLineEdit *box, const QString &text)
{
    QApplication::clipboard()->setText(text);
    box->setFocus();
    QTest::keySequence(box, QKeySequence::Paste);
}

void TestWindowFiles::pastedLineBreaksNeverSplitAnEntry_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("launch");
    QTest::addColumn<QString>("nameEntry");
    QTest::addColumn<QString>("launchEntry");

    // Copying from a terminal brings the line end along.
    QTest::newRow("LF at the end") << "Editor\n"
                                   << "/usr/bin/xed\n"
                                   << "Editor"
                                   << "/usr/bin/xed";
    // Breaks at the end are dropped however many there are, and leave no blanks.
    QTest::newRow("CR LF at the end, twice") << "Editor\r\n\r\n"
                                             << "xed\r\n"
                                             << "Editor"
                                             << "xed";
    // CR LF counts as one break and gives one blank, as does a CR alone.
    QTest::newRow("breaks inside become blanks") << "two\nlines"
                                                 << "xterm\r\n-e\rtop"
                                                 << "two lines"
                                                 << "xterm -e top";
    // Only breaks at the end vanish; a leading one stays as a blank.
    QTest::newRow("break first") << "\nlead"
                                 << "\r\nsh"
                                 << " lead"
                                 << " sh";
}

void TestWindowFiles::pastedLineBreaksNeverSplitAnEntry()
{
    QFETCH(QString, name);
    QFETCH(QString, launch);
    QFETCH(QString, nameEntry);
    QFETCH(QString, launchEntry);

    LauncherWindow window(m_dir->path(), &m_starter);
    window.startup();
    window.showCentred();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *box = window.findChild<QLineEdit *>("Text13");
    auto *add = window.findChild<QPushButton *>("Command89");

    // A pair before and after, so that a split entry would show as a shifted slot.
    for (const QString &text : {QStringLiteral("first"), name, QStringLiteral("last")}) {
        paste(box, text);
        QTest::mouseClick(add, Qt::LeftButton);
    }
    // From here the same box and button add to the launch list.
    QTest::mouseClick(window.findChild<QRadioButton *>("Option2"), Qt::LeftButton);
    for (const QString &text : {QStringLiteral("true"), launch, QStringLiteral("false")}) {
        paste(box, text);
        QTest::mouseClick(add, Qt::LeftButton);
    }
    const QStringList names{"first", nameEntry, "last"};
    const QStringList launches{"true", launchEntry, "false"};
    QCOMPARE(window.lists()->names()->entries(), names);
    QCOMPARE(window.lists()->launches()->entries(), launches);

    window.findChild<QAction *>("da3")->trigger();
    // Three entries make three line ends; a CR LF written inside an entry would make four.
    for (const char *file : {"list1dat.dat", "list2dat.dat"})
        QCOMPARE(contents(m_dir->filePath(file)).count("\r\n"), 3);
    // Load appends to what is there, so an unaltered round trip leaves each list twice over, six
    // entries.
    window.findChild<QAction *>("da1")->trigger();
    QCOMPARE(window.lists()->names()->entries(), names + names);
    QCOMPARE(window.lists()->launches()->entries(), launches + launches);
}

void TestWindowFiles::entriesLeftOutAtStartupAreToldOnce()
{
    const QByteArray names = numberedListFile("name ", 40000, 0);
    put(m_dir->filePath("list1dat.dat"), names);
    // One entry is far below the limit, so this file must not be named in the message.
    put(m_dir->filePath("list2dat.dat"), "xterm\r\n");

    LauncherWindow window(m_dir->path(), &m_starter);
    window.startup();
    // The read is over before the window shows; its message follows once the window is there.
    const ModalBox box = modalBoxAfter([&] {
        window.showCentred();
        QTest::qWait(200);
    });
    QVERIFY(box.seen);
    QCOMPARE(box.buttons.size(), 1);
    QVERIFY2(box.text.contains("32767") && box.text.contains("saving will not keep them"),
             qPrintable(box.text));
    QVERIFY2(box.informativeText.contains(m_dir->filePath("list1dat.dat")),
             qPrintable(box.informativeText));
    // 40000 names less the 32767 kept leaves 7233.
    QVERIFY2(box.informativeText.contains("7233 entries left out"),
             qPrintable(box.informativeText));
    QVERIFY(!box.informativeText.contains("list2dat.dat"));
    QCOMPARE(window.lists()->names()->count(), SlotList::MaxEntries);

    // Nothing more is said while the lists are used.
    QVERIFY(!modalBoxAfter([] { QTest::qWait(100); }).seen);
}

QTEST_MAIN(TestWindowFiles)
#include "tst_windowfiles.moc"

/*
 * Drives the slot editor through its widgets and checks what reaches the name and launch lists,
 * the board and the disk. Many tests build a Window, which joins board, lists, launcher and
 * history by signals, then open a slot's context menu, type into the ButtonEditor it brings up and
 * press a dialog button; others use a ButtonEditor alone or send drag and drop events to a board
 * button. Slots count from 1 and list entries from 0, so slot n is entry n - 1 of both lists.
 * Launches are read from the RecordingStarter. The tests share the files initTestCase writes, and
 * a test that saves lists or entries points XDG_DATA_HOME at its own folder before it builds its
 * Window.
 */
#include "backupsmenu.h"
#include "buttoneditor.h"
#include "buttonentrysweep.h"
#include "datamenu.h"
#include "historyactions.h"
#include "launchboard.h"
#include "launcher.h"
#include "launchfeedback.h"
#include "launchtooltips.h"
#include "listhistory.h"
#include "listsframe.h"
#include "liststore.h"
#include "sloteditor.h"
#include "slotgestures.h"
#include "slotlist.h"
#include "slotlisting.h"
#include "testsupport.h"
#include "watchdog.h"

#include "buttonentry.h"
#include "desktopentry.h"
#include "iconpicker.h"
#include "installedprograms.h"

#include <QCheckBox>

#include <QDialogButtonBox>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <sys/stat.h>

namespace {

// The board, the lists and the slot editor wired as the window wires them.
struct Window {
    // Members are built from top to bottom and destroyed in reverse, so the host goes last. The
    // board, the lists and the menus are its children and go with it, after the launcher, history,
    // editor, store and sweep that point to them are gone.
    QWidget host;
    LaunchBoard *board = new LaunchBoard(&host);
    ListsFrame *lists = new ListsFrame(&host);
    RecordingStarter starter;
    Launcher launcher{lists->names(), lists->launches(), &starter};
    LaunchToolTips toolTips{board, &launcher};
    ListHistory history{lists->names(), lists->launches(), board};
    HistoryActions historyActions{&history};
    SlotEditor editor{board, lists->names(), lists->launches()};
    // The list files beside the buttons' own entries, as the window keeps them, and the Data
    // and Backups menus that save them.
    ListStore store{ListFiles(QFileInfo(ButtonEntry::folder()).path()), lists->names(),
                    lists->launches()};
    // Must follow the store it is given. No test calls it: it acts when the store saves, which is
    // how savedListsLetUnnamedEntriesGo sees entry files disappear. Both it and the store work
    // from ButtonEntry::folder(), which depends on XDG_DATA_HOME, so that variable has to be set
    // before a Window is built.
    ButtonEntrySweep sweep{&store};
    DataMenu *data = new DataMenu(&store, board, &host);
    BackupsMenu *backups = new BackupsMenu(&store, &host);

    // Wires the signals first and fills the lists afterwards, then has the board take its captions
    // from the names, so that a test starts with buttons that already show the lists it passed in.
    // A list may be shorter than the board or empty.
    Window(const QStringList &names, const QStringList &launches)
    {
        QObject::connect(board, &LaunchBoard::slotClicked, &launcher, &Launcher::launchSlot);
        QObject::connect(board, &LaunchBoard::editRequested, &editor, &SlotEditor::edit);
        QObject::connect(board, &LaunchBoard::emptyRequested, &editor, &SlotEditor::empty);
        QObject::connect(board, &LaunchBoard::swapRequested, &editor, &SlotEditor::swap);
        // The context menu leaves out the items that make no sense for an empty slot, and it
        // learns from the editor which slots are empty. Without this check
        // emptyButtonStartsNothing would find the full menu everywhere.
        board->gestures()->setEmptyCheck([this](int slot) { return editor.isEmpty(slot); });
        lists->move(0, 700);
        host.resize(1000, 1000);
        lists->names()->append(names);
        lists->launches()->append(launches);
        board->refreshCaptions(*lists->names());
        host.show();
    }
    QStringList names() const { return lists->names()->entries(); }
    QStringList launches() const { return lists->launches()->entries(); }
    // Flushes the pending tooltips before reading, so that a change made on the line before is
    // already in the text.
    QString toolTip(int slot)
    {
        toolTips.flush();
        return board->button(slot)->toolTip();
    }
    // Chooses item of slot's context menu, opened as by a right click.
    void choose(int slot, const char *item) const
    {
        // Items are looked up by object name, so the test does not depend on their visible text.
        // An item the menu leaves out, such as emptyButton on an empty slot, fails the check and
        // returns from this helper without triggering anything.
        QMenu *menu = board->gestures()->showMenu(slot, board->button(slot)->mapToGlobal(QPoint()));
        auto *action = menu->findChild<QAction *>(QLatin1String(item));
        QVERIFY(action);
        action->trigger();
    }
    // The edit request runs straight through the signals, so the dialog already exists when
    // choose() returns, and it is open without blocking the caller. The result is null when no
    // editor came up, which is why callers verify it. With an earlier editor still waiting to be
    // deleted, the search could return that one instead.
    ButtonEditor *openEditor(int slot) const
    {
        choose(slot, "editButton");
        return host.findChild<ButtonEditor *>();
    }
    // Serves both the Data and the Backups menu: the item is triggered without opening the menu,
    // and a missing name fails the check.
    static void trigger(const QMenu *menu, const char *item)
    {
        auto *action = menu->findChild<QAction *>(QLatin1String(item));
        QVERIFY(action);
        action->trigger();
    }
    void undo() { historyActions.undo()->trigger(); }
    void redo() { historyActions.redo()->trigger(); }
    // Saving by the menu item takes the same way through the store as in the program, so the sweep
    // of entry files follows as well.
    void save() const { trigger(data, "da3"); }
    void saveBackups() const { trigger(backups, "bu1"); }
};

// Null when the editor has no such field. The names used are name, launchString, workingFolder and
// icon.
QLineEdit *field(const ButtonEditor *editor, const char *name)
{
    return editor->findChild<QLineEdit *>(QLatin1String(name));
}

// Types with key events, so whatever the editor does while someone types happens here too. The old
// text is deleted by a key of its own because an empty text sends no keys at all: without the
// Delete, retyping a field to "" would leave it as it was.
void retype(QLineEdit *box, const QString &text)
{
    box->setFocus();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    QTest::keyClicks(box, text);
}

// Clicks the dialog's own button, so OK and Cancel go through the dialog's handling instead of a
// direct call to accept() or reject().
void press(ButtonEditor *editor, QDialogButtonBox::StandardButton which)
{
    auto *buttons = editor->findChild<QDialogButtonBox *>();
    QTest::mouseClick(buttons->button(which), Qt::LeftButton);
}

// The usual start: slots 1 and 2 are filled in both lists, and slot 3 and those after it lie past
// both ends.
const QStringList Two{"one", "two"};
const QStringList TwoLaunches{"/bin/one", "/bin/two"};

// Gives button 1 an entry of its own, as the editor's terminal option does, and puts its path
// in own.
void giveOwnEntry(Window &window, QString *own)
{
    // A failed check in here returns from this helper alone, and the calling test would go on with
    // an empty path. Callers therefore look at QTest::currentTestFailed() right after the call.
    ButtonEditor *editor = window.openEditor(1);
    QVERIFY(editor);
    // One such setting is enough to need an entry: a launch string is a bare command and has no
    // place for a terminal, so OK writes a desktop entry and puts its path in the launch list.
    editor->findChild<QCheckBox *>("terminal")->setChecked(true);
    press(editor, QDialogButtonBox::Ok);
    *own = window.launches().value(0);
    QVERIFY(ButtonEntry::isOwn(*own));
    // The closed editor is deleted from the event loop, some time after OK. Waiting until it is
    // gone keeps the next openEditor() from finding this one.
    QTRY_VERIFY(!window.host.findChild<ButtonEditor *>());
}

} // namespace

// QtTest runs the private slots in the order of their declaration, after initTestCase. A slot
// whose name ends in _data fills the table for the test of the same name, which then runs once for
// each row. Environment variables set by one test are still set in the next.
class TestSlotEditor : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void okWritesTheSlotInPlace_data();
    void okWritesTheSlotInPlace();
    void cancelChangesNothing();
    void emptyButtonStartsNothing();
    void browseQuotesAPathWithBlanks();
    void installedProgramFillsBothFields();
    void installedTerminalProgramGivesItsDesktopId();
    void startsLine_data();
    void startsLine();
    void startsLineIsBounded_data();
    void startsLineIsBounded();
    void swapExchangesTwoSlots_data();
    void swapExchangesTwoSlots();
    void dropOfAProgramFillsTheSlot_data();
    void dropOfAProgramFillsTheSlot();
    void buttonOfItsOwnEntry_data();
    void buttonOfItsOwnEntry();
    void ownEntryFileNamedAfterTheButton_data();
    void ownEntryFileNamedAfterTheButton();
    void ownEntryChangesAreStepsOfTheHistory();
    void savedListsLetUnnamedEntriesGo();
    void entryOfAnOlderNameKeepsWorking();
    void choosersFollowTheirFields();
    void iconShownWithoutWaitingForItsFile();

private:
    // Shared by all tests and removed with its contents when the object goes. Tests add files of
    // their own to it, so new names must not clash with those in use.
    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.filePath(name); }
};

void TestSlotEditor::initTestCase()
{
    // When this fails, QtTest runs none of the tests, which would otherwise write to paths without
    // a folder.
    QVERIFY(m_dir.isValid());
    // Whatever a test saves stays in its own folders.
    qputenv("XDG_DATA_HOME", m_dir.filePath("data").toUtf8());
    // The shell script gets the execute bit and notes.txt does not, which is the difference that
    // the "executable" and "not executable" rows rest on.
    put(path("tool"), "#!/bin/sh\nexit 0\n");
    QFile::setPermissions(path("tool"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    put(path("notes.txt"), "not a program\n");
    // The program's path holds a blank and is quoted, and %U is a field code for the files to
    // open. With no files to pass it drops out, which leaves "/opt/Foo Viewer/fooview" --new as
    // the launch string.
    put(path("viewer.desktop"), "[Desktop Entry]\nType=Application\nName=Foo Viewer\n"
                                "Exec=\"/opt/Foo Viewer/fooview\" --new %U\n");
    // A Link entry has a URL and no Exec, so there is nothing in it that a button could start.
    put(path("web.desktop"), "[Desktop Entry]\nType=Link\nName=Web\nURL=https://example.org/\n");
    // Terminal=true cannot be carried over into a plain command, so a button has to start this one
    // by the entry itself.
    put(path("top.desktop"),
        "[Desktop Entry]\nType=Application\nName=Top\nExec=sh -c top\nTerminal=true\n");
    // The command ./run.sh is relative and means something only in the folder that Path names, so
    // here too the entry has to be kept, not just its Exec line.
    put(path("game.desktop"), "[Desktop Entry]\nType=Application\nName=Game\nExec=./run.sh\nPath=" +
                                  m_dir.path().toUtf8() + "\n");
}

void TestSlotEditor::okWritesTheSlotInPlace_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("launches");
    QTest::addColumn<int>("slot");
    QTest::addColumn<QStringList>("namesAfter");
    QTest::addColumn<QStringList>("launchesAfter");

    // Slot 5 is entry 4, so both lists grow from two entries to five, with empty texts at entries
    // 2 and 3 to keep the new one in its place.
    QTest::newRow("past both lists")
        << Two << TwoLaunches << 5 << QStringList{"one", "two", "", "", "New"}
        << QStringList{"/bin/one", "/bin/two", "", "", "new --arg"};
    QTest::newRow("within both lists") << Two << TwoLaunches << 1 << QStringList{"New", "two"}
                                       << QStringList{"new --arg", "/bin/two"};
    // The names grow by one while the launch string already at entry 1 is replaced, so each list
    // is extended by its own length.
    QTest::newRow("names shorter")
        << QStringList{"one"} << TwoLaunches << 2 << QStringList{"one", "New"}
        << QStringList{"/bin/one", "new --arg"};
    // Slot 88 is entry 87. Of the 90 names the 87 before it and the two after it stay, while the
    // launch list grows from nothing to exactly 88 entries, 87 of them empty.
    QTest::newRow("entries past the board stay") << QStringList(90, "n") << QStringList() << 88
                                                 << (QStringList(87, "n") << "New"
                                                                          << "n"
                                                                          << "n")
                                                 << (QStringList(87, "") << "new --arg");
}

void TestSlotEditor::okWritesTheSlotInPlace()
{
    QFETCH(QStringList, names);
    QFETCH(QStringList, launches);
    QFETCH(int, slot);
    QFETCH(QStringList, namesAfter);
    QFETCH(QStringList, launchesAfter);

    Window window(names, launches);
    // Selected now so that the check further down can tell whether writing the slot moved the
    // selection.
    window.lists->names()->select(0);
    ButtonEditor *editor = window.openEditor(slot);
    QVERIFY(editor);
    QVERIFY(editor->isVisible());
    QCOMPARE(editor->windowTitle(), QStringLiteral("Edit Button %1").arg(slot));
    // For a slot past the end of a list, value() gives an empty text, which is what the field must
    // show.
    QCOMPARE(field(editor, "name")->text(), names.value(slot - 1));
    QCOMPARE(field(editor, "launchString")->text(), launches.value(slot - 1));

    retype(field(editor, "name"), "New");
    retype(field(editor, "launchString"), "new --arg");
    // Nothing changes before OK.
    QCOMPARE(window.names(), names);
    // The lists are still as they were up to this click; the expected lists below come from this
    // step alone.
    press(editor, QDialogButtonBox::Ok);

    QCOMPARE(window.names(), namesAfter);
    QCOMPARE(window.launches(), launchesAfter);
    QCOMPARE(window.board->caption(slot), "New");
    QVERIFY(window.toolTip(slot).contains("Starts: new --arg"));
    // The selection stays where it was.
    QCOMPARE(window.lists->names()->selection(), 0);
    // The whole record is compared, not just its last item, so this also shows that editing
    // started nothing before the click.
    QTest::mouseClick(window.board->button(slot), Qt::LeftButton);
    QCOMPARE(window.starter.started, QStringList{"new --arg"});
}

// Slot 5 lies past both lists, so any write, even mere padding with empty entries, would make them
// longer than Two. The caption "Command5" is what the board shows for a slot whose name the list
// does not hold.
void TestSlotEditor::cancelChangesNothing()
{
    Window window(Two, TwoLaunches);
    ButtonEditor *editor = window.openEditor(5);
    QVERIFY(editor);
    retype(field(editor, "name"), "New");
    retype(field(editor, "launchString"), "new");
    press(editor, QDialogButtonBox::Cancel);
    QVERIFY(!editor->isVisible());
    QCOMPARE(window.names(), Two);
    QCOMPARE(window.launches(), TwoLaunches);
    QCOMPARE(window.board->caption(5), "Command5");
}

void TestSlotEditor::emptyButtonStartsNothing()
{
    Window window(Two, TwoLaunches);
    // The launch list's selection is what a slot without a launch string would start.
    window.lists->launches()->select(1);
    // Slot 4 is past both ends. Emptying it adds empty entries up to there, because a slot that
    // has no entry would fall back to the selection while one with an empty entry starts nothing.
    // Its caption likewise turns from the default into an empty text.
    window.choose(4, "emptyButton");
    QCOMPARE(window.names(), (QStringList{"one", "two", "", ""}));
    QCOMPARE(window.launches(), (QStringList{"/bin/one", "/bin/two", "", ""}));
    QCOMPARE(window.board->caption(4), "");
    QVERIFY(window.toolTip(4).contains("Starts nothing"));

    // An entry within the lists is blanked and not removed. Removing it would move "two" up to
    // button 1 and shift every slot behind it.
    window.choose(1, "emptyButton");
    QCOMPARE(window.names(), (QStringList{"", "two", "", ""}));
    QCOMPARE(window.launches(), (QStringList{"", "/bin/two", "", ""}));
    QCOMPARE(window.board->caption(2), "two");

    // An empty slot's menu offers no start and no emptying; editing and swapping stay.
    const auto offered = [&](int slot) {
        // Opens the menu afresh for each question, since what it offers depends on the slot's
        // state at that moment.
        QMenu *menu = window.board->gestures()->showMenu(
            slot, window.board->button(slot)->mapToGlobal(QPoint()));
        QStringList names;
        // The names are collected in menu order, so the comparisons below fix the order of the
        // items as well as their presence.
        for (const QAction *action : menu->actions())
            if (!action->isSeparator())
                names.append(action->objectName());
        menu->hide();
        return names;
    };
    const QStringList all{"editButton", "startButton", "emptyButton", "swapButton"};
    QCOMPARE(offered(4), (QStringList{"editButton", "swapButton"}));
    QCOMPARE(offered(1), (QStringList{"editButton", "swapButton"}));
    QCOMPARE(offered(2), all);
    // Past the lists' ends a slot still shows its caption, which emptying would take away.
    QCOMPARE(offered(9), all);
    // A launch string alone makes the slot count as filled, although its name is still empty, so
    // starting and emptying are offered again.
    window.lists->launches()->setEntry(3, "/bin/four");
    QCOMPARE(offered(4), all);
}

void TestSlotEditor::browseQuotesAPathWithBlanks()
{
    // There is a blank in the folder and in the file name. Without quotes the launch string would
    // fall apart into three words, the first of them ending in "/My".
    QVERIFY(QDir(m_dir.path()).mkpath("My Tools"));
    const QString program = path("My Tools/run it");
    put(program, "#!/bin/sh\nexit 0\n");
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // The name is empty so that browsing may fill it, and the launch string is a bare "sh", which
    // gives no folder to start browsing from.
    ButtonEditor editor(3, QString(), "sh");
    editor.show();
    auto *browse = editor.findChild<QPushButton *>("browse");
    QString openedIn;
    // The click does not return while the file dialog is open, so the second function answers the
    // dialog from within. The result tells whether a dialog came up at all.
    QVERIFY(answerModal<QFileDialog>([&] { browse->click(); },
                                     [&](QFileDialog *dialog) {
                                         openedIn = dialog->directory().absolutePath();
                                         dialog->selectFile(program);
                                         // QFileDialog::accept() is protected but QDialog's is
                                         // public. The call is virtual, so the file dialog's own
                                         // handling still runs through the cast.
                                         static_cast<QDialog *>(dialog)->accept();
                                     }));
    QCOMPARE(field(&editor, "launchString")->text(), QStringLiteral("\"%1\"").arg(program));
    // An empty name is filled with the program's; the line says what it starts.
    QCOMPARE(field(&editor, "name")->text(), "run it");
    QVERIFY(editor.findChild<QLabel *>("starts")->text().startsWith("A click starts “"));
    // A program found on PATH is no place to browse from: the first browse opens at home, the
    // next where the last program was chosen; Enter then accepts.
    QCOMPARE(openedIn, QDir::homePath());
    QCOMPARE(editor.focusWidget(),
             editor.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok));
    // A new editor for another button, again with "sh": the folder it opens in can come only from
    // a memory that outlives the first editor.
    ButtonEditor next(4, QString(), "sh");
    next.show();
    QVERIFY(answerModal<QFileDialog>([&] { next.findChild<QPushButton *>("browse")->click(); },
                                     [&](QFileDialog *dialog) {
                                         openedIn = dialog->directory().absolutePath();
                                         dialog->reject();
                                     }));
    QCOMPARE(openedIn, QFileInfo(program).absolutePath());
}

// Checks the way from the list of installed programs to the fields: both old texts must be
// replaced, not just empty ones filled in.
void TestSlotEditor::installedProgramFillsBothFields()
{
    QTemporaryDir data;
    QVERIFY(QDir(data.path()).mkpath("applications"));
    put(data.filePath("applications/viewer.desktop"),
        "[Desktop Entry]\nType=Application\nName=Foo Viewer\n"
        "Exec=\"/opt/Foo Viewer/fooview\" --new %U\n");
    // The data home is a folder that does not exist and the data folders are this one alone, so
    // programs installed on the machine stay out of the list and the expected count of one row is
    // exact. Both variables stay set after this test; later tests that save set XDG_DATA_HOME
    // anew.
    qputenv("XDG_DATA_HOME", data.filePath("none").toUtf8());
    qputenv("XDG_DATA_DIRS", data.path().toUtf8());

    ButtonEditor editor(3, "old", "old");
    editor.show();
    auto *installed = editor.findChild<QPushButton *>("installedPrograms");
    QVERIFY(answerModal<InstalledProgramsDialog>([&] { installed->click(); },
                                                 [](InstalledProgramsDialog *dialog) {
                                                     QListView *list = dialog->list();
                                                     // The rows may arrive after the dialog has opened,
                                                     // so this waits for them before it picks one.
                                                     QTRY_COMPARE(list->model()->rowCount(), 1);
                                                     list->setCurrentIndex(
                                                         list->model()->index(0, 0));
                                                     static_cast<QDialog *>(dialog)->accept();
                                                 }));
    // As a drop of the entry's file gives them.
    QCOMPARE(field(&editor, "name")->text(), "Foo Viewer");
    QCOMPARE(field(&editor, "launchString")->text(), "\"/opt/Foo Viewer/fooview\" --new");
    // Reading the same file as a drop does must give the same launch string, so that a button does
    // not depend on how its program was chosen.
    QCOMPARE(ProgramDrop::programAt(data.filePath("applications/viewer.desktop"))->launchString,
             field(&editor, "launchString")->text());
    // Enter accepts the choice rather than opening the list again.
    QCOMPARE(editor.focusWidget(),
             editor.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok));
}

void TestSlotEditor::installedTerminalProgramGivesItsDesktopId()
{
    QTemporaryDir data;
    // A file in a subfolder of applications has a desktop ID made of the path with dashes for
    // slashes: vendor/top.desktop becomes vendor-top.desktop.
    QVERIFY(QDir(data.path()).mkpath("applications/vendor"));
    put(data.filePath("applications/vendor/top.desktop"),
        "[Desktop Entry]\nType=Application\nName=Top\nExec=sh -c top\nTerminal=true\n");
    qputenv("XDG_DATA_HOME", data.filePath("none").toUtf8());
    qputenv("XDG_DATA_DIRS", data.path().toUtf8());

    ButtonEditor editor(3, "old", "old");
    editor.show();
    auto *installed = editor.findChild<QPushButton *>("installedPrograms");
    QVERIFY(answerModal<InstalledProgramsDialog>([&] { installed->click(); },
                                                 [](InstalledProgramsDialog *dialog) {
                                                     QListView *list = dialog->list();
                                                     QTRY_COMPARE(list->model()->rowCount(), 1);
                                                     list->setCurrentIndex(
                                                         list->model()->index(0, 0));
                                                     static_cast<QDialog *>(dialog)->accept();
                                                 }));
    QCOMPARE(field(&editor, "name")->text(), "Top");
    // The entry wants a terminal, so its command alone would not do. As it lies in an applications
    // folder its ID names it; a dropped entry from elsewhere is named by its full path instead.
    QCOMPARE(field(&editor, "launchString")->text(), "vendor-top.desktop");
}

void TestSlotEditor::startsLine_data()
{
    QTest::addColumn<QString>("launch");
    QTest::addColumn<QString>("line");

    // The markers @DIR@ and @SH@ are replaced in startsLine(). The quoted "a b" is one argument,
    // so the count is two and not three.
    QTest::newRow("program with arguments")
        << "@DIR@/tool --title \"a b\""
        << "A click starts “@DIR@/tool” with 2 arguments: “--title”, “a b”.";
    QTest::newRow("desktop entry") << "@DIR@/viewer.desktop"
                                   << "A click starts the desktop entry “Foo Viewer” "
                                      "(@DIR@/viewer.desktop).";
    QTest::newRow("desktop entry, missing") << "@DIR@/gone.desktop"
                                            << "A click starts nothing: the desktop entry file "
                                               "is missing.";
    // A bare name is looked up on PATH, and the line adds the path found, so the user sees which
    // program it will be.
    QTest::newRow("program on PATH") << "sh"
                                     << "A click starts “sh” (@SH@) without arguments.";
    QTest::newRow("missing on PATH") << "no-such-program-here -x"
                                     << "A click starts nothing: “no-such-program-here”: no "
                                        "such program on PATH.";
    QTest::newRow("missing file") << "@DIR@/gone"
                                  << "A click starts nothing: “@DIR@/gone”: no such file.";
    QTest::newRow("not executable") << "@DIR@/notes.txt"
                                    << "A click starts nothing: “@DIR@/notes.txt”: not executable.";
    QTest::newRow("folder") << "@DIR@"
                            << "A click starts nothing: “@DIR@”: is a folder, not a program.";
    // Blanks alone split into no words, so there is no program to look for and the reason differs
    // from that of a missing file.
    QTest::newRow("blank") << "  "
                           << "A click starts nothing: the launch string names no program.";
}

void TestSlotEditor::startsLine()
{
    QFETCH(QString, launch);
    QFETCH(QString, line);
    // Takes the text by value, so the row's launch string keeps its marker; the checks on its
    // ending below use that unexpanded text.
    const auto expand = [this](QString text) {
        return text.replace("@DIR@", m_dir.path())
            .replace("@SH@", QStandardPaths::findExecutable("sh"));
    };

    // Begins with a launch string that works, so each row has to change the line, and the one it
    // started with cannot pass for the result.
    ButtonEditor editor(3, "name", "sh");
    editor.show();
    auto *starts = editor.findChild<QLabel *>("starts");
    QVERIFY(starts);
    // Said as it is typed.
    retype(field(&editor, "launchString"), expand(launch));
    // Neither Enter nor a change of focus comes between typing and this check, so the line has to
    // follow the text itself.
    QCOMPARE(starts->text(), expand(line));
    // The field carries the same words as its description, so a screen reader can tell them while
    // the focus is in the field.
    QCOMPARE(field(&editor, "launchString")->accessibleDescription(), expand(line));
    // An entry's own settings are its own: the button's stay off.
    QCOMPARE(field(&editor, "workingFolder")->isEnabled(), !launch.endsWith(".desktop"));
    // The ending decides, not the file: gone.desktop does not exist, and the button's own settings
    // are off for it as well.
    QCOMPARE(editor.findChild<QCheckBox *>("terminal")->isEnabled(), !launch.endsWith(".desktop"));
}

void TestSlotEditor::startsLineIsBounded_data()
{
    QTest::addColumn<QString>("launch");
    QTest::addColumn<QString>("told");

    // Builds a command with the arguments a0 to a99999. The expected text holds just the full
    // count and the first few, as the line has to stop listing long before the end.
    QString many = QStringLiteral("@DIR@/tool");
    for (int i = 0; i < 100000; ++i)
        many += QStringLiteral(" a%1").arg(i);
    QTest::newRow("100000 arguments") << many << "with 100000 arguments: “a0”, “a1”, ";
    QTest::newRow("one argument of 400 KB")
        << "@DIR@/tool " + QString(400000, u'x') << "with one argument: “xxx";
    // Two long arguments, so that a limit on each one alone is not enough: the count has to be
    // right and the line as a whole has to stay short.
    QTest::newRow("two arguments of 400 KB")
        << "@DIR@/tool " + QString(400000, u'x') + u' ' + QString(400000, u'y')
        << "with 2 arguments: “xxx";
    // No program of that name can be found, so this row checks that the reason for starting
    // nothing does not repeat the whole name.
    QTest::newRow("a program name of 400 KB") << QString(400000, u'p') << "A click starts nothing";
}

void TestSlotEditor::startsLineIsBounded()
{
    QFETCH(QString, launch);
    QFETCH(QString, told);
    launch.replace("@DIR@", m_dir.path());

    ButtonEditor editor(3, "name", "sh");
    editor.show();
    auto *starts = editor.findChild<QLabel *>("starts");
    QLineEdit *launchField = field(&editor, "launchString");
    // Set in one go, as typing 400000 keys would take far too long. A QLineEdit takes 32767
    // characters by default, so the count of 100000 arguments can come out right only when the
    // editor has raised that limit for this field.
    launchField->setText(launch);
    launchField->setFocus();
    QTest::keyClick(launchField, Qt::Key_End);
    // One real key after the long text makes the line follow typing too. The letter joins the last
    // word, so a99999 becomes a99999z and the number of arguments stays the same.
    QTest::keyClick(launchField, Qt::Key_Z);
    // What a tooltip would show of an entry, with room for the words around it, not the whole.
    QVERIFY2(starts->text().size() < 3 * 1000, qPrintable(QString::number(starts->text().size())));
    // On a failure no more than the first 200 characters are printed, which keeps hundreds of
    // kilobytes out of the log.
    QVERIFY2(starts->text().contains(told), qPrintable(starts->text().left(200)));
    QCOMPARE(launchField->accessibleDescription(), starts->text());
}

void TestSlotEditor::swapExchangesTwoSlots_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("launches");
    QTest::addColumn<QStringList>("namesAfter");
    QTest::addColumn<QStringList>("launchesAfter");
    QTest::addColumn<QString>("caption1");
    QTest::addColumn<QString>("caption7");

    // Seven entries reach just as far as the higher of the two slots that are swapped, 1 and 7.
    const QStringList seven{"a", "b", "c", "d", "e", "f", "g"};
    QTest::newRow("both lists hold both")
        << seven << seven << QStringList{"g", "b", "c", "d", "e", "f", "a"}
        << QStringList{"g", "b", "c", "d", "e", "f", "a"} << "g"
        << "a";
    // The names end at slot 3, so slot 7 has none to give. The list grows to seven entries, "a"
    // goes to the last, and slot 1 receives an empty name and with it an empty caption.
    QTest::newRow("lists of unequal length")
        << QStringList{"a", "b", "c"} << seven << QStringList{"", "b", "c", "", "", "", "a"}
        << QStringList{"g", "b", "c", "d", "e", "f", "a"} << ""
        << "a";
    // With no name for either slot the list stays empty and is not padded, yet the captions on
    // show change places. The launch list holds slot 1 alone and grows to seven, so that "x" can
    // move to entry 6.
    QTest::newRow("names hold neither") << QStringList() << QStringList{"x"} << QStringList()
                                        << QStringList{"", "", "", "", "", "", "x"} << "Command7"
                                        << "Command1";
}

// Sends the enter and drop events by hand, since a real drag would run an event loop of its own
// and need the mouse.
void TestSlotEditor::swapExchangesTwoSlots()
{
    QFETCH(QStringList, names);
    QFETCH(QStringList, launches);
    QFETCH(QStringList, namesAfter);
    QFETCH(QStringList, launchesAfter);
    QFETCH(QString, caption1);
    QFETCH(QString, caption7);

    Window window(names, launches);
    // Button 1 dropped onto button 7, as the drag delivers it.
    std::unique_ptr<QMimeData> dragged(window.board->gestures()->dragData(1));
    // The drag data must outlive both events below, which hold just a pointer to it; the
    // unique_ptr keeps it until the test ends.
    QAbstractButton *target = window.board->button(7);
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::MoveAction, dragged.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    // In a real drag a widget that refuses the enter event gets no drop, so acceptance is checked
    // here as well as after the drop.
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(at), Qt::MoveAction, dragged.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    QVERIFY(drop.isAccepted());

    QCOMPARE(window.names(), namesAfter);
    QCOMPARE(window.launches(), launchesAfter);
    QCOMPARE(window.board->caption(1), caption1);
    QCOMPARE(window.board->caption(7), caption7);
    // Entry 6 is slot 7, so the tooltip has to follow the launch string that moved there.
    QVERIFY(window.toolTip(7).contains(QStringLiteral("Starts: %1").arg(launchesAfter.value(6))));
    // A swap starts nothing.
    QVERIFY(window.starter.started.isEmpty());
}

void TestSlotEditor::dropOfAProgramFillsTheSlot_data()
{
    // A row ends in one of three ways. With a name the slot is filled, with a refusal the drop is
    // turned down and a balloon says why, and with neither the file is turned down in silence.
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("launch");
    QTest::addColumn<QString>("refusal");

    QTest::newRow("desktop entry") << "viewer.desktop"
                                   << "Foo Viewer"
                                   << "\"/opt/Foo Viewer/fooview\" --new" << QString();
    QTest::newRow("executable") << "tool"
                                << "tool"
                                << "@DIR@/tool" << QString();
    QTest::newRow("link entry is refused, saying why")
        << "web.desktop" << QString() << QString() << "The desktop entry starts no program.";
    // A plain file without the execute bit is turned down as early as the enter event, so there is
    // no drop to explain.
    QTest::newRow("text file is no program") << "notes.txt" << QString() << QString() << QString();
    // Started from the entry itself, which lies outside the applications folders.
    QTest::newRow("entry in a terminal") << "top.desktop"
                                         << "Top"
                                         << "@DIR@/top.desktop" << QString();
    QTest::newRow("entry with a working folder") << "game.desktop"
                                                 << "Game"
                                                 << "@DIR@/game.desktop" << QString();
}

void TestSlotEditor::dropOfAProgramFillsTheSlot()
{
    QFETCH(QString, file);
    QFETCH(QString, name);
    QFETCH(QString, launch);
    QFETCH(QString, refusal);
    launch.replace("@DIR@", m_dir.path());

    Window window(Two, TwoLaunches);
    QMimeData data;
    // A drop from a file manager carries file URLs, not plain paths.
    data.setUrls({QUrl::fromLocalFile(path(file))});
    QAbstractButton *target = window.board->button(4);
    const QPoint at = target->rect().center();
    // Copy and link are offered but not a move, and the drop below has to settle on the link.
    // Nothing then gives the source a reason to remove its file.
    const Qt::DropActions actions = Qt::CopyAction | Qt::LinkAction;
    QDragEnterEvent enter(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    // A program that cannot be taken is let in, so that its drop can say why.
    QCOMPARE(enter.isAccepted(), !name.isEmpty() || !refusal.isEmpty());
    QDropEvent drop(QPointF(at), actions, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    // Taken only when the slot is filled. A refused entry is let in at the enter event and still
    // turned down here.
    QCOMPARE(drop.isAccepted(), !name.isEmpty());

    if (name.isEmpty()) {
        QCOMPARE(window.names(), Two);
        QCOMPARE(window.launches(), TwoLaunches);
        const auto *balloon = window.host.findChild<LaunchFeedback *>();
        // A balloon that is missing or hidden counts as an empty text, so one comparison covers
        // the row with a message and the row without.
        QCOMPARE(balloon && balloon->isVisible() ? balloon->text() : QString(), refusal);
        return;
    }
    QCOMPARE(drop.dropAction(), Qt::LinkAction);
    // The lists end at slot 2, so slot 3 gets an empty entry and the program lands in slot 4.
    QCOMPARE(window.names(), (QStringList{"one", "two", "", name}));
    QCOMPARE(window.launches(), (QStringList{"/bin/one", "/bin/two", "", launch}));
    QCOMPARE(window.board->caption(4), name);
    QVERIFY(QFile::exists(path(file)));
}

void TestSlotEditor::buttonOfItsOwnEntry_data()
{
    // folder, terminal, icon, maximized: the fields set; keys: the lines the entry holds
    // besides Type, Name, Exec and NoDisplay; none: the launch string stays the command.
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("terminal");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<bool>("maximized");
    QTest::addColumn<QStringList>("keys");

    // Maximized is the default, so ticking it needs no entry. With nothing else set there is
    // nothing to store beyond the command.
    QTest::newRow("plain") << "" << false << "" << true << QStringList{};
    QTest::newRow("working folder") << "<dir>" << false << "" << true << QStringList{"Path=<dir>"};
    QTest::newRow("terminal") << "" << true << "" << true << QStringList{"Terminal=true"};
    QTest::newRow("theme icon") << "" << false << "utilities-terminal" << true
                                << QStringList{"Icon=utilities-terminal"};
    // Only the departure from the default is written; a ticked box leaves no line.
    QTest::newRow("not maximized")
        << "" << false << "" << false << QStringList{"X-Pellumo-Maximized=false"};
    // The keys are listed in the order in which the file holds them, since the test compares its
    // lines one by one.
    QTest::newRow("all") << "<dir>" << true << "<dir>/pic.png" << false
                         << QStringList{"Path=<dir>", "Terminal=true", "Icon=<dir>/pic.png",
                                        "X-Pellumo-Maximized=false"};
}

void TestSlotEditor::buttonOfItsOwnEntry()
{
    QFETCH(QString, folder);
    QFETCH(bool, terminal);
    QFETCH(QString, icon);
    QFETCH(bool, maximized);
    QFETCH(QStringList, keys);
    QTemporaryDir home;
    // Each row gets an empty data folder, so file names are not numbered because of earlier rows
    // and the plain row can check that no folder was made.
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    folder.replace("<dir>", m_dir.path());
    icon.replace("<dir>", m_dir.path());
    for (QString &key : keys)
        key.replace("<dir>", m_dir.path());

    Window window(Two, TwoLaunches);
    ButtonEditor *editor = window.openEditor(2);
    QVERIFY(editor);
    QVERIFY(editor->findChild<QCheckBox *>("maximized")->isChecked());
    // The command has an argument with a blank in quotes and a percent sign, the two things that
    // must survive being written to an Exec line and read back.
    retype(field(editor, "launchString"), "htop -d \"5 0\" 100%");
    retype(field(editor, "workingFolder"), folder);
    retype(field(editor, "icon"), icon);
    editor->findChild<QCheckBox *>("terminal")->setChecked(terminal);
    editor->findChild<QCheckBox *>("maximized")->setChecked(maximized);
    press(editor, QDialogButtonBox::Ok);

    const QString launch = window.launches().value(1);
    if (keys.isEmpty()) {
        QCOMPARE(launch, "htop -d \"5 0\" 100%");
        // Even the folder must not appear when the launch string stays a plain command.
        QVERIFY(!QFileInfo::exists(ButtonEntry::folder()));
        return;
    }
    QVERIFY2(ButtonEntry::isOwn(launch), qPrintable(launch));
    QCOMPARE(QFileInfo(launch).path(), home.filePath("pellumo/buttons"));
    // This is mode 0600. Qt reports the rights of the owner and, once more, those of the current
    // user, who is the owner here, so both pairs are expected.
    QCOMPARE(QFile::permissions(launch),
             QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    const QStringList lines = QString::fromUtf8(contents(launch)).split(u'\n', Qt::SkipEmptyParts);
    // In an Exec line a percent sign starts a field code, so the one in 100% is written twice. The
    // name is "two" because the test leaves that field alone.
    QStringList expected{"[Desktop Entry]", "Type=Application", "Name=two",
                         "Exec=htop -d \"5 0\" 100%%"};
    expected += keys;
    // Keeps the entry out of the desktop's menus, should they come across it; it closes the file,
    // after the optional keys.
    expected.append("NoDisplay=true");
    QCOMPARE(lines, expected);
    // What the button starts, read back as a click reads it.
    const std::optional<DesktopEntry> entry = parseDesktopEntry(QByteArrayView(contents(launch)));
    QVERIFY(entry);
    // Reading undoes both steps: "5 0" is one argument again and the doubled percent sign is
    // single.
    QCOMPARE(execArguments(entry->exec), (QStringList{"htop", "-d", "5 0", "100%"}));
    QCOMPARE(QFileInfo(launch).fileName(), "two.desktop");
    // The tooltip tells what it runs rather than the file it lies in.
    QCOMPARE(window.toolTip(2), "Button 2\nName: two\nStarts: htop -d \"5 0\" 100%");
}

void TestSlotEditor::ownEntryFileNamedAfterTheButton_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("fileName");

    QTest::newRow("a word") << "Htop"
                            << "Htop.desktop";
    // Blanks at the ends go, each run of blanks within becomes one dash, and digits and the dot
    // are kept.
    QTest::newRow("blanks") << "  System   Monitor 2.0 "
                            << "System-Monitor-2.0.desktop";
    // Slashes and leading dots do not survive, so a name cannot lead the file out of the entries'
    // folder.
    QTest::newRow("folders") << "../../etc/passwd"
                             << "etc-passwd.desktop";
    // A leading dot would make a hidden file, so it is dropped.
    QTest::newRow("a leading dot") << ".hidden"
                                   << "hidden.desktop";
    QTest::newRow("letters of any script") << "Café Crème 東京"
                                           << "Café-Crème-東京.desktop";
    QTest::newRow("separators and quotes") << "a/b\\c\"d'e$f"
                                           << "a-b-c-d-e-f.desktop";
    // When no usable character is left, a fixed word takes the name's place, as the file needs
    // some name.
    QTest::newRow("nothing to keep") << "*** !!!"
                                     << "button.desktop";
    // An empty name is a case apart from an unusable one: the button's number is used, here slot
    // 2.
    QTest::newRow("no name: the button's") << ""
                                           << "Button-2.desktop";
    // The name has 302 characters and is cut to the limit; the ending is added after the cut and
    // does not count towards it.
    QTest::newRow("long") << QString(300, u'x') + "yz"
                          << QString(ButtonEntry::MaxFileNameChars, u'x') + ".desktop";
    // The test puts taken.desktop and taken-2.desktop in place beforehand, so 3 is the first free
    // number.
    QTest::newRow("taken: numbered") << "taken"
                                     << "taken-3.desktop";
}

void TestSlotEditor::ownEntryFileNamedAfterTheButton()
{
    QFETCH(QString, name);
    QFETCH(QString, fileName);
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    QVERIFY(QDir().mkpath(ButtonEntry::folder()));
    put(ButtonEntry::folder() + "/taken.desktop", "not ours to replace\n");
    // A link to a file that does not exist. A check that follows links would call this name free,
    // and writing to it would create the link's target, so the link itself has to count as taken.
    QVERIFY(QFile::link("nowhere", ButtonEntry::folder() + "/taken-2.desktop"));

    Window window(Two, TwoLaunches);
    ButtonEditor *editor = window.openEditor(2);
    QVERIFY(editor);
    // Pasted, as letters that no key gives are.
    field(editor, "name")->selectAll();
    field(editor, "name")->insert(name);
    editor->findChild<QCheckBox *>("terminal")->setChecked(true);
    press(editor, QDialogButtonBox::Ok);

    const QString launch = window.launches().value(1);
    // The list keeps the name just as it was given, blanks and all; the clean-up applies to the
    // file name alone.
    QCOMPARE(window.names().value(1), name);
    QCOMPARE(launch, ButtonEntry::folder() + u'/' + fileName);
    QCOMPARE(window.lists->launches()->model()->index(1, 0).data().toString(), launch);
    // The command comes from slot 2's launch string, which the test leaves untouched, so adding a
    // terminal must not lose it.
    QVERIFY(contents(launch).contains("\nExec=/bin/two\nTerminal=true\n"));
    // Choosing a free number has to leave the foreign file with its contents.
    QCOMPARE(contents(ButtonEntry::folder() + "/taken.desktop"), "not ours to replace\n");
    QVERIFY(window.toolTip(2).endsWith("\nStarts: /bin/two"));
}

void TestSlotEditor::ownEntryChangesAreStepsOfTheHistory()
{
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    Window window(Two, TwoLaunches);
    QString own;
    giveOwnEntry(window, &own);
    if (QTest::currentTestFailed())
        return;
    // Kept to compare byte for byte after each step, since undo restores the launch string that
    // names the file and relies on the file being unchanged.
    const QByteArray ownText = contents(own);
    QVERIFY(ownText.contains("\nExec=/bin/one\nTerminal=true\n"));

    // Emptied and undone: the button names its entry again, and the file is there as it was.
    window.choose(1, "emptyButton");
    QCOMPARE(window.launches().value(0), QString());
    // Emptying leaves the file on disk. The undo below could otherwise bring back just a path to
    // nothing.
    QVERIFY(QFile::exists(own));
    QCOMPARE(window.historyActions.undo()->text(), "&Undo Empty Button 1");
    window.undo();
    QCOMPARE(window.names().value(0), "one");
    QCOMPARE(window.launches().value(0), own);
    QCOMPARE(contents(own), ownText);
    QCOMPARE(window.toolTip(1), "Button 1\nName: one\nStarts: /bin/one");

    // Edited: the entry goes to a new file, and the old one stays as it was.
    ButtonEditor *editor = window.openEditor(1);
    QVERIFY(editor);
    // The editor opens the entry and shows its command and settings, not the path that the launch
    // list holds.
    QCOMPARE(field(editor, "launchString")->text(), "/bin/one");
    QVERIFY(editor->findChild<QCheckBox *>("terminal")->isChecked());
    retype(field(editor, "launchString"), "/bin/one --more");
    retype(field(editor, "workingFolder"), m_dir.path());
    press(editor, QDialogButtonBox::Ok);
    QTRY_VERIFY(!window.host.findChild<ButtonEditor *>());
    const QString edited = window.launches().value(0);
    // The name is still "one", but one.desktop belongs to the old entry, so the new file is
    // numbered 2.
    QCOMPARE(QFileInfo(edited).fileName(), "one-2.desktop");
    const QByteArray editedText = contents(edited);
    QVERIFY(editedText.contains("\nExec=/bin/one --more\nPath=" + m_dir.path().toUtf8() + '\n'));
    QCOMPARE(contents(own), ownText);
    QCOMPARE(window.toolTip(1), "Button 1\nName: one\nStarts: /bin/one --more");

    // Undone, the button starts the old entry, without the new Path=; redone, the new one.
    window.undo();
    QCOMPARE(window.launches().value(0), own);
    QCOMPARE(contents(own), ownText);
    QVERIFY(!contents(own).contains("Path="));
    QCOMPARE(window.toolTip(1), "Button 1\nName: one\nStarts: /bin/one");
    // Redo puts back the second path, and that file too has to be as the edit wrote it.
    window.redo();
    QCOMPARE(window.launches().value(0), edited);
    QCOMPARE(contents(edited), editedText);

    // OK with nothing changed keeps the entry's file.
    editor = window.openEditor(1);
    QVERIFY(editor);
    press(editor, QDialogButtonBox::Ok);
    QCOMPARE(window.launches().value(0), edited);
    // These are the entry as first written and the one the edit made; an OK that changed nothing
    // adds no third.
    QCOMPARE(QDir(ButtonEntry::folder()).entryList(QDir::Files).size(), 2);
}

void TestSlotEditor::savedListsLetUnnamedEntriesGo()
{
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    QVERIFY(QDir().mkpath(ButtonEntry::folder()));
    // An entry file that nothing names, as an edit never saved leaves; and a file not ours.
    const QString stray = ButtonEntry::folder() + "/stray.desktop";
    // Written as a valid entry, so it goes because nothing names it and not because it cannot be
    // read.
    put(stray, "[Desktop Entry]\nType=Application\nName=stray\nExec=stray\n");
    const QString notes = ButtonEntry::folder() + "/notes.txt";
    put(notes, "kept\n");
    Window window(Two, TwoLaunches);
    QString own;
    giveOwnEntry(window, &own);
    if (QTest::currentTestFailed())
        return;

    // Named by the lists alone, past page 1: entry 150 of the names.
    QVERIFY(window.lists->names()->setEntry(149, own));
    // Now slot 1 no longer names the entry, and clearing the history takes away the step that
    // would restore it. The name at entry 149 is the one mention left, so the sweep has to look
    // through the names as well as the launch strings.
    window.editor.empty(1);
    window.history.clear();
    window.save();
    QVERIFY(!QFile::exists(stray));
    QVERIFY(QFile::exists(notes));
    QVERIFY(QFile::exists(own));
    // By the backups alone.
    window.saveBackups();
    // Slot 150 is entry 149, so this removes the last mention in the lists. The backup saved just
    // before still holds it, and restoring that backup would need the file.
    window.editor.empty(150);
    window.history.clear();
    window.save();
    QVERIFY(QFile::exists(own));
    // By nothing.
    window.saveBackups();
    // The second backup replaced the one with the mention, and saving backups sweeps as saving the
    // lists does.
    QVERIFY(!QFile::exists(own));

    // By the history alone: undo may bring it back.
    window.editor.setSlot(1, "one", "/bin/one");
    // The first entry's file is gone, so slot 1 was set back to a plain command and gets a fresh
    // entry here.
    giveOwnEntry(window, &own);
    if (QTest::currentTestFailed())
        return;
    window.editor.empty(1);
    // Lists and backups are both saved without the entry, which leaves the undo step as its one
    // mention. Clearing the history and saving once more then lets the file go.
    window.save();
    window.saveBackups();
    QVERIFY(QFile::exists(own));
    window.history.clear();
    window.save();
    QVERIFY(!QFile::exists(own));

    // Lists kept in another folder tell nothing of what the files here name.
    put(stray, "[Desktop Entry]\nType=Application\nName=stray\nExec=stray\n");
    ListStore elsewhere(ListFiles(m_dir.filePath("elsewhere")), window.lists->names(),
                        window.lists->launches());
    // A sweep of its own for the second store, so its save has every chance to remove the stray
    // file and must not.
    ButtonEntrySweep elsewhereSweep(&elsewhere);
    QCOMPARE(elsewhere.write(elsewhere.files().names(), elsewhere.files().launches()),
             QStringList());
    QVERIFY(QFile::exists(stray));
    // The store that lies beside the entries does remove it, which shows that the file was kept
    // before because of where the other lists are, not for its contents.
    window.save();
    QVERIFY(!QFile::exists(stray));
}

void TestSlotEditor::entryOfAnOlderNameKeepsWorking()
{
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    QVERIFY(QDir().mkpath(ButtonEntry::folder()));
    // This file name does not follow from the button's name. What counts is that the file lies in
    // the entries' folder and that the launch list names it.
    const QString old = ButtonEntry::folder() + "/button-1efc73f7b3b7d867.desktop";
    const QByteArray text = "[Desktop Entry]\nType=Application\nName=two\nExec=htop -d 5\nPath=" +
                            m_dir.path().toUtf8() + "\nNoDisplay=true\n";
    put(old, text);
    Window window(Two, {"/bin/one", old});

    QCOMPARE(window.toolTip(2), "Button 2\nName: two\nStarts: htop -d 5");
    QTest::mouseClick(window.board->button(2), Qt::LeftButton);
    // A click starts the entry's command and not the file's path; the folder from Path travels
    // beside it in the options.
    QCOMPARE(window.starter.started, QStringList{"htop -d 5"});
    QCOMPARE(window.starter.options.value(0).workingFolder, m_dir.path());
    // Saved, it stays, and --list tells what it runs.
    window.save();
    QCOMPARE(contents(old), text);
    // One line for each of the two slots asked for, with number, name and command set apart by
    // tabs, and again the command in place of the path.
    QCOMPARE(slotListing(window.store.files(), 2), "1\tone\t/bin/one\n2\ttwo\thtop -d 5\n");
    // The editor shows what it runs; OK with nothing changed keeps its file.
    ButtonEditor *editor = window.openEditor(2);
    QVERIFY(editor);
    QCOMPARE(field(editor, "launchString")->text(), "htop -d 5");
    QCOMPARE(field(editor, "workingFolder")->text(), m_dir.path());
    press(editor, QDialogButtonBox::Ok);
    // The file is not renamed to match the button on this occasion, so the launch list keeps
    // pointing to it.
    QCOMPARE(window.launches().value(1), old);
    QCOMPARE(contents(old), text);
}

void TestSlotEditor::choosersFollowTheirFields()
{
    ButtonEditor editor(3, "name", "sh");
    editor.show();
    // The Alt keys below are shortcuts, which need a window that is really on screen.
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    auto *browse = editor.findChild<QPushButton *>("browseFolder");
    auto *chooseIcon = editor.findChild<QPushButton *>("chooseIcon");
    QVERIFY(browse && chooseIcon);
    // Each is on while the field it fills is; then neither opens anything, by mouse or by its
    // key.
    const auto opens = [&](QPushButton *button, bool byKey) {
        // The result is whether a dialog appeared. One that does is rejected at once, so a failure
        // shows up as a failed check and does not leave the test waiting for an answer.
        return answerModal<QDialog>(
            [&] {
                if (byKey)
                    QTest::keyClick(&editor, button == browse ? Qt::Key_R : Qt::Key_C,
                                    Qt::AltModifier);
                else
                    button->click();
                // Leaves time for a dialog that would open a moment after the click or the key.
                QTest::qWait(100);
            },
            [](QDialog *dialog) { dialog->reject(); });
    };
    // Each round first types a plain program, so the second also shows that the buttons come back
    // on after an entry had turned them off.
    for (const bool byKey : {false, true}) {
        retype(field(&editor, "launchString"), "sh");
        QVERIFY(browse->isEnabled() && chooseIcon->isEnabled());

        retype(field(&editor, "launchString"), path("viewer.desktop"));
        QVERIFY(!field(&editor, "workingFolder")->isEnabled());
        QVERIFY(!field(&editor, "icon")->isEnabled());
        QVERIFY(!browse->isEnabled() && !chooseIcon->isEnabled());
        QVERIFY(!opens(browse, byKey));
        QVERIFY(!opens(chooseIcon, byKey));
        // Nothing was filled in on the way, neither by a dialog nor from the entry's own settings.
        QCOMPARE(field(&editor, "workingFolder")->text(), QString());
        QCOMPARE(field(&editor, "icon")->text(), QString());
    }
}

void TestSlotEditor::iconShownWithoutWaitingForItsFile()
{
    // A pipe that no one writes to, named as the icon.
    const QString pipe = path("pipe.png");
    // Opening a pipe for reading waits until someone opens it for writing, which no one does here.
    // An editor that read the icon on its own thread would stop for good.
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    QImage red(64, 64, QImage::Format_ARGB32);
    red.fill(Qt::red);
    QVERIFY(red.save(path("red.png")));

    // A window stuck in that wait would no longer run its event loop, so a time limit that depends
    // on the loop could not end the test.
    const Watchdog watchdog(30, "the button editor showing an icon of a pipe");
    ButtonEditor editor(3, "name", "sh");
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    auto *shown = editor.findChild<QLabel *>("iconShown");
    QVERIFY(shown);
    retype(field(&editor, "icon"), pipe);
    // Painting happens inside grab(), so an icon read while painting would hang right here. The
    // second grab comes after a pause, for a load that starts a little later.
    editor.grab();
    QTest::qWait(200);
    editor.grab();
    QVERIFY(shown->pixmap().isNull());
    // A picture is shown as it arrives, at the label's size.
    retype(field(&editor, "icon"), path("red.png"));
    // The picture is loaded apart from the typing, so it is waited for. It has to arrive although
    // the load of the pipe before it never finished.
    QTRY_VERIFY(!shown->pixmap().isNull());
    const QImage image = shown->pixmap().toImage();
    // Compared in device-independent pixels, so the check holds on a screen with a scale factor,
    // where the pixmap has more pixels than the label's size.
    QCOMPARE(shown->pixmap().deviceIndependentSize().toSize(), shown->size());
    // The middle is well away from the edges, where scaling could blend the colour.
    QCOMPARE(image.pixelColor(image.width() / 2, image.height() / 2), QColor(Qt::red));
}

// Makes the QApplication that widgets need and runs the tests. The include after it brings in the
// meta-object code, which is needed because the Q_OBJECT class is declared in a source file and
// not in a header.
QTEST_MAIN(TestSlotEditor)
#include "tst_sloteditor.moc"

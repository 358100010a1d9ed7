// Undo and redo of every command that changes the lists, through the window as a user drives
// it: the lists, their selections, the captions and the unsaved mark come back as they stood,
// and the files that Clear deleted come back byte for byte.

#include "asidefile.h"
#include "buttoneditor.h"
#include "launchboard.h"
#include "launcherwindow.h"
#include "listhistory.h"
#include "listsframe.h"
#include "messagebar.h"
#include "regularfile.h"
#include "slotgestures.h"
#include "slotlist.h"

#include "testsupport.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// What an undo must bring back.
struct Looks {
    // Positions in these two lists count from 0, while the slots on the board count from 1, so
    // names[2] belongs to button 3.
    QStringList names;
    QStringList launches;
    // -1 stands for no selected entry, here and in launchesSelection.
    int namesSelection = -1;
    int launchesSelection = -1;
    // Filled from slot 1 upwards, so the caption of slot n is at index n - 1.
    QStringList captions;
    bool modified = false;

    // Compares field by field, so a lost selection or a wrong unsaved mark fails a comparison even
    // when the entries agree. A field added above is compared at once, but shows in a failure
    // message only when toString() prints it too.
    bool operator==(const Looks &) const = default;
};

// QCOMPARE finds this overload by the type of its argument and prints its text when two Looks
// differ. QTest frees the result with delete[], so it has to come from qstrdup().
char *toString(const Looks &looks)
{
    // Just the first eight captions are printed, to keep the message readable. When the two
    // printed texts look alike, the difference lies in a later slot.
    const QString text = QStringLiteral("names %1 [%2] launches %3 [%4] captions %5 modified %6")
                             .arg(looks.names.join(u'|'))
                             .arg(looks.namesSelection)
                             .arg(looks.launches.join(u'|'))
                             .arg(looks.launchesSelection)
                             .arg(looks.captions.mid(0, 8).join(u'|'))
                             .arg(looks.modified);
    return qstrdup(text.toUtf8().constData());
}

// A launcher window on one folder, with helpers that act on its widgets as a user would and find
// them by object name. A failed QVERIFY inside a helper marks the test as failed but returns from
// that helper only, so the calling test runs on.
class Window {
public:
    // Returns once the lists can be compared: da1 being enabled is taken as the sign that reading
    // has ended, and a window without such an action passes at once. A test that takes its first
    // Looks earlier could catch the lists half read.
    explicit Window(const QString &folder)
        : window(folder, &starter)
    {
        window.startup();
        window.showCentred();
        // The rest of the files is read after the first paint.
        QTRY_VERIFY(!window.findChild<QAction *>("da1") ||
                    window.findChild<QAction *>("da1")->isEnabled());
        settle();
    }

    SlotList *names() const { return window.lists()->names(); }
    SlotList *launches() const { return window.lists()->launches(); }
    LaunchBoard *board() const { return window.board(); }
    ListHistory *history() const { return window.history(); }

    // The unsaved mark follows once the event loop has run.
    static void settle()
    {
        // Work done in one pass may queue more for the next, so a single pass would not be enough
        // for a change that travels through several queued calls.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    // Takes a snapshot to compare with another one. Every snapshot settles first, so callers need
    // not do so between a command and looks().
    Looks looks() const
    {
        settle();
        Looks seen{names()->entries(),
                   launches()->entries(),
                   names()->selection(),
                   launches()->selection(),
                   {},
                   window.isWindowModified()};
        // Slots run from 1 to SlotCount, both included.
        for (int slot = 1; slot <= LaunchBoard::SlotCount; ++slot)
            seen.captions.append(board()->caption(slot));
        return seen;
    }

    // A disabled action ignores trigger() without a word, so a command that did not run shows up
    // only in what the caller compares afterwards.
    void trigger(const char *name) const
    {
        auto *action = window.findChild<QAction *>(QLatin1String(name));
        QVERIFY2(action, name);
        action->trigger();
    }
    // Sends a press and a release to the middle of the button. Looking for QAbstractButton lets
    // the same helper serve push buttons and the option buttons.
    void click(const char *name) const
    {
        auto *button = window.findChild<QAbstractButton *>(QLatin1String(name));
        QVERIFY2(button, name);
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // setText() replaces whatever stood in the box and also empties the box's own undo history, so
    // a test of typing and Ctrl+Z has to send keys instead.
    void type(const QString &text) const
    {
        auto *box = window.findChild<QLineEdit *>("Text13");
        box->setText(text);
    }
    // Opens the button's context menu at its top left corner and triggers the item directly.
    // trigger() does not close a menu, so it is hidden by hand afterwards.
    void choose(int slot, const char *item) const
    {
        QMenu *menu =
            board()->gestures()->showMenu(slot, board()->button(slot)->mapToGlobal(QPoint()));
        auto *action = menu->findChild<QAction *>(QLatin1String(item));
        QVERIFY2(action, item);
        action->trigger();
        menu->hide();
    }
    // Tells whether the menu holds the item at all, enabled or not, and triggers nothing.
    bool offers(int slot, const char *item) const
    {
        QMenu *menu =
            board()->gestures()->showMenu(slot, board()->button(slot)->mapToGlobal(QPoint()));
        const bool offered = menu->findChild<QAction *>(QLatin1String(item)) != nullptr;
        menu->hide();
        return offered;
    }
    // Relies on the menu item returning with the editor still open: the editor is looked up only
    // after choose() has come back, then filled in and closed with OK.
    void editButton(int slot, const QString &name, const QString &launch) const
    {
        choose(slot, "editButton");
        auto *editor = window.findChild<ButtonEditor *>();
        QVERIFY(editor);
        editor->setProgram(name, launch);
        QTest::mouseClick(editor->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok),
                          Qt::LeftButton);
        // The closed editor goes, so that the next one is found.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    void dragOnto(int from, int to) const
    {
        // The caller owns the drag data. Both events below keep a bare pointer to it, so it must
        // live until the drop has been handled.
        std::unique_ptr<QMimeData> dragged(board()->gestures()->dragData(from));
        QAbstractButton *target = board()->button(to);
        const QPoint at = target->rect().center();
        // The events are built by hand, since a real drag would run a loop of its own. The enter
        // comes before the drop, in the order a widget gets them from a user's drag.
        QDragEnterEvent enter(at, Qt::MoveAction, dragged.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QDropEvent drop(QPointF(at), Qt::MoveAction, dragged.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        QVERIFY(drop.isAccepted());
    }
    void dropFile(const QString &path, int slot) const
    {
        QVERIFY(dropFileOn(board()->button(slot), path));
    }
    // Checks the action first: triggering a disabled one does nothing, and the failure would then
    // appear later as a puzzling difference in the lists.
    void undo() const
    {
        QVERIFY(window.undoAction()->isEnabled());
        window.undoAction()->trigger();
    }
    void redo() const
    {
        QVERIFY(window.redoAction()->isEnabled());
        window.redoAction()->trigger();
    }

    // Must stay above window: members are made in this order and destroyed in reverse, and the
    // window is given a pointer to the starter.
    RecordingStarter starter;
    LauncherWindow window;
};

// Five names against three launch strings, so slots 4 and 5 have a name but nothing to launch and
// a command on them has to cope with lists of unequal length.
const QByteArray Names = "alpha\r\nbeta\r\ngamma\r\ndelta\r\nepsilon\r\n";
const QByteArray Launches = "/bin/a\r\n/bin/b\r\n/bin/c\r\n";
// Shares no line with the list files, so entries that came from the backups can be told from the
// ones already there.
const QByteArray BackupNames = "old one\r\nold two\r\n";
const QByteArray BackupLaunches = "/old/1\r\n";

// The ways to change the lists that run() can drive. A new value needs a case in run() and a row
// in eachCommandIsUndoneAndRedone_data(); the long sequence picks from a list of its own.
enum class Command {
    AddName,
    AddLaunch,
    DeleteName,
    DeleteLaunch,
    ClearAllNames,
    ClearAllLaunches,
    EditorOk,
    Empty,
    SwapMenu,
    SwapDrag,
    DropProgram,
    DefaultsClearAll,
    DefaultsButtons,
    PreLoad,
    DataLoad,
    DataClear,
    BackupsLoad,
};

// Bytes this process has read through system calls so far: a file read whole shows here, however
// its pages came.
qint64 bytesReadSoFar()
{
    // Returns -1 where the counter cannot be read, for instance on a system without /proc, and the
    // test that needs it is then skipped.
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    // In a line such as "rchar: 1234", mid(6) drops the six characters of the label and trimmed()
    // the space, which leaves 1234.
    for (const QByteArray &line : io.readAll().split('\n'))
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    return -1;
}

} // namespace

// Lets Command be stored in a test data column and fetched again with QFETCH. The macro has to
// stand outside any namespace.
Q_DECLARE_METATYPE(Command)

class TestListHistory : public QObject {
    Q_OBJECT

private slots:
    void init();
    void eachCommandIsUndoneAndRedone_data();
    void eachCommandIsUndoneAndRedone();
    void clearUndoneWritesTheFilesBackByteForByte();
    void clearUndoneOverAnotherFileSaysSoAndKeepsTheListsUnsaved();
    void clearOfALargeFileKeepsNoCopy();
    void asideFilesGoWhenNoStepReachesThem_data();
    void asideFilesGoWhenNoStepReachesThem();
    void longMixedSequenceUndoneToTheStartEqualsTheStart();
    void menuAndKeysNameTheStep();

private:
    void run(Window &window, Command command);

    // The folder of the running test. Replacing the pointer removes the folder of the test before,
    // with its files.
    std::unique_ptr<QTemporaryDir> m_dir;
};

// QTest calls this before each test function and again for each data row, so no row sees files
// that another one changed. Tests that need other contents overwrite these before they open a
// window.
void TestListHistory::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    put(m_dir->filePath("list1dat.dat"), Names);
    put(m_dir->filePath("list2dat.dat"), Launches);
    put(m_dir->filePath("list1bkup.dat"), BackupNames);
    put(m_dir->filePath("list2bkup.dat"), BackupLaunches);
    put(m_dir->filePath("tool"), "#!/bin/sh\n");
    // The file dropped as a program has to be executable for its owner.
    QFile::setPermissions(m_dir->filePath("tool"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Drives one command through the window and returns without settling. The commands on the launch
// strings choose Option2 and leave it chosen, so a caller that runs several in a row must go back
// to Option1 before the next.
void TestListHistory::run(Window &window, Command command)
{
    switch (command) {
    case Command::AddName:
        window.type("added");
        window.click("Command89");
        break;
    case Command::AddLaunch:
        window.click("Option2");
        window.type("/bin/added");
        window.click("Command89");
        break;
    case Command::DeleteName:
        // Deletes the selected entry, so the caller has to have selected one for there to be a
        // change.
        window.click("Command90");
        break;
    case Command::DeleteLaunch:
        window.click("Option2");
        window.click("Command90");
        break;
    case Command::ClearAllNames:
        window.click("Command93");
        break;
    case Command::ClearAllLaunches:
        window.click("Option2");
        window.click("Command93");
        break;
    case Command::EditorOk:
        // With the files from init(), slot 5 has a name but no launch string, so the edit reaches
        // past the end of the shorter list.
        window.editButton(5, "edited", "/bin/edited");
        break;
    case Command::Empty:
        // An empty button offers no Empty: there is nothing to undo then either.
        if (window.offers(2, "emptyButton"))
            window.choose(2, "emptyButton");
        break;
    case Command::SwapMenu:
        // The menu's item asks for the other button, then asks as the drag does.
        emit window.board()->swapRequested(1, 4);
        break;
    case Command::SwapDrag:
        // Swaps a full slot with one that has a name only, since the launch strings end at slot 3.
        window.dragOnto(2, 5);
        break;
    case Command::DropProgram:
        // Slot 7 lies past the end of both lists as init() wrote them, so the drop has to make
        // them longer.
        window.dropFile(m_dir->filePath("tool"), 7);
        break;
    case Command::DefaultsClearAll:
        window.trigger("dt4");
        break;
    case Command::DefaultsButtons:
        window.trigger("dt2");
        break;
    case Command::PreLoad:
        window.trigger("pl2");
        break;
    case Command::DataLoad:
        window.trigger("da1");
        break;
    case Command::DataClear:
        window.trigger("da2");
        break;
    case Command::BackupsLoad:
        window.trigger("bu2");
        break;
    }
}

// Runs each command from a saved and from an unsaved state: 17 commands give 34 rows. The second
// state shows that an undo restores the mark as it was and does not simply clear it.
void TestListHistory::eachCommandIsUndoneAndRedone_data()
{
    QTest::addColumn<Command>("command");
    QTest::addColumn<bool>("editedBefore");

    const QList<std::pair<const char *, Command>> commands{
        {"Add name", Command::AddName},
        {"Add launch string", Command::AddLaunch},
        {"Delete selected name", Command::DeleteName},
        {"Delete selected launch string", Command::DeleteLaunch},
        {"Clear All names", Command::ClearAllNames},
        {"Clear All launch strings", Command::ClearAllLaunches},
        {"button editor", Command::EditorOk},
        {"Empty", Command::Empty},
        {"swap from the menu", Command::SwapMenu},
        {"swap by dragging", Command::SwapDrag},
        {"drop of a program", Command::DropProgram},
        {"Defaults, Clear All", Command::DefaultsClearAll},
        {"Defaults, Buttons", Command::DefaultsButtons},
        {"PreLoad, WinNT/XP", Command::PreLoad},
        {"Data, Load", Command::DataLoad},
        {"Data, Clear", Command::DataClear},
        {"Backups, Load", Command::BackupsLoad},
    };
    for (const auto &[name, command] : commands) {
        QTest::addRow("%s, saved before", name) << command << false;
        QTest::addRow("%s, unsaved before", name) << command << true;
    }
}

// Takes one command through undo, redo and undo again, and compares whole snapshots at each stop.
void TestListHistory::eachCommandIsUndoneAndRedone()
{
    QFETCH(Command, command);
    QFETCH(bool, editedBefore);

    Window window(m_dir->path());
    // Selections to lose and captions to change.
    window.names()->select(2);
    window.launches()->select(1);
    // Makes one earlier step and brings the captions up to date with it, so that the history is
    // not empty when the command runs.
    if (editedBefore) {
        window.type("typed before");
        window.click("Command89");
        window.trigger("dt1");
    }
    const Looks before = window.looks();
    QCOMPARE(before.modified, editedBefore);
    // Data, Clear deletes this file, so it has to be read before the command and compared after
    // the undo.
    const QByteArray namesFile = contents(m_dir->filePath("list1dat.dat"));

    run(window, command);
    const Looks after = window.looks();
    // Without this check a command that did nothing would pass, as its undo would have nothing to
    // bring back.
    QVERIFY(!(after == before));

    window.undo();
    QCOMPARE(window.looks(), before);
    QCOMPARE(contents(m_dir->filePath("list1dat.dat")), namesFile);
    window.redo();
    QCOMPARE(window.looks(), after);
    // The second undo works on the state that the redo left behind, not on the one that the
    // command made.
    window.undo();
    QCOMPARE(window.looks(), before);
    // Undone and redone steps are steps still: the history holds exactly what was done.
    QCOMPARE(window.window.undoAction()->isEnabled(), editedBefore);
}

// Follows Data, Clear and its undo through the message bar, then once more through the redo and
// undo actions.
void TestListHistory::clearUndoneWritesTheFilesBackByteForByte()
{
    // Bytes that the writer would never make: no line end at the end, a byte-order mark, commas.
    const QByteArray names = "\xef\xbb\xbf"
                             "one,two\r\n\r\n  three";
    const QByteArray launches = "\"/bin/x, y\"\n/bin/z";
    const QByteArray spare = "not ours\r\n";
    put(m_dir->filePath("list1dat.dat"), names);
    put(m_dir->filePath("list2dat.dat"), launches);
    put(m_dir->filePath("list3dat.dat"), spare);
    // Readable for group and others, so that a file made anew with narrower rights would be
    // noticed.
    const QFile::Permissions shared =
        QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
    QVERIFY(QFile::setPermissions(m_dir->filePath("list1dat.dat"), shared));
    // Read back rather than taken from shared, because permissions() may report further flags,
    // such as those of the current user.
    const QFile::Permissions names0 = QFile::permissions(m_dir->filePath("list1dat.dat"));
    const QFile::Permissions launches0 = QFile::permissions(m_dir->filePath("list2dat.dat"));

    Window window(m_dir->path());
    const Looks before = window.looks();
    window.trigger("da2");
    // The third file goes as well, though the lists in this test are never loaded from it by any
    // step here and the message speaks of two.
    for (const char *file : {"list1dat.dat", "list2dat.dat", "list3dat.dat"})
        QVERIFY(!QFile::exists(m_dir->filePath(file)));
    QVERIFY(window.names()->entries().isEmpty());

    // The bar offers the way back for a while, without stopping anything.
    MessageBar *bar = window.window.messageBar();
    QCOMPARE(bar->text(), QStringLiteral("Both list files deleted."));
    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(bar->answer(QStringLiteral("Undo")));

    QCOMPARE(contents(m_dir->filePath("list1dat.dat")), names);
    QCOMPARE(contents(m_dir->filePath("list2dat.dat")), launches);
    QCOMPARE(contents(m_dir->filePath("list3dat.dat")), spare);
    QCOMPARE(QFile::permissions(m_dir->filePath("list1dat.dat")), names0);
    QCOMPARE(QFile::permissions(m_dir->filePath("list2dat.dat")), launches0);
    // The files and the lists agree again, so the snapshot from before the command has to match in
    // full, the unsaved mark included.
    QCOMPARE(window.looks(), before);
    QVERIFY(!window.window.isWindowModified());

    // Redone, Clear deletes them again; undone again, they come back again.
    window.redo();
    QVERIFY(!QFile::exists(m_dir->filePath("list1dat.dat")));
    window.undo();
    QCOMPARE(contents(m_dir->filePath("list1dat.dat")), names);
    QCOMPARE(window.looks(), before);
}

// An undo of Clear must not overwrite a file that has appeared in the meantime. It says which file
// it left alone, and still brings back everything else.
void TestListHistory::clearUndoneOverAnotherFileSaysSoAndKeepsTheListsUnsaved()
{
    Window window(m_dir->path());
    const Looks before = window.looks();
    window.trigger("da2");
    // Another program writes a names file of its own before the undo.
    put(m_dir->filePath("list1dat.dat"), "theirs\r\n");
    // The undo runs inside modalBoxAfter() because the box opens while the undo is under way, and
    // its text is needed afterwards.
    const ModalBox told = modalBoxAfter([&] { window.undo(); });
    QVERIFY(told.seen);
    QVERIFY2(told.informativeText.contains("list1dat.dat"), qPrintable(told.informativeText));
    // The files are handled one by one: the names file keeps the other program's bytes while the
    // launch strings return to the disk.
    QCOMPARE(contents(m_dir->filePath("list1dat.dat")), QByteArray("theirs\r\n"));
    QCOMPARE(contents(m_dir->filePath("list2dat.dat")), Launches);
    const Looks undone = window.looks();
    QCOMPARE(undone.names, before.names);
    QCOMPARE(undone.launches, before.launches);
    // The names in the window now differ from the names file, so they count as unsaved.
    QVERIFY(undone.modified);
}

// Shows by three measures that Clear moves a file aside instead of reading it: the size of the
// history, the identity of the file that comes back and the bytes read in between.
void TestListHistory::clearOfALargeFileKeepsNoCopy()
{
    if (bytesReadSoFar() < 0)
        QSKIP("counts the bytes read in /proc/self/io");
    // 1 GiB that costs no disk: a hole between a first and a last line.
    const QString spare = m_dir->filePath("list3dat.dat");
    const qint64 size = qint64(1) << 30;
    {
        // The block closes the file before its identity is taken, so that size and time no longer
        // change.
        QFile file(spare);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write("first\r\n"), 7);
        // Six bytes written from size - 6 end exactly at size.
        QVERIFY(file.seek(size - 6));
        QCOMPARE(file.write("last\r\n"), 6);
    }
    const FileIdentity before = identityOf(spare);
    Window window(m_dir->path());
    const Looks looks = window.looks();
    // Counted from here, so that what the window read while starting is left out.
    const qint64 readBefore = bytesReadSoFar();

    window.trigger("da2");
    QVERIFY(!QFileInfo::exists(spare));
    // The history may hold less than 1 MiB, against a file of 1 GiB.
    QVERIFY2(window.history()->bytes() < (qint64(1) << 20),
             qPrintable(QString::number(window.history()->bytes())));
    window.undo();
    // The very file, not a copy: the same file on the disk, its size and time as they were.
    QCOMPARE(identityOf(spare), before);
    window.redo();
    QVERIFY(!QFileInfo::exists(spare));
    window.undo();
    QCOMPARE(identityOf(spare), before);
    const qint64 read = bytesReadSoFar() - readBefore;
    // The limit is 16 MiB for two rounds of Clear and undo. Reading the file through even once
    // would add 1024 MiB.
    QVERIFY2(read < size / 64, qPrintable(QString::number(read)));
    QCOMPARE(window.looks(), looks);
    // With each file back in its place, the folder that held them is gone too.
    QVERIFY(!QFileInfo::exists(AsideFile::folderFor(m_dir->path())));

    // The first and last lines are enough here; comparing all of it would mean reading the whole
    // gigabyte.
    QFile file(spare);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.read(7), QByteArray("first\r\n"));
    QVERIFY(file.seek(size - 6));
    QCOMPARE(file.read(6), QByteArray("last\r\n"));
}

// Each row is another way for a file that was put aside to fall out of reach of undo and redo.
void TestListHistory::asideFilesGoWhenNoStepReachesThem_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("the window closed") << "closed";
    QTest::newRow("Clear's undo failed, then another step") << "cut off";
    QTest::newRow("Clear's step the oldest of too many") << "oldest";
    QTest::newRow("left by an earlier run") << "earlier";
}

// Whatever the row does, the folder for files put aside has to be gone at the end, and the names
// file has to hold what left says.
void TestListHistory::asideFilesGoWhenNoStepReachesThem()
{
    QFETCH(QString, how);
    const QString aside = AsideFile::folderFor(m_dir->path());
    const QString names = m_dir->filePath("list1dat.dat");
    // Hidden and system files are counted too, since a plain listing would pass over them. A
    // folder that does not exist counts as 0.
    const auto held = [&] {
        return QDir(aside).entryList(QDir::Files | QDir::Hidden | QDir::System).size();
    };
    if (how == "earlier") {
        QVERIFY(QDir().mkdir(aside));
        // A remainder lies there while the names file itself is in place, so the window has to
        // drop the one and leave the other as it is.
        put(aside + "/list1dat.dat.1f2e3d", Names);
    }
    // Held by pointer so that the row "closed" can destroy the window in the middle of the test.
    auto window = std::make_unique<Window>(m_dir->path());
    // The text expected from contents() for a file that is not there, as after a Clear that is
    // never undone.
    QByteArray left = "<missing>";
    if (how == "earlier") {
        left = Names;
    } else {
        window->trigger("da2");
        // Both list files wait there, and only there.
        QCOMPARE(held(), 2);
        QVERIFY(!QFileInfo::exists(names));
        QVERIFY(!QFileInfo::exists(m_dir->filePath("list2dat.dat")));
    }
    if (how == "closed") {
        // The history goes with the window, and with it the last step that could have brought the
        // files back.
        window.reset();
    } else if (how == "cut off") {
        put(names, "theirs\r\n");
        left = "theirs\r\n";
        QVERIFY(modalBoxAfter([&] { window->undo(); }).seen);
        // A redo and an undo could still bring the names file back.
        QCOMPARE(held(), 1);
        // A new step ends the chance to redo, and with it the only way left to the names file that
        // the failed undo could not put back.
        window->type("new");
        window->click("Command89");
        QVERIFY(!window->window.redoAction()->isEnabled());
    } else if (how == "oldest") {
        // Clear was the first step, so MaxSteps more make one too many and Clear's is the one that
        // drops out.
        for (int i = 0; i < ListHistory::MaxSteps; ++i) {
            // The step lasts until the end of its block, so each turn of the loop records one of
            // its own.
            ListHistory::Step step(window->history(), QStringLiteral("Add"));
            window->names()->append(QStringLiteral("more"));
        }
        QCOMPARE(window->history()->count(), ListHistory::MaxSteps);
    }
    QVERIFY(!QFileInfo::exists(aside));
    QCOMPARE(contents(names), left);
}

// Runs 60 commands picked at random, undoes everything and then redoes everything, to find steps
// that work alone but not after one another.
void TestListHistory::longMixedSequenceUndoneToTheStartEqualsTheStart()
{
    Window window(m_dir->path());
    window.names()->select(1);
    const Looks start = window.looks();
    // A fixed seed gives the same sequence on every run, so a failure can be repeated.
    QRandomGenerator random(30);
    const QList<Command> commands{
        Command::AddName,         Command::AddLaunch,     Command::DeleteName,
        Command::DeleteLaunch,    Command::EditorOk,      Command::Empty,
        Command::SwapMenu,        Command::SwapDrag,      Command::DropProgram,
        Command::DefaultsButtons, Command::PreLoad,       Command::DataLoad,
        Command::BackupsLoad,     Command::ClearAllNames, Command::DefaultsClearAll,
        Command::DataClear,
    };
    int steps = 0;
    for (int i = 0; i < 60; ++i) {
        // bounded() leaves out its upper limit, so the index stays within the list.
        const Command command = commands.at(random.bounded(int(commands.size())));
        // Now and then a selection, as a click on a list or a button makes it.
        if (i % 5 == 0 && window.names()->count() > 0)
            window.names()->select(random.bounded(window.names()->count()));
        // The names get a selection at every fifth turn and the launch strings at every seventh,
        // so both change at turns 0 and 35 and otherwise just one does. The check for entries is
        // needed because bounded() wants a limit above 0.
        if (i % 7 == 0 && window.launches()->count() > 0)
            window.launches()->select(random.bounded(window.launches()->count()));
        // Undoes the choice of Option2 that an earlier command on the launch strings may have
        // left.
        window.click("Option1");
        run(window, command);
        Window::settle();
        ++steps;
    }
    const Looks end = window.looks();
    int undone = 0;
    // The number of undos need not equal 60, since a command may find nothing to change. The limit
    // of 600 ends the loop should the action never become disabled.
    while (window.window.undoAction()->isEnabled() && undone < 10 * steps) {
        window.window.undoAction()->trigger();
        ++undone;
    }
    QVERIFY(undone > 0);
    const Looks back = window.looks();
    // Compared field by field without the selections, because the loop above also moves those
    // outside any command.
    QCOMPARE(back.names, start.names);
    QCOMPARE(back.launches, start.launches);
    QCOMPARE(back.captions, start.captions);
    QCOMPARE(back.modified, start.modified);
    // The sequence may have cleared the files on its way, so the undos have to bring back the disk
    // as well as the lists.
    QCOMPARE(contents(m_dir->filePath("list1dat.dat")), Names);
    QCOMPARE(contents(m_dir->filePath("list2dat.dat")), Launches);
    while (window.window.redoAction()->isEnabled())
        window.window.redoAction()->trigger();
    const Looks again = window.looks();
    QCOMPARE(again.names, end.names);
    QCOMPARE(again.launches, end.launches);
    QCOMPARE(again.captions, end.captions);
}

// Checks the texts that the menu gives to undo and redo, and which of the two histories Ctrl+Z
// reaches from the entry box.
void TestListHistory::menuAndKeysNameTheStep()
{
    Window window(m_dir->path());
    // Focus and key events need the active window.
    QVERIFY(QTest::qWaitForWindowActive(&window.window));
    window.choose(3, "emptyButton");
    QMenu *menu =
        window.board()->gestures()->showMenu(1, window.board()->button(1)->mapToGlobal(QPoint()));
    QStringList items;
    // The mark for the shortcut letter is taken out, as it would split the words to look for, and
    // a disabled item gets " (off)" so that text and state are checked in one go.
    for (const QAction *action : menu->actions())
        if (!action->isSeparator())
            items.append(action->text().remove(u'&') + (action->isEnabled() ? "" : " (off)"));
    menu->hide();
    QVERIFY2(items.contains("Undo Empty Button 3"), qPrintable(items.join(", ")));
    QVERIFY2(items.contains("Redo (off)"), qPrintable(items.join(", ")));

    // Ctrl+Z in the entry box undoes the box's own typing first, then the lists.
    auto *box = window.window.findChild<QLineEdit *>("Text13");
    box->setFocus();
    // Typed key by key, not set with type(), so that the box has something of its own to undo.
    QTest::keyClicks(box, "xy");
    QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(box->text(), QString());
    // Entry 2 belongs to button 3. It is still empty, so the first Ctrl+Z stopped at the box.
    QCOMPARE(window.names()->entry(2), QString());
    // The box has nothing left to undo, so the same key now reaches the lists and brings the name
    // back.
    QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(window.names()->entry(2), QStringLiteral("gamma"));
    QCOMPARE(window.board()->caption(3), QStringLiteral("gamma"));
    // Sent to a button instead of the box, Ctrl+Shift+Z redoes the step, which empties the name
    // again.
    QTest::keyClick(window.board()->button(1), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(window.names()->entry(2), QString());
}

QTEST_MAIN(TestListHistory)
#include "tst_listhistory.moc"

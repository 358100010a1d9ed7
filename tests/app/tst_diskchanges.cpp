// The window and another program writing the same list files: the window follows what it finds
// on disk, and never overwrites a change it has not seen without asking.

#include "launchboard.h"
#include "launcherwindow.h"
#include "listfileformat.h"
#include "listfiles.h"
#include "listfollower.h"
#include "listsframe.h"
#include "messagebar.h"
#include "slotlist.h"

#include "specialfile.h"
#include "testsupport.h"

#include <QAction>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <cstdio>
#include <memory>
#include <utility>

namespace {

// Five names and three launches, so the two lists differ in length as well as content. Tests that
// save an added entry append "mine\r\n" to Names to get the bytes expected on disk.
const QByteArray Names = "alpha\r\nbeta\r\ngamma\r\ndelta\r\nepsilon\r\n";
const QByteArray Launches = "/bin/a\r\n/bin/b\r\n/bin/c\r\n";
// The entries of Names without their line ends; the two have to change together.
const QStringList NameList{"alpha", "beta", "gamma", "delta", "epsilon"};

// What happens to the files in changesOnDisk(). The two Edits values share the same change on disk
// and differ in the answer given to the message bar.
enum class Change {
    NoEdits,
    EditsReadAgain,
    EditsKeepMine,
    AtomicReplace,
    Deletion,
    FifoSwappedIn,
    FolderSwappedIn,
    Burst,
    OwnSave
};
// Ways to start a write of the lists. Exit and CloseSave close the window as well, but just when
// the write goes through.
enum class Command { Save, UpDate, Exit, CloseSave, CtrlS };
enum class Answer { Overwrite, ReadAgain, Cancel };

} // namespace

// Qt Test keeps column values by metatype, so the enums are declared to it. The macro specialises
// a Qt template and has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Change)
Q_DECLARE_METATYPE(Command)
Q_DECLARE_METATYPE(Answer)

class TestDiskChanges : public QObject {
    Q_OBJECT

private slots:
    void init();
    void changesOnDisk_data();
    void changesOnDisk();
    void writesAskBeforeOverwritingAnotherProgramsChange_data();
    void writesAskBeforeOverwritingAnotherProgramsChange();
    void backupsSaveAsksForTheBackupPair();
    void aFileStillBeingWrittenIsWaitedFor_data();
    void aFileStillBeingWrittenIsWaitedFor();
    void aDeletedFileIsAChangeToo();
    void theBarCoversAndMovesNoControl_data();
    void theBarCoversAndMovesNoControl();

private:
    QString path(const char *file) const { return m_dir->filePath(QLatin1String(file)); }
    std::unique_ptr<LauncherWindow> open();
    void add(LauncherWindow &window, const QString &name);

    std::unique_ptr<QTemporaryDir> m_dir;
    RecordingStarter m_starter;
};

// Each row starts on a fresh folder with the main pair alone; backupsSaveAsksForTheBackupPair()
// relies on there being no backup files yet.
void TestDiskChanges::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    put(path("list1dat.dat"), Names);
    put(path("list2dat.dat"), Launches);
}

// Opens the window on what the folder holds at this moment, so a test puts its files in place
// first. Gives null if the window does not get on screen: QVERIFY cannot be used here, since on
// failure it returns without a value, so callers check the pointer.
std::unique_ptr<LauncherWindow> TestDiskChanges::open()
{
    auto window = std::make_unique<LauncherWindow>(m_dir->path(), &m_starter);
    window->startup();
    window->showCentred();
    if (!QTest::qWaitForWindowExposed(window.get()))
        return nullptr;
    QCoreApplication::processEvents();
    return window;
}

// Adds an entry as a user does, by typing it and clicking the button. It goes to the end of the
// names, so the lists then hold an unsaved edit.
void TestDiskChanges::add(LauncherWindow &window, const QString &name)
{
    window.findChild<QLineEdit *>("Text13")->setText(name);
    QTest::mouseClick(window.findChild<QPushButton *>("Command89"), Qt::LeftButton);
}

void TestDiskChanges::changesOnDisk_data()
{
    QTest::addColumn<Change>("change");
    QTest::newRow("changed, no unsaved edit: read again") << Change::NoEdits;
    QTest::newRow("changed, unsaved edits: Read Again") << Change::EditsReadAgain;
    QTest::newRow("changed, unsaved edits: Keep Mine") << Change::EditsKeepMine;
    QTest::newRow("replaced whole, as editors save") << Change::AtomicReplace;
    QTest::newRow("deleted") << Change::Deletion;
    QTest::newRow("a FIFO put in its place") << Change::FifoSwappedIn;
    QTest::newRow("a folder put in its place") << Change::FolderSwappedIn;
    QTest::newRow("a burst of 50 writes is read once") << Change::Burst;
    QTest::newRow("the window's own save") << Change::OwnSave;
}

void TestDiskChanges::changesOnDisk()
{
    QFETCH(Change, change);
    std::unique_ptr<LauncherWindow> window = open();
    QVERIFY(window);
    SlotList *names = window->lists()->names();
    SlotList *launches = window->lists()->launches();
    MessageBar *bar = window->messageBar();
    // Counts the reads the follower makes on its own. Picking Read Again in the bar does not
    // count, which is why the rows with edits expect 0.
    QSignalSpy readAgain(window->follower(), &ListFollower::readAgainFromDisk);
    QSignalSpy told(window->follower(), &ListFollower::changedOnDisk);
    names->select(2);

    // Puts zero in front and drops delta and epsilon, so the selected gamma moves from index 2 to
    // 3, and the number shown, counted from 1, becomes 4.
    const QByteArray theirs = "zero\r\nalpha\r\nbeta\r\ngamma\r\n";
    const QStringList theirList{"zero", "alpha", "beta", "gamma"};
    const QStringList mine = NameList + QStringList{"mine"};
    // The answer is worked out lazily, when the event loop is idle: the first round lets pending
    // changes arrive, the second lets the window's mark follow.
    const auto isModified = [&] {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        return window->isWindowModified();
    };

    switch (change) {
    case Change::NoEdits:
        put(path("list1dat.dat"), theirs);
        // The follower waits for the file to settle before it reads, so the result is polled for.
        QTRY_COMPARE(names->entries(), theirList);
        // The captions follow, and the selection stays with its entry.
        QCOMPARE(window->board()->caption(1), QStringLiteral("zero"));
        QCOMPARE(names->selection(), 3);
        QCOMPARE(window->lists()->namesIndex()->text(), QStringLiteral("4"));
        QCOMPARE(bar->text(),
                 QStringLiteral("The button lists were read again: list1dat.dat changed on disk"));
        QVERIFY(!QApplication::activeModalWidget());
        QVERIFY(!isModified());
        // Reading again is a step like any other.
        window->undoAction()->trigger();
        QCOMPARE(names->entries(), NameList);
        QCOMPARE(window->board()->caption(1), QStringLiteral("alpha"));
        // The file holds zero to gamma by now, so the old five names, brought back, count as
        // unsaved.
        QVERIFY(isModified());
        break;
    case Change::EditsReadAgain:
    case Change::EditsKeepMine:
        // The edit comes before the write, so the follower finds something to lose and asks in the
        // bar instead of reading.
        add(*window, "mine");
        put(path("list1dat.dat"), theirs);
        QTRY_VERIFY(bar->text().startsWith(
            QStringLiteral("list1dat.dat was changed on disk by another program.")));
        QVERIFY2(bar->text().contains("lost"), qPrintable(bar->text()));
        QVERIFY(!QApplication::activeModalWidget());
        QCOMPARE(names->entries(), mine);
        if (change == Change::EditsReadAgain) {
            QVERIFY(bar->answer(QStringLiteral("Read Again")));
            QCOMPARE(names->entries(), theirList);
            QVERIFY(!isModified());
        } else {
            QVERIFY(bar->answer(QStringLiteral("Keep Mine")));
            QCOMPARE(names->entries(), mine);
            QVERIFY(isModified());
            // Kept once, the window's lists are saved without a second question.
            const ModalBox asked = modalBoxAfter(
                [&] { window->findChild<QAction *>("da3")->trigger(); }, QMessageBox::Cancel);
            QVERIFY(!asked.seen);
            // Their zero is overwritten: the file holds the five names and mine. Keep Mine counted
            // as having seen the change.
            QCOMPARE(contents(path("list1dat.dat")), Names + "mine\r\n");
        }
        QCOMPARE(readAgain.count(), 0);
        break;
    case Change::AtomicReplace: {
        // Written beside the list file and renamed over it, so the path leads to a different file
        // from one moment to the next. std::rename() can replace an existing target, which
        // QFile::rename() refuses to do.
        const QString temporary = path("list2dat.dat.new");
        put(temporary, "/bin/new\r\n");
        QCOMPARE(std::rename(QFile::encodeName(temporary).constData(),
                             QFile::encodeName(path("list2dat.dat")).constData()),
                 0);
        QTRY_COMPARE(launches->entries(), QStringList{"/bin/new"});
        QCOMPARE(names->entries(), NameList);
        QCOMPARE(bar->text(),
                 QStringLiteral("The button lists were read again: list2dat.dat changed on disk"));
        break;
    }
    case Change::Deletion:
    case Change::FifoSwappedIn:
    case Change::FolderSwappedIn:
        QVERIFY(QFile::remove(path("list1dat.dat")));
        // Reading what stands there now would empty the list: it holds no entries.
        if (change != Change::Deletion &&
            !makeSpecialFile(change == Change::FifoSwappedIn ? "fifo" : "folder",
                             path("list1dat.dat")))
            QSKIP("this system has no such kind of file");
        // A FIFO or a folder in the file's place is told as a deletion, as no list file is left at
        // that path.
        QTRY_VERIFY(
            bar->text().startsWith(QStringLiteral("list1dat.dat was deleted by another program.")));
        // Nothing is emptied unasked.
        QCOMPARE(names->entries(), NameList);
        // Without the names file, the names exist in the window alone, so closing would lose them.
        QVERIFY(isModified());
        QCOMPARE(readAgain.count(), 0);
        break;
    case Change::Burst: {
        QByteArray last;
        for (int i = 0; i < 50; ++i) {
            last = "name " + QByteArray::number(i) + "\r\n";
            put(path("list1dat.dat"), last);
        }
        QTRY_COMPARE(names->entries(), QStringList{"name 49"});
        // Long enough for a second read to show up, if the writes had not been taken as one
        // change.
        QTest::qWait(3 * ListFollower::SettleMs);
        QCOMPARE(readAgain.count(), 1);
        break;
    }
    case Change::OwnSave:
        add(*window, "mine");
        window->findChild<QAction *>("da3")->trigger();
        window->findChild<QAction *>("da6")->trigger();
        // Both commands write the files. The follower has to know these writes as the window's
        // own: after four settling times there is neither a read nor a message.
        QTest::qWait(4 * ListFollower::SettleMs);
        QCOMPARE(readAgain.count(), 0);
        QCOMPARE(told.count(), 0);
        QCOMPARE(bar->text(), QString());
        QCOMPARE(names->entries(), mine);
        break;
    }
}

void TestDiskChanges::writesAskBeforeOverwritingAnotherProgramsChange_data()
{
    QTest::addColumn<Command>("command");
    QTest::addColumn<Answer>("answer");
    const QList<std::pair<const char *, Command>> commands{
        {"Data, Save", Command::Save}, {"Data, UpDate", Command::UpDate},
        {"Data, Exit", Command::Exit}, {"close question, Save", Command::CloseSave},
        {"Ctrl+S", Command::CtrlS},
    };
    const QList<std::pair<const char *, Answer>> answers{
        {"Overwrite", Answer::Overwrite},
        {"Read Again", Answer::ReadAgain},
        {"Cancel", Answer::Cancel},
    };
    for (const auto &[commandName, command] : commands)
        for (const auto &[answerName, answer] : answers)
            QTest::addRow("%s, %s", commandName, answerName) << command << answer;
}

void TestDiskChanges::writesAskBeforeOverwritingAnotherProgramsChange()
{
    QFETCH(Command, command);
    QFETCH(Answer, answer);
    std::unique_ptr<LauncherWindow> window = open();
    QVERIFY(window);
    // Qt delivers a shortcut to the active window, so Ctrl+S needs more than an exposed one.
    if (command == Command::CtrlS)
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
    add(*window, "mine");
    const QByteArray theirs = "theirs\r\n";
    put(path("list1dat.dat"), theirs);
    MessageBar *bar = window->messageBar();
    const QString told = QStringLiteral("list1dat.dat was changed on disk by another program.");
    // Waited for, so the follower knows of the change before the command runs; having been told in
    // the bar does not replace the question before a write.
    QTRY_VERIFY(bar->text().startsWith(told));

    ModalBox question;
    // The command does not return while its question is open, so it is handed to answerModals()
    // below, which answers the boxes while it runs.
    const auto step = [&] {
        switch (command) {
        case Command::Save:
            window->findChild<QAction *>("da3")->trigger();
            break;
        case Command::UpDate:
            window->findChild<QAction *>("da6")->trigger();
            break;
        case Command::Exit:
            window->findChild<QAction *>("da5")->trigger();
            break;
        case Command::CloseSave:
            window->close();
            break;
        case Command::CtrlS:
            QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
            break;
        }
    };
    // Two boxes can come in a row: the close question, then the overwrite question. Returning true
    // asks for the next box, false says that the last has been answered.
    answerModals<QMessageBox>(step, [&](QMessageBox *box) {
        if (box->objectName() != QLatin1String("overwriteQuestion")) {
            // The close question: save.
            box->button(QMessageBox::Save)->click();
            return true;
        }
        question = readModalBox(box);
        const QString wanted = answer == Answer::Overwrite   ? QStringLiteral("Overwrite")
                               : answer == Answer::ReadAgain ? QStringLiteral("Read Again")
                                                             : QStringLiteral("Cancel");
        // Qt marks shortcut letters with & in button texts, so it is taken out before comparing.
        for (QAbstractButton *button : box->buttons())
            if (button->text().remove(u'&') == wanted)
                button->click();
        return false;
    });

    QVERIFY(question.seen);
    QCOMPARE(question.text, QStringLiteral("list1dat.dat was changed by another program since it "
                                           "was read. Overwrite it with the window's lists?"));
    // Button order depends on the platform, so the texts are sorted.
    QStringList buttons = question.buttons;
    buttons.sort();
    QCOMPARE(buttons, (QStringList{"Cancel", "Overwrite", "Read Again"}));
    const bool closes = command == Command::Exit || command == Command::CloseSave;
    SlotList *names = window->lists()->names();
    switch (answer) {
    case Answer::Overwrite:
        QCOMPARE(contents(path("list1dat.dat")), Names + "mine\r\n");
        QCOMPARE(contents(path("list2dat.dat")), Launches);
        QCOMPARE(window->isVisible(), !closes);
        break;
    case Answer::ReadAgain:
        // Choosing to read again drops the write: the file keeps their bytes, and Exit or close
        // leaves the window open.
        QCOMPARE(contents(path("list1dat.dat")), theirs);
        QCOMPARE(names->entries(), QStringList{"theirs"});
        QCOMPARE(window->board()->caption(1), QStringLiteral("theirs"));
        QVERIFY(window->isVisible());
        // The edits thrown away come back with an undo.
        window->undoAction()->trigger();
        QCOMPARE(names->entries(), NameList + QStringList{"mine"});
        break;
    case Answer::Cancel:
        // Cancel leaves both sides as they were, their file and the window's edits, and calls off
        // closing too.
        QCOMPARE(contents(path("list1dat.dat")), theirs);
        QCOMPARE(names->entries(), NameList + QStringList{"mine"});
        QVERIFY(window->isVisible());
        break;
    }
    // The bar asked the same as the question: answered there, it goes; a save cancelled leaves
    // the change still untold-for.
    if (!closes || answer != Answer::Overwrite) {
        QCoreApplication::processEvents();
        QCOMPARE(bar->text().startsWith(told), answer == Answer::Cancel);
    }
}

void TestDiskChanges::backupsSaveAsksForTheBackupPair()
{
    std::unique_ptr<LauncherWindow> window = open();
    QVERIFY(window);
    QAction *save = window->findChild<QAction *>("bu1");
    // Never read nor written by the window yet: nothing to have missed.
    QVERIFY(!modalBoxAfter([&] { save->trigger(); }).seen);
    QCOMPARE(contents(path("list1bkup.dat")), Names);
    // One file of the pair is changed, and the question names that one.
    put(path("list2bkup.dat"), "/bin/theirs\r\n");

    const ModalBox cancelled = modalBoxAfter([&] { save->trigger(); }, QMessageBox::Cancel);
    QCOMPARE(cancelled.text, QStringLiteral("list2bkup.dat was changed by another program since "
                                            "it was read. Overwrite it with the window's lists?"));
    QCOMPARE(contents(path("list2bkup.dat")), QByteArray("/bin/theirs\r\n"));

    answerModal<QMessageBox>([&] { save->trigger(); },
                             [](QMessageBox *box) {
                                 for (QAbstractButton *button : box->buttons())
                                     if (button->text().remove(u'&') == "Overwrite")
                                         button->click();
                             });
    QCOMPARE(contents(path("list2bkup.dat")), Launches);
}

void TestDiskChanges::aFileStillBeingWrittenIsWaitedFor_data()
{
    QTest::addColumn<bool>("atStart");
    QTest::addColumn<QByteArray>("rest");
    // rest is what the writer adds before it closes the file, and complete the list expected then.
    // After "one\r\ntw", a rest of "o\r\n" makes one and two, while an empty rest leaves one and
    // tw.
    QTest::addColumn<QStringList>("complete");
    // The writer ends its line; or never does, as some editors save a last line.
    QTest::newRow("while open, then the rest")
        << false << QByteArray("o\r\n") << QStringList{"one", "two"};
    QTest::newRow("while open, no line end ever")
        << false << QByteArray() << QStringList{"one", "tw"};
    QTest::newRow("at start, then the rest")
        << true << QByteArray("o\r\n") << QStringList{"one", "two"};
    QTest::newRow("at start, no line end ever") << true << QByteArray() << QStringList{"one", "tw"};
}

void TestDiskChanges::aFileStillBeingWrittenIsWaitedFor()
{
    QFETCH(bool, atStart);
    QFETCH(QByteArray, rest);
    QFETCH(QStringList, complete);
    // Another program writes the names file in two writes, with a pause between them that is
    // shorter than the quiet time after which a file counts as left alone.
    QFile writer(path("list1dat.dat"));
    std::unique_ptr<LauncherWindow> window;
    if (!atStart) {
        window = open();
        QVERIFY(window);
    }
    // WriteOnly empties the file on opening, so the names init() put there are gone from disk from
    // here on.
    QVERIFY(writer.open(QIODevice::WriteOnly));
    // Three letters, the line end and tw make 7 bytes, with the second line cut off in the middle.
    QCOMPARE(writer.write("one\r\ntw"), 7);
    // Without the flush the bytes would stay in the writer's own buffer, and the window would find
    // an empty file.
    QVERIFY(writer.flush());
    if (atStart) {
        window = open();
        QVERIFY(window);
    }
    SlotList *names = window->lists()->names();
    // Long enough for the window to have followed the change, were it to follow half a file.
    QTest::qWait(2 * ListFollower::SettleMs);
    // Opened on half a file, the window takes the finished line one and holds tw back; opened
    // before, it keeps the five names it had.
    const QStringList before = atStart ? QStringList{"one"} : NameList;
    QCOMPARE(names->entries(), before);
    QVERIFY(window->board()->caption(2) != QStringLiteral("tw"));

    // A save in the pause writes nothing, and says why.
    const ModalBox refused = modalBoxAfter([&] { window->findChild<QAction *>("da3")->trigger(); });
    QCOMPARE(refused.text, QStringLiteral("The lists could not be saved."));
    QVERIFY2(refused.informativeText.contains("Another program is still writing this file"),
             qPrintable(refused.informativeText));
    // The half-written file is left to its writer, and the launch file is not touched either, so
    // the refused save leaves nothing half done.
    QCOMPARE(contents(path("list1dat.dat")), QByteArray("one\r\ntw"));
    QCOMPARE(contents(path("list2dat.dat")), Launches);
    // The window goes on while the writer pauses.
    QCoreApplication::processEvents();

    // With an empty rest the writer closes without another byte, and tw becomes an entry once the
    // file has been quiet long enough.
    if (!rest.isEmpty())
        QCOMPARE(writer.write(rest), rest.size());
    writer.close();
    // The writer's file whole, and the lists as it holds them, with nothing left unsaved.
    QTRY_COMPARE_WITH_TIMEOUT(names->entries(), complete, 4 * ListFiles::QuietMs);
    // Following the file writes nothing to it: it has the writer's bytes, without a line end where
    // the writer left none.
    QCOMPARE(contents(path("list1dat.dat")), "one\r\ntw" + rest);
    QCOMPARE(window->board()->caption(2), complete[1]);
    QCoreApplication::processEvents();
    QVERIFY(!window->isWindowModified());
    // Now that it is whole, the window's lists are saved over it as usual.
    add(*window, "mine");
    // The window has read these bytes, so there is no change left to ask about.
    QVERIFY(!modalBoxAfter([&] { window->findChild<QAction *>("da3")->trigger(); }).seen);
    QCOMPARE(contents(path("list1dat.dat")),
             ListFileFormat::encode(complete + QStringList{"mine"}));
}

void TestDiskChanges::aDeletedFileIsAChangeToo()
{
    std::unique_ptr<LauncherWindow> window = open();
    QVERIFY(window);
    // The edit is in the names and the deleted file is the launches: the question has to cover the
    // pair, not just the list with edits.
    add(*window, "mine");
    QVERIFY(QFile::remove(path("list2dat.dat")));
    const ModalBox asked =
        modalBoxAfter([&] { window->findChild<QAction *>("da3")->trigger(); }, QMessageBox::Cancel);
    QVERIFY(asked.text.startsWith(QStringLiteral("list2dat.dat was changed")));
    QVERIFY(!QFile::exists(path("list2dat.dat")));
    // The names file was not in question, yet it is not written either, so a cancelled save leaves
    // no half-saved pair.
    QCOMPARE(contents(path("list1dat.dat")), Names);
}

void TestDiskChanges::theBarCoversAndMovesNoControl_data()
{
    QTest::addColumn<bool>("edits");
    QTest::addColumn<QSize>("size");
    // The window as opened, smaller than designed, where less is free below its frames, and
    // maximized, where it cannot grow: its controls then make room, but are not covered.
    QTest::newRow("quiet line, as opened") << false << QSize();
    QTest::newRow("bar with answers, as opened") << true << QSize();
    QTest::newRow("bar with answers, small window") << true << QSize(480, 360);
    QTest::newRow("bar with answers, maximized") << true << QSize(-1, -1);
}

void TestDiskChanges::theBarCoversAndMovesNoControl()
{
    QFETCH(bool, edits);
    QFETCH(QSize, size);
    std::unique_ptr<LauncherWindow> window = open();
    QVERIFY(window);
    const bool maximized = size == QSize(-1, -1);
    if (maximized) {
        window->showMaximized();
        QTRY_VERIFY(window->isMaximized());
        // The window manager's new size comes after the new state.
        QTest::qWait(300);
    } else if (size.isValid()) {
        window->resize(size);
        QTRY_COMPARE(window->size(), size);
    }
    // The frames and what they hold.
    QList<QWidget *> controls;
    for (QWidget *frame : window->centralWidget()->findChildren<QGroupBox *>(
             QString(), Qt::FindDirectChildrenOnly)) {
        controls.append(frame);
        controls.append(frame->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly));
    }
    // At least 106 widgets: the checks below loop over this list and would pass on an empty one.
    QVERIFY2(controls.size() >= 3 + 88 + 9 + 6, qPrintable(QString::number(controls.size())));
    // Rectangles in window coordinates, so a control also counts as moved when the frame around it
    // moves.
    const auto places = [&] {
        QList<QRect> rects;
        for (const QWidget *control : controls)
            rects.append(QRect(control->mapTo(window.get(), QPoint(0, 0)), control->size()));
        return rects;
    };
    // Settled: the menu bar's size follows the window's.
    QList<QRect> before;
    // Each try compares the places stored by the try before with the present ones, and stores the
    // present ones in before. The first try compares an empty list and fails, so at least one more
    // follows.
    QTRY_VERIFY(std::exchange(before, places()) == places());
    const int height = window->height();
    const int roomBelow =
        window->screen()->availableGeometry().bottom() - window->frameGeometry().bottom();
    MessageBar *bar = window->messageBar();

    if (edits)
        add(*window, "mine");
    put(path("list1dat.dat"), "zero\r\n");
    QTRY_VERIFY(!bar->text().isEmpty());
    // Checks both ways: with edits the text has to name another program, and without them it must
    // not.
    QVERIFY2(edits == bar->text().contains("another program"), qPrintable(bar->text()));
    // The window system's answer to the window's growing comes in its own time.
    QTest::qWait(300);

    const QRect shown(bar->mapTo(window.get(), QPoint(0, 0)), bar->size());
    QVERIFY(window->rect().contains(shown));
    // Its text and answers have the room they ask for.
    QVERIFY(bar->height() >= bar->heightForWidth(bar->width()));
    // Where the screen has room for the window to grow, nothing moves.
    const QList<QRect> during = places();
    if (!maximized && roomBelow >= bar->height())
        QCOMPARE(during, before);
    // A hidden control may lie under the bar; a visible one has to keep clear of it. The message
    // gives both rectangles.
    for (int i = 0; i < controls.size(); ++i)
        QVERIFY2(!controls[i]->isVisible() || !during[i].intersects(shown),
                 qPrintable(QStringLiteral("%1 at %2,%3 %4x%5, the bar at %6,%7 %8x%9")
                                .arg(controls[i]->objectName())
                                .arg(during[i].x())
                                .arg(during[i].y())
                                .arg(during[i].width())
                                .arg(during[i].height())
                                .arg(shown.x())
                                .arg(shown.y())
                                .arg(shown.width())
                                .arg(shown.height())));
    QVERIFY(bar->isVisible());

    // Gone, it gives the room back.
    if (edits)
        QVERIFY(bar->answer(QStringLiteral("Keep Mine")));
    else
        bar->findChild<QToolButton *>("messageClose")->click();
    QVERIFY(bar->isHidden());
    // Height and places have to come back to what was measured before the bar, and may take a few
    // events to do so.
    QTRY_COMPARE(window->height(), height);
    QTRY_COMPARE(places(), before);
}

QTEST_MAIN(TestDiskChanges)
#include "tst_diskchanges.moc"

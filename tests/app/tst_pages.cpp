/*
 * Drives a real launcher window with lists longer than one page of 88 launch buttons and checks
 * that captions, clicks, edits, undo and page turning work on the slot a button stands for on the
 * page shown. The helper open writes both list files into the test's own directory, shows the
 * window and comes back when the reading has ended, so the checks see finished lists. It also
 * leaves a plain pointer to that window for index, which is good as long as the test holds the
 * window. The starter is shared by the tests and records what was started, so it is emptied
 * between them.
 */
#include "buttoneditor.h"
#include "launchboard.h"
#include "launcherwindow.h"
#include "listsframe.h"
#include "liststore.h"
#include "pagebar.h"
#include "pagekeeper.h"
#include "slotgestures.h"
#include "slotlist.h"

#include "numberedlists.h"
#include "testsupport.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QDropEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUrl>

#include <memory>

namespace {

// Plays a drag and drop by sending the two events to the widget, without a mouse or a drag loop.
// False means that the enter or the drop was not accepted. The data stays the caller's and has to
// live until this returns; a unique_ptr temporary in the argument does.
bool dropOn(QWidget *target, QMimeData *data, Qt::DropActions actions = Qt::MoveAction)
{
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, actions, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    // QApplication passes a drop on to the widget that accepted the enter, so after a refused
    // enter there is no target for the drop.
    if (!enter.isAccepted())
        return false;
    QDropEvent dropped(QPointF(at), actions, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &dropped);
    return dropped.isAccepted();
}

QStringList captions(const LaunchBoard *board)
{
    QStringList shown;
    for (int place = 1; place <= LaunchBoard::SlotCount; ++place)
        shown.append(board->button(place)->text());
    return shown;
}

} // namespace

class TestPages : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup() { m_starter.started.clear(); }
    void pages_data();
    void pages();
    void actionsOnPage3ChangeItsEntriesOnly();
    void undoOnPage3RestoresItsSlots();
    void keysWheelAndBarTurnPages();
    void reopensOnThePageItClosedOn();

private:
    // Null when the window is not exposed or the reading does not end in time. QVERIFY returns
    // without a value and cannot be used in here, so the tests check the result themselves.
    std::unique_ptr<LauncherWindow> open(int names, int launches);
    QString index(const char *name) const
    {
        return m_window->findChild<QLineEdit *>(QLatin1String(name))->text();
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    RecordingStarter m_starter;
    LauncherWindow *m_window = nullptr;
};

void TestPages::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

std::unique_ptr<LauncherWindow> TestPages::open(int names, int launches)
{
    put(m_dir->filePath("list1dat.dat"), numberedListFile("n", names));
    put(m_dir->filePath("list2dat.dat"), numberedListFile("p", launches));
    auto window = std::make_unique<LauncherWindow>(m_dir->path(), &m_starter);
    window->startup();
    window->showCentred();
    if (!QTest::qWaitForWindowExposed(window.get()))
        return {};
    const auto *store = window->findChild<ListStore *>();
    // The reading goes on after the window is first painted, so the window is shown first and then
    // waited for; until the end, the entries and the page count may still grow.
    if (!QTest::qWaitFor([store] { return !store->isReading(); }))
        return {};
    m_window = window.get();
    return window;
}

// In these rows the page count is one more than the pages that hold entries: 200 entries take two
// full pages and 24 slots of a third, which makes 4, and 88 entries fill one page, which makes 2.
void TestPages::pages_data()
{
    QTest::addColumn<int>("names");
    QTest::addColumn<int>("launches");
    QTest::addColumn<int>("pageCount");
    QTest::addColumn<QStringList>("page2");
    QTest::addColumn<QStringList>("page3");
    // A click on page 2's buttons 5 and then 88: the index boxes, and all that was started.
    QTest::addColumn<QStringList>("afterButton5");
    QTest::addColumn<QStringList>("afterButton88");
    QTest::addColumn<QStringList>("started");

    // The first slot to fill in is worked out once, before names grows. With the 24 names n177 to
    // n200 and from at 177 it is 201, so Command201 to Command264 fill the other 64 places.
    const auto pageOf = [](QStringList names, int from) {
        // Slots from, from + 1, … caption the page: names first, then "Command" and the slot.
        for (int slot = from + int(names.size()); names.size() < LaunchBoard::SlotCount; ++slot)
            names.append(QStringLiteral("Command%1").arg(slot));
        return names;
    };
    const QStringList all = numberedEntries("n", 200);
    QTest::newRow("200 and 200") << 200 << 200 << 4 << all.mid(88, 88) << pageOf(all.mid(176), 177)
                                 << QStringList{"93", "93"} << QStringList{"176", "176"}
                                 << QStringList{"p93", "p176"};
    // The names end on page 2: a button past them selects no name, but starts its launch string.
    QTest::newRow("100 and 200") << 100 << 200 << 4 << pageOf(all.mid(88, 12), 89)
                                 << pageOf({}, 177) << QStringList{"93", "93"}
                                 << QStringList{"93", "176"} << QStringList{"p93", "p176"};
    // No launch string at all: nothing starts, and the names are still selected.
    QTest::newRow("88 and 0") << 88 << 0 << 2 << pageOf({}, 89) << QStringList()
                              << QStringList{"", ""} << QStringList{"", ""} << QStringList();
}

void TestPages::pages()
{
    QFETCH(int, names);
    QFETCH(int, launches);
    QFETCH(int, pageCount);
    QFETCH(QStringList, page2);
    QFETCH(QStringList, page3);
    QFETCH(QStringList, afterButton5);
    QFETCH(QStringList, afterButton88);
    QFETCH(QStringList, started);

    const auto window = open(names, launches);
    QVERIFY(window);
    LaunchBoard *board = window->board();
    QCOMPARE(board->page(), 1);
    QCOMPARE(board->pageCount(), pageCount);
    const QStringList page1 = captions(board);
    QCOMPARE(page1.first(), names > 0 ? QStringLiteral("n1") : QStringLiteral("Command1"));
    QCOMPARE(board->pageBar()->text(), QStringLiteral("1 / %1").arg(pageCount));

    // A page past the last one gives the last: with 2 pages, asking for 3 ends on 2.
    board->showPage(3);
    QCOMPARE(board->page(), page3.isEmpty() ? 2 : 3);
    if (!page3.isEmpty())
        QCOMPARE(captions(board), page3);
    board->showPage(2);
    QCOMPARE(captions(board), page2);
    QCOMPARE(board->pageBar()->text(), QStringLiteral("2 / %1").arg(pageCount));

    QTest::mouseClick(board->button(5), Qt::LeftButton);
    // The inner parentheses keep the commas of the braced list from splitting the macro's
    // arguments.
    QCOMPARE((QStringList{index("Text1"), index("Text2")}), afterButton5);
    QTest::mouseClick(board->button(88), Qt::LeftButton);
    QCOMPARE((QStringList{index("Text1"), index("Text2")}), afterButton88);
    QCOMPARE(m_starter.started, started);
    // The tooltip tells the slot it stands for now.
    QVERIFY(board->button(5)->toolTip().startsWith(QStringLiteral("Button 93\n")));

    // Page 1 comes back as it was left.
    board->showPage(1);
    QCOMPARE(captions(board), page1);
}

// Edits, empties, swaps, drops a program and moves an entry to another page. Page 3 begins at slot
// 177, so button n is slot 176 + n and index 175 + n of the expected lists. Those follow each
// change by hand and are compared whole at the end, so a change that landed on another page would
// show.
void TestPages::actionsOnPage3ChangeItsEntriesOnly()
{
    const auto window = open(300, 300);
    QVERIFY(window);
    LaunchBoard *board = window->board();
    SlotList *names = window->lists()->names();
    SlotList *launches = window->lists()->launches();
    QStringList expectedNames = numberedEntries("n", 300);
    QStringList expectedLaunches = numberedEntries("p", 300);
    const QStringList page1 = captions(board);
    board->showPage(3);
    QCOMPARE(board->button(1)->text(), QStringLiteral("n177"));

    // Edit, from the context menu of button 2: slot 178.
    QMenu *menu =
        board->gestures()->showMenu(board->slotAt(2), board->button(2)->mapToGlobal(QPoint()));
    QCOMPARE(menu->title(), QStringLiteral("Button 178"));
    menu->findChild<QAction *>("editButton")->trigger();
    // The editor is open when trigger returns and does not block, so the test can fill it in from
    // here.
    auto *editor = window->findChild<ButtonEditor *>();
    QVERIFY(editor);
    QCOMPARE(editor->findChild<QLineEdit *>("name")->text(), QStringLiteral("n178"));
    editor->findChild<QLineEdit *>("name")->setText("edited");
    editor->findChild<QLineEdit *>("launchString")->setText("/bin/edited");
    QTest::mouseClick(editor->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok),
                      Qt::LeftButton);
    expectedNames[177] = "edited";
    expectedLaunches[177] = "/bin/edited";
    QCOMPARE(board->button(2)->text(), QStringLiteral("edited"));

    // Empty, from the context menu of button 3: slot 179.
    board->gestures()
        ->showMenu(board->slotAt(3), {})
        ->findChild<QAction *>("emptyButton")
        ->trigger();
    // The entry is cleared and not taken out, so the slots behind it keep their numbers. The
    // caption is then empty, unlike a slot past the end of the names, which shows Command and its
    // number.
    expectedNames[178].clear();
    expectedLaunches[178].clear();
    QCOMPARE(board->button(3)->text(), QString());

    // Button 4 dragged onto button 5: slots 180 and 181 trade places.
    QVERIFY(
        dropOn(board->button(5),
               std::unique_ptr<QMimeData>(board->gestures()->dragData(board->slotAt(4))).get()));
    expectedNames.swapItemsAt(179, 180);
    expectedLaunches.swapItemsAt(179, 180);
    QCOMPARE(board->button(4)->text(), QStringLiteral("n181"));
    QCOMPARE(board->button(5)->text(), QStringLiteral("n180"));

    // A program dropped on button 6: slot 182.
    const QString tool = m_dir->filePath("tool");
    put(tool, "#!/bin/sh\nexit 0\n");
    QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QMimeData program;
    program.setUrls({QUrl::fromLocalFile(tool)});
    QVERIFY(dropOn(board->button(6), &program, Qt::CopyAction | Qt::LinkAction));
    expectedNames[181] = "tool";
    expectedLaunches[181] = tool;
    QCOMPARE(board->button(6)->text(), QStringLiteral("tool"));

    // Button 7 dropped on the next page's arrow: slot 183 moves to the first empty slot of
    // page 4, which is 301, and page 4 is shown.
    QVERIFY(
        dropOn(board->pageBar()->nextArrow(),
               std::unique_ptr<QMimeData>(board->gestures()->dragData(board->slotAt(7))).get()));
    // Both lists end at 300, so the move makes them one entry longer. Slot 183 is left empty in
    // its place, which keeps the slots after it where they were.
    expectedNames.append("n183");
    expectedLaunches.append("p183");
    expectedNames[182].clear();
    expectedLaunches[182].clear();
    QCOMPARE(board->page(), 4);
    QCOMPARE(board->button(301 - 264)->text(), QStringLiteral("n183"));
    // Page 3 has an empty slot now; page 4 has more; the first empty of page 2 is none.
    QCOMPARE(board->firstEmptySlot(3), 179);
    // Slots start at 1, so 0 can stand for a page without an empty slot.
    QCOMPARE(board->firstEmptySlot(2), 0);

    QCOMPARE(names->entries(), expectedNames);
    QCOMPARE(launches->entries(), expectedLaunches);
    QVERIFY(m_starter.started.isEmpty());
    board->showPage(1);
    QCOMPARE(captions(board), page1);
}

// Makes two changes on page 3 and takes them back and forth, first with page 3 shown and then from
// page 1. Captions kept before and after the changes are what each state is compared with.
void TestPages::undoOnPage3RestoresItsSlots()
{
    const auto window = open(300, 300);
    QVERIFY(window);
    LaunchBoard *board = window->board();
    SlotList *names = window->lists()->names();
    SlotList *launches = window->lists()->launches();
    const QStringList page1 = captions(board);
    board->showPage(3);
    const QStringList page3 = captions(board);

    board->gestures()
        ->showMenu(board->slotAt(3), {})
        ->findChild<QAction *>("emptyButton")
        ->trigger();
    QVERIFY(
        dropOn(board->button(5),
               std::unique_ptr<QMimeData>(board->gestures()->dragData(board->slotAt(4))).get()));
    QStringList changedNames = numberedEntries("n", 300);
    changedNames[178].clear();
    changedNames.swapItemsAt(179, 180);
    QCOMPARE(names->entries(), changedNames);
    const QStringList changedPage3 = captions(board);

    // Undone on the page that shows them, both steps give back the entries and the captions.
    QCOMPARE(window->undoAction()->text(), QStringLiteral("&Undo Swap Buttons 180 and 181"));
    window->undoAction()->trigger();
    QCOMPARE(window->undoAction()->text(), QStringLiteral("&Undo Empty Button 179"));
    window->undoAction()->trigger();
    QCOMPARE(names->entries(), numberedEntries("n", 300));
    QCOMPARE(launches->entries(), numberedEntries("p", 300));
    QCOMPARE(captions(board), page3);

    // Redone from page 1, they change page 3 alone, and page 3 shows them when it is shown.
    board->showPage(1);
    // Redo goes in the order the changes were made, the emptying and then the swap. That the
    // captions still equal page 1's shows as well that redoing does not turn the page.
    window->redoAction()->trigger();
    window->redoAction()->trigger();
    QCOMPARE(names->entries(), changedNames);
    QCOMPARE(captions(board), page1);
    board->showPage(3);
    QCOMPARE(captions(board), changedPage3);

    // Undone from page 1 again, page 3 is as it was read.
    board->showPage(1);
    window->undoAction()->trigger();
    window->undoAction()->trigger();
    QCOMPARE(captions(board), page1);
    board->showPage(3);
    QCOMPARE(captions(board), page3);
    QCOMPARE(names->entries(), numberedEntries("n", 300));
    QCOMPARE(launches->entries(), numberedEntries("p", 300));
    QVERIFY(m_starter.started.isEmpty());
}

// The 200 names make 4 pages although there are just 10 launch strings: the longer list decides.
// Each part starts from the page the one before it ended on.
void TestPages::keysWheelAndBarTurnPages()
{
    const auto window = open(200, 10);
    QVERIFY(window);
    LaunchBoard *board = window->board();
    QCOMPARE(board->pageCount(), 4);
    PageBar *bar = board->pageBar();
    // The bar covers no launch button and stays inside the frame, right of its caption.
    const QRect barOnBoard(board->mapFromGlobal(bar->mapToGlobal(QPoint())), bar->size());
    for (int place = 1; place <= LaunchBoard::SlotCount; ++place)
        QVERIFY(!barOnBoard.intersects(board->button(place)->geometry()));
    QVERIFY(board->rect().contains(barOnBoard));
    QVERIFY(bar->isVisible());
    QVERIFY(!bar->previousArrow()->isEnabled());

    QTest::mouseClick(bar->nextArrow(), Qt::LeftButton);
    QCOMPARE(board->page(), 2);
    QTest::mouseClick(bar->previousArrow(), Qt::LeftButton);
    QCOMPARE(board->page(), 1);

    // Page Down with a launch button focused; the focus stays at its place.
    board->button(9)->setFocus();
    // The buttons stay and change what they stand for: button 9 goes from slot 9 to slot 97 and
    // keeps the focus.
    QTest::keyClick(board->button(9), Qt::Key_PageDown);
    QCOMPARE(board->page(), 2);
    QVERIFY(board->button(9)->hasFocus());
    QTest::keyClick(board->button(9), Qt::Key_PageUp);
    QCOMPARE(board->page(), 1);
    // Page Up on page 1 stays there.
    QTest::keyClick(board->button(9), Qt::Key_PageUp);
    QCOMPARE(board->page(), 1);

    // Ctrl+Page Down from the entry box; in the entry box Page Down alone turns nothing.
    QLineEdit *entry = window->findChild<QLineEdit *>("Text13");
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    entry->setFocus();
    QTest::keyClick(entry, Qt::Key_PageDown);
    QCOMPARE(board->page(), 1);
    QTest::keyClick(entry, Qt::Key_PageDown, Qt::ControlModifier);
    QCOMPARE(board->page(), 2);
    QTest::keyClick(entry, Qt::Key_PageDown, Qt::ControlModifier);
    QTest::keyClick(entry, Qt::Key_PageDown, Qt::ControlModifier);
    QTest::keyClick(entry, Qt::Key_PageDown, Qt::ControlModifier);
    QCOMPARE(board->page(), 4);
    QVERIFY(!bar->nextArrow()->isEnabled());
    QTest::keyClick(entry, Qt::Key_PageUp, Qt::ControlModifier);
    QCOMPARE(board->page(), 3);

    // The wheel over a button: one notch back, one page back.
    QWidget *over = board->button(20);
    const QPointF at = over->rect().center();
    // A delta of 120 is one notch away from the user and turns back, here from 3 to 2; -120 turns
    // forward. The event goes to the button, so the turn has to work from there.
    QWheelEvent wheel(at, over->mapToGlobal(at), {}, {0, 120}, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(over, &wheel);
    QCOMPARE(board->page(), 2);
    QWheelEvent back(at, over->mapToGlobal(at), {}, {0, -120}, Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(over, &back);
    QCOMPARE(board->page(), 3);
}

void TestPages::reopensOnThePageItClosedOn()
{
    const QString memory = m_dir->filePath("config/pellumo/page");
    {
        // The block destroys the first window before the second one is made, so the page can pass
        // between them through the file alone.
        const auto window = open(300, 0);
        QVERIFY(window);
        window->pages()->rememberIn(memory);
        window->board()->showPage(3);
        QVERIFY(window->close());
    }
    // The lists' files hold no page.
    QCOMPARE(contents(m_dir->filePath("list1dat.dat")), numberedListFile("n", 300));
    put(m_dir->filePath("list2dat.dat"), "");
    // Made without open, since rememberIn comes before startup here and the page is looked at
    // before the window is shown.
    auto window = std::make_unique<LauncherWindow>(m_dir->path(), &m_starter);
    window->pages()->rememberIn(memory);
    window->startup();
    // Before it is painted, the window shows page 1, as it always did.
    QCOMPARE(window->board()->page(), 1);
    window->showCentred();
    // Page 3 needs the names from slot 177 on, which are read after the first paint, so the page
    // is waited for.
    QTRY_COMPARE(window->board()->page(), 3);
    QCOMPARE(window->board()->button(1)->text(), QStringLiteral("n177"));
}

QTEST_MAIN(TestPages)
#include "tst_pages.moc"

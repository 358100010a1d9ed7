/*
 * Exercises the gestures on a launch board's numbered buttons with events made by hand: the
 * context menu by mouse and by keyboard, a click, a drag and a drop. Each test acts on a button of
 * a shown LaunchBoard, records the board's signals with QSignalSpy and checks how many came and
 * which button numbers they carry. The drop tests need no drag by the window system:
 * gestures()->dragData() gives the data and dropOn() delivers the events itself.
 */
#include "launchboard.h"
#include "slotgestures.h"

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>

namespace {

// Drags data over button and drops it there, as the window system delivers a drop; tells whether
// the button took it.
bool dropOn(QAbstractButton *button, QMimeData *data)
{
    const QPoint at = button->rect().center();
    // Both events only point at data, so it stays the caller's and has to outlive this call.
    QDragEnterEvent enter(at, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(button, &enter);
    // A widget that refuses the enter event is sent no drop, so a refusal ends the delivery here.
    if (!enter.isAccepted())
        return false;
    QDropEvent dropped(QPointF(at), Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(button, &dropped);
    return dropped.isAccepted();
}

void moveWithButtonDown(QWidget *widget, QPoint to)
{
    // A move is caused by no button, hence NoButton; the left button held meanwhile goes into the
    // state after it, which is what tells a drag from mere hovering.
    QMouseEvent move(QEvent::MouseMove, QPointF(to), widget->mapToGlobal(QPointF(to)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

// Leaves out separators and strips the mnemonic ampersands, so an item "&Start" compares as
// "Start" and a change of shortcut letter breaks no test.
QStringList itemTexts(const QMenu *menu)
{
    QStringList texts;
    for (const QAction *action : menu->actions())
        if (!action->isSeparator())
            texts.append(QString(action->text()).remove(u'&'));
    return texts;
}

} // namespace

class TestSlotGestures : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void menuItemsAskForTheirSlot_data();
    void menuItemsAskForTheirSlot();
    void menuOpensFromTheKeyboard_data();
    void menuOpensFromTheKeyboard();
    void clickWithinTheDragDistanceStarts();
    void dragStartsNothing();
    void dropOfAnotherButtonSwaps();
    void foreignDragsAreRefused();

private:
    // Made by init() and deleted by cleanup() around each test and each data row, so no open menu
    // or pressed button carries over.
    LaunchBoard *m_board = nullptr;
};

void TestSlotGestures::init()
{
    m_board = new LaunchBoard;
    m_board->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_board));
}

void TestSlotGestures::cleanup()
{
    delete m_board;
}

void TestSlotGestures::menuItemsAskForTheirSlot_data()
{
    // The object name of the action, by which findChild() gets it, and not its text.
    QTest::addColumn<QString>("item");
    QTest::newRow("edit") << "editButton";
    QTest::newRow("start") << "startButton";
    QTest::newRow("empty") << "emptyButton";
}

void TestSlotGestures::menuItemsAskForTheirSlot()
{
    QFETCH(QString, item);
    QSignalSpy edits(m_board, &LaunchBoard::editRequested);
    QSignalSpy empties(m_board, &LaunchBoard::emptyRequested);
    QSignalSpy clicks(m_board, &LaunchBoard::slotClicked);

    QAbstractButton *button = m_board->button(12);
    const QPoint at = button->rect().center();
    QContextMenuEvent request(QContextMenuEvent::Mouse, at, button->mapToGlobal(at));
    QApplication::sendEvent(button, &request);
    QMenu *menu = m_board->gestures()->menu();
    // Polled for, so the menu may also open after the event's handler has returned.
    QTRY_VERIFY(menu->isVisible());
    QCOMPARE(itemTexts(menu),
             (QStringList{"Edit Button 12…", "Start", "Empty Button 12", "Swap with Button…"}));
    menu->findChild<QAction *>(item)->trigger();

    QCOMPARE(edits.count(), item == "editButton" ? 1 : 0);
    QCOMPARE(empties.count(), item == "emptyButton" ? 1 : 0);
    QCOMPARE(clicks.count(), item == "startButton" ? 1 : 0);
    // By the counts above only one spy holds a signal. In the row "edit" they are 1, 0 and 0, and
    // the one edit must carry 12.
    for (const QSignalSpy *spy : {&edits, &empties, &clicks})
        if (!spy->isEmpty())
            QCOMPARE(spy->first().first().toInt(), 12);
}

void TestSlotGestures::menuOpensFromTheKeyboard_data()
{
    QTest::addColumn<bool>("menuKey");
    QTest::newRow("Menu key") << true;
    QTest::newRow("Shift+F10") << false;
}

void TestSlotGestures::menuOpensFromTheKeyboard()
{
    QFETCH(bool, menuKey);
    QAbstractButton *button = m_board->button(88);
    button->setFocus();
    if (menuKey) {
        // What the window system sends for the Menu key.
        QContextMenuEvent request(QContextMenuEvent::Keyboard, QPoint(5, 5),
                                  button->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(button, &request);
    } else {
        // Here the test makes no context menu event, only a press and release of F10 with Shift
        // held.
        QTest::keyClick(button, Qt::Key_F10, Qt::ShiftModifier);
    }
    QMenu *menu = m_board->gestures()->menu();
    QTRY_VERIFY(menu->isVisible());
    QCOMPARE(menu->title(), "Button 88");
    QCOMPARE(itemTexts(menu).first(), "Edit Button 88…");
    // Under the button, where the keyboard's user looks.
    QCOMPARE(menu->pos().y(), button->mapToGlobal(QPoint(0, button->height())).y());
    // Enter chooses the first item at once.
    QSignalSpy edits(m_board, &LaunchBoard::editRequested);
    QTest::keyClick(menu, Qt::Key_Return);
    QCOMPARE(edits.count(), 1);
    QCOMPARE(edits.first().first().toInt(), 88);
}

void TestSlotGestures::clickWithinTheDragDistanceStarts()
{
    QSignalSpy clicks(m_board, &LaunchBoard::slotClicked);
    QAbstractButton *button = m_board->button(3);
    const QPoint at = button->rect().center();
    QTest::mouseClick(button, Qt::LeftButton, {}, at);
    QCOMPARE(clicks.count(), 1);

    // A hand that trembles a little still clicks.
    QTest::mousePress(button, Qt::LeftButton, {}, at);
    // One pixel short of a drag: with a distance of 10 the pointer moves 9, and the release must
    // still count as the second click.
    moveWithButtonDown(button, at + QPoint(QApplication::startDragDistance() - 1, 0));
    QTest::mouseRelease(button, Qt::LeftButton, {}, at);
    QCOMPARE(clicks.count(), 2);
    QCOMPARE(clicks.last().first().toInt(), 3);
}

void TestSlotGestures::dragStartsNothing()
{
    QSignalSpy clicks(m_board, &LaunchBoard::slotClicked);
    QSignalSpy swaps(m_board, &LaunchBoard::swapRequested);
    QAbstractButton *button = m_board->button(3);
    const QPoint at = button->rect().center();

    QTest::mousePress(button, Qt::LeftButton, {}, at);
    // The press must have taken hold first, or finding the button up after the drag would prove
    // nothing.
    QVERIFY(button->isDown());
    // Where the window system runs drags, this returns once the drag is over.
    moveWithButtonDown(button, at + QPoint(QApplication::startDragDistance(), 0));
    // Found only as a child of the button, so the drag must have the button as its parent and
    // still exist when the move returns.
    QVERIFY(button->findChild<QDrag *>());
    QVERIFY(!button->isDown());
    QTest::mouseRelease(button, Qt::LeftButton, {}, at);
    QCOMPARE(clicks.count(), 0);
    QCOMPARE(swaps.count(), 0);
}

void TestSlotGestures::dropOfAnotherButtonSwaps()
{
    QSignalSpy swaps(m_board, &LaunchBoard::swapRequested);
    // The data that a drag of button 1 would carry. The test owns it, which lets it drop the same
    // data twice.
    std::unique_ptr<QMimeData> fromFirst(m_board->gestures()->dragData(1));
    QVERIFY(dropOn(m_board->button(7), fromFirst.get()));
    QCOMPARE(swaps.count(), 1);
    // The dragged button comes first, the one dropped on second.
    QCOMPARE(swaps.first(), (QVariantList{1, 7}));

    // Onto itself is no swap.
    QVERIFY(!dropOn(m_board->button(1), fromFirst.get()));
    QCOMPARE(swaps.count(), 1);
}

void TestSlotGestures::foreignDragsAreRefused()
{
    QSignalSpy swaps(m_board, &LaunchBoard::swapRequested);
    // A button of another window, as if of another launcher.
    LaunchBoard other;
    // Button 1 again, dropped on button 7 as in dropOfAnotherButtonSwaps(): only the board it
    // comes from differs, so that alone must cause the refusal.
    std::unique_ptr<QMimeData> fromOther(other.gestures()->dragData(1));
    QVERIFY(!dropOn(m_board->button(7), fromOther.get()));
    QMimeData text;
    // The text is a valid button number, yet plain text must not pass for a dragged button.
    text.setText(QStringLiteral("1"));
    QVERIFY(!dropOn(m_board->button(7), &text));
    QCOMPARE(swaps.count(), 0);
}

QTEST_MAIN(TestSlotGestures)
#include "tst_slotgestures.moc"

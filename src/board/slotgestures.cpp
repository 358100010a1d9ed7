/*
 * Watches the buttons of a board through an event filter and turns presses, moves, keys and drops
 * into a menu, a drag or a signal. A button maps to a fixed place, and m_slotAt turns that into
 * the slot it stands for now. A left press is remembered until release or until the pointer has
 * moved far enough, when startDrag() packs the slot as mime data; a drop reads it back with
 * slotIn() and asks for a swap.
 */
#include "slotgestures.h"

#include "slotlist.h"

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QInputDialog>
#include <QMenu>
#include <QMimeData>

SlotGestures::SlotGestures(QWidget *board, const QList<QAbstractButton *> &buttons,
                           std::function<int(int place)> slotAt)
    : QObject(board)
    , m_board(board)
    , m_slotAt(std::move(slotAt))
    , m_menu(new QMenu(board))
{
    m_menu->setObjectName(QStringLiteral("buttonMenu"));
    for (int place = 1; place <= buttons.size(); ++place) {
        QAbstractButton *button = buttons.at(place - 1);
        m_slots.insert(button, place);
        button->setAcceptDrops(true);
        button->installEventFilter(this);
    }
}

namespace {

const QString MimeType = QStringLiteral("application/x-pellumo-launch-button");

} // namespace

QByteArray SlotGestures::boardId() const
{
    // A drag may reach another process's window, whose board can be at the same address.
    return QByteArray::number(QCoreApplication::applicationPid()) + ' ' +
           QByteArray::number(quintptr(m_board), 16);
}

QMimeData *SlotGestures::dragData(int slot) const
{
    auto *data = new QMimeData;
    // The text is process id, board address in hex and slot, such as "4120 55d0c8 7".
    data->setData(MimeType, boardId() + ' ' + QByteArray::number(slot));
    return data;
}

QMenu *SlotGestures::showMenu(int slot, const QPoint &globalPos, bool fromKeyboard)
{
    // Deletes the items made for the last call, so pointers to them must not be kept. Trailing
    // actions that the menu does not own are only taken out.
    m_menu->clear();
    // Read out by screen readers as the menu's name.
    m_menu->setTitle(tr("Button %1").arg(slot));
    m_menu->setAccessibleName(m_menu->title());
    const auto add = [this](const char *name, const QString &text, auto &&action) {
        QAction *item = m_menu->addAction(text);
        item->setObjectName(QLatin1String(name));
        connect(item, &QAction::triggered, this, action);
    };
    // The slot is captured by value, because popup() returns before an item is chosen.
    add("editButton", tr("&Edit Button %1…").arg(slot), [this, slot] { emit editRequested(slot); });
    if (!m_isEmpty || !m_isEmpty(slot)) {
        add("startButton", tr("&Start"), [this, slot] { emit startRequested(slot); });
        add("emptyButton", tr("E&mpty Button %1").arg(slot),
            [this, slot] { emit emptyRequested(slot); });
    }
    m_menu->addSeparator();
    // Dragging is for the mouse; this is the same swap for the keyboard.
    add("swapButton", tr("S&wap with Button…"), [this, slot] { askSwap(slot); });
    if (!m_trailing.isEmpty()) {
        m_menu->addSeparator();
        m_menu->addActions(m_trailing);
    }
    m_menu->popup(globalPos);
    if (fromKeyboard)
        m_menu->setActiveAction(m_menu->actions().constFirst());
    return m_menu;
}

void SlotGestures::askSwap(int slot)
{
    bool chosen = false;
    // Suggests the next slot, or the one before for the last slot, which has no next.
    const int other = QInputDialog::getInt(
        m_board->window(), tr("Swap Button %1").arg(slot), tr("Swap with &button:"),
        slot < SlotList::MaxEntries ? slot + 1 : slot - 1, 1, SlotList::MaxEntries, 1, &chosen);
    if (chosen && other != slot)
        emit swapRequested(slot, other);
}

int SlotGestures::slotIn(const QMimeData *data) const
{
    if (!data || !data->hasFormat(MimeType))
        return 0;
    const QByteArray offered = data->data(MimeType);
    // The closing space makes the address match whole: "4120 55d " does not begin "4120 55d0 7".
    const QByteArray id = boardId() + ' ';
    if (!offered.startsWith(id))
        return 0;
    // Text that is no number becomes 0 and falls out of the range below.
    const int source = offered.mid(id.size()).toInt();
    return source >= 1 && source <= SlotList::MaxEntries ? source : 0;
}

// The cast holds for drag enter, drag move and drop, which all derive from QDropEvent; the callers
// pass no others. A drag over its own button gives 0, so it is no swap.
int SlotGestures::draggedSlot(const QEvent *event, int target) const
{
    const int source = slotIn(static_cast<const QDropEvent *>(event)->mimeData());
    return source != target ? source : 0;
}

void SlotGestures::startDrag(QAbstractButton *button)
{
    const int slot = m_slotAt(placeOf(button));
    const QPoint hotSpot = m_pressedAt;
    // Cleared before events run again, so that a further move cannot start a second drag.
    m_pressed = nullptr;
    // The press ends here, released where no click can come of it: a drag never starts a program.
    const QPointF nowhere(-1, -1);
    QMouseEvent release(QEvent::MouseButtonRelease, nowhere, button->mapToGlobal(nowhere),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    // Passes through eventFilter(), which lets it on to the button. Without it the button would
    // stay pressed down, as the drag takes the real release.
    QCoreApplication::sendEvent(button, &release);

    auto *drag = new QDrag(button);
    drag->setMimeData(dragData(slot));
    drag->setPixmap(button->grab());
    drag->setHotSpot(hotSpot);
    drag->exec(Qt::MoveAction);
    drag->deleteLater();
}

bool SlotGestures::eventFilter(QObject *watched, QEvent *event)
{
    // False hands the event on to the button, true ends it here.
    const int place = placeOf(watched);
    // A button being destroyed is a button no longer, and still gets events.
    auto *button = place != 0 ? qobject_cast<QAbstractButton *>(watched) : nullptr;
    if (!button)
        return false;
    // Asked only by the events that need it: a board being destroyed is a board no longer, and
    // its buttons still get events on the way.
    const auto slot = [this, place] { return m_slotAt(place); };
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto *press = static_cast<QMouseEvent *>(event);
        if (press->button() == Qt::LeftButton) {
            m_pressed = button;
            m_pressedAt = press->position().toPoint();
        }
        return false;
    }
    case QEvent::MouseMove: {
        const auto *move = static_cast<QMouseEvent *>(event);
        if (m_pressed != button || !(move->buttons() & Qt::LeftButton))
            return false;
        // Small jitters during a click stay a click. With a distance of 10, a move from (10, 10)
        // to (16, 13) counts 9 and waits, one to (16, 14) counts 10 and drags.
        if ((move->position().toPoint() - m_pressedAt).manhattanLength() <
            QApplication::startDragDistance())
            return false;
        startDrag(button);
        return true;
    }
    case QEvent::MouseButtonRelease:
        m_pressed = nullptr;
        return false;
    case QEvent::ContextMenu: {
        const auto *request = static_cast<QContextMenuEvent *>(event);
        // A request by key has no useful pointer position, so the menu opens at the button's lower
        // left corner.
        const bool fromKeyboard = request->reason() != QContextMenuEvent::Mouse;
        showMenu(slot(),
                 fromKeyboard ? button->mapToGlobal(QPoint(0, button->height()))
                              : request->globalPos(),
                 fromKeyboard);
        return true;
    }
    case QEvent::KeyPress: {
        // The other key that opens a context menu wherever the Menu key is missing.
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() != Qt::Key_F10 || key->modifiers() != Qt::ShiftModifier)
            return false;
        showMenu(slot(), button->mapToGlobal(QPoint(0, button->height())), true);
        return true;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // A foreign drag or the button's own is left to the button.
        if (draggedSlot(event, slot()) == 0)
            return false;
        auto *drag = static_cast<QDragMoveEvent *>(event);
        drag->setDropAction(Qt::MoveAction);
        drag->accept();
        return true;
    }
    case QEvent::Drop: {
        const int source = draggedSlot(event, slot());
        if (source == 0)
            return false;
        auto *drop = static_cast<QDropEvent *>(event);
        drop->setDropAction(Qt::MoveAction);
        drop->accept();
        emit swapRequested(source, slot());
        return true;
    }
    default:
        return false;
    }
}

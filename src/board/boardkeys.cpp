#include "boardkeys.h"

#include "launchboard.h"

#include <QAbstractButton>
#include <QKeyEvent>

BoardKeys::BoardKeys(LaunchBoard *board)
    : QObject(board)
    , m_board(board)
{
    for (int slot = 1; slot <= LaunchBoard::SlotCount; ++slot) {
        QAbstractButton *button = board->button(slot);
        button->setFocusPolicy(slot == m_tabStop ? Qt::StrongFocus : Qt::ClickFocus);
        button->installEventFilter(this);
        m_slots.insert(button, slot);
    }
}

QWidget *BoardKeys::tabStop() const
{
    return m_board->button(m_tabStop);
}

void BoardKeys::setTabStop(int slot)
{
    if (slot == m_tabStop)
        return;
    m_board->button(m_tabStop)->setFocusPolicy(Qt::ClickFocus);
    m_board->button(slot)->setFocusPolicy(Qt::StrongFocus);
    m_tabStop = slot;
}

bool BoardKeys::eventFilter(QObject *watched, QEvent *event)
{
    const int slot = m_slots.value(watched);
    if (slot == 0)
        return false;
    auto *button = static_cast<QAbstractButton *>(watched);
    if (event->type() == QEvent::FocusIn) {
        setTabStop(slot);
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    if (modifiers != Qt::NoModifier)
        return false;
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!key->isAutoRepeat())
            button->click();
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        move(slot, key->key());
        return true;
    default:
        return false;
    }
}

void BoardKeys::move(int slot, int key)
{
    const int columns = LaunchBoard::Columns;
    const int column = (slot - 1) % columns;
    int next = 0;
    if (key == Qt::Key_Left && column > 0)
        next = slot - 1;
    else if (key == Qt::Key_Right && column < columns - 1)
        next = slot + 1;
    else if (key == Qt::Key_Up && slot > columns)
        next = slot - columns;
    else if (key == Qt::Key_Down && slot + columns <= LaunchBoard::SlotCount)
        next = slot + columns;
    QAbstractButton *target = next ? m_board->button(next) : nullptr;
    if (!target)
        return;
    // Moved by keys: the focus frame shows, as after Tab.
    target->window()->setAttribute(Qt::WA_KeyboardFocusChange);
    target->setFocus(Qt::OtherFocusReason);
}

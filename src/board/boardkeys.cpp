/*
 * Filters the events of the page's buttons and turns key presses into page changes, clicks, focus
 * moves or a request to search. The constructor maps each button to its slot, and the filter looks
 * the slot up there. Each focus change also moves the single Tab stop, so that Tab comes back to
 * where the user was. The shortcuts for turning pages bypass the filter and work with the focus
 * elsewhere in the window.
 */
#include "boardkeys.h"

#include "launchboard.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QShortcut>

BoardKeys::BoardKeys(LaunchBoard *board)
    : QObject(board)
    , m_board(board)
{
    for (int slot = 1; slot <= LaunchBoard::SlotCount; ++slot) {
        QAbstractButton *button = board->button(slot);
        // ClickFocus takes a button out of the Tab order but still lets a click or setFocus()
        // reach it.
        button->setFocusPolicy(slot == m_tabStop ? Qt::StrongFocus : Qt::ClickFocus);
        button->installEventFilter(this);
        m_slots.insert(button, slot);
    }
    // Anywhere in the window, as tabs are turned in other programs.
    const auto pageKey = [board](QKeyCombination keys, int step) {
        auto *shortcut = new QShortcut(QKeySequence(keys), board);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, board,
                [board, step] { board->showPage(board->page() + step); });
    };
    pageKey(Qt::CTRL | Qt::Key_PageUp, -1);
    pageKey(Qt::CTRL | Qt::Key_PageDown, 1);
}

QWidget *BoardKeys::tabStop() const
{
    return m_board->button(m_tabStop);
}

// Exactly one button has StrongFocus: the old stop gives it up before m_tabStop changes. The slot
// must be one of the page's, from 1 to SlotCount.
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
    // Slots count from 1, so the 0 that value() gives for an unknown object can't be mistaken for
    // a button.
    const int slot = m_slots.value(watched);
    if (slot == 0)
        return false;
    if (event->type() == QEvent::FocusIn) {
        setTabStop(slot);
        return false;
    }
    // Destroyed buttons still send events on their way out, no longer as buttons.
    auto *button = qobject_cast<QAbstractButton *>(watched);
    if (event->type() != QEvent::KeyPress || !button)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    // Keypad keys carry a modifier of their own; without dropping it, Enter and the arrows there
    // would count as modified and be ignored below.
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    // Space stays the button's own; a letter, with Shift or without, begins a search.
    const QString text = key->text();
    if ((modifiers & ~Qt::ShiftModifier) == Qt::NoModifier && text.size() == 1) {
        if (text == u"/") {
            emit findRequested(QString());
            return true;
        }
        if (text.at(0).isLetterOrNumber()) {
            emit findRequested(text);
            return true;
        }
    }
    if (modifiers != Qt::NoModifier)
        return false;
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A held Enter clicks once; its repeats are swallowed here.
        if (!key->isAutoRepeat())
            button->click();
        return true;
    case Qt::Key_PageUp:
        m_board->showPage(m_board->page() - 1);
        return true;
    case Qt::Key_PageDown:
        m_board->showPage(m_board->page() + 1);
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

// Slots run row by row. If a row had 10 columns, slot 11 would be in column 0: Left does nothing,
// Up goes to 1 and Right to 12. At an edge next stays 0 and the focus stays put, without wrapping.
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

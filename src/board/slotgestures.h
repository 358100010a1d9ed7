#pragma once

#include <QHash>
#include <QObject>
#include <QPoint>
#include <QPointer>

#include <functional>

class QAbstractButton;
class QAction;
class QMenu;
class QMimeData;

/// What the launch buttons do besides being clicked: a context menu (right click, the Menu key,
/// Shift+F10) and dragging one button onto another. Each asks for a change through a signal;
/// the lists are left to whoever answers.
class SlotGestures : public QObject {
    Q_OBJECT

public:
    /// Watches buttons, the launch buttons of board by place from 1; slotAt tells the slot that
    /// the button at a place stands for. The object belongs to board.
    SlotGestures(QWidget *board, const QList<QAbstractButton *> &buttons,
                 std::function<int(int place)> slotAt);

    /// The context menu of slot, shown at globalPos: the one shown last, which stays the same
    /// object while the board lives. Opened from the keyboard, its first item is the current
    /// one, so that Enter chooses it.
    QMenu *showMenu(int slot, const QPoint &globalPos, bool fromKeyboard = false);
    QMenu *menu() const { return m_menu; }
    /// Items shown at the end of every context menu, after a separator: the window's own.
    void setTrailingActions(const QList<QAction *> &actions) { m_trailing = actions; }

    /// Tells whether a slot is empty already, so that its menu offers neither starting nor
    /// emptying it. Without one, every slot counts as filled.
    void setEmptyCheck(std::function<bool(int slot)> isEmpty) { m_isEmpty = std::move(isEmpty); }

    /// What a drag of slot's button carries. Only the buttons of this board, in this process,
    /// take it.
    QMimeData *dragData(int slot) const;
    /// The slot that data, dragged from a button of this board, carries; 0 for any other data.
    int slotIn(const QMimeData *data) const;

signals:
    void startRequested(int slot);
    void editRequested(int slot);
    void emptyRequested(int slot);
    void swapRequested(int slot, int otherSlot);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int placeOf(QObject *button) const { return m_slots.value(button); }
    QByteArray boardId() const;
    // The slot a drag offers when it comes from another button of this board, otherwise 0.
    int draggedSlot(const QEvent *event, int target) const;
    void startDrag(QAbstractButton *button);
    void askSwap(int slot);

    QWidget *m_board;
    std::function<int(int place)> m_slotAt;
    QMenu *m_menu;
    QHash<QObject *, int> m_slots;
    QPoint m_pressedAt;
    QPointer<QAbstractButton> m_pressed;
    QList<QAction *> m_trailing;
    std::function<bool(int)> m_isEmpty;
};

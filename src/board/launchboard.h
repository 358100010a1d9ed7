#pragma once

#include <QGroupBox>

#include <array>

class LaunchButton;
class QAbstractButton;
class QButtonGroup;
class SlotGestures;
class SlotList;

/// The frame of the 88 launch buttons. Button k stands for slot k; its caption is a copy of a
/// name that changes only when refreshed or set.
class LaunchBoard : public QGroupBox {
    Q_OBJECT

public:
    static constexpr int SlotCount = 88;
    static constexpr int Columns = 8;

    explicit LaunchBoard(QWidget *parent = nullptr);

    /// The launch button of slot (1 to 88), or nullptr for any other number.
    QAbstractButton *button(int slot) const;
    QString caption(int slot) const;
    /// Where slot's button stands, in words for screen readers: "Row 2, column 3".
    static QString position(int slot);
    void setCaption(int slot, const QString &caption);

    /// Captions buttons 1 to n from the first n names, n being at most 88; every other button
    /// keeps its caption.
    void refreshCaptions(const SlotList &names);

    /// The context menu and dragging of the launch buttons.
    SlotGestures *gestures() const { return m_gestures; }

signals:
    /// A click on the launch button of slot (1 to 88).
    void slotClicked(int slot);
    /// The user asks to edit slot in a dialog, to empty it, or to swap two slots.
    void editRequested(int slot);
    void emptyRequested(int slot);
    void swapRequested(int slot, int otherSlot);

private:
    LaunchButton *launchButton(int slot) const;

    QButtonGroup *m_buttons;
    // By slot, from 1: the group finds a button by id only by walking all of them.
    std::array<LaunchButton *, SlotCount + 1> m_slots{};
    SlotGestures *m_gestures;
};

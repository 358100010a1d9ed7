#pragma once

#include "captionkeeper.h"

#include <QGroupBox>
#include <QHash>
#include <QStringList>

#include <array>

class LaunchButton;
class PageBar;
class QAbstractButton;
class QButtonGroup;
class SlotGestures;
class SlotList;

/// The frame of the 88 launch buttons. It shows one page of the lists at a time: on page p,
/// button k stands for slot 88·(p−1)+k, that is entry 88·(p−1)+k−1 of both lists. Everything that
/// names a slot here means that number, whatever page shows it; only button() counts buttons.
/// A caption is a copy of a name that changes only when refreshed or set.
class LaunchBoard : public QGroupBox, public CaptionKeeper {
    Q_OBJECT

public:
    static constexpr int SlotCount = 88;
    static_assert(SlotCount == PageSize, "the history keeps the captions of one page");
    static constexpr int Columns = 8;
    /// As many pages as a list of the longest length needs.
    static constexpr int MaxPages = 373;

    explicit LaunchBoard(QWidget *parent = nullptr);

    /// The lists whose lengths give the number of pages and whose names caption a page as it is
    /// shown. Without them the board has the one page.
    void setLists(const SlotList *names, const SlotList *launches);

    /// The launch button at place (1 to 88) of the grid, or nullptr for any other number.
    QAbstractButton *button(int place) const;
    /// The button showing slot on the current page, or nullptr.
    QAbstractButton *buttonFor(int slot) const;
    /// The slot of the button at place on the current page.
    int slotAt(int place) const { return m_offset + place; }
    int firstShownSlot() const override { return slotAt(1); }

    /// The caption of slot: the button's when its page is shown, else the one its page would
    /// show.
    QString caption(int slot) const override;
    void setCaption(int slot, const QString &caption) override;
    /// Empties every caption, of every page.
    void clearCaptions();

    /// Captions the current page's buttons from the names of their slots, where the name list
    /// has them; every other button keeps its caption.
    void refreshCaptions(const SlotList &names);

    /// The page shown, from 1.
    int page() const { return m_page; }
    /// The pages that the longer list fills, and one empty page to grow into; at most MaxPages.
    int pageCount() const;
    /// Shows page (clamped to 1 … pageCount()): the buttons stand for its slots and are captioned
    /// from the names, as the refresh does; an unnamed slot shows the caption it showed when its
    /// page was last left, or "Command" and its number.
    void showPage(int page);
    /// The first slot of page whose name and launch string are both empty or missing, or 0.
    int firstEmptySlot(int page) const;
    /// Starts slot as a click on its button does, showing its page first.
    void startSlot(int slot);

    /// The context menu and dragging of the launch buttons.
    SlotGestures *gestures() const { return m_gestures; }
    PageBar *pageBar() const { return m_pageBar; }

signals:
    /// A click on the launch button of slot.
    void slotClicked(int slot);
    /// The user asks to edit slot in a dialog, to empty it, or to swap two slots.
    void editRequested(int slot);
    void emptyRequested(int slot);
    void swapRequested(int slot, int otherSlot);
    /// Another page is shown, or the number of pages changed.
    void pageChanged(int page);
    void pageCountChanged(int count);

protected:
    void wheelEvent(QWheelEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    LaunchButton *launchButton(int place) const;
    QString unnamedCaption(int slot) const;
    void countChanged();
    void describe();

    QButtonGroup *m_buttons;
    // By place, from 1: the group finds a button by id only by walking all of them.
    std::array<LaunchButton *, SlotCount + 1> m_slots{};
    SlotGestures *m_gestures;
    PageBar *m_pageBar;
    const SlotList *m_names = nullptr;
    const SlotList *m_launches = nullptr;
    int m_page = 1;
    int m_offset = 0;
    int m_pageCount = 1;
    int m_wheel = 0;
    // The captions of pages when they were last left: copies, as the shown ones are.
    QHash<int, QStringList> m_leftCaptions;
    bool m_blankUnnamed = false;
};

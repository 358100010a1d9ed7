#pragma once

#include <QObject>
#include <QPointer>

class CatalogReader;
class LaunchBoard;
class LaunchFeedback;
class SlotList;

/// Edits slots where they are: a slot's name and launch string are replaced in place, so that no
/// other slot moves. A list too short for a slot is first filled up with empty entries. The
/// button's caption follows at once; the lists are saved as after any other edit.
class SlotEditor : public QObject {
    Q_OBJECT

public:
    /// Also takes programs dropped onto the board's launch buttons.
    SlotEditor(LaunchBoard *board, SlotList *names, SlotList *launches, QObject *parent = nullptr);

    /// Sets slot (from 1, on any page) to name and launchString.
    void setSlot(int slot, const QString &name, const QString &launchString);
    /// Opens the button editor for slot; only its OK changes the slot.
    void edit(int slot);
    /// Sets both entries of slot to the empty text: the button then starts nothing.
    void empty(int slot);
    /// Whether emptying slot would change nothing: no name, no launch string, no caption.
    bool isEmpty(int slot) const;
    /// Exchanges the entries of two slots in both lists, and their captions.
    void swap(int slot, int otherSlot);
    /// A read of the list files begins (true) or ends (false). Meanwhile an edit of a slot that
    /// a list does not reach yet is refused, saying why at the button: the read would append
    /// the slot's own entries after the ones the edit filled in.
    void setListsReading(bool reading);
    /// The installed programs that the button editor offers; it reads them itself without.
    void setCatalog(CatalogReader *catalog) { m_catalog = catalog; }

private:
    bool refusedDuringRead(int slot, int otherSlot = 0);

    CatalogReader *m_catalog = nullptr;
    LaunchBoard *m_board;
    SlotList *m_names;
    SlotList *m_launches;
    bool m_reading = false;
    QPointer<LaunchFeedback> m_feedback;
};

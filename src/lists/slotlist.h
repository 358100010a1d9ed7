#pragma once

#include "entrystore.h"

#include <QListView>

class EntryListModel;
class ListHistory;

/// One change to a list's entries: from position on, the entries before were replaced by the
/// entries after. Appending, removing, replacing and emptying are all of this form, and the
/// change holds only the entries it touched, packed as the list keeps them.
struct ListEdit {
    int position = 0;
    EntryStore before;
    EntryStore after;
};

/// A one-line list box showing one list of the slot table: the names or the launch strings.
/// Its model is the list's only store, and what reads the entries reads them there; its
/// selection model holds the list's selection. Whatever its height, it shows exactly one entry:
/// each row is as tall as the box.
class SlotList : public QListView {
    Q_OBJECT

public:
    /// Positions are 16-bit signed numbers, so a list never holds more entries than this.
    static constexpr int MaxEntries = 32767;

    explicit SlotList(QWidget *parent = nullptr);

    int count() const;
    /// The entry at position, or the empty text when the list has no such position.
    QString entry(int position) const;
    /// Every entry, each one decoded: for a few entries, read entryModel() instead.
    QStringList entries() const;
    /// The entries themselves.
    const EntryListModel *entryModel() const { return m_model; }

    /// Appends text as the last entry; fails on a full list. The selection stays.
    bool append(const QString &text);
    /// Appends as many of texts as the list has room for and returns how many that was.
    int append(const QStringList &texts);
    /// Removes the entry at position; fails, changing nothing, when there is none.
    bool remove(int position);
    void removeAll();
    /// Replaces the entry at position with text in place; a list too short for position is
    /// first filled up with empty entries. No other entry moves, the selection stays and no
    /// selectionClicked() is raised. Fails, changing nothing, for a position below 0 or one
    /// the list cannot hold.
    bool setEntry(int position, const QString &text);

    /// Position of the selected entry, or -1 when none is selected.
    int selection() const;
    /// Selects the entry at position and raises selectionClicked(); fails, changing nothing
    /// and raising nothing, when the list has no such position.
    bool select(int position);

    /// Makes edit again (forward) or takes it back, raising no selectionClicked(); the list
    /// must stand as the edit left it (forward: as it found it).
    void apply(const ListEdit &edit, bool forward);
    /// Puts the selection back at position, or takes it away for -1. A selection that moves
    /// raises selectionClicked(), as select() does; taking it away raises nothing.
    void restoreSelection(int position);

    /// The history that records this list's edits, if any.
    ListHistory *history() const { return m_history; }
    /// Set by the history itself, which takes itself away again when it goes.
    void setHistory(ListHistory *history) { m_history = history; }

signals:
    /// Raised on every change of the selection by the user, and by select(); never by
    /// appending or removing entries.
    void selectionClicked();
    /// Raised after every change of the entries, with what changed.
    void edited(const ListEdit &edit);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void updateGeometries() override;

private:
    void onSelectionChanged();

    EntryListModel *m_model;
    ListHistory *m_history = nullptr;
    int m_quiet = 0;
    int m_rowHeight = -1;
};

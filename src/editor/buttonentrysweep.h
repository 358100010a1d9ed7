#pragma once

#include <QObject>

class ListStore;

/// Removes the buttons' own entry files that nothing names any more, each time the lists are
/// saved. A file stays while either list, a step of the undo history or a list file on disk
/// (the data pair or the backups) names it: an undo then always finds the entry it brings back,
/// and loading any saved list finds every entry it names. Only the folder beside the store's
/// list files is swept.
class ButtonEntrySweep : public QObject {
    Q_OBJECT

public:
    /// Sweeps after each write of store's lists.
    explicit ButtonEntrySweep(ListStore *store, QObject *parent = nullptr);

    /// Removes the unnamed files now, passing over the list files at skipped, which are known
    /// to hold what the lists hold; how many went.
    int sweep(const QStringList &skipped = {});

private:
    ListStore *m_store;
};

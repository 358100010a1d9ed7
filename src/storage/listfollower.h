#pragma once

#include <QObject>
#include <QStringList>
#include <QTimer>

class LaunchBoard;
class ListStore;
class QFileSystemWatcher;
class UnsavedChanges;

/// Follows the names file and the launch file on disk. When another program changes them and
/// the lists hold no unsaved edit, the lists are read again, as at start-up, and the captions
/// follow; otherwise, or when a file was deleted or replaced by something that is not a file,
/// the change is only told. The window's own writes are no change. Changes close together are
/// taken as one, and a file that another program is still writing is looked at once it is done.
class ListFollower : public QObject {
    Q_OBJECT

public:
    /// How long changes wait for more before they are looked at.
    static constexpr int SettleMs = 300;

    ListFollower(ListStore *store, UnsavedChanges *changes, LaunchBoard *board,
                 QObject *parent = nullptr);

    /// Replaces both lists with what the files at the two paths hold, as one step of the lists'
    /// history, through the read of start-up; the captions follow, and each selection stays
    /// with its entry where the entry is still found.
    void readAgain(const QString &namesPath, const QString &launchesPath);
    /// Reads the names file and the launch file again.
    void readFilesAgain();
    /// Takes the files as they are now as seen: the window's lists are kept.
    void keepMine();
    /// Looks at the files now rather than after the next change.
    void check();
    /// Watches the folder and the files that exist now; a first write creates the folder.
    void watch();

signals:
    /// The lists were read again because fileNames changed on disk.
    void readAgainFromDisk(const QStringList &fileNames);
    /// fileNames changed on disk, or were deleted, while the lists hold unsaved edits; nothing
    /// was read.
    void changedOnDisk(const QStringList &fileNames, bool deleted);

private:
    ListStore *m_store;
    UnsavedChanges *m_changes;
    LaunchBoard *m_board;
    QFileSystemWatcher *m_watcher;
    QTimer m_settle;
    QTimer m_unfinished;
    bool m_checkAfterRead = false;
};

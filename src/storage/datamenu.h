#pragma once

#include <QMenu>

class LaunchBoard;
class ListStore;

/// The Data menu: moves both lists between the window and the names and launch files.
class DataMenu : public QMenu {
    Q_OBJECT

public:
    DataMenu(ListStore *store, LaunchBoard *board, QWidget *parent = nullptr);

    /// Appends both files to the lists.
    void load();
    /// Empties both lists and deletes the data files.
    void clear();
    /// Writes both lists to their files. False when they were not written: a read runs, the
    /// user chose not to overwrite files changed on disk, or a write failed.
    bool save();
    /// Writes both lists and captions the buttons from the names.
    void update();
    /// Writes both lists and, when both writes succeeded, asks for the window to close.
    void exit();

    /// The item that saves, for a shortcut of its own.
    QAction *saveAction() const { return m_save; }

signals:
    /// Some files could not be written: one line for each, naming it and the reason.
    void writeFailed(const QStringList &failures);
    /// A write was not made: the files changed on disk and the user chose not to overwrite them.
    void writeDeclined();
    void exitRequested();
    /// An item ran that may have read, written or deleted the list files.
    void filesTouched();
    /// Clear emptied both lists and deleted the files.
    void cleared();

private:
    bool mayWrite();
    QStringList writeBoth() const;
    // True when there are no failures.
    bool report(const QStringList &failures);

    ListStore *m_store;
    LaunchBoard *m_board;
    QAction *m_save = nullptr;
};

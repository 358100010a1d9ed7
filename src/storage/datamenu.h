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
    /// Writes both lists to their files.
    void save();
    /// Writes both lists and captions the buttons from the names.
    void update();
    /// Writes both lists and, when both writes succeeded, asks for the window to close.
    void exit();

signals:
    /// Some files could not be written: one line for each, naming it and the reason.
    void writeFailed(const QStringList &failures);
    /// A write was not made: the files changed on disk and the user chose not to overwrite them.
    void writeDeclined();
    void exitRequested();

private:
    bool mayWrite();
    QStringList writeBoth() const;
    void report(const QStringList &failures);

    ListStore *m_store;
    LaunchBoard *m_board;
};

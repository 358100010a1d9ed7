#pragma once

#include <QMenu>

class ListStore;

/// The Backups menu: copies both lists to the backup files and appends them back.
class BackupsMenu : public QMenu {
    Q_OBJECT

public:
    explicit BackupsMenu(ListStore *store, QWidget *parent = nullptr);

    /// Appends both backup files to the lists.
    void load();
    /// Writes both lists to the backup files.
    void save();

signals:
    /// Some files could not be written: one line for each, naming it and the reason.
    void writeFailed(const QStringList &failures);

private:
    ListStore *m_store;
};

#pragma once

#include <QMenu>

/// The Backups menu: copies both lists to the backup files and appends them back.
class BackupsMenu : public QMenu {
    Q_OBJECT

public:
    explicit BackupsMenu(QWidget *parent = nullptr);
};

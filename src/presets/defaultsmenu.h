#pragma once

#include <QMenu>

/// The Defaults menu: empties the table, fills in default names, refreshes the captions.
class DefaultsMenu : public QMenu {
    Q_OBJECT

public:
    explicit DefaultsMenu(QWidget *parent = nullptr);
};

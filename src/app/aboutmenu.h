#pragma once

#include <QMenu>

/// The About menu: how to use the window, and the product box.
class AboutMenu : public QMenu {
    Q_OBJECT

public:
    explicit AboutMenu(QWidget *parent = nullptr);
};

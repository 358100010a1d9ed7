#pragma once

#include <QMenu>

/// The Data menu: moves both lists between the window and the list files.
class DataMenu : public QMenu {
    Q_OBJECT

public:
    explicit DataMenu(QWidget *parent = nullptr);
};

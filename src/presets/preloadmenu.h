#pragma once

#include <QMenu>

/// The PreLoad menu: appends a ready-made set of programs to both lists.
class PreLoadMenu : public QMenu {
    Q_OBJECT

public:
    explicit PreLoadMenu(QWidget *parent = nullptr);
};

#pragma once

#include <QMenu>

class SlotList;

/// The PreLoad menu: appends a ready-made set of programs to both lists, each list on its own.
class PreLoadMenu : public QMenu {
    Q_OBJECT

public:
    PreLoadMenu(SlotList *names, SlotList *launches, QWidget *parent = nullptr);

    /// Appends the four names of the preset to the name list and its four launch strings to the
    /// launch list.
    void appendPreset();

private:
    SlotList *m_names;
    SlotList *m_launches;
};

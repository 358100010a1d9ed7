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
    /// A read of the list files begins (true) or ends (false). Meanwhile the preset is not
    /// offered: the read would append the rest of each file after it, pairing names and launch
    /// strings of different slots.
    void setListsReading(bool reading);

private:
    QAction *m_preset;
    bool m_reading = false;
    SlotList *m_names;
    SlotList *m_launches;
};

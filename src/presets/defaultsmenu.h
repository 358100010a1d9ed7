#pragma once

#include <QMenu>

class LaunchBoard;
class SlotList;

/// The Defaults menu: empties the table, fills in default names, refreshes the captions. It works
/// on the lists and captions only, never on a list file.
class DefaultsMenu : public QMenu {
    Q_OBJECT

public:
    DefaultsMenu(SlotList *names, SlotList *launches, LaunchBoard *board,
                 QWidget *parent = nullptr);

    /// Empties both lists and blanks the captions of all launch buttons.
    void clearAll();
    /// Makes the name list "Button 1" to "Button 88" and selects the first.
    void defaultNames();
    /// Captions the launch buttons from the name list.
    void refresh();
    /// A read of the list files begins (true) or ends (false). Meanwhile the items that change
    /// the lists are disabled: the read would append the rest of each file after what they left.
    void setListsReading(bool reading);

private:
    SlotList *m_names;
    SlotList *m_launches;
    LaunchBoard *m_board;
    QList<QAction *> m_listCommands;
    bool m_reading = false;
};

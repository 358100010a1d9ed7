#pragma once

#include <QGroupBox>
#include <QPointer>

class LaunchFeedback;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class SlotList;

/// The Data Input panel: the entry box, the buttons that edit a list, and the choice of the list
/// they edit, the name list or the launch list.
class DataInputPanel : public QGroupBox {
    Q_OBJECT

public:
    DataInputPanel(SlotList *names, SlotList *launches, QWidget *parent = nullptr);

    QLineEdit *entryBox() const { return m_entry; }
    /// The entry box, then the panel's buttons and options, in the order Tab visits them.
    QList<QWidget *> tabOrder() const;

    /// Appends the entry box's text to the chosen list and empties the box; a full list takes
    /// nothing and the text stays in the box.
    void add();
    /// Removes the chosen list's selected entry.
    void deleteSelected();
    /// Copies the chosen list's selected entry into the entry box.
    void edit();
    /// Empties the chosen list.
    void clearAll();
    /// A read of the list files begins (true) or ends (false). Meanwhile Add, Delete and Clear
    /// All are refused, saying why at the control used: the read appends the rest of each file
    /// after whatever the list holds, so an entry added or removed meanwhile would move every
    /// later entry to another slot than its partner in the other list.
    void setListsReading(bool reading);

private:
    SlotList *target() const;
    bool refusedDuringRead(QWidget *control);
    void setCaptions(const QString &caption);

    SlotList *m_names;
    SlotList *m_launches;
    QLabel *m_heading;
    QLineEdit *m_entry;
    QPushButton *m_add;
    QPushButton *m_delete;
    QPushButton *m_edit;
    QPushButton *m_clear;
    QPushButton *m_clearAll;
    QPushButton *m_rev;
    QRadioButton *m_namesOption;
    QRadioButton *m_launchesOption;
    bool m_reading = false;
    QPointer<LaunchFeedback> m_feedback;
};

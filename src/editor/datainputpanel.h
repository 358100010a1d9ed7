#pragma once

#include <QGroupBox>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

/// The Data Input panel: the entry box, the buttons that edit a list, and the choice of list.
class DataInputPanel : public QGroupBox {
    Q_OBJECT

public:
    explicit DataInputPanel(QWidget *parent = nullptr);

    QLineEdit *entryBox() const { return m_entry; }

private:
    QLabel *m_heading;
    QLineEdit *m_entry;
    QPushButton *m_add;
    QPushButton *m_delete;
    QPushButton *m_edit;
    QPushButton *m_clear;
    QPushButton *m_clearAll;
    QPushButton *m_rev;
    QRadioButton *m_names;
    QRadioButton *m_launches;
};

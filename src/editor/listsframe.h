#pragma once

#include <QGroupBox>

class QLabel;
class QLineEdit;
class SlotList;

/// The frame that shows the two lists of the slot table, each with its index box: the 1-based
/// position of the list's selection, brought up to date on every change of that selection.
class ListsFrame : public QGroupBox {
    Q_OBJECT

public:
    explicit ListsFrame(QWidget *parent = nullptr);

    SlotList *names() const { return m_names; }
    SlotList *launches() const { return m_launches; }
    QLineEdit *namesIndex() const { return m_namesIndex; }
    QLineEdit *launchesIndex() const { return m_launchesIndex; }

private:
    QLabel *m_namesHeading;
    SlotList *m_names;
    QLineEdit *m_namesIndex;
    QLabel *m_launchesHeading;
    SlotList *m_launches;
    QLineEdit *m_launchesIndex;
};

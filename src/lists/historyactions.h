#pragma once

#include <QList>
#include <QObject>

class ListHistory;
class QAction;
class QLineEdit;

/// Undo and redo of a ListHistory as two actions, for keys and menus: Ctrl+Z and Ctrl+Shift+Z
/// besides the platform's keys, named after the step they take back or bring again, and off
/// while the lists are read.
class HistoryActions : public QObject {
    Q_OBJECT

public:
    explicit HistoryActions(ListHistory *history, QObject *parent = nullptr);

    QAction *undo() const { return m_undo; }
    QAction *redo() const { return m_redo; }
    QList<QAction *> actions() const { return {m_undo, m_redo}; }

    /// Lets edit keep the keys for its own undo and redo of typing; once it has none left, the
    /// keys reach the actions.
    void shareKeysWith(QLineEdit *edit);

public slots:
    /// While the lists are read, both actions are off.
    void setReading(bool reading);
    /// Brings the actions' texts and states up to date with the history.
    void update();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ListHistory *m_history;
    QAction *m_undo;
    QAction *m_redo;
    QLineEdit *m_edit = nullptr;
    bool m_reading = false;
};

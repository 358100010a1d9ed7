#pragma once

#include <QHash>
#include <QObject>

class LaunchBoard;
class QWidget;

/// The keyboard on the launch board: the whole grid is one stop of the Tab key, at the button
/// that last had the focus; the arrow keys move the focus through the grid; Enter starts the
/// focused button as Space does; typing a letter finds a button; Page Up and Page Down show the
/// previous and the next page, and Ctrl+Page Up and Ctrl+Page Down do so anywhere in the window.
class BoardKeys : public QObject {
    Q_OBJECT

public:
    explicit BoardKeys(LaunchBoard *board);

    /// The button that Tab stops at.
    QWidget *tabStop() const;

signals:
    /// A letter or digit was typed on the grid, or '/' (text then empty): find a button.
    void findRequested(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setTabStop(int slot);
    void move(int slot, int key);

    LaunchBoard *m_board;
    int m_tabStop = 1;
    QHash<const QObject *, int> m_slots;
};

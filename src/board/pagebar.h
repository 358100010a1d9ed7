#pragma once

#include <QWidget>

class LaunchBoard;
class QLabel;
class QToolButton;

/// "‹ 2 / 5 ›" at the top right of the launch board, on its frame's line: the arrows show the
/// previous and the next page, and a launch button dropped on one moves to that page.
class PageBar : public QWidget {
    Q_OBJECT

public:
    explicit PageBar(LaunchBoard *board);

    void setPage(int page, int count);
    QToolButton *previousArrow() const { return m_previous; }
    QToolButton *nextArrow() const { return m_next; }
    QString text() const;

signals:
    void pageRequested(int page);
    /// A launch button's slot was dropped on an arrow: it goes to page.
    void moveRequested(int slot, int page);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int targetPage(QObject *arrow) const;

    LaunchBoard *m_board;
    QToolButton *m_previous;
    QLabel *m_label;
    QToolButton *m_next;
    int m_page = 1;
    int m_count = 1;
};

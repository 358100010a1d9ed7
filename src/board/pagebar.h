#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QToolButton;
class SlotGestures;

/// "‹ 2 / 5 ›" at the top right of the launch board, on its frame's line: the arrows show the
/// previous and the next page, and a launch button dropped on one moves to that page.
class PageBar : public QWidget {
    Q_OBJECT

public:
    /// Stands on board's frame line; gestures tells which button a drag carries, and hasRoom
    /// whether a page has an empty slot to take it.
    PageBar(QWidget *board, const SlotGestures *gestures, std::function<bool(int page)> hasRoom);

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

    const SlotGestures *m_gestures;
    std::function<bool(int page)> m_hasRoom;
    QToolButton *m_previous;
    QLabel *m_label;
    QToolButton *m_next;
    int m_page = 1;
    int m_count = 1;
};

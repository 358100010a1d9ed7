#pragma once

#include <QFrame>
#include <QTimer>

#include <functional>

class QHBoxLayout;
class QLabel;
class QMainWindow;

/// A line of text across the bottom of a main window, below its central widget, with buttons
/// for the answers it offers. It never takes the focus from where the user works and never
/// waits: the window goes on as before, and the bar goes when answered, closed, replaced or
/// its time is up.
class MessageBar : public QFrame {
    Q_OBJECT

public:
    /// Shows at the bottom of window, covering no control: over the part of the central widget
    /// that spare() gives as free of controls (none unless set), and below the central widget
    /// for the rest of its height, by which the window grows while the bar shows, as far as the
    /// screen has room below it; what the screen has no room for the central widget gives.
    explicit MessageBar(QMainWindow *window);

    /// Sets how many pixels at the bottom of the window's central widget hold no control.
    void setSpare(std::function<int()> spare) { m_spare = std::move(spare); }

    /// Shows text with one button per answer, replacing whatever the bar showed. An answer's
    /// action runs after the bar has gone. A timeout of 0 keeps the bar until it is answered.
    void showMessage(const QString &text,
                     const QList<std::pair<QString, std::function<void()>>> &answers = {},
                     int timeoutMs = 0);
    QString text() const;
    /// Clicks the answer shown with text; false when there is none.
    bool answer(const QString &text);
    /// Takes the bar away, as its close button does.
    void dismiss();

signals:
    void dismissed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();
    void makeRoom();
    void giveRoomBack();
    void keepClear();

    QMainWindow *m_window;
    std::function<int()> m_spare;
    // The part of the bar over the central widget.
    int m_over = 0;
    QLabel *m_text;
    QHBoxLayout *m_answers;
    QTimer m_timeout;
    // The height the window grew by for the bar, given back when it goes.
    int m_grown = 0;
    bool m_showing = false;
};

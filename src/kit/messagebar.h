#pragma once

#include <QFrame>
#include <QTimer>

#include <functional>

class QHBoxLayout;
class QLabel;

/// A line of text across the top of a window's client area, over what is there, with buttons
/// for the answers it offers. It never takes the focus from where the user works and never
/// waits: the window goes on as before, and the bar goes when answered, closed, replaced or
/// its time is up.
class MessageBar : public QFrame {
    Q_OBJECT

public:
    /// Lies over the top of parent and follows its width.
    explicit MessageBar(QWidget *parent);

    /// Shows text with one button per answer, replacing whatever the bar showed. An answer's
    /// action runs after the bar has gone. A timeout of 0 keeps the bar until it is answered.
    void showMessage(const QString &text,
                     const QList<std::pair<QString, std::function<void()>>> &answers = {},
                     int timeoutMs = 0);
    QString text() const;
    /// Clicks the answer shown with text; false when there is none.
    bool answer(const QString &text);

signals:
    void dismissed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void dismiss();
    void place();

    QLabel *m_text;
    QHBoxLayout *m_answers;
    QTimer m_timeout;
};

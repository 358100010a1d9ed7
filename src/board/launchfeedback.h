#pragma once

#include <QLabel>
#include <QPointer>
#include <QTimer>

/// A small balloon that tells, at the clicked launch button, why nothing was started. It never
/// takes the focus or a click, and goes away by itself after a few seconds, when the window
/// moves, hides or loses activation, or when dismissed. Assistive technology finds it as a tool
/// tip of the application.
class LaunchFeedback : public QLabel {
    Q_OBJECT

public:
    /// owner is the window whose buttons the balloon points at.
    explicit LaunchFeedback(QWidget *owner);

    /// Shows message at anchor, replacing any message shown before.
    void showAt(QWidget *anchor, const QString &message);
    /// Hides the balloon at once, if it is shown.
    void dismiss();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Longer messages stay longer, within a few seconds.
    static int displayMs(const QString &message);
    void place(QWidget *anchor);

    QTimer m_expiry;
    QPointer<QWidget> m_watchedWindow;
};

/*
 * Shows a message in a frameless tooltip window beside a button. Each call to showAt reuses the
 * same label: it sets the text, sizes and places the label, watches the anchor's window through an
 * event filter, then starts the expiry timer. The timer and the filter both end in dismiss, so
 * either one can take the balloon down.
 */
#include "launchfeedback.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QScreen>

#include <algorithm>

namespace {

constexpr int MaxWidthPx = 420;
constexpr int GapPx = 2;

QAccessibleInterface *feedbackInterface(const QString &className, QObject *object)
{
    // Null for other classes leaves them to Qt's remaining factories.
    if (className == QLatin1String("LaunchFeedback") && object && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::ToolTip);
    return nullptr;
}

} // namespace

LaunchFeedback::LaunchFeedback(QWidget *owner)
    : QLabel(owner, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus |
                        Qt::WindowTransparentForInput)
{
    // The factory is global to the process, so the static initialiser installs it once however
    // many balloons are made.
    static const bool registered = [] {
        QAccessible::installFactory(feedbackInterface);
        return true;
    }();
    Q_UNUSED(registered);

    setObjectName(QStringLiteral("LaunchFeedback"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    // Markup in a message, such as a program's name holding "<b>", is shown literally.
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setMargin(4);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setForegroundRole(QPalette::ToolTipText);
    setBackgroundRole(QPalette::ToolTipBase);
    setAutoFillBackground(true);
    setMaximumWidth(MaxWidthPx);

    m_expiry.setSingleShot(true);
    connect(&m_expiry, &QTimer::timeout, this, &LaunchFeedback::dismiss);
}

int LaunchFeedback::displayMs(const QString &message)
{
    // The length is capped before the cast, so int cannot overflow. 20 characters give 3200,
    // raised to 4000 ms; 100 give 8000; 134 or more give 10000.
    return std::clamp(2000 + 60 * int(std::min<qsizetype>(message.size(), 1000)), 4000, 10000);
}

void LaunchFeedback::showAt(QWidget *anchor, const QString &message)
{
    if (!anchor)
        return;
    setText(message);
    setAccessibleName(message);
    // place reads width() and height(), so the label must have its new size first.
    adjustSize();
    place(anchor);

    QWidget *window = anchor->window();
    // One window is watched at a time; the pointer is null if the earlier one was destroyed.
    if (m_watchedWindow != window) {
        if (m_watchedWindow)
            m_watchedWindow->removeEventFilter(this);
        m_watchedWindow = window;
        window->installEventFilter(this);
    }
    show();
    raise();
    // Starting a running timer restarts it, so a replacing message gets its full time.
    m_expiry.start(displayMs(message));
}

void LaunchFeedback::dismiss()
{
    m_expiry.stop();
    hide();
}

bool LaunchFeedback::eventFilter(QObject *watched, QEvent *event)
{
    // A balloon left behind by its window would point at nothing.
    if (watched == m_watchedWindow && isVisible()) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Hide:
        case QEvent::Close:
        case QEvent::WindowStateChange:
        case QEvent::WindowDeactivate:
            dismiss();
            break;
        default:
            break;
        }
    }
    // The event is only observed and still reaches the window.
    return QLabel::eventFilter(watched, event);
}

void LaunchFeedback::place(QWidget *anchor)
{
    // Above the button, where the pointer's own tooltip, shown below it, does not cover it.
    const QRect button(anchor->mapToGlobal(QPoint(0, 0)), anchor->size());
    QPoint at(button.center().x() - width() / 2, button.top() - height() - GapPx);
    const QScreen *screen = anchor->screen();
    if (screen) {
        const QRect available = screen->availableGeometry();
        if (at.y() < available.top())
            at.setY(button.bottom() + 1 + GapPx);
        // The inner max keeps the upper bound from falling below the lower, which std::clamp
        // requires, when the balloon is wider than the screen.
        at.setX(std::clamp(at.x(), available.left(),
                           std::max(available.left(), available.right() + 1 - width())));
    }
    move(at);
}

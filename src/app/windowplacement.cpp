#include "windowplacement.h"

#include "layout.h"
#include "windowstate.h"

#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QScreen>
#include <QWindowStateChangeEvent>

#include <optional>

namespace {

// How soon after the window appears a size it is given counts as the compositor's own choice.
constexpr int ImposedWithinMs = 1000;

// Wayland keeps windows' positions to itself: only the size is kept there.
bool positionsKept()
{
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

// The screen the user is at: the one that holds the pointer, where the window system tells.
QScreen *pointerScreen()
{
    QScreen *screen = positionsKept() ? QGuiApplication::screenAt(QCursor::pos()) : nullptr;
    return screen ? screen : QGuiApplication::primaryScreen();
}

QList<QRect> availableAreas()
{
    QList<QRect> areas;
    // The pointer's screen first: a window kept without a position, or on a screen that is no
    // longer there, goes there.
    QScreen *first = pointerScreen();
    areas.append(first->availableGeometry());
    for (const QScreen *screen : QGuiApplication::screens())
        if (screen != first)
            areas.append(screen->availableGeometry());
    return areas;
}

} // namespace

WindowPlacement::WindowPlacement(QMainWindow *window, QSize designSize)
    : QObject(window)
    , m_window(window)
    , m_design(designSize)
{
    window->installEventFilter(this);
}

void WindowPlacement::show()
{
    m_showing = true;
    const bool maximized = place();
    if (maximized)
        m_window->showMaximized();
    else
        m_window->show();
    m_showing = false;
}

bool WindowPlacement::place()
{
    m_shown = true;
    if (const std::optional<bool> maximized = placeAsKept())
        return *maximized;
    // Before the window is first shown its frame is not known: a title bar of a usual height
    // stands in for it where the window system draws one, and the fit is checked again once the
    // window is up.
    const QString platform = QGuiApplication::platformName();
    const bool framed =
        platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
    const QMargins frame =
        m_window->isVisible() || !framed ? frameMargins() : QMargins(6, 38, 6, 6);
    const QMargins menu(0, m_window->menuBar()->sizeHint().height(), 0, 0);
    const Layout::Fit fit =
        Layout::fit(m_design, frame + menu, pointerScreen()->availableGeometry());
    m_window->setGeometry(fit.frame.marginsRemoved(frame));
    m_asked = m_window->size();
    return false;
}

std::optional<bool> WindowPlacement::placeAsKept()
{
    if (m_file.isEmpty())
        return std::nullopt;
    const std::optional<WindowState::Place> kept = WindowState(m_file).read();
    if (!kept)
        return std::nullopt;
    // The frame as assumed before the first show; checked again once the window is up.
    const QMargins frame(6, 38, 6, 6);
    // Where the user is now counts more than where the window was: kept on another screen, it
    // comes centred onto the pointer's, at its kept size.
    const QRect pointerArea = pointerScreen()->geometry();
    const bool positioned = kept->positioned && positionsKept() &&
                            pointerArea.contains(kept->geometry.marginsAdded(frame).center());
    const QRect geometry =
        WindowState::placeOn(kept->geometry, positioned, frame, availableAreas(),
                             m_window->minimumSizeHint().expandedTo(m_window->minimumSize()));
    m_placed = true;
    m_window->setGeometry(geometry);
    m_asked = geometry.size();
    return kept->maximized;
}

bool WindowPlacement::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window)
        return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::Show)
        m_shownAt.start();
    // A size the compositor gives the window as it appears is a layout's, as a tiling one's: no
    // user resizes a window that fast.
    if (event->type() == QEvent::Resize && event->spontaneous() && !positionsKept() &&
        m_shownAt.isValid() && !m_shownAt.hasExpired(ImposedWithinMs) && m_asked.isValid() &&
        m_window->size() != m_asked && m_window->windowState() == Qt::WindowNoState)
        m_sizeImposed = true;
    if (event->spontaneous())
        return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::Show && !m_showing) {
        // Shown for the first time by someone else, as a window started in the background is:
        // placed as show() would, though not maximized where it was kept so.
        if (!m_shown)
            place();
        else
            moveToPointerScreen();
    } else if (event->type() == QEvent::WindowStateChange && m_shown) {
        const auto *change = static_cast<QWindowStateChangeEvent *>(event);
        if ((change->oldState() & Qt::WindowMinimized) && !m_window->isMinimized())
            moveToPointerScreen();
    }
    return QObject::eventFilter(watched, event);
}

void WindowPlacement::moveToPointerScreen()
{
    if (!positionsKept() || m_window->isMaximized() || m_window->isFullScreen())
        return;
    const QMargins frame = frameMargins();
    const QRect outer = m_window->geometry().marginsAdded(frame);
    const QRect available = pointerScreen()->availableGeometry();
    if (available.contains(outer.center()))
        return;
    // The screen it was on may be gone, or the user is at another: the window comes to the
    // user at the size it has, as far as the screen holds it.
    QRect moved(QPoint(), outer.size().boundedTo(available.size()));
    moved.moveCenter(available.center());
    m_window->setGeometry(moved.marginsRemoved(frame));
}

void WindowPlacement::keep()
{
    if (m_file.isEmpty())
        return;
    // A maximized window keeps where it goes back to as well.
    const bool maximized = m_window->isMaximized();
    QRect normal =
        maximized || m_window->isFullScreen() ? m_window->normalGeometry() : m_window->geometry();
    // The size a tiling layout gave the window is not one the user chose.
    if (m_sizeImposed && m_asked.isValid())
        normal.setSize(m_asked);
    WindowState state(m_file);
    // Nothing to tell the user about: the next start opens centred instead.
    state.write({normal.isValid() ? normal : m_window->geometry(), maximized, positionsKept()});
}

QMargins WindowPlacement::frameMargins() const
{
    const QRect outer = m_window->frameGeometry();
    const QRect inner = m_window->geometry();
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom()};
}

void WindowPlacement::keepOnScreen()
{
    if (m_window->isMaximized() || m_window->isFullScreen() || !m_window->isVisible())
        return;
    // Where the window system chose the size itself, the window takes it as it is.
    if (m_sizeImposed)
        return;
    const QMargins frame = frameMargins();
    if (m_placed) {
        // Kept where the user left it, as far as the real frame lets it stay on the screen.
        const QRect placed = WindowState::placeOn(m_window->geometry(), positionsKept(), frame,
                                                  availableAreas(), m_window->minimumSize());
        if (placed != m_window->geometry())
            m_window->setGeometry(placed);
        return;
    }
    // The real frame may be larger than the one assumed, or smaller, leaving room for the
    // designed size after all.
    const QMargins fixed =
        frame + QMargins(0, m_window->height() - m_window->centralWidget()->height(), 0, 0);
    const QRect available = m_window->screen()->availableGeometry();
    const Layout::Fit fit = Layout::fit(m_design, fixed, available);
    if (fit.frame.size() != m_window->frameGeometry().size() ||
        !available.contains(m_window->frameGeometry()))
        m_window->setGeometry(fit.frame.marginsRemoved(frame));
}

#include "windowplacement.h"

#include "layout.h"
#include "windowstate.h"

#include <QGuiApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QScreen>

#include <optional>

namespace {

QList<QRect> availableAreas()
{
    QList<QRect> areas;
    // The primary screen first: a window kept without a position goes there.
    areas.append(QGuiApplication::primaryScreen()->availableGeometry());
    for (const QScreen *screen : QGuiApplication::screens())
        if (screen != QGuiApplication::primaryScreen())
            areas.append(screen->availableGeometry());
    return areas;
}

// Wayland keeps windows' positions to itself: only the size is kept there.
bool positionsKept()
{
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

} // namespace

WindowPlacement::WindowPlacement(QMainWindow *window, QSize designSize)
    : QObject(window)
    , m_window(window)
    , m_design(designSize)
{}

void WindowPlacement::show()
{
    if (showAtKeptPlace())
        return;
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
        Layout::fit(m_design, frame + menu, m_window->screen()->availableGeometry());
    m_window->setGeometry(fit.frame.marginsRemoved(frame));
    m_window->show();
}

bool WindowPlacement::showAtKeptPlace()
{
    if (m_file.isEmpty())
        return false;
    const std::optional<WindowState::Place> kept = WindowState(m_file).read();
    if (!kept)
        return false;
    // The frame as assumed before the first show; checked again once the window is up.
    const QMargins frame(6, 38, 6, 6);
    const bool positioned = kept->positioned && positionsKept();
    const QRect geometry =
        WindowState::placeOn(kept->geometry, positioned, frame, availableAreas(),
                             m_window->minimumSizeHint().expandedTo(m_window->minimumSize()));
    m_placed = true;
    m_window->setGeometry(geometry);
    if (kept->maximized)
        m_window->showMaximized();
    else
        m_window->show();
    return true;
}

void WindowPlacement::keep()
{
    if (m_file.isEmpty())
        return;
    // A maximized window keeps where it goes back to as well.
    const bool maximized = m_window->isMaximized();
    const QRect normal =
        maximized || m_window->isFullScreen() ? m_window->normalGeometry() : m_window->geometry();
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

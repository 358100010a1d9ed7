#include "windowactivator.h"

#include "singleinstance.h"
#include "windowraiser.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdio>

namespace {

// How long the compositor is given to make the window active before the user is told it did not.
constexpr int RaiseWaitMs = 2000;

// Wayland lets a program activate its own window only with a token from whoever started the
// request; a start from a terminal or a key binding of some compositors has none. Where the
// compositor offers a window-management protocol the launcher speaks anyway, the window is
// raised through it as a task bar would; the token is handed on all the same.
class WaylandWindowActivator : public WindowActivator {
public:
    explicit WaylandWindowActivator(std::unique_ptr<WindowRaiser> raiser)
        : m_raiser(std::move(raiser))
    {}

    void activate(QWidget *window, const StartupTokens &tokens) override;
    bool isInFront(const QWidget *window) const override;
    void putAway(QWidget *window) override;

private:
    bool restoresMinimized() const { return m_raiser && m_raiser->restoresMinimized(); }
    void tellIfNotActive(QWidget *window);

    std::unique_ptr<WindowRaiser> m_raiser;
    // Counts activations: only the latest one's outcome is told.
    quint64 m_activations = 0;
};

void WaylandWindowActivator::activate(QWidget *window, const StartupTokens &tokens)
{
    // A window the raiser does not know, or that there is no raiser for, is shown anew: a
    // compositor puts a window that appears in front, and the raiser knows it as the one that
    // appeared.
    const bool known = m_raiser && window->windowHandle() &&
                       m_raiser->isActive(window->windowHandle()).has_value();
    if (!known && window->isVisible() && !isInFront(window))
        window->hide();
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    // Qt's Wayland plugin takes the token from the environment when it asks for activation. It
    // must not stay there: every program the launcher starts would inherit it.
    if (!tokens.activationToken.isEmpty())
        qputenv("XDG_ACTIVATION_TOKEN", tokens.activationToken);
    window->activateWindow();
    qunsetenv("XDG_ACTIVATION_TOKEN");
    if (m_raiser && window->windowHandle())
        m_raiser->raise(window->windowHandle());
    tellIfNotActive(window);
}

bool WaylandWindowActivator::isInFront(const QWidget *window) const
{
    // Qt learns that the window went down or came up only a round trip after the compositor
    // tells the raiser.
    if (m_raiser)
        m_raiser->catchUp();
    const std::optional<bool> active = m_raiser && window->windowHandle()
                                           ? m_raiser->isActive(window->windowHandle())
                                           : std::nullopt;
    if (!active)
        return WindowActivator::isInFront(window);
    return window->isVisible() && !window->isMinimized() && *active;
}

void WaylandWindowActivator::putAway(QWidget *window)
{
    ++m_activations;
    if (restoresMinimized())
        window->showMinimized();
    else
        window->hide();
}

void WaylandWindowActivator::tellIfNotActive(QWidget *window)
{
    const quint64 activation = ++m_activations;
    QTimer::singleShot(RaiseWaitMs, window, [this, window, activation] {
        if (activation != m_activations || !window->isVisible() || window->isActiveWindow())
            return;
        std::fprintf(stderr, "pellumo: %s\n",
                     m_raiser ? "the compositor did not bring the window to the front"
                              : "the compositor did not bring the window to the front: without "
                                "an activation token it lets no program do that");
    });
}

} // namespace

std::unique_ptr<WindowActivator> createWaylandWindowActivator()
{
    return std::make_unique<WaylandWindowActivator>(createWaylandWindowRaiser());
}

#include "windowactivator.h"

#include "singleinstance.h"

#include <QWidget>

bool WindowActivator::isInFront(const QWidget *window) const
{
    return window->isVisible() && !window->isMinimized() && window->isActiveWindow();
}

void WindowActivator::putAway(QWidget *window)
{
    window->showMinimized();
}

namespace {

class QtWindowActivator : public WindowActivator {
public:
    void activate(QWidget *window, const StartupTokens &tokens) override
    {
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
        window->show();
        window->raise();
        // Qt's Wayland plugin takes the token from the environment when it asks for
        // activation. It must not stay there either way: every program the launcher starts
        // would inherit it.
        if (!tokens.activationToken.isEmpty())
            qputenv("XDG_ACTIVATION_TOKEN", tokens.activationToken);
        window->activateWindow();
        qunsetenv("XDG_ACTIVATION_TOKEN");
    }
};

} // namespace

std::unique_ptr<WindowActivator> createQtWindowActivator()
{
    return std::make_unique<QtWindowActivator>();
}

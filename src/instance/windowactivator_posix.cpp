/*
 * Picks the activator at run time, with Qt's own as the fallback.
 */
#include "windowactivator.h"

#include <QGuiApplication>

std::unique_ptr<WindowActivator> createWindowActivator()
{
    // A prefix test, so that "wayland-egl" matches too.
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return createWaylandWindowActivator();
    if (auto x11 = createX11WindowActivator())
        return x11;
    return createQtWindowActivator();
}

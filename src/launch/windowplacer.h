#pragma once

#include "desktopids.h"
#include "placementnotice.h"

#include <QByteArray>
#include <QString>

#include <memory>

/// Brings the first window of a program just started up maximized and in front, through the
/// window system.
class WindowPlacer {
public:
    virtual ~WindowPlacer() = default;

    /// A fresh startup-notification id for the next start, or empty when there is none to give.
    virtual QByteArray nextStartupId() = 0;
    /// Watches for the first top-level window of the program started as process pid from the
    /// file program, which names it where the window system tells no process, to bring it in
    /// front, and maximized when maximize holds.
    virtual void watch(qint64 pid, const QString &program, bool maximize = true) = 0;
    /// Where to tell what the desktop lacks for placing windows; placers that never lack
    /// anything ignore it.
    virtual void setNoticeHandler(PlacementNoticeHandler) {}
    /// Where the desktop ids of a program's entries are found; placers that know windows by
    /// their process alone ignore it.
    virtual void setDesktopIds(DesktopIdsOf) {}
};

/// The placer for the window system that the application runs on, or none where it has none.
std::unique_ptr<WindowPlacer> createWindowPlacer();

/// The placer for X11 windows, on the display named by DISPLAY; none without one.
std::unique_ptr<WindowPlacer> createX11WindowPlacer();
/// The placer for the window-management protocol the Wayland compositor offers; none without
/// one.
std::unique_ptr<WindowPlacer> createWaylandWindowPlacer();
/// The placer for GNOME Shell, through the launcher's shell extension; it finds out on the
/// first start whether the shell and the extension are there.
std::unique_ptr<WindowPlacer> createGnomeWindowPlacer();

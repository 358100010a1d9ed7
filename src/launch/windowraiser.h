#pragma once

#include <memory>
#include <optional>

class QWindow;

/// Brings this program's own window back to the front through the compositor's window-management
/// protocol, where Wayland gives a program no way to raise itself without an activation token.
class WindowRaiser {
public:
    virtual ~WindowRaiser() = default;

    /// Whether a window minimized through Qt can be restored: otherwise it is to be hidden
    /// instead, and shown again.
    virtual bool restoresMinimized() const = 0;
    /// Asks for window, shown or just shown again, to be restored and activated. Its surface may
    /// not have been announced yet: it is asked for once it is.
    virtual void raise(QWindow *window) = 0;
    /// Whether the compositor has window active, as it told last; nothing while it has not told
    /// which of its windows is this one. Qt learns of it later, after a round trip.
    virtual std::optional<bool> isActive(const QWindow *window) const = 0;
    /// Waits until the compositor has told everything so far, so that isActive() is up to date:
    /// a request may arrive before what the compositor said just before it has been read.
    virtual void catchUp() = 0;
};

/// The raiser for the protocol the Wayland compositor offers to this program, made before the
/// program's window is first shown or while it is hidden: KDE's window
/// management, or the foreign-toplevel protocol of wlroots; on GNOME Shell, its launcher
/// extension; none without any of these.
std::unique_ptr<WindowRaiser> createWaylandWindowRaiser();
/// The raiser that asks the launcher's GNOME Shell extension; none without the shell on the
/// session bus.
std::unique_ptr<WindowRaiser> createGnomeWindowRaiser();

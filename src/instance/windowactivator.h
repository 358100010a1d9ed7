#pragma once

#include <memory>

class QWidget;
struct StartupTokens;

/// Brings the window to the front when a later start of the program asks for it, in the way
/// the window system allows a program that the user has just started, and takes it out of sight
/// in a way it can be brought back from.
class WindowActivator {
public:
    virtual ~WindowActivator() = default;

    /// Shows window, restored if minimized or hidden, in front and active; tokens are those the
    /// later start was given.
    virtual void activate(QWidget *window, const StartupTokens &tokens) = 0;
    /// Whether window is shown, not minimized, and the active one: what a toggle takes away.
    virtual bool isInFront(const QWidget *window) const;
    /// Takes window out of sight so that activate() brings it back: minimized, or hidden where
    /// the window system would not restore a minimized window.
    virtual void putAway(QWidget *window);
};

/// The activator for the window system that the application runs on.
std::unique_ptr<WindowActivator> createWindowActivator();

/// Activation through Qt alone: where there is an activation token, Qt hands it to the
/// compositor.
std::unique_ptr<WindowActivator> createQtWindowActivator();

/// The activator that asks an X11 window manager itself; none without an X11 connection.
std::unique_ptr<WindowActivator> createX11WindowActivator();
/// The activator for Wayland compositors, through their window-management protocol where they
/// offer one to the launcher.
std::unique_ptr<WindowActivator> createWaylandWindowActivator();

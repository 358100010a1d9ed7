#pragma once

#include <memory>

class QWidget;
struct StartupTokens;

/// Brings the window to the front when a later start of the program asks for it, in the way
/// the window system allows a program that the user has just started.
class WindowActivator {
public:
    virtual ~WindowActivator() = default;

    /// Shows window, restored if minimized, in front and active; tokens are those the later
    /// start was given.
    virtual void activate(QWidget *window, const StartupTokens &tokens) = 0;
};

/// The activator for the window system that the application runs on.
std::unique_ptr<WindowActivator> createWindowActivator();

/// Activation through Qt alone: where there is an activation token, Qt hands it to the
/// compositor.
std::unique_ptr<WindowActivator> createQtWindowActivator();

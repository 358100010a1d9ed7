#pragma once

#include <QByteArray>

#include <memory>

/// Brings the first window of a program just started up maximized and in front, through the
/// window system.
class WindowPlacer {
public:
    virtual ~WindowPlacer() = default;

    /// A fresh startup-notification id for the next start, or empty when there is none to give.
    virtual QByteArray nextStartupId() = 0;
    /// Watches for the first top-level window of the program started as process pid.
    virtual void watch(qint64 pid) = 0;
};

/// The placer for the window system that the application runs on, or none where it has none.
std::unique_ptr<WindowPlacer> createWindowPlacer();

#pragma once

#include "shortcutwaynames.h"

#include <QString>

#include <memory>

class QProcessEnvironment;
class ShortcutBinder;

/// What the session is, as far as choosing how to register a shortcut goes; read from the
/// environment, or filled in by a test.
struct ShortcutSession {
    /// XDG_CURRENT_DESKTOP, a colon-separated list such as "ubuntu:GNOME".
    QString currentDesktop;
    bool wayland = false;
    bool x11 = false;
    bool sway = false;
    bool hyprland = false;
    /// Whether the desktop portal offers GlobalShortcuts; asked only where it would be used.
    bool portal = false;

    static ShortcutSession fromEnvironment(const QProcessEnvironment &environment);
};

namespace ShortcutWays {

/// The way session expects; empty when there is no desktop session at all.
QString choose(const ShortcutSession &session);
/// The same, asking the desktop portal only where its answer decides.
QString chooseAsking(ShortcutSession session);
/// The binder of way; null for a way this build does not know.
std::unique_ptr<ShortcutBinder> create(const QString &way);

} // namespace ShortcutWays

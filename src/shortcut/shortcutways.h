#pragma once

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

/// The ways a shortcut can be registered, by the names the record keeps.
namespace ShortcutWays {

inline constexpr char Gnome[] = "gnome";
inline constexpr char Cinnamon[] = "cinnamon";
inline constexpr char Mate[] = "mate";
inline constexpr char Kde[] = "kde";
inline constexpr char Portal[] = "portal";
inline constexpr char X11[] = "x11";
inline constexpr char Xfce[] = "xfce";
inline constexpr char Sway[] = "sway";
inline constexpr char Hyprland[] = "hyprland";
/// A desktop with no way of its own: the user binds the command in its settings.
inline constexpr char Other[] = "other";

/// The way session expects; empty when there is no desktop session at all.
QString choose(const ShortcutSession &session);
/// The same, asking the desktop portal only where its answer decides.
QString chooseAsking(ShortcutSession session);
/// The binder of way; null for a way this build does not know.
std::unique_ptr<ShortcutBinder> create(const QString &way);

} // namespace ShortcutWays

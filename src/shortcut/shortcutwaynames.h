#pragma once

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

} // namespace ShortcutWays

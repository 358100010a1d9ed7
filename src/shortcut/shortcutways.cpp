/*
 * Decides from the session's environment how a shortcut is to be registered, and makes the binder
 * for it. fromEnvironment() gathers the signs, choose() turns them into a way by tests in a fixed
 * order, and chooseAsking() brings in the desktop portal where its answer matters. create() takes
 * such a name, whether just chosen or read from a record.
 */
#include "shortcutways.h"

#include "shortcutbinder.h"

#include <QProcessEnvironment>

ShortcutSession ShortcutSession::fromEnvironment(const QProcessEnvironment &environment)
{
    ShortcutSession session;
    session.currentDesktop = environment.value(QStringLiteral("XDG_CURRENT_DESKTOP"));
    // Either sign is enough.
    session.wayland = !environment.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty() ||
                      environment.value(QStringLiteral("XDG_SESSION_TYPE")) == u"wayland";
    // DISPLAY is set under XWayland as well, which is why choose() tests for Wayland before X11.
    session.x11 = !environment.value(QStringLiteral("DISPLAY")).isEmpty();
    session.sway = !environment.value(QStringLiteral("SWAYSOCK")).isEmpty();
    session.hyprland = !environment.value(QStringLiteral("HYPRLAND_INSTANCE_SIGNATURE")).isEmpty();
    return session;
}

namespace ShortcutWays {

QString choose(const ShortcutSession &session)
{
    // The variable is a list: "Budgie:GNOME" becomes "budgie" and "gnome". The names tested below
    // must be lower case to match.
    const QStringList desktops = session.currentDesktop.toLower().split(u':', Qt::SkipEmptyParts);
    const auto is = [&desktops](const char *name) {
        return desktops.contains(QLatin1String(name));
    };
    // Desktops whose settings daemon runs GNOME's media keys, custom keybindings included.
    if (is("x-cinnamon") || is("cinnamon"))
        return QLatin1String(Cinnamon);
    if (is("mate"))
        return QLatin1String(Mate);
    if (is("gnome") || is("unity") || is("budgie"))
        return QLatin1String(Gnome);
    if (is("kde"))
        return QLatin1String(Kde);
    if (is("xfce"))
        return QLatin1String(Xfce);
    // The compositor's own variable counts even when the desktop list does not name it.
    if (session.hyprland || is("hyprland"))
        return QLatin1String(Hyprland);
    if (session.sway || is("sway"))
        return QLatin1String(Sway);
    // On Wayland no program may take a key for itself; under XWayland a grab would fire only
    // while an X11 window has the focus.
    if (session.wayland)
        return QLatin1String(session.portal ? Portal : Other);
    if (session.x11)
        return QLatin1String(X11);
    // Neither display was found. The empty way gets no binder, and set() then reports that there
    // is no desktop session.
    return {};
}

QString chooseAsking(ShortcutSession session)
{
    // The first choice is made as if there were no portal, so only a session that would end as
    // Other asks it. If it offers shortcuts, the second choice gives Portal; in all other cases
    // both choices agree.
    session.portal = false;
    if (choose(session) == QLatin1String(Other))
        session.portal = portalOffersShortcuts();
    return choose(session);
}

std::unique_ptr<ShortcutBinder> create(const QString &way)
{
    if (way == QLatin1String(Portal))
        return createPortalShortcutBinder();
    if (way == QLatin1String(Gnome))
        return createGnomeShortcutBinder();
    if (way == QLatin1String(Cinnamon))
        return createCinnamonShortcutBinder();
    if (way == QLatin1String(Mate))
        return createMateShortcutBinder();
    if (way == QLatin1String(Kde))
        return createKdeShortcutBinder();
    if (way == QLatin1String(Xfce))
        return createXfceShortcutBinder();
    if (way == QLatin1String(X11))
        return createX11ShortcutBinder();
    // These three share a binder, which is told the way.
    if (way == QLatin1String(Sway) || way == QLatin1String(Hyprland) || way == QLatin1String(Other))
        return createConfigLineShortcutBinder(way);
    // A name not listed above, such as one from a damaged record, gives no binder.
    return nullptr;
}

} // namespace ShortcutWays

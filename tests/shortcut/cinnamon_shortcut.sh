#!/usr/bin/env bash
# --shortcut on Cinnamon, against its settings in a private session bus whose dconf writes into
# a temporary home: the custom keybinding (named in custom-list, its binding a list) written
# beside a foreign one, which stays; a taken key refused; none leaves the settings as they were,
# byte for byte.
# Usage: cinnamon_shortcut.sh PELLUMO
set -euo pipefail
program=$1

if [ -z "${PELLUMO_SHORTCUT_WORK:-}" ]; then
    . "$(dirname "$0")/../need.sh"
    need dbus-run-session gsettings dconf
    [ -e /usr/share/glib-2.0/schemas/org.cinnamon.desktop.keybindings.gschema.xml ] || {
        echo "FAIL: Cinnamon's keybinding settings are missing: install Debian's package" \
            "cinnamon-desktop-data (scripts/test installs what the tests need)" >&2
        exit 1
    }
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    mkdir -m 700 "$work/runtime"
    mkdir -p "$work/home" "$work/config" "$work/cache" "$work/data"
    status=0
    HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache \
        XDG_DATA_HOME=$work/data XDG_RUNTIME_DIR=$work/runtime PELLUMO_SHORTCUT_WORK=$work \
        dbus-run-session -- "$0" "$@" || status=$?
    exit $status
fi
work=$PELLUMO_SHORTCUT_WORK
export XDG_CURRENT_DESKTOP=X-Cinnamon GSETTINGS_BACKEND=dconf
unset DISPLAY WAYLAND_DISPLAY SWAYSOCK HYPRLAND_INSTANCE_SIGNATURE
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
schema=org.cinnamon.desktop.keybindings
entry=$schema.custom-keybinding
folder=/org/cinnamon/desktop/keybindings/custom-keybindings

# Another program's binding, as Cinnamon's settings write one.
gsettings set $schema custom-list "['custom0']"
gsettings set $entry:$folder/custom0/ name 'Terminal'
gsettings set $entry:$folder/custom0/ command 'x-terminal-emulator'
gsettings set $entry:$folder/custom0/ binding "['<Primary><Alt>t']"
dconf dump / >"$work/before"

"$program" --shortcut Ctrl+Alt+P >"$work/out" 2>"$work/err" || fail "--shortcut: $(cat "$work/err")"
grep -qx "Registered with Cinnamon's keyboard settings" "$work/out" || fail "told: $(cat "$work/out")"
list=$(gsettings get $schema custom-list)
[ "$list" = "['custom0', 'pellumo']" ] || fail "the list is $list"
[ "$(gsettings get $entry:$folder/pellumo/ binding)" = "['<Control><Alt>p']" ] ||
    fail "binding $(gsettings get $entry:$folder/pellumo/ binding)"
[ "$(gsettings get $entry:$folder/pellumo/ command)" = "'$(readlink -f "$program") --toggle'" ] ||
    fail "command $(gsettings get $entry:$folder/pellumo/ command)"

dconf dump / >"$work/set"
status=0
"$program" --shortcut Ctrl+Alt+T >/dev/null 2>"$work/err" || status=$?
[ $status = 1 ] || fail "a taken key exited with $status"
grep -q "already used by 'Terminal'" "$work/err" || fail "taken told as: $(cat "$work/err")"
dconf dump / | cmp -s - "$work/set" || fail "a refused key changed the settings"

"$program" --shortcut none >/dev/null 2>"$work/err" || fail "--shortcut none: $(cat "$work/err")"
dconf dump / >"$work/after"
cmp -s "$work/before" "$work/after" || fail "none left: $(diff "$work/before" "$work/after")"
echo "PASS: Cinnamon's custom keybinding set beside a foreign one, refused when taken, removed"

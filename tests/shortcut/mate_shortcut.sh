#!/usr/bin/env bash
# --shortcut on MATE, against its settings in a private session bus whose dconf writes into a
# temporary home: the custom shortcut written in a folder of its own below MATE's keybindings,
# which MATE takes each as an entry, beside a foreign one, which stays; a taken key refused; none
# leaves the settings as they were, byte for byte.
# Usage: mate_shortcut.sh PELLUMO
set -euo pipefail
program=$1

if [ -z "${PELLUMO_SHORTCUT_WORK:-}" ]; then
    . "$(dirname "$0")/../need.sh"
    need dbus-run-session gsettings dconf
    [ -e /usr/share/glib-2.0/schemas/org.mate.control-center.keybinding.gschema.xml ] || {
        echo "FAIL: MATE's keybinding settings are missing: install Debian's package" \
            "mate-control-center-common (scripts/test installs what the tests need)" >&2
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
export XDG_CURRENT_DESKTOP=MATE GSETTINGS_BACKEND=dconf
unset DISPLAY WAYLAND_DISPLAY SWAYSOCK HYPRLAND_INSTANCE_SIGNATURE
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
entry=org.mate.control-center.keybinding
folder=/org/mate/desktop/keybindings

# Another program's shortcut, as MATE's keyboard settings write one.
gsettings set $entry:$folder/custom0/ name 'Terminal'
gsettings set $entry:$folder/custom0/ action 'x-terminal-emulator'
gsettings set $entry:$folder/custom0/ binding '<Primary><Alt>t'
dconf dump / >"$work/before"

"$program" --shortcut Ctrl+Alt+P >"$work/out" 2>"$work/err" || fail "--shortcut: $(cat "$work/err")"
grep -qx "Registered with MATE's keyboard settings" "$work/out" || fail "told: $(cat "$work/out")"
entries=$(dconf list $folder/ | tr '\n' ' ')
[ "$entries" = "custom0/ pellumo/ " ] || fail "the entries are $entries"
[ "$(gsettings get $entry:$folder/pellumo/ binding)" = "'<Control><Alt>p'" ] ||
    fail "binding $(gsettings get $entry:$folder/pellumo/ binding)"
[ "$(gsettings get $entry:$folder/pellumo/ action)" = "'$(readlink -f "$program") --toggle'" ] ||
    fail "action $(gsettings get $entry:$folder/pellumo/ action)"
[ "$(gsettings get $entry:$folder/pellumo/ name)" = "'Pellumo'" ] ||
    fail "name $(gsettings get $entry:$folder/pellumo/ name)"

dconf dump / >"$work/set"
status=0
"$program" --shortcut Ctrl+Alt+T >/dev/null 2>"$work/err" || status=$?
[ $status = 1 ] || fail "a taken key exited with $status"
grep -q "already used by 'Terminal'" "$work/err" || fail "taken told as: $(cat "$work/err")"
dconf dump / | cmp -s - "$work/set" || fail "a refused key changed the settings"

"$program" --shortcut none >/dev/null 2>"$work/err" || fail "--shortcut none: $(cat "$work/err")"
dconf dump / >"$work/after"
cmp -s "$work/before" "$work/after" || fail "none left: $(diff "$work/before" "$work/after")"
echo "PASS: MATE's custom shortcut set beside a foreign one, refused when taken, removed"

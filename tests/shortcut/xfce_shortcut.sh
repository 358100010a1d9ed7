#!/usr/bin/env bash
# --shortcut on Xfce, against a private xfconfd on a private session bus whose configuration is
# a temporary home: the custom command written beside a foreign one, which stays; a key that is
# taken refused; none leaves the shortcuts as they were; no xfconfd told at once.
# Usage: xfce_shortcut.sh PELLUMO
set -euo pipefail
program=$1

if [ -z "${PELLUMO_SHORTCUT_WORK:-}" ]; then
    . "$(dirname "$0")/../need.sh"
    need dbus-run-session xfconf-query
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
export XDG_CURRENT_DESKTOP=XFCE
unset DISPLAY WAYLAND_DISPLAY SWAYSOCK HYPRLAND_INSTANCE_SIGNATURE
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
xq() {
    xfconf-query -c xfce4-keyboard-shortcuts "$@"
}

# Another program's command, as Xfce's keyboard settings write one; xfconfd starts on the bus.
xq -p '/commands/custom/<Primary><Alt>t' -n -t string -s xfce4-terminal
xq -l -v >"$work/before"

"$program" --shortcut Ctrl+Alt+P >"$work/out" 2>"$work/err" || fail "--shortcut: $(cat "$work/err")"
grep -qx "Registered with Xfce's keyboard shortcuts" "$work/out" || fail "told: $(cat "$work/out")"
[ "$(xq -p '/commands/custom/<Primary><Alt>p')" = "$(readlink -f "$program") --toggle" ] ||
    fail "the command is $(xq -p '/commands/custom/<Primary><Alt>p' 2>&1)"
[ "$(xq -p '/commands/custom/<Primary><Alt>t')" = xfce4-terminal ] || fail "the foreign one changed"

status=0
"$program" --shortcut Ctrl+Alt+T >/dev/null 2>"$work/err" || status=$?
[ $status = 1 ] || fail "a taken key exited with $status"
grep -q "already used by 'xfce4-terminal'" "$work/err" || fail "taken told as: $(cat "$work/err")"
[ "$(xq -p '/commands/custom/<Primary><Alt>p')" = "$(readlink -f "$program") --toggle" ] ||
    fail "ours was not kept"

"$program" --shortcut none >/dev/null 2>"$work/err" || fail "--shortcut none: $(cat "$work/err")"
xq -l -v >"$work/after"
cmp -s "$work/before" "$work/after" || fail "none left: $(diff "$work/before" "$work/after")"

status=0
DBUS_SESSION_BUS_ADDRESS=unix:path=$work/no-bus timeout 5 "$program" --shortcut Ctrl+Alt+P \
    >/dev/null 2>"$work/err" || status=$?
[ $status = 1 ] || fail "without xfconfd it exited with $status: $(cat "$work/err")"
[ ! -e "$XDG_CONFIG_HOME/pellumo/shortcut" ] || fail "without xfconfd a record was written"
echo "PASS: Xfce's custom command set, refused when taken, removed, the foreign one kept"

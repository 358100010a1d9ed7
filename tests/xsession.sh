#!/usr/bin/env bash
# Runs a command in a private X session: Xvfb, the openbox window manager and a session bus for
# accessibility, all started here and stopped when the command ends.
# Usage: xsession.sh COMMAND [ARGS...]; PELLUMO_XVFB_SCREEN sets the screen (1280x1024x24),
# PELLUMO_PANEL_HEIGHT a panel's height in pixels (none).
set -euo pipefail

if [ -z "${PELLUMO_IN_SESSION_BUS:-}" ]; then
    . "$(dirname "$0")/need.sh"
    need dbus-run-session Xvfb openbox
    PELLUMO_IN_SESSION_BUS=1 exec dbus-run-session -- "$0" "$@"
fi

work=$(mktemp -d)
cleanup() {
    [ -n "${wm:-}" ] && kill "$wm" 2>/dev/null
    [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# -displayfd picks a free display number, so tests can run side by side.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 "${PELLUMO_XVFB_SCREEN:-1280x1024x24}" -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
[ -s "$work/display" ] || { echo "Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"

# openbox claims the screen before it is ready to manage windows, and a window mapped in that gap
# stays unmanaged: its startup command marks the moment it is.
# PELLUMO_PANEL_HEIGHT reserves that many pixels at the bottom of the screen, as a panel does:
# windows are placed and maximized above it.
config=()
if [ -n "${PELLUMO_PANEL_HEIGHT:-}" ]; then
    sed "/<margins>/,/<\/margins>/s|<bottom>[0-9]*</bottom>|<bottom>$PELLUMO_PANEL_HEIGHT</bottom>|" \
        /etc/xdg/openbox/rc.xml >"$work/rc.xml"
    config=(--config-file "$work/rc.xml")
fi
openbox "${config[@]}" --startup "touch $work/wm-ready" >"$work/openbox.log" 2>&1 &
wm=$!
for _ in $(seq 200); do
    [ -e "$work/wm-ready" ] && break
    sleep 0.05
done
[ -e "$work/wm-ready" ] || { echo "openbox did not start" >&2; cat "$work/openbox.log" >&2; exit 1; }

mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR="$work/runtime"
export QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
"$@"

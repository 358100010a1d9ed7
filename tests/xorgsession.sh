#!/usr/bin/env bash
# Runs a command in a private X session with two monitors side by side, as Xvfb cannot show them:
# Xorg with the dummy video driver, its outputs DUMMY0 at 0,0 and DUMMY1 at 1024,0, each 1024x768,
# the openbox window manager and a session bus, all started here and stopped when the command ends.
# Usage: xorgsession.sh COMMAND [ARGS...]
set -euo pipefail

if [ -z "${PELLUMO_IN_SESSION_BUS:-}" ]; then
    . "$(dirname "$0")/need.sh"
    need dbus-run-session Xorg xrandr openbox
    PELLUMO_IN_SESSION_BUS=1 exec dbus-run-session -- "$0" "$@"
fi

work=$(mktemp -d)
cleanup() {
    [ -n "${wm:-}" ] && kill "$wm" 2>/dev/null
    [ -n "${server:-}" ] && kill "$server" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# No input devices of the machine's and no configuration of the system's: the session is the
# test's alone. The server's own virtual pointer and keyboard take xdotool's input.
mkdir "$work/conf.d"
cat >"$work/xorg.conf" <<'CONF'
Section "ServerFlags"
    Option "DontVTSwitch" "true"
    Option "AutoAddDevices" "false"
    Option "AutoEnableDevices" "false"
EndSection
Section "Device"
    Identifier "dummy"
    Driver "dummy"
    VideoRam 256000
EndSection
Section "Screen"
    Identifier "screen"
    Device "dummy"
    DefaultDepth 24
    SubSection "Display"
        Depth 24
        Virtual 2048 768
    EndSubSection
EndSection
CONF

# Xorg opens no virtual console with -keeptty and -novtswitch, so it runs without a terminal;
# -displayfd picks a free display number, so tests can run side by side. The Debian wrapper
# (/usr/bin/Xorg) asks for a console: the server itself is started.
xorg=/usr/lib/xorg/Xorg
[ -x "$xorg" ] || xorg=$(command -v Xorg)
exec 3>"$work/display"
"$xorg" -displayfd 3 -config "$work/xorg.conf" -configdir "$work/conf.d" -noreset -nolisten tcp \
    -keeptty -novtswitch -logfile "$work/xorg.log" >"$work/xorg.out" 2>&1 &
server=$!
for _ in $(seq 200); do
    [ -s "$work/display" ] && break
    kill -0 "$server" 2>/dev/null || break
    sleep 0.05
done
[ -s "$work/display" ] || { echo "Xorg did not start" >&2; cat "$work/xorg.out" "$work/xorg.log" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"

# The driver offers DUMMY0 to DUMMY15; the first alone is on at the start.
xrandr --addmode DUMMY1 1024x768
xrandr --output DUMMY0 --mode 1024x768 --pos 0x0 --primary --output DUMMY1 --mode 1024x768 --pos 1024x0
monitors=$(xrandr --listmonitors | head -n1)
[ "$monitors" = "Monitors: 2" ] || { echo "xrandr did not make two monitors: $monitors" >&2; exit 1; }

# openbox claims the screen before it is ready to manage windows: its startup command marks the
# moment it is.
openbox --startup "touch $work/wm-ready" >"$work/openbox.log" 2>&1 &
wm=$!
for _ in $(seq 200); do
    [ -e "$work/wm-ready" ] && break
    sleep 0.05
done
[ -e "$work/wm-ready" ] || { echo "openbox did not start" >&2; cat "$work/openbox.log" >&2; exit 1; }

mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR="$work/runtime"
export QT_QPA_PLATFORM=xcb
"$@"

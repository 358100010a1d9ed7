#!/usr/bin/env bash
# Runs a command in a private Wayland session: the named compositor started headless, with a
# session bus, stopped when the command ends. The command runs on Qt's Wayland platform.
# Usage: waylandsession.sh kwin|sway|mutter COMMAND [ARGS...]
set -euo pipefail

if [ -z "${PELLUMO_IN_SESSION_BUS:-}" ]; then
    PELLUMO_IN_SESSION_BUS=1 exec dbus-run-session -- "$0" "$@"
fi
compositor=$1
shift

work=$(mktemp -d)
chmod 755 "$work"
cleanup() {
    [ -n "${server:-}" ] && kill "$server" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

mkdir -m 700 "$work/runtime"
mkdir -p "$work/home" "$work/config" "$work/data/applications"
export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data
export XDG_RUNTIME_DIR=$work/runtime
socket=pellumo-$$
unset DISPLAY WAYLAND_DISPLAY

case $compositor in
kwin)
    # KWin grants its window-management and fake-input protocols to a program whose desktop file
    # names its executable and asks for them, as the installed launcher's does.
    cat >"$work/data/applications/org.pellumo.Test.desktop" <<DESKTOP
[Desktop Entry]
Type=Application
Name=Pellumo test
Exec=$(readlink -f "$1")
X-KDE-Wayland-Interfaces=org_kde_plasma_window_management,org_kde_kwin_fake_input
DESKTOP
    # The packaged binary carries a file capability that containers refuse; a copy has none.
    mkdir "$work/bin"
    cp /usr/bin/kwin_wayland "$work/bin/kwin_wayland"
    "$work/bin/kwin_wayland" --virtual --no-lockscreen --no-global-shortcuts --no-kactivities \
        --socket "$socket" --width 1280 --height 1024 >"$work/compositor.log" 2>&1 &
    server=$!
    ;;
sway)
    # sway refuses to run as root; its clients may.
    chown nobody "$work/runtime"
    printf 'output HEADLESS-1 resolution 1280x1024\nxwayland disable\n' >"$work/sway.conf"
    WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
        setpriv --reuid=65534 --regid=65534 --clear-groups \
        env HOME="$work/runtime" SWAYSOCK="$work/runtime/sway-ipc.sock" sway -c "$work/sway.conf" \
        >"$work/compositor.log" 2>&1 &
    server=$!
    export SWAYSOCK=$work/runtime/sway-ipc.sock
    ;;
mutter)
    mutter --headless --wayland --no-x11 --virtual-monitor 1280x1024 \
        --wayland-display "$socket" >"$work/compositor.log" 2>&1 &
    server=$!
    ;;
*)
    echo "unknown compositor: $compositor" >&2
    exit 2
    ;;
esac

# sway names its socket itself.
for _ in $(seq 300); do
    if [ "$compositor" = sway ]; then
        found=$(cd "$work/runtime" && ls wayland-[0-9] 2>/dev/null | head -n1 || true)
        [ -n "$found" ] && socket=$found && [ -S "$work/runtime/sway-ipc.sock" ] && break
    else
        [ -S "$work/runtime/$socket" ] && break
    fi
    kill -0 "$server" 2>/dev/null || break
    sleep 0.05
done
if [ ! -S "$work/runtime/$socket" ]; then
    echo "$compositor did not start" >&2
    cat "$work/compositor.log" >&2
    exit 1
fi
export WAYLAND_DISPLAY=$socket QT_QPA_PLATFORM=wayland PELLUMO_COMPOSITOR=$compositor
status=0
"$@" || status=$?
[ $status -eq 0 ] || { echo "--- $compositor log" >&2; tail -n 40 "$work/compositor.log" >&2; }
exit $status

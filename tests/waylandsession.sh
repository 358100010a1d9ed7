#!/usr/bin/env bash
# Runs a command in a private Wayland session: the named compositor started headless, with a
# session bus, stopped when the command ends. The command runs on Qt's Wayland platform.
# Usage: waylandsession.sh kwin|sway|mutter|gnome-shell COMMAND [ARGS...]
# gnome-shell loads the extensions found in XDG_DATA_DIRS and enables those named (by uuid, blank
# separated) in PELLUMO_SHELL_EXTENSIONS. KWin grants its window management to the command and to
# the programs named (blank separated) in PELLUMO_KWIN_GRANTED; it runs its global shortcuts
# (its own kglobalaccel) only when PELLUMO_KWIN_SHORTCUTS is set.
set -euo pipefail

if [ -z "${PELLUMO_SESSION_WORK:-}" ]; then
    . "$(dirname "$0")/need.sh"
    need dbus-run-session
    case ${1:-} in
    kwin) need kwin_wayland ;;
    sway) need sway swaymsg setpriv ;;
    mutter) need mutter ;;
    gnome-shell) need gnome-shell dbus-daemon gsettings gdbus ;;
    esac
fi

# The home and runtime folders are set before the bus starts: services it starts, such as
# dconf's, must write into them and not into the user's own.
if [ -z "${PELLUMO_SESSION_WORK:-}" ]; then
    work=$(mktemp -d)
    chmod 755 "$work"
    mkdir -m 700 "$work/runtime"
    mkdir -p "$work/home" "$work/config" "$work/data/applications" "$work/cache"
    export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data
    export XDG_CACHE_HOME=$work/cache XDG_RUNTIME_DIR=$work/runtime
    PELLUMO_SESSION_WORK=$work exec dbus-run-session -- "$0" "$@"
fi
work=$PELLUMO_SESSION_WORK
compositor=$1
shift

cleanup() {
    [ -n "${server:-}" ] && kill "$server" 2>/dev/null
    [ -n "${system_bus:-}" ] && kill "$system_bus" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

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
    # So are the programs named in PELLUMO_KWIN_GRANTED, as the command's first word is.
    granted=0
    for program in ${PELLUMO_KWIN_GRANTED:-}; do
        granted=$((granted + 1))
        cat >"$work/data/applications/org.pellumo.Granted$granted.desktop" <<DESKTOP
[Desktop Entry]
Type=Application
Name=Pellumo test $granted
Exec=$(readlink -f "$program")
X-KDE-Wayland-Interfaces=org_kde_plasma_window_management
DESKTOP
    done
    # The packaged binary carries a file capability that containers refuse; a copy has none.
    mkdir "$work/bin"
    cp /usr/bin/kwin_wayland "$work/bin/kwin_wayland"
    # Global shortcuts (kglobalaccel inside KWin) only where the command asks for them.
    shortcuts=--no-global-shortcuts
    [ -z "${PELLUMO_KWIN_SHORTCUTS:-}" ] || shortcuts=
    "$work/bin/kwin_wayland" --virtual --no-lockscreen $shortcuts --no-kactivities \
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
gnome-shell)
    # The shell's login-manager code needs a system bus: a private one.
    dbus-daemon --session --address="unix:path=$work/system_bus" --nofork --nopidfile \
        >"$work/system_bus.log" 2>&1 &
    system_bus=$!
    for _ in $(seq 100); do
        [ -S "$work/system_bus" ] && break
        sleep 0.05
    done
    export DBUS_SYSTEM_BUS_ADDRESS=unix:path=$work/system_bus
    enabled=
    for uuid in ${PELLUMO_SHELL_EXTENSIONS:-}; do
        enabled="$enabled${enabled:+, }'$uuid'"
    done
    gsettings set org.gnome.shell enabled-extensions "[$enabled]"
    # Tests move the pointer into the top left corner, which would open the overview.
    gsettings set org.gnome.desktop.interface enable-hot-corners false
    gnome-shell --headless --virtual-monitor 1280x1024 --wayland --no-x11 \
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
# The shell takes its name on the bus once its extensions are loaded.
if [ "$compositor" = gnome-shell ]; then
    for _ in $(seq 600); do
        gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
            --method org.freedesktop.DBus.NameHasOwner org.gnome.Shell 2>/dev/null |
            grep -q true && break
        kill -0 "$server" 2>/dev/null || break
        sleep 0.05
    done
    # It then opens with the overview, as after a log-in; out of it, windows take the focus as
    # on a desktop in use.
    overview() {
        gdbus call --session --dest org.gnome.Shell --object-path /org/gnome/Shell \
            --method "org.freedesktop.DBus.Properties.$1" org.gnome.Shell OverviewActive "${@:2}"
    }
    # Closed while it is still opening, it opens all the same: closed until it stays so.
    seen=0 closed=0
    for _ in $(seq 200); do
        if overview Get 2>/dev/null | grep -q true; then
            seen=1 closed=0
            overview Set '<false>' >/dev/null 2>&1 || true
        elif [ $seen = 1 ]; then
            closed=$((closed + 1))
            [ $closed -ge 10 ] && break
        fi
        sleep 0.1
    done
fi
if [ ! -S "$work/runtime/$socket" ]; then
    echo "$compositor did not start" >&2
    cat "$work/compositor.log" >&2
    exit 1
fi
# The compositor's own messages, such as what a KWin script prints, are in its log.
export WAYLAND_DISPLAY=$socket QT_QPA_PLATFORM=wayland PELLUMO_COMPOSITOR=$compositor
export PELLUMO_COMPOSITOR_LOG=$work/compositor.log
status=0
"$@" || status=$?
[ $status -eq 0 ] || { echo "--- $compositor log" >&2; tail -n 40 "$work/compositor.log" >&2; }
exit $status

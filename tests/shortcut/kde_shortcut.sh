#!/usr/bin/env bash
# --shortcut on KDE Plasma, against kglobalaccel on a private session bus whose configuration
# is a temporary home: the key registered under the launcher's desktop entry and kept in
# kglobalshortcutsrc; invoked over kglobalaccel's D-Bus interface, it runs the entry's Toggle
# action; another program's key refused and left to it; none takes only ours away; without the
# service, told at once.
# Usage: kde_shortcut.sh PELLUMO
set -euo pipefail
program=$1

if [ -z "${PELLUMO_SHORTCUT_WORK:-}" ]; then
    . "$(dirname "$0")/../need.sh"
    need dbus-run-session gdbus kglobalaccel5
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    mkdir -m 700 "$work/runtime"
    mkdir -p "$work/home" "$work/config" "$work/cache" "$work/data/applications"
    status=0
    HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache \
        XDG_DATA_HOME=$work/data XDG_RUNTIME_DIR=$work/runtime PELLUMO_SHORTCUT_WORK=$work \
        dbus-run-session -- "$0" "$@" || status=$?
    exit $status
fi
work=$PELLUMO_SHORTCUT_WORK
export XDG_CURRENT_DESKTOP=KDE QT_QPA_PLATFORM=offscreen
unset DISPLAY WAYLAND_DISPLAY SWAYSOCK HYPRLAND_INSTANCE_SIGNATURE
service=
cleanup() {
    [ -n "$service" ] && kill "$service" 2>/dev/null
    wait 2>/dev/null || true
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
kga() {
    gdbus call --session --dest org.kde.kglobalaccel --object-path "$1" --method "$2" "${@:3}"
}

# The launcher's desktop entry as installed, its Toggle action writing down that it ran.
cat >"$work/toggle.sh" <<SCRIPT
#!/bin/sh
echo "\$@" >>"$work/toggled"
SCRIPT
chmod +x "$work/toggle.sh"
cat >"$XDG_DATA_HOME/applications/org.pellumo.Pellumo.desktop" <<ENTRY
[Desktop Entry]
Type=Application
Name=Pellumo
Exec=$program
Actions=Toggle;

[Desktop Action Toggle]
Name=Show or hide
Exec=$work/toggle.sh --toggle
ENTRY

kglobalaccel5 >"$work/kglobalaccel.log" 2>&1 &
service=$!
for _ in $(seq 200); do
    gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
        --method org.freedesktop.DBus.NameHasOwner org.kde.kglobalaccel 2>/dev/null |
        grep -q true && break
    sleep 0.05
done

ours="['org.pellumo.Pellumo.desktop', 'Toggle', 'Pellumo', 'Show and hide Pellumo']"
theirs="['org.example.Terminal.desktop', 'New', 'Terminal', 'New window']"
ctrl_alt_p=$((0x04000000 | 0x08000000 | 0x50))
ctrl_alt_t=$((0x04000000 | 0x08000000 | 0x54))
# Another program's key, as it registers it.
kga /kglobalaccel org.kde.KGlobalAccel.doRegister "$theirs" >/dev/null
kga /kglobalaccel org.kde.KGlobalAccel.setShortcut "$theirs" "[$ctrl_alt_t]" 6 >/dev/null

"$program" --shortcut Ctrl+Alt+P >"$work/out" 2>"$work/err" || fail "--shortcut: $(cat "$work/err")"
grep -qx "Registered with KDE's global shortcuts" "$work/out" || fail "told: $(cat "$work/out")"
[ "$(kga /kglobalaccel org.kde.KGlobalAccel.shortcut "$ours")" = "([$ctrl_alt_p],)" ] ||
    fail "kglobalaccel has $(kga /kglobalaccel org.kde.KGlobalAccel.shortcut "$ours")"
kept=$XDG_CONFIG_HOME/kglobalshortcutsrc
for _ in $(seq 200); do
    grep -q '^Toggle=Ctrl+Alt+P,' "$kept" 2>/dev/null && break
    sleep 0.05
done
grep -q '^Toggle=Ctrl+Alt+P,' "$kept" || fail "not kept in kglobalshortcutsrc: $(cat "$kept")"

kga /component/org_pellumo_Pellumo_desktop org.kde.kglobalaccel.Component.invokeShortcut Toggle \
    >/dev/null
for _ in $(seq 200); do
    [ -s "$work/toggled" ] && break
    sleep 0.05
done
[ "$(cat "$work/toggled" 2>/dev/null)" = "--toggle" ] || fail "the key did not run --toggle"

status=0
"$program" --shortcut Ctrl+Alt+T >/dev/null 2>"$work/err" || status=$?
[ $status = 1 ] || fail "another program's key: exit $status"
grep -q "already used by Terminal for 'New window'" "$work/err" || fail "told: $(cat "$work/err")"
[ "$(kga /kglobalaccel org.kde.KGlobalAccel.shortcut "$theirs")" = "([$ctrl_alt_t],)" ] ||
    fail "the other program's key was changed"
[ "$(kga /kglobalaccel org.kde.KGlobalAccel.shortcut "$ours")" = "([$ctrl_alt_p],)" ] ||
    fail "ours was not kept"

"$program" --shortcut none >/dev/null 2>"$work/err" || fail "--shortcut none: $(cat "$work/err")"
[ "$(kga /kglobalaccel org.kde.KGlobalAccel.action "$ctrl_alt_p")" = "(@as [],)" ] ||
    fail "after none the key is $(kga /kglobalaccel org.kde.KGlobalAccel.action "$ctrl_alt_p")"
[ "$(kga /kglobalaccel org.kde.KGlobalAccel.shortcut "$theirs")" = "([$ctrl_alt_t],)" ] ||
    fail "none touched the other program's key"

status=0
DBUS_SESSION_BUS_ADDRESS=unix:path=$work/no-bus timeout 5 "$program" --shortcut Ctrl+Alt+P \
    >/dev/null 2>"$work/err" || status=$?
[ $status = 1 ] || fail "without kglobalaccel: exit $status"
grep -q "kglobalaccel" "$work/err" || fail "without kglobalaccel told: $(cat "$work/err")"
[ ! -e "$XDG_CONFIG_HOME/pellumo/shortcut" ] || fail "without kglobalaccel a record was written"
echo "PASS: KDE's global shortcut registered, kept, invoked, refused when taken, removed"

#!/usr/bin/env bash
# --shortcut on GNOME, against GNOME's own settings through dconf in a temporary home: the custom
# keybinding written beside a foreign one, which stays; a key that is taken refused; none leaves
# the settings as they were, byte for byte; no dconf told at once, nothing written. Run either in
# a private session bus of its own, or inside the headless GNOME Shell session that
# tests/waylandsession.sh gnome-shell starts, on its bus and its dconf, beside the running shell.
# Usage: gnome_shortcut.sh PELLUMO
set -euo pipefail
program=$1

# The folders are set before the bus starts: the dconf service it starts writes into them.
if [ "${PELLUMO_COMPOSITOR:-}" = gnome-shell ]; then
    . "$(dirname "$0")/../need.sh"
    need gsettings dconf
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
elif [ -z "${PELLUMO_SHORTCUT_WORK:-}" ]; then
    . "$(dirname "$0")/../need.sh"
    need dbus-run-session gsettings dconf
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    mkdir -m 700 "$work/runtime"
    mkdir -p "$work/home" "$work/config" "$work/cache" "$work/data"
    status=0
    HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache \
        XDG_DATA_HOME=$work/data XDG_RUNTIME_DIR=$work/runtime PELLUMO_SHORTCUT_WORK=$work \
        dbus-run-session -- "$0" "$@" || status=$?
    exit $status
else
    work=$PELLUMO_SHORTCUT_WORK
    unset DISPLAY WAYLAND_DISPLAY
fi
export XDG_CURRENT_DESKTOP=GNOME GSETTINGS_BACKEND=dconf
unset SWAYSOCK HYPRLAND_INSTANCE_SIGNATURE

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
schema=org.gnome.settings-daemon.plugins.media-keys
entry=$schema.custom-keybinding
folder=/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings

# Another program's binding, as GNOME Settings writes one.
gsettings set $schema custom-keybindings "['$folder/custom0/']"
gsettings set $entry:$folder/custom0/ name 'Terminal'
gsettings set $entry:$folder/custom0/ command 'x-terminal-emulator'
gsettings set $entry:$folder/custom0/ binding '<Control><Alt>t'
dconf dump / >"$work/before"
grep -q custom0 "$work/before" || fail "the foreign binding was not written: $(cat "$work/before")"

"$program" --shortcut Ctrl+Alt+P >"$work/out" 2>"$work/err" || fail "--shortcut: $(cat "$work/err")"
grep -qx "Registered with GNOME's keyboard settings" "$work/out" || fail "told: $(cat "$work/out")"
list=$(gsettings get $schema custom-keybindings)
[ "$list" = "['$folder/custom0/', '$folder/pellumo/']" ] || fail "the list is $list"
[ "$(gsettings get $entry:$folder/pellumo/ binding)" = "'<Control><Alt>p'" ] ||
    fail "binding $(gsettings get $entry:$folder/pellumo/ binding)"
command=$(gsettings get $entry:$folder/pellumo/ command)
[[ $command == "'$(readlink -f "$program") --toggle'" ]] || fail "command $command"
[ "$(gsettings get $entry:$folder/pellumo/ name)" = "'Pellumo'" ] || fail "name"
[ "$(gsettings get $entry:$folder/custom0/ binding)" = "'<Control><Alt>t'" ] ||
    fail "the foreign binding changed"

# GNOME's own key is refused and named.
status=0
"$program" --shortcut Meta+Space >/dev/null 2>"$work/err" || status=$?
[ $status = 1 ] || fail "GNOME's own key exited with $status"
grep -q "used by GNOME itself for 'switch-input-source'" "$work/err" || fail "told: $(cat "$work/err")"

# Changing the key replaces the entry: still one of ours.
"$program" --shortcut Ctrl+Alt+Space >/dev/null 2>"$work/err" || fail "--shortcut again: $(cat "$work/err")"
list=$(gsettings get $schema custom-keybindings)
[ "$list" = "['$folder/custom0/', '$folder/pellumo/']" ] || fail "after a change the list is $list"
[ "$(gsettings get $entry:$folder/pellumo/ binding)" = "'<Control><Alt>space'" ] ||
    fail "changed binding"

# The foreign key is refused, named by its owner, and ours stays as it was.
dconf dump / >"$work/set"
status=0
"$program" --shortcut Ctrl+Alt+T >/dev/null 2>"$work/err" || status=$?
[ $status = 1 ] || fail "a taken key exited with $status"
grep -q "already used by 'Terminal'" "$work/err" || fail "taken told as: $(cat "$work/err")"
dconf dump / | cmp -s - "$work/set" || fail "a refused key changed the settings"

# A sequence that is no shortcut: exit 2 with the reason, nothing written.
status=0
"$program" --shortcut Ctrl+Alt >/dev/null 2>"$work/err" || status=$?
[ $status = 2 ] || fail "a modifier alone exited with $status"
grep -q "modifier alone" "$work/err" || fail "refused as: $(cat "$work/err")"
dconf dump / | cmp -s - "$work/set" || fail "a refused sequence changed the settings"

# Taken away without the service: told, the record kept for a later try.
status=0
DBUS_SESSION_BUS_ADDRESS=unix:path=$work/no-bus timeout 5 "$program" --shortcut none \
    >/dev/null 2>"$work/err" || status=$?
[ $status = 1 ] || fail "none without dconf exited with $status"
[ -e "$XDG_CONFIG_HOME/pellumo/shortcut" ] || fail "none without dconf dropped the record"

"$program" --shortcut none >/dev/null 2>"$work/err" || fail "--shortcut none: $(cat "$work/err")"
dconf dump / >"$work/after"
cmp -s "$work/before" "$work/after" || fail "none left: $(diff "$work/before" "$work/after")"
[ ! -e "$XDG_CONFIG_HOME/pellumo/shortcut" ] || fail "the record stays"

# Without its settings service: told within a second, nothing half-written.
status=0
DBUS_SESSION_BUS_ADDRESS=unix:path=$work/no-bus timeout 5 "$program" --shortcut Ctrl+Alt+P \
    >/dev/null 2>"$work/err" || status=$?
[ $status = 1 ] || fail "without dconf it exited with $status: $(cat "$work/err")"
dconf dump / | cmp -s - "$work/before" || fail "without dconf the settings changed"
[ ! -e "$XDG_CONFIG_HOME/pellumo/shortcut" ] || fail "without dconf a record was written"
echo "PASS: GNOME's custom keybinding set, changed, refused when taken, removed byte for byte"

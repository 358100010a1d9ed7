#!/usr/bin/env bash
# Builds a driver around the launcher's Windows program start, and a small window program for it to
# start, with mingw-w64, and runs them under Wine on a private X session. The Wine prefix lives in
# WORK_DIR and is kept for the next run; a prefix left half made, or made by another user, is made
# anew.
# Usage: wine_start_test.sh MINGW_CXX SOURCE_DIR WORK_DIR
set -euo pipefail

if [ "${1:-}" = --in-session ]; then
    # Wine's own helpers (its desktop process, wineserver) must end before the X server does.
    status=0
    wine64 "$WORK_DIR/driver.exe" || status=$?
    wineserver -k 2>/dev/null || true
    exit $status
fi

mingw=$1 source=$2 work=$3
. "$source/tests/need.sh"
export PATH="/usr/lib/wine:$PATH"
need x86_64-w64-mingw32-g++ wine64
# Found now when the build was configured without it.
[ -x "$mingw" ] || mingw=$(command -v x86_64-w64-mingw32-g++)

mkdir -p "$work"
# One run at a time per prefix.
exec 9>"$work/lock"
flock 9

# Builds OUTPUT from the .cpp files among SOURCES, unless it is newer than all of them and this
# script.
build() {
    local output=$1 file stale=
    shift
    local sources=("$@" "$0") cpp=()
    [ -e "$output" ] || stale=1
    for file in "${sources[@]}"; do
        [ "$file" -nt "$output" ] && stale=1
        [[ $file == *.cpp ]] && cpp+=("$file")
    done
    [ -z "$stale" ] && return 0
    "$mingw" -std=c++20 -Wall -Wextra -Werror -O1 -static "${options[@]}" "${cpp[@]}" \
        -o "$output.part"
    mv "$output.part" "$output"
}
options=(-I"$source/src/launch")
build "$work/driver.exe" "$source/tests/launch/wine/driver.cpp" \
    "$source/src/launch/startprocess_win.cpp" "$source/src/launch/startprocess_win.h" \
    "$source/tests/launch/wine/utf8.h"
options=(-municode -mwindows)
build "$work/child.exe" "$source/tests/launch/wine/child.cpp" "$source/tests/launch/wine/utf8.h"

export WINEPREFIX="$work/prefix" WINEDEBUG=-all
# No .NET or HTML engine: they would be offered for download while the prefix is made.
export WINEDLLOVERRIDES="mscoree,mshtml="
if [ -e "$WINEPREFIX" ] && { [ ! -e "$WINEPREFIX/.made" ] || [ ! -O "$WINEPREFIX" ]; }; then
    rm -rf "$WINEPREFIX"
fi
if [ ! -e "$WINEPREFIX" ]; then
    echo "Making the Wine prefix $WINEPREFIX"
    started=$SECONDS
    # Without a display, so that nothing shows on the developer's screen.
    env -u DISPLAY -u WAYLAND_DISPLAY wine64 wineboot -i >"$work/wineboot.log" 2>&1 ||
        { cat "$work/wineboot.log" >&2; exit 1; }
    wineserver -w
    touch "$WINEPREFIX/.made"
    echo "Made in $((SECONDS - started)) s"
fi
rm -rf "$work/two words" "$work"/report-*.txt "$work/notes.txt"

WORK_DIR=$work exec "$source/tests/xsession.sh" "$0" --in-session

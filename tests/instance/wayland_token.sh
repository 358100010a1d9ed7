#!/usr/bin/env bash
# In a Wayland session: a window started with an activation token far too long for a Wayland
# message opens, a later start with one hands it over all the same, and the window keeps running
# and answering later starts.
# Usage: wayland_token.sh PELLUMO
set -euo pipefail
program=$1
work=$(mktemp -d)
first=
cleanup() {
    if [ -n "$first" ]; then
        kill "$first" 2>/dev/null || true
        wait "$first" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    if [ -n "$first" ] && ! kill -0 "$first" 2>/dev/null; then
        status=0
        wait "$first" || status=$?
        echo "(the first window had ended with $status)" >&2
        first=
        echo "--- what the first window said" >&2
        cat "$work/first.log" >&2 || true
    fi
    exit 1
}

mkdir -p "$work/data"
export XDG_DATA_HOME=$work/data XDG_CACHE_HOME=$work/cache
unset XDG_ACTIVATION_TOKEN DESKTOP_STARTUP_ID

# The first start's own token as well.
XDG_ACTIVATION_TOKEN=$(head -c 5000 /dev/zero | tr '\0' b) "$program" 2>"$work/first.log" &
first=$!
# The socket is in the runtime folder, or in the cache folder where that is not private.
for _ in $(seq 600); do
    # The launcher's socket is named by a hash of 16 hex digits; the compositor's own socket is
    # called pellumo-PID too, and is not the one to wait for.
    found=$(find "$XDG_RUNTIME_DIR" "$XDG_CACHE_HOME" -maxdepth 2 -type s -regextype posix-extended \
        -regex '.*/pellumo-[0-9a-f]{16}' 2>/dev/null || true)
    [ -n "$found" ] && break
    kill -0 "$first" 2>/dev/null || fail "the first start ended before it listened"
    sleep 0.1
done
[ -n "$found" ] || fail "the first start did not listen within 60 s"

status=0
XDG_ACTIVATION_TOKEN=$(head -c 5000 /dev/zero | tr '\0' a) timeout 60 "$program" || status=$?
[ $status -eq 0 ] || fail "a later start with a token of 5000 bytes ended with $status"
# A window that lost its Wayland connection would be gone, and this start would open its own.
status=0
XDG_ACTIVATION_TOKEN=short-token timeout 60 "$program" || status=$?
[ $status -eq 0 ] || fail "the start after it ended with $status"
kill -0 "$first" 2>/dev/null || fail "the window ended after the later starts"
echo "PASS: the window on $PELLUMO_COMPOSITOR outlives a later start's token of 5000 bytes"

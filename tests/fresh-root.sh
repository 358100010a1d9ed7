#!/usr/bin/env bash
# Proves that scripts/test needs nothing that a machine happens to have: makes a minimal Debian 12
# root (mmdebstrap's minbase: the essential packages and apt) from the archive that apt uses here,
# puts a clean clone of the project in it, and runs scripts/test there as root, as CI would: the
# suite installs every package it needs itself. Prints the suite's last lines and exits with its
# status. The root is made anew on each run and left in place for a look afterwards.
# It takes long (a bootstrap, a few hundred packages, three builds from nothing on all cores), so it
# is no part of .ci/run: run it after any change of what the build, the tests or the scripts need.
#
# Usage: tests/fresh-root.sh [--root DIR] [--command COMMAND] [--reuse] [REPOSITORY [COMMIT]]
#   REPOSITORY  the repository to clone (default: the one this script is in)
#   COMMIT      what to check out (default: main)
#   --root DIR  where to make the root (default: build-root/ in the project)
#   --command   run COMMAND (a shell command line) in the clone instead of scripts/test
#   --reuse     keep the system of the last run's root, with what it installed, and put a new
#               clone in it: quicker, for finding what is missing, but no proof
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=
command=scripts/test
reuse=
while [ $# -gt 0 ]; do
    case $1 in
    --root) root=$2; shift 2 ;;
    --command) command=$2; shift 2 ;;
    --reuse) reuse=1; shift ;;
    -h | --help) sed -n '2,/^set -e/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
    -*) echo "fresh-root.sh: unknown option $1" >&2; exit 2 ;;
    *) break ;;
    esac
done
repository=${1:-$(git -C "$here" rev-parse --show-toplevel)}
commit=${2:-main}
root=$(realpath -m "${root:-$(git -C "$here" rev-parse --show-toplevel)/build-root}")

[ "$(id -u)" -eq 0 ] || { echo "fresh-root.sh: run it as root (it bootstraps and mounts)" >&2; exit 1; }
for program in mmdebstrap git; do
    command -v "$program" >/dev/null ||
        { echo "fresh-root.sh: $program is missing (Debian's $program package)" >&2; exit 1; }
done
revision=$(git -C "$repository" rev-parse --verify --quiet "$commit^{commit}") ||
    { echo "fresh-root.sh: no commit $commit in $repository" >&2; exit 1; }

# The archive and the security archive that apt here reads Debian from, for bookworm's suites.
archive= security=
while read -r target uri release component; do
    [ "$target" = deb ] && [ "$component" = main ] || continue
    case $release in
    *-security) security=${security:-$uri} ;;
    *) archive=${archive:-$uri} ;;
    esac
done < <(apt-get indextargets --format '$(TARGET_OF) $(REPO_URI) $(RELEASE) $(COMPONENT)' \
    'Identifier: Packages' 'Origin: Debian')
[ -n "$archive" ] || { echo "fresh-root.sh: apt here reads no Debian archive" >&2; exit 1; }
sources=("deb $archive bookworm main" "deb $archive bookworm-updates main")
[ -n "$security" ] && sources+=("deb $security bookworm-security main")

# Everything mounted below the root, deepest first.
mounts_below() {
    awk -v root="$root" '$2 == root || index($2, root "/") == 1 { print $2 }' /proc/self/mounts |
        sort -r
}
# Ends what still runs in the root (a session the suite left behind), then unmounts.
release_root() {
    local pid pids=()
    for pid in /proc/[0-9]*; do
        [ "$(readlink "$pid/root" 2>/dev/null)" = "$root" ] && pids+=("${pid#/proc/}")
    done
    if [ ${#pids[@]} -gt 0 ]; then
        kill -KILL "${pids[@]}" 2>/dev/null || true
        for pid in "${pids[@]}"; do
            while [ -e "/proc/$pid" ]; do sleep 0.1; done
        done
    fi
    local mount
    for mount in $(mounts_below); do
        umount "$mount" 2>/dev/null || umount --lazy "$mount"
    done
}
trap release_root EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# Made here, and so to be removed here: nothing else is.
mark=$root/etc/pellumo-fresh-root
if [ -e "$root" ] && [ ! -e "$mark" ]; then
    echo "fresh-root.sh: $root is there and was not made by this script; give another --root" >&2
    exit 1
fi

bootstrap=0
if [ -n "$reuse" ] && [ -x "$root/usr/bin/apt-get" ]; then
    release_root
    rm -rf --one-file-system "$root/root/pellumo"
    echo "== Reusing the root $root"
else
    # A root left by an earlier run goes first, with anything still mounted in it.
    if [ -e "$mark" ]; then
        release_root
        rm -rf --one-file-system "$root"
    fi
    mkdir -p "$(dirname "$root")"
    echo "== Bootstrapping Debian 12 (minbase) into $root from $archive"
    started=$SECONDS
    mmdebstrap --quiet --variant=minbase --mode=root bookworm "$root" "${sources[@]}"
    touch "$mark"
    bootstrap=$((SECONDS - started))
    echo "Bootstrapped in ${bootstrap} s, $(du -sh --one-file-system "$root" | cut -f1)"
fi

# What a CI container is given besides its image: name resolution and a hosts file.
cp /etc/resolv.conf "$root/etc/resolv.conf"
printf '127.0.0.1\tlocalhost\n::1\tlocalhost ip6-localhost ip6-loopback\n' >"$root/etc/hosts"

# A clean clone: only what the repository holds at that commit.
git clone --quiet --no-hardlinks --no-checkout "$repository" "$root/root/pellumo"
git -C "$root/root/pellumo" checkout --quiet --detach "$revision"
echo "== $(git -C "$root/root/pellumo" log -1 --format='%h %s' | cut -c1-100)"

# What a desktop session needs of the system.
mount -t proc proc "$root/proc"
mount -t sysfs sysfs "$root/sys"
mount --bind /dev "$root/dev"
mount -t devpts -o newinstance,ptmxmode=0666,mode=0620 devpts "$root/dev/pts"
mount -t tmpfs -o mode=1777,nosuid,nodev tmpfs "$root/dev/shm"
mount -t tmpfs -o mode=1777,nosuid,nodev tmpfs "$root/tmp"

echo "== $command (its output: $root/root/suite.log)"
started=$SECONDS
status=0
# Root's login environment and nothing of this one's. Waited for in the background, so that a
# signal to this script ends the suite at once, through the traps above.
chroot "$root" /usr/bin/env -i HOME=/root USER=root LOGNAME=root SHELL=/bin/bash \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    /bin/bash -c 'cd /root/pellumo && eval "$1"' bash "$command" \
    </dev/null >"$root/root/suite.log" 2>&1 &
wait $! || status=$?
took=$((SECONDS - started))
release_root

echo "--- last lines of $root/root/suite.log"
tail -n 40 "$root/root/suite.log"
echo "---"
echo "Bootstrap ${bootstrap} s, $command $((took / 60)) min $((took % 60)) s, root now" \
    "$(du -sh --one-file-system "$root" | cut -f1); exit status $status"
exit $status

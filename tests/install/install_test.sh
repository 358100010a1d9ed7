#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what a Linux desktop reads with the
# standard validators; builds the Debian package and checks its contents and dependencies; then
# unpacks it into a throwaway root and starts the installed program to see its window appear.
# Usage: install_test.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
id=org.pellumo.Pellumo
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
check() { # description, command...
    local what=$1
    shift
    if "$@" >"$work/out" 2>&1; then
        echo "PASS: $what"
    else
        echo "FAIL: $what"
        sed 's/^/    /' "$work/out"
        failures=$((failures + 1))
    fi
}

cmake --install "$build" --prefix "$work/prefix" >/dev/null
p=$work/prefix
for file in bin/pellumo share/applications/$id.desktop share/metainfo/$id.metainfo.xml \
    share/man/man1/pellumo.1 share/icons/hicolor/scalable/apps/$id.svg \
    share/icons/hicolor/{32x32,48x48,64x64,128x128}/apps/$id.png; do
    check "installed $file" test -s "$p/$file"
done
check "desktop entry is valid" desktop-file-validate "$p/share/applications/$id.desktop"
check "desktop entry starts the installed pellumo" \
    grep -qx "Exec=$p/bin/pellumo" "$p/share/applications/$id.desktop"
check "desktop entry asks KWin for window management" \
    grep -qx "X-KDE-Wayland-Interfaces=org_kde_plasma_window_management" \
    "$p/share/applications/$id.desktop"
check "desktop entry names its icon" grep -qx "Icon=$id" "$p/share/applications/$id.desktop"
check "AppStream file is valid" appstreamcli validate --no-net "$p/share/metainfo/$id.metainfo.xml"
check "manual page is clean" mandoc -T lint -W warning "$p/share/man/man1/pellumo.1"

(cd "$build" && cpack -G DEB -B "$work/package" >/dev/null)
deb=$(ls "$work"/package/pellumo_*.deb)
dpkg-deb --info "$deb" >"$work/info"
dpkg-deb --contents "$deb" >"$work/contents"
check "package depends on Qt Widgets" grep -q 'Depends:.*libqt6widgets6' "$work/info"
check "package depends on the X11 platform plugin" grep -q 'Depends:.*qt6-qpa-plugins' "$work/info"
check "package depends on the Wayland platform plugin" grep -q 'Depends:.*qt6-wayland' "$work/info"
for file in usr/bin/pellumo usr/share/applications/$id.desktop usr/share/metainfo/$id.metainfo.xml \
    usr/share/man/man1/pellumo.1 usr/share/icons/hicolor/32x32/apps/$id.png; do
    check "package holds /$file" grep -q " \./$file\$" "$work/contents"
done

dpkg -x "$deb" "$work/root"
check "packaged desktop entry starts /usr/bin/pellumo" \
    grep -qx "Exec=/usr/bin/pellumo" "$work/root/usr/share/applications/$id.desktop"
mkdir -p "$work/root/home"
window_appears() { # root of the unpacked package
    XDG_DATA_HOME="$1/home" "$1/usr/bin/pellumo" &
    local program=$! found=1
    for _ in $(seq 300); do
        if xwininfo -root -tree | grep -q '"Pellumo    "'; then
            found=0
            break
        fi
        sleep 0.1
    done
    kill "$program"
    wait "$program" 2>/dev/null || true
    return $found
}
export -f window_appears
check "the installed program opens its window" \
    "$here/../xsession.sh" bash -c 'window_appears "$0"' "$work/root"

[ "$failures" -eq 0 ] && echo "all install checks passed" || echo "$failures install checks failed"
exit $((failures != 0))

#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what a Linux desktop reads with the
# standard validators; builds the Debian package and the RPM and checks their contents and
# dependencies, the RPM with rpmlint too; then unpacks the Debian package into a throwaway root
# and starts the installed program to see its window appear.
# Usage: install_test.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../need.sh"
need python3 cpack desktop-file-validate appstreamcli mandoc zsh file lintian rpm rpmbuild rpmlint \
    xwininfo xprop swaymsg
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
for file in bin/pellumo libexec/pellumo-window share/applications/$id.desktop \
    share/metainfo/$id.metainfo.xml share/man/man1/pellumo.1.gz share/icons/hicolor/scalable/apps/$id.svg \
    share/bash-completion/completions/pellumo share/zsh/site-functions/_pellumo \
    share/zsh/vendor-completions/_pellumo share/doc/pellumo/copyright share/doc/pellumo/changelog.gz \
    share/icons/hicolor/{32x32,48x48,64x64,128x128}/apps/$id.png; do
    check "installed $file" test -s "$p/$file"
done
# Both forms of the GNOME Shell extension, each where the shell looks for it.
extensions=()
for metadata in "$here"/../../data/gnome-shell/*/metadata.json; do
    extensions+=("$(python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["uuid"])' "$metadata")")
done
check "two GNOME Shell extension forms" test ${#extensions[@]} -eq 2
for uuid in "${extensions[@]}"; do
    for file in metadata.json extension.js placer.js; do
        check "installed share/gnome-shell/extensions/$uuid/$file" \
            test -s "$p/share/gnome-shell/extensions/$uuid/$file"
    done
done
check "desktop entry is valid" desktop-file-validate "$p/share/applications/$id.desktop"
check "desktop entry starts the installed pellumo" \
    grep -qx "Exec=$p/bin/pellumo" "$p/share/applications/$id.desktop"
check "desktop entry asks KWin for window management" \
    grep -qx "X-KDE-Wayland-Interfaces=org_kde_plasma_window_management" \
    "$p/share/applications/$id.desktop"
check "desktop entry toggles the window from its action" \
    grep -qx "Exec=$p/bin/pellumo --toggle" "$p/share/applications/$id.desktop"
check "installed pellumo finds the installed window program" \
    bash -c 'XDG_DATA_HOME="$0/none" "$0/bin/pellumo" --list | head -n1 | grep -qx "1		"' "$p"
check "installed pellumo loads no Qt" bash -c '! ldd "$0/bin/pellumo" | grep -q Qt' "$p"
# As the distributions want of a program: a fix to the C library reaches it without a rebuild.
check "installed pellumo loads the shared C library" \
    bash -c 'ldd "$0/bin/pellumo" | grep -q "libc\.so\.6 => "' "$p"
check "bash completion completes the options" bash -c \
    '. "$0/share/bash-completion/completions/pellumo"; COMP_WORDS=(pellumo --to); COMP_CWORD=1;
     _pellumo; [ "${COMPREPLY[*]}" = --toggle ]' "$p"
check "zsh completion is read by zsh" zsh -n "$p/share/zsh/site-functions/_pellumo"
check "desktop entry names its icon" grep -qx "Icon=$id" "$p/share/applications/$id.desktop"
check "AppStream file is valid" appstreamcli validate --no-net "$p/share/metainfo/$id.metainfo.xml"
check "manual page is clean" mandoc -T lint -W warning "$p/share/man/man1/pellumo.1.gz"
# gzip -9n: no name or time in the header, so that two builds give the same bytes.
check "manual page compressed without name or time" \
    bash -c 'gzip -lv "$0" | grep -q "^defla " && [ "$(od -An -tx1 -j3 -N5 "$0" | tr -d " ")" = 0000000000 ]' \
    "$p/share/man/man1/pellumo.1.gz"

(cd "$build" && cpack -G DEB -B "$work/package" >/dev/null)
deb=$(ls "$work"/package/pellumo_*.deb)
dpkg-deb --info "$deb" >"$work/info"
dpkg-deb --contents "$deb" >"$work/contents"
check "package depends on Qt Widgets" grep -q 'Depends:.*libqt6widgets6' "$work/info"
check "package depends on the X11 platform plugin" grep -q 'Depends:.*qt6-qpa-plugins' "$work/info"
check "package depends on the Wayland platform plugin" grep -q 'Depends:.*qt6-wayland' "$work/info"
check "package depends on the SVG plugins" grep -q 'Depends:.*qt6-svg-plugins | libqt6svg6' "$work/info"
# What both packages hold besides the shell extensions.
packaged=(usr/bin/pellumo usr/libexec/pellumo-window usr/share/applications/$id.desktop
    usr/share/metainfo/$id.metainfo.xml usr/share/man/man1/pellumo.1.gz
    usr/share/icons/hicolor/32x32/apps/$id.png usr/share/bash-completion/completions/pellumo
    usr/share/zsh/site-functions/_pellumo usr/share/zsh/vendor-completions/_pellumo
    usr/share/doc/pellumo/copyright usr/share/doc/pellumo/changelog.gz)
for file in "${packaged[@]}"; do
    check "package holds /$file" grep -q " \./$file\$" "$work/contents"
done

for uuid in "${extensions[@]}"; do
    check "package holds the GNOME Shell extension $uuid" \
        grep -q " \./usr/share/gnome-shell/extensions/$uuid/extension.js\$" "$work/contents"
done
for program in usr/bin/pellumo usr/libexec/pellumo-window; do
    check "packaged /$program is stripped" \
        bash -c 'dpkg-deb --fsys-tarfile "$0" | tar -xO "./$2" >"$1" && ! file "$1" | grep -q "not stripped"' \
        "$deb" "$work/pellumo.deb-binary" "$program"
done

# lintian's words on the package: no error, and no warning but one. The window program under
# libexec has no manual page of its own: users start it only through pellumo, whose page it is.
# What lintian says besides, at its informational level, is about hardening flags and the
# .comment section that the compiler's defaults leave in the programs, the build's choice.
lintian_clean() {
    lintian --tag-display-limit 0 "$1" >"$2" 2>&1 || true
    cat "$2"
    ! grep '^[EW]: ' "$2" | grep -vqx 'W: pellumo: no-manual-page \[usr/libexec/pellumo-window\]'
}
check "lintian finds no error and no warning" lintian_clean "$deb" "$work/lintian.txt"
check "package asks lintian to overlook nothing" bash -c '! grep -q "/lintian/overrides/" "$0"' \
    "$work/contents"

(cd "$build" && cpack -G RPM -B "$work/rpm" >/dev/null)
rpm=$(ls "$work"/rpm/pellumo-*.rpm)
rpm -qp --requires "$rpm" >"$work/requires" 2>/dev/null
rpm -qlp "$rpm" >"$work/files" 2>/dev/null
check "RPM requires Qt Widgets" grep -q '^libQt6Widgets.so.6' "$work/requires"
check "RPM requires the Wayland platform plugin" grep -qx '(qt6-qtwayland or qt6-wayland)' "$work/requires"
check "RPM requires the SVG plugins" grep -qx '(qt6-qtsvg or libQt6Svg6)' "$work/requires"
for file in "${packaged[@]}"; do
    check "RPM holds /$file" grep -qx "/$file" "$work/files"
done
check "RPM marks the licence text" bash -c 'rpm -qp --licensefiles "$0" 2>/dev/null | grep -qx /usr/share/doc/pellumo/copyright' "$rpm"
check "RPM carries the changelog" bash -c 'rpm -qp --changelog "$0" 2>/dev/null | grep -q "^\* Tue Dec 15 2026 .* - 1\.5$"' "$rpm"
for uuid in "${extensions[@]}"; do
    check "RPM holds the GNOME Shell extension $uuid" \
        grep -qx "/usr/share/gnome-shell/extensions/$uuid/extension.js" "$work/files"
done
for folder in /usr/share/applications /usr/share/icons/hicolor /usr/share/gnome-shell/extensions \
    /usr/share/man/man1 /usr/lib/.build-id /usr/libexec /usr/share/bash-completion/completions \
    /usr/share/zsh/site-functions /usr/share/zsh/vendor-completions; do
    check "RPM claims no shared folder $folder" bash -c '! grep -qx "$0" "$1"' "$folder" "$work/files"
done
# rpmlint's words on the package; errors fail, warnings are explained in the notes. A package
# built here is never signed (the distributor signs with its own key), so that one error is
# expected and no other.
rpmlint_clean() {
    rpmlint "$1" >"$2" 2>&1 || true
    cat "$2"
    ! grep ': E: ' "$2" | grep -vq ': E: no-signature$'
}
check "rpmlint finds no error" rpmlint_clean "$rpm" "$work/rpmlint.txt"
[ -n "${PELLUMO_RPMLINT_OUTPUT:-}" ] && cp "$work/rpmlint.txt" "$PELLUMO_RPMLINT_OUTPUT"

dpkg -x "$deb" "$work/root"
check "packaged desktop entry starts /usr/bin/pellumo" \
    grep -qx "Exec=/usr/bin/pellumo" "$work/root/usr/share/applications/$id.desktop"
mkdir -p "$work/root/home"
# The window's class names the desktop entry's StartupWMClass, so that panels group it with its
# menu entry; the window's title is found first, then its class read.
wm_class=$(sed -n 's/^StartupWMClass=//p' "$work/root/usr/share/applications/$id.desktop")
check "desktop entry names the window class" test -n "$wm_class"
window_appears() { # root of the unpacked package, expected window class
    XDG_DATA_HOME="$1/home" "$1/usr/bin/pellumo" &
    local program=$! found=1 window
    for _ in $(seq 300); do
        window=$(xwininfo -root -tree | sed -n 's/^ *\(0x[0-9a-f]*\) "Pellumo    ".*/\1/p' | head -n1)
        if [ -n "$window" ]; then
            found=0
            break
        fi
        sleep 0.1
    done
    if [ $found = 0 ]; then
        # WM_CLASS(STRING) = "instance", "class"
        xprop -id "$window" WM_CLASS | tee /dev/stderr | grep -q "\"$2\"\$" || found=2
    fi
    # The front reaches the window it became; the window's process is the one started.
    [ $found -eq 0 ] && XDG_DATA_HOME="$1/home" "$1/usr/bin/pellumo" --toggle || found=1
    kill "$program"
    wait "$program" 2>/dev/null || true
    return $found
}
export -f window_appears
check "the installed program opens its window, of the desktop entry's class, and a later start hands over" \
    "$here/../xsession.sh" bash -c 'window_appears "$0" "$1"' "$work/root" "$wm_class"
# On Wayland the window names the desktop entry by its app id.
app_id_matches() { # root of the unpacked package
    XDG_DATA_HOME="$1/home" "$1/usr/bin/pellumo" &
    local program=$! found=1
    for _ in $(seq 300); do
        if swaymsg -t get_tree | grep -q "\"app_id\": \"$id\""; then
            found=0
            break
        fi
        sleep 0.1
    done
    [ $found = 0 ] || swaymsg -t get_tree | grep '"app_id"'
    kill "$program"
    wait "$program" 2>/dev/null || true
    return $found
}
export -f app_id_matches
export id
check "on Wayland the window's app id is the desktop entry's" \
    "$here/../waylandsession.sh" sway bash -c 'app_id_matches "$0"' "$work/root"

[ "$failures" -eq 0 ] && echo "all install checks passed" || echo "$failures install checks failed"
exit $((failures != 0))

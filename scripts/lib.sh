# Shared by scripts/run and scripts/test; sourced, not run.

# What building needs on a fresh Debian 12, and what the tests need on top of it.
BUILD_PACKAGES=(cmake g++ ninja-build pkg-config qt6-base-dev libxcb1-dev
    libwayland-dev libwayland-bin wayland-protocols plasma-wayland-protocols qt6-base-private-dev
    zlib1g-dev)
# What running it needs on top of what building brings: the Wayland platform plugin, and the SVG
# icon and image plugins that most application icons need.
RUN_PACKAGES=(qt6-wayland libqt6svg6)
# The compositors and GNOME Shell are run headless by tests/waylandsession.sh (about 4 minutes to
# install); rpm and rpmlint build and check the RPM, lintian the Debian package; Xorg with the
# dummy video driver and xrandr make the two monitors that Xvfb cannot (tests/xorgsession.sh).
# Each program a test runs is in tests/programs.txt with its package, and the test packages_named
# checks that this list has that package.
TEST_PACKAGES=(xvfb xauth openbox x11-utils xdotool dbus at-spi2-core python3 python3-pyatspi
    python3-gi gir1.2-glib-2.0 libglib2.0-bin libqt6svg6 imagemagick iproute2 util-linux
    g++-mingw-w64-x86-64 desktop-file-utils appstream mandoc dpkg-dev file clang libclang-rt-14-dev
    wine64 qt6-wayland kwin-wayland sway mutter gnome-shell rpm rpmlint lintian zsh
    xserver-xorg-core xserver-xorg-video-dummy x11-xserver-utils dconf-cli libkf5globalaccel-bin
    xfconf libxfconf-0-3 cinnamon-desktop-data wtype mate-control-center-common)
# What scripts/screenshot needs to take the README's picture: the X session and ImageMagick.
SCREENSHOT_PACKAGES=(xvfb xauth openbox x11-utils dbus imagemagick xdotool trayer)

# Installs those of the named Debian packages that are missing, so a second run is quick.
ensure_packages() {
    local missing=() package
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
            missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -ne 0 ]; then
        echo "Missing packages: ${missing[*]}. Install them as root (apt-get install ${missing[*]})." >&2
        return 1
    fi
    echo "Installing ${missing[*]}"
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# The fuzz targets, built with clang in their own folder (C too: the Wayland protocol code).
FUZZ_CMAKE_ARGS=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DPELLUMO_FUZZ=ON)

# Configures and builds in the given folder; further arguments go to cmake.
build_in() {
    local dir=$1
    shift
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
    cmake --build "$dir" -j2
}

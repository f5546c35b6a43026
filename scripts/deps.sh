#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages a task needs, when any of them is missing, on
# Debian 12 (bookworm), 13 (trixie) and testing (forky).
#   scripts/deps.sh build   compiler, CMake, Qt 6, the font and artwork tools
#   scripts/deps.sh run     + Qt's Wayland plugin, and a virtual X server (with
#                             python-xlib to picture the window) for machines without a display
#   scripts/deps.sh test    + the X and Wayland tools the end-to-end tests drive
#                             the program with (weston; GNOME's mutter with
#                             Xwayland and GNOME's X settings daemon; from
#                             Debian 13 on KDE's kwin), and the package checkers
#   scripts/deps.sh bench   + what the benchmarks measure with and compare against
#   scripts/deps.sh dev     + what only a developer uses: clang-format
#   scripts/deps.sh ci      + what .ci/run needs to run the tests on a fresh Debian 13
#                             (mmdebstrap, slirp4netns; run as root)
#   scripts/deps.sh windows what scripts/windows.sh needs on this machine (mmdebstrap,
#                             slirp4netns): the rest comes into its Debian 13 root
#   scripts/deps.sh --list TASK...   prints the packages of the tasks, installs nothing
set -euo pipefail

# Where the releases name a package differently. Debian 12's fonts-liberation
# is the old version 1 of the fonts; from Debian 13 on, fonts-liberation is
# version 2 and fonts-liberation2 only a transitional package.
release=$(. /etc/os-release && echo "${VERSION_ID:-testing}")
case "$release" in
12) liberation=fonts-liberation2 ;;
*) liberation=fonts-liberation ;;
esac
# KDE's compositor with its Breeze frames, for the run at a fractional scale:
# Qt draws at a fraction through the fractional-scale protocol from 6.5 on, so
# Debian 12 (Qt 6.4) skips that run and gets neither.
fractional_packages=()
[ "$release" != 12 ] && fractional_packages=(kwin-wayland kwin-style-breeze)

# libxkbcommon-dev: Qt's CMake files look for xkbcommon and report it missing; the
# program reads key letters from it too. qt6-base-private-dev: the accessibility
# test turns on Qt's screen-reader switch, which the offscreen platform leaves off.
# libpulse-dev: the sound server's own list of inputs, for an input unplugged.
build_packages=(g++ cmake make pkgconf dpkg-dev qt6-base-dev qt6-base-dev-tools libxcb1-dev libxcb-xkb-dev
    libxkbcommon-dev libxkbcommon-x11-dev libfontconfig-dev python3-fonttools "$liberation" fonts-dejavu-core file
    qt6-base-private-dev qt6-multimedia-dev libpulse-dev)
run_packages=(qt6-wayland xvfb xauth python3-xlib)
# wayland-utils: wayland-info reads what weston tells its clients (weston 14
# no longer ships weston-info). qt6-gtk-platformtheme: the window under GTK's
# dark Adwaita colours.
test_packages=(qt6-wayland xvfb xauth xdotool x11-utils x11-xserver-utils x11-xkb-utils python3-xlib imagemagick
    weston wayland-utils mutter xwayland gnome-settings-daemon dbus-daemon desktop-file-utils appstream fakeroot lintian
    at-spi2-core python3-pyatspi orca pipewire wireplumber pipewire-pulse pulseaudio-utils qt6-gtk-platformtheme
    "${fractional_packages[@]}")
bench_packages=(xvfb xauth python3-xlib x11-xserver-utils kronometer valgrind)
dev_packages=(clang-format)
ci_packages=(mmdebstrap slirp4netns iproute2 git)
windows_packages=(mmdebstrap slirp4netns iproute2 util-linux)

list_only=false
if [ "${1:-}" = --list ]; then
    list_only=true
    shift
fi

# Every task but windows builds the program here, and needs what build does.
wanted=()
for task in "$@"; do
    [ "$task" = windows ] || { wanted+=("${build_packages[@]}"); break; }
done
[ $# -ne 0 ] || wanted+=("${build_packages[@]}")
for task in "$@"; do
    case "$task" in
    build) ;;
    windows) wanted+=("${windows_packages[@]}") ;;
    run) wanted+=("${run_packages[@]}") ;;
    test) wanted+=("${test_packages[@]}") ;;
    bench) wanted+=("${test_packages[@]}" "${bench_packages[@]}") ;;
    dev) wanted+=("${dev_packages[@]}") ;;
    ci) wanted+=("${ci_packages[@]}") ;;
    *) echo "deps.sh: unknown task '$task'" >&2; exit 2 ;;
    esac
done

if $list_only; then
    printf '%s\n' "${wanted[@]}" | sort -u
    exit 0
fi

missing=()
for package in "${wanted[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing Debian packages: ${missing[*]}"
sudo=()
if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || { echo "deps.sh: run as root or install sudo" >&2; exit 1; }
    sudo=(sudo)
fi
# sudo drops DEBIAN_FRONTEND from the environment, so it goes on the command.
apt=("${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get)
"${apt[@]}" update -qq
"${apt[@]}" install -y -qq --no-install-recommends "${missing[@]}"

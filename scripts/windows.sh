#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds Kronolux for Windows (64-bit) from Debian: Qt 6.8 for Windows built
# once from Debian 13's own source packages and cached, the program
# cross-built with MinGW-w64, and packed as an installer and a portable zip:
#   dist/kronolux-VERSION-setup.exe
#   dist/kronolux-VERSION-windows.zip
# All of it runs inside a Debian 13 root (minbase, bootstrapped once by
# mmdebstrap from the mirror this machine's apt uses, the same cached
# tarball scripts/test-in-debian.sh starts from), so that Qt's host tools,
# the compilers and wine are Debian 13's on any Debian host.
#   bash scripts/windows.sh           Qt (once), the program, the installer and the zip
#   bash scripts/windows.sh --test    and the tests under wine (unit tests through ctest,
#                                      the window end to end, the installer and the zip)
#   bash scripts/windows.sh qt        Qt for Windows alone
# Runs as root or as a user who may use sudo. Cached outside the repository
# (KX_DEBIAN_CACHE, default /var/cache/kronolux-ci): the Debian 13 tarball,
# the packages apt fetched, Qt's installed prefix
# (qt-windows-VERSION-HASH, HASH of how it is configured) and ccache's files.
# The root and the build trees stay in KX_DEBIAN_WORK (default
# /var/tmp/kronolux-ci/windows) for the next run; the program's build folder
# is build-windows/ in this tree.
set -euo pipefail
# Read whole before it runs, so that an edit to this file during a long run
# changes nothing of that run.
{
cd "$(dirname "$0")/.."

steps=()
for arg in "$@"; do
    case $arg in
    --test) steps+=(qt build package test) ;;
    qt | build | package | test) steps+=("$arg") ;;
    *) echo "windows.sh: unknown argument '$arg' (--test, qt, build, package, test)" >&2; exit 2 ;;
    esac
done
[ ${#steps[@]} -ne 0 ] || steps=(qt build package)

# The tree's owner builds, so that build-windows/ and dist/ stay theirs.
if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || { echo "windows.sh: run as root or install sudo" >&2; exit 1; }
    exec sudo KX_DEBIAN_CACHE="${KX_DEBIAN_CACHE:-}" KX_DEBIAN_WORK="${KX_DEBIAN_WORK:-}" \
        KX_NICE="${KX_NICE:-}" bash "$0" "$@"
fi
bash scripts/deps.sh windows
. scripts/lib/debian-root.sh

project=$(pwd)
owner=$(stat -c %u:%g "$project")
cache=$kx_debian_cache
work=${KX_DEBIAN_WORK:-/var/tmp/kronolux-ci}
[ -n "$work" ] || work=/var/tmp/kronolux-ci
work=$work/windows
root=$work/root
archives=$cache/trixie-archives
mkdir -p "$work" "$archives/partial" "$cache/ccache-windows" "$cache/ccache-kronolux-windows"
# One run at a time has the root: the lock, and any other windows.sh still
# running (one begun by an older copy of this script takes no lock).
exec 8>"$work/lock"
flock -n 8 || { echo "windows.sh: waiting for the other run of windows.sh to end"; flock 8; }
other_runs() {
    local p pid
    for p in /proc/[0-9]*; do
        pid=${p#/proc/}
        case $pid in "$$" | "$PPID" | "$BASHPID") continue ;; esac
        { tr '\0' ' ' <"$p/cmdline"; } 2>/dev/null | grep -q '^bash [^ ]*scripts/windows\.sh' && echo "$pid"
    done
    return 0
}
while [ -n "$(other_runs)" ]; do
    echo "windows.sh: waiting for the other run of windows.sh to end ($(other_runs | tr '\n' ' '))"
    sleep 60
done

mirror=$(kx_debian_mirror)
[ -n "$mirror" ] || { echo "windows.sh: no Debian mirror in this machine's apt sources" >&2; exit 2; }
kx_debian_tarball trixie "$mirror" "$work/bootstrap.log"

ns=kronolux-windows
# Released in the reverse of this order.
mounts=(proc sys dev var/cache/apt/archives "${cache#/}" "${work#/}/tree" src)
cleanup() {
    kx_root_release "$root" "$ns" windows.sh "${mounts[@]}"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
cleanup

# The root lives on between runs, with the packages installed in it; a new
# tarball makes a new root.
if [ ! -f "$root/.kronolux-root" ] || [ "$cache/trixie.tar" -nt "$root/.kronolux-root" ]; then
    if grep -q " $root/" /proc/mounts; then
        echo "windows.sh: something is still mounted below $root" >&2
        exit 1
    fi
    rm -rf --one-file-system "$root"
    kx_root_unpack "$root" "$cache/trixie.tar"
    touch "$root/.kronolux-root"
fi
mkdir -p "$root$cache" "$root$work/tree" "$work/tree" "$root/src"
chown "$owner" "$cache/ccache-kronolux-windows"
kx_root_enter "$root" "$archives" "$ns" "$work/slirp4netns.log"
mount --bind "$cache" "$root$cache"
mount --bind "$work/tree" "$root$work/tree"
mount --bind "$project" "$root/src"

in_root() {
    nsenter --net="/run/netns/$ns" chroot "$@"
}
# The tree's owner has an account in the root (wine asks for its name).
uid=${owner%:*}
if ! chroot "$root" getent passwd "$uid" >/dev/null; then
    chroot "$root" groupadd -o -g "${owner#*:}" builder 2>/dev/null || true
    chroot "$root" useradd -o -M -u "$uid" -g "${owner#*:}" -d "$work/tree/home" -s /bin/bash builder
fi
mkdir -p "$work/tree/home"
chown "$owner" "$work/tree/home"
# The packages and Qt (a cache outside the tree) as root; then the
# program's steps as the tree's owner.
in_root "$root" env LANG=C.UTF-8 KX_MIRROR="$mirror" KX_CACHE="$cache" KX_WORK="$work/tree" \
    bash /src/scripts/windows-root.sh packages
owner_steps=()
for step in "${steps[@]}"; do
    if [ "$step" = qt ]; then
        in_root "$root" env -i PATH=/usr/local/bin:/usr/bin:/bin HOME=/root LANG=C.UTF-8 \
            KX_MIRROR="$mirror" KX_CACHE="$cache" KX_WORK="$work/tree" \
            nice -n "${KX_NICE:-10}" bash /src/scripts/windows-root.sh qt
    else
        owner_steps+=("$step")
    fi
done
[ ${#owner_steps[@]} -eq 0 ] ||
    in_root --userspec="$owner" "$root" env -i PATH=/usr/local/bin:/usr/bin:/bin HOME="$work/tree/home" \
        LANG=C.UTF-8 KX_CACHE="$cache" KX_WORK="$work/tree" \
        nice -n "${KX_NICE:-10}" bash /src/scripts/windows-root.sh "${owner_steps[@]}"
exit
}

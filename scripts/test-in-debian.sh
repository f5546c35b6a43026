#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the README's test command on a fresh Debian, as a new user would meet
# it: a minimal root (minbase with git, ca-certificates, sudo and locales)
# bootstrapped by mmdebstrap from the mirror this machine's apt uses, a normal
# user in the sudo group, a plain clone of the committed tree (HEAD). The root
# has a network namespace of its own, reaching the mirror through slirp4netns,
# so that its X servers and sockets never meet the host's. Mounts, the
# namespace and every process left in the root are cleaned up however the
# run ends; the root's files stay until the next run.
#   sudo bash scripts/test-in-debian.sh                  bash scripts/test.sh on Debian 13 (trixie)
#   sudo bash scripts/test-in-debian.sh SUITE [COMMAND]  another release (bookworm, trixie, forky),
#                                                         another command in the clone
#   KX_SKIP_SANITIZER=1 ...                              passed on to test.sh (CI runs that stage once)
# Needs root, mmdebstrap and slirp4netns (scripts/deps.sh ci). The base system
# is cached as a tarball in /var/cache/kronolux-ci (KX_DEBIAN_CACHE), and the
# packages apt downloads in the root beside it, so later runs skip the
# bootstrap and the downloads. The command's output is shown as it runs and
# kept in the work folder's log (KX_DEBIAN_WORK, default /var/tmp/kronolux-ci).
set -euo pipefail
cd "$(dirname "$0")/.."

suite=${1:-trixie}
command=${2:-bash scripts/test.sh}
case $suite in bookworm | trixie | forky) ;; *) echo "test-in-debian.sh: the release is bookworm, trixie or forky" >&2; exit 2 ;; esac
[ "$(id -u)" -eq 0 ] || { echo "test-in-debian.sh: run as root (chroot, mounts, a network namespace)" >&2; exit 2; }
for tool in mmdebstrap slirp4netns ip nsenter git; do
    command -v "$tool" >/dev/null || { echo "test-in-debian.sh: $tool is missing; run scripts/deps.sh ci" >&2; exit 2; }
done

. scripts/lib/debian-root.sh
project=$(pwd)
commit=$(git rev-parse HEAD)
cache=$kx_debian_cache
work=${KX_DEBIAN_WORK:-/var/tmp/kronolux-ci}/$suite
root=$work/root
archives=$cache/$suite-archives
mkdir -p "$cache" "$work" "$archives/partial"

mirror=$(kx_debian_mirror)
[ -n "$mirror" ] || { echo "test-in-debian.sh: no Debian mirror in this machine's apt sources" >&2; exit 2; }
kx_debian_tarball "$suite" "$mirror" "$work/bootstrap.log"

ns=kronolux-ci-$suite
cleanup() {
    kx_root_release "$root" "$ns" test-in-debian.sh proc sys dev var/cache/apt/archives
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
# The last run's root stays until the next run, for its build folders and
# screenshots; nothing may be mounted below it when it goes.
cleanup
if grep -q " $root/" /proc/mounts; then
    echo "test-in-debian.sh: something is still mounted below $root" >&2
    exit 1
fi
rm -rf --one-file-system "$root"

kx_root_unpack "$root" "$cache/$suite.tar"
kx_root_enter "$root" "$archives" "$ns" "$work/slirp4netns.log"

chroot "$root" useradd -m -s /bin/bash -G sudo solver
echo 'solver ALL=(ALL) NOPASSWD:ALL' >"$root/etc/sudoers.d/solver"
git clone -q --no-checkout "$project" "$root/home/solver/kronolux"
git -C "$root/home/solver/kronolux" -c advice.detachedHead=false checkout -q "$commit"
chroot "$root" chown -R solver:solver /home/solver/kronolux
echo "== $(chroot "$root" sh -c '. /etc/os-release; echo "$PRETTY_NAME"'), commit ${commit:0:12}: $command"

# A login shell, as the user meets it (Debian 13's umask 0002 included);
# only the switches of the test scripts are passed in.
passed=""
for name in KX_SKIP_SANITIZER CI; do
    [ -z "${!name:-}" ] || passed+="export $name=$(printf %q "${!name}"); "
done
start=$(date +%s)
set +e
nsenter --net="/run/netns/$ns" chroot "$root" su - solver -c \
    "export LANG=C.UTF-8; $passed cd ~/kronolux && $command" </dev/null 2>&1 | tee "$work/test.log"
status=${PIPESTATUS[0]}
set -e
echo "== Debian $suite: '$command' exited $status after $(($(date +%s) - start)) s (log: $work/test.log)"
exit "$status"

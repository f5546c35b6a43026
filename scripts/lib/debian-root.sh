# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by scripts/test-in-debian.sh and scripts/windows.sh: the mirror this
# machine's apt uses, and a minimal Debian root bootstrapped from it once and
# cached as a tarball (KX_DEBIAN_CACHE, default /var/cache/kronolux-ci).
# Needs root and mmdebstrap.

kx_debian_cache=${KX_DEBIAN_CACHE:-/var/cache/kronolux-ci}

# The first Debian mirror of this machine's apt sources (not its security
# archive), read at run time: no mirror is named in a file.
kx_debian_mirror() {
    { cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources 2>/dev/null || true; } |
        grep -oE '(https?|file)://[^ ]+/debian/?( |$)' | grep -v security | head -n 1 | tr -d ' ' || true
}

# kx_debian_tarball SUITE MIRROR LOG: bootstraps SUITE (minbase with git,
# ca-certificates, sudo and locales) into $kx_debian_cache/SUITE.tar unless
# it is there. Two scripts bootstrapping at once take turns.
kx_debian_tarball() {
    local suite=$1 mirror=$2 log=$3 sources extra=()
    mkdir -p "$kx_debian_cache"
    (
        flock 9
        [ -f "$kx_debian_cache/$suite.tar" ] && exit 0
        echo "== bootstrapping Debian $suite from $mirror (once; cached in $kx_debian_cache)"
        sources=("deb $mirror $suite main")
        if [ "$suite" = forky ]; then
            # Testing's Release file on a mirror may be past its Valid-Until date;
            # the option stays in the root's apt.conf.d/99mmdebstrap.
            extra+=(--aptopt='Acquire::Check-Valid-Until "false"')
        else
            sources+=("deb $mirror $suite-updates main")
        fi
        mmdebstrap --variant=minbase --include=git,ca-certificates,sudo,locales "${extra[@]}" "$suite" \
            "$kx_debian_cache/$suite.part.tar" "${sources[@]}" >"$log" 2>&1 ||
            { tail -n 20 "$log"; exit 1; }
        mv "$kx_debian_cache/$suite.part.tar" "$kx_debian_cache/$suite.tar"
    ) 9>"$kx_debian_cache/$suite.lock"
}

# What a root in use holds: processes, a network namespace with slirp4netns
# (its pid in kx_slirp), mounts. The two scripts set such a root up and take
# it down alike.
kx_slirp=""

# kx_root_pids ROOT: the processes whose root directory is ROOT.
kx_root_pids() {
    local p
    for p in /proc/[0-9]*; do
        [ "$(readlink "$p/root" 2>/dev/null)" = "$1" ] && echo "${p#/proc/}"
    done
    return 0
}

# kx_root_release ROOT NS WHO MOUNT...: ends the processes left in ROOT (WHO
# says so), slirp4netns and the namespace NS, and unmounts the MOUNTs (paths
# below ROOT) in the reverse of their order; whatever of it is there.
kx_root_release() {
    local root=$1 ns=$2 who=$3 left i mounts
    shift 3
    mounts=("$@")
    left=$(kx_root_pids "$root" | tr '\n' ' ')
    if [ -n "${left// /}" ]; then
        echo "$who: ending processes left in the root: $left"
        kill $left 2>/dev/null || true
        sleep 2
        left=$(kx_root_pids "$root" | tr '\n' ' ')
        [ -z "${left// /}" ] || kill -9 $left 2>/dev/null || true
    fi
    if [ -n "$kx_slirp" ]; then
        kill "$kx_slirp" 2>/dev/null || true
        wait "$kx_slirp" 2>/dev/null || true
        kx_slirp=""
    fi
    if [ -e "/run/netns/$ns" ]; then ip netns del "$ns" || true; fi
    for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do
        if mountpoint -q "$root/${mounts[i]}"; then umount -l "$root/${mounts[i]}"; fi
    done
}

# kx_root_unpack ROOT TARBALL: a fresh root from the tarball, its name
# server slirp4netns's and its host name known (sudo looks it up).
kx_root_unpack() {
    mkdir -p "$1"
    tar -xf "$2" -C "$1"
    echo 'nameserver 10.0.2.3' >"$1/etc/resolv.conf" # slirp4netns's DNS forwarder
    echo "127.0.1.1 $(hostname)" >>"$1/etc/hosts"
}

# kx_root_enter ROOT ARCHIVES NS LOG: the system's file systems and apt's
# package cache (ARCHIVES) mounted in ROOT (proc, sys, dev,
# var/cache/apt/archives, to be released in that order), and the network
# namespace NS reaching out through slirp4netns (its output in LOG).
kx_root_enter() {
    local root=$1 archives=$2 ns=$3 log=$4
    mount -t proc proc "$root/proc"
    mount --rbind /sys "$root/sys"
    mount --make-rslave "$root/sys"
    mount --rbind /dev "$root/dev"
    mount --make-rslave "$root/dev"
    mount --bind "$archives" "$root/var/cache/apt/archives"
    ip netns add "$ns"
    nsenter --net="/run/netns/$ns" ip link set lo up
    slirp4netns --configure --mtu=65520 --disable-host-loopback --netns-type=path "/run/netns/$ns" tap0 \
        >"$log" 2>&1 &
    kx_slirp=$!
    for _ in $(seq 100); do
        nsenter --net="/run/netns/$ns" ip -4 addr show tap0 2>/dev/null | grep -q 'inet ' && break
        sleep 0.2
    done
}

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

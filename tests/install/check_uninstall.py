#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Undoing `cmake --install` with the build folder's uninstall.cmake, also
when the routes mix.

Each prefix already holds another program's files and shared folders. The
build is installed into two prefixes and packed with cpack in between (each
run writes the build folder's manifest again); uninstalling one prefix must
leave the other whole, and afterwards each prefix must be exactly as it was
before: no file and no folder of Kronolux left, nothing of the other program
gone. Files that dpkg says belong to a package are refused. Where the test
runs as a normal user who may use sudo without a password, one install goes
in with sudo, as the README's /usr/local route does; the user's next install
and cpack run must still work, and the build folder must hold nothing that
root owns.

Usage: check_uninstall.py <cmake> <cpack> <build folder>
"""

import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import installed  # noqa: E402
from installed import COMMAND, check, run  # noqa: E402

# Another program's files, and folders that were there before the install.
OTHER_FILES = ("bin/other", "share/applications/other.desktop", "share/icons/hicolor/48x48/apps/other.png",
               "share/doc/other/copyright")


def tree(root):
    """Every file, link and folder below `root`, relative to it."""
    found = set()
    for folder, dirs, files in os.walk(root):
        for name in dirs + files:
            found.add(os.path.relpath(os.path.join(folder, name), root))
    return found


def make_prefix(path):
    for name in OTHER_FILES:
        os.makedirs(os.path.dirname(os.path.join(path, name)), exist_ok=True)
        with open(os.path.join(path, name), "w", encoding="utf-8") as other:
            other.write("another program's file\n")
    return tree(path)


def check_back_to(prefix, before):
    after = tree(prefix)
    check(after == before, f"uninstalling from {prefix} left: {sorted(after - before)}; "
          f"took away: {sorted(before - after)}")


def can_sudo():
    if os.geteuid() == 0:
        return False
    try:
        return subprocess.run(["sudo", "-n", "true"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                              timeout=20).returncode == 0
    except (OSError, subprocess.TimeoutExpired):
        return False


def root_owned(build_dir):
    owned = []
    for folder, dirs, files in os.walk(build_dir):
        for name in dirs + files:
            path = os.path.join(folder, name)
            if os.lstat(path).st_uid == 0:
                owned.append(os.path.relpath(path, build_dir))
    return owned


def refused_as_package_files(cmake, uninstall, prefix, scratch):
    """Runs the uninstall with a dpkg-query that owns every file; whether it refused."""
    fake_bin = os.path.join(scratch, "fake-bin")
    os.makedirs(fake_bin, exist_ok=True)
    fake = os.path.join(fake_bin, "dpkg-query")
    with open(fake, "w", encoding="utf-8") as script:
        script.write("#!/bin/sh\necho \"kronolux: $2\"\n")
    os.chmod(fake, 0o755)
    env = dict(os.environ, PATH=fake_bin + os.pathsep + os.environ.get("PATH", os.defpath))
    result = subprocess.run([cmake, "-D", f"PREFIX={prefix}", "-P", uninstall], env=env,
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    return result.returncode != 0 and "apt remove kronolux" in result.stdout


def test(cmake, cpack, build_dir):
    uninstall = os.path.join(build_dir, "uninstall.cmake")
    check(os.path.isfile(uninstall), f"the build folder has no {uninstall}")
    sudo = ["sudo", "-n"] if can_sudo() else []
    with tempfile.TemporaryDirectory(prefix="kx-uninstall-") as scratch:
        first, second = os.path.join(scratch, "first"), os.path.join(scratch, "second")
        before_first, before_second = make_prefix(first), make_prefix(second)
        # A prefix that did not exist before the install goes altogether,
        # apart from the folder the user named.
        fresh = os.path.join(scratch, "fresh")
        os.mkdir(fresh)
        try:
            run(sudo + [cmake, "--install", build_dir, "--prefix", first, "--strip"])
            if sudo:
                mine = os.stat(os.path.join(build_dir, "CMakeCache.txt")).st_uid
                check(not root_owned(build_dir), f"sudo cmake --install left files of root's in the build folder: "
                      f"{root_owned(build_dir)}")
                check(os.stat(os.path.join(build_dir, "install_manifest.txt")).st_uid == mine,
                      "the install manifest changed owner")
            installed.build_package(cpack, build_dir, os.path.join(scratch, "out"))
            installed.install(cmake, build_dir, second)
            installed.install(cmake, build_dir, fresh)
            check(os.path.lexists(os.path.join(first, "bin", COMMAND)), "the first install is gone")

            # Files a Debian package owns are dpkg's to remove: the uninstall
            # refuses them and removes nothing.
            owned = refused_as_package_files(cmake, uninstall, first, scratch)
            check(owned, "uninstall.cmake removed files that dpkg says belong to a package")
            check(os.path.isfile(os.path.join(first, installed.PROGRAM_DIR, COMMAND)),
                  "the refused uninstall removed the program")

            run(sudo + [cmake, "-D", f"PREFIX={first}", "-P", uninstall])
            check_back_to(first, before_first)
            check(os.path.isfile(os.path.join(second, installed.PROGRAM_DIR, COMMAND)),
                  "uninstalling one prefix took the program out of another")
            run([cmake, "-D", f"PREFIX={second}", "-P", uninstall])
            check_back_to(second, before_second)
            run([cmake, "-D", f"PREFIX={fresh}", "-P", uninstall])
            check_back_to(fresh, set())
            # A second uninstall finds nothing to do and breaks nothing.
            run([cmake, "-D", f"PREFIX={second}", "-P", uninstall])
            check_back_to(second, before_second)
        finally:
            if sudo:
                subprocess.run(sudo + ["rm", "-rf", "--one-file-system", first], check=False)
    if not sudo:
        print("note: no password-less sudo for a normal user here; the sudo route was not taken")


if __name__ == "__main__":
    if len(sys.argv) != 4:
        print(__doc__.rsplit("Usage: ", 1)[1], file=sys.stderr)
        raise SystemExit(2)
    installed.main(lambda: test(sys.argv[1], sys.argv[2], os.path.abspath(sys.argv[3])))

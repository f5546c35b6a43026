#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The installed menu entry and AppStream data pass Debian's validators.

desktop-file-validate (desktop-file-utils) must have nothing to say about the
menu entry, not even a hint; appstreamcli validate-tree (appstream) checks
the metadata and that the menu entry it launches is installed beside it, and
must find nothing worse than pedantic notes. No network is used.

Usage: check_validate.py <cmake> <build folder>
"""

import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import installed  # noqa: E402
from installed import APP_ID, check  # noqa: E402


def test(cmake, build_dir):
    installed.require("desktop-file-validate", "appstreamcli")
    with tempfile.TemporaryDirectory(prefix="kx-install-") as scratch:
        prefix = os.path.join(scratch, "prefix")
        installed.install(cmake, build_dir, prefix)

        entry = os.path.join(prefix, "share", "applications", f"{APP_ID}.desktop")
        result = subprocess.run(["desktop-file-validate", entry], stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, text=True)
        check(result.returncode == 0 and not result.stdout.strip(),
              f"desktop-file-validate ended with {result.returncode}:\n{result.stdout}")

        result = subprocess.run(["appstreamcli", "validate-tree", "--no-net", "--strict", "--explain", prefix],
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        check(result.returncode == 0, f"appstreamcli validate-tree ended with {result.returncode}:\n{result.stdout}")
        check(f"{APP_ID}.metainfo.xml" in result.stdout,
              f"appstreamcli validate-tree did not find the metadata:\n{result.stdout}")


if __name__ == "__main__":
    if len(sys.argv) != 3:
        print(__doc__.rsplit("Usage: ", 1)[1], file=sys.stderr)
        raise SystemExit(2)
    installed.main(lambda: test(sys.argv[1], os.path.abspath(sys.argv[2])))

#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Debian's own judge: lintian finds no error and no warning in the package.

The package is built with cpack into a scratch folder, as the package test
does. Lintian's info and pedantic notes are shown, but only its E: and W:
lines fail the test.

Usage: check_lintian.py <cpack> <build folder>
"""

import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import installed  # noqa: E402
from installed import check  # noqa: E402


def test(cpack, build_dir):
    installed.require("lintian", "dpkg-deb")
    with tempfile.TemporaryDirectory(prefix="kx-lintian-") as scratch:
        deb = installed.build_package(cpack, build_dir, os.path.join(scratch, "out"))
        result = subprocess.run(["lintian", "--display-info", "--pedantic", "--tag-display-limit", "0", deb],
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    print(result.stdout, end="")
    complaints = [line for line in result.stdout.splitlines() if line.startswith(("E:", "W:"))]
    check(not complaints, "lintian finds fault with the package:\n" + "\n".join(complaints))
    # Lintian's status is 1 for errors, 2 when it could not run.
    check(result.returncode in (0, 1), f"lintian ended with {result.returncode}")


if __name__ == "__main__":
    if len(sys.argv) != 3:
        print(__doc__.rsplit("Usage: ", 1)[1], file=sys.stderr)
        raise SystemExit(2)
    installed.main(lambda: test(sys.argv[1], os.path.abspath(sys.argv[2])))

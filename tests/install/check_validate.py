#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The installed menu entry and AppStream data pass Debian's validators.

desktop-file-validate (desktop-file-utils) must have nothing to say about the
menu entry, not even a hint; appstreamcli validate-tree (appstream) checks
the metadata and that the menu entry it launches is installed beside it, and
must find nothing worse than pedantic notes. The one exception is AppStream
before 1.0 (Debian 12 has 0.16), which does not know the <developer> element
that 1.0 asks for in place of the deprecated <developer_name>: its note of an
unknown tag "developer" is allowed, and nothing else. No network is used.

Usage: check_validate.py <cmake> <build folder>
"""

import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import installed  # noqa: E402
from installed import APP_ID, check  # noqa: E402


def appstream_version():
    version = subprocess.run(["appstreamcli", "--version"], stdout=subprocess.PIPE, text=True).stdout
    found = re.search(r"(\d+)\.(\d+)", version)
    check(found is not None, f"appstreamcli --version says {version!r}")
    return int(found[1]), int(found[2])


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
        if result.returncode != 0:
            issues = re.findall(r"^\s*([EWIP]): \S+: (\S+(?: \S+)?)", result.stdout, re.MULTILINE)
            serious = [f"{level}: {tag}" for level, tag in issues if level != "P"]
            allowed = ["I: unknown-tag developer"] if appstream_version() < (1, 0) else []
            check(serious and all(issue in allowed for issue in serious),
                  f"appstreamcli validate-tree ended with {result.returncode}:\n{result.stdout}")
            print(f"note: AppStream {'.'.join(map(str, appstream_version()))} does not know the <developer> tag")
        check(f"{APP_ID}.metainfo.xml" in result.stdout,
              f"appstreamcli validate-tree did not find the metadata:\n{result.stdout}")


if __name__ == "__main__":
    if len(sys.argv) != 3:
        print(__doc__.rsplit("Usage: ", 1)[1], file=sys.stderr)
        raise SystemExit(2)
    installed.main(lambda: test(sys.argv[1], os.path.abspath(sys.argv[2])))

#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The installed program, started as a desktop starts it, finds its clock font.

Installs the build into a prefix of its own and starts the command of the
menu entry through the PATH, from a working folder that is not the program's,
on an X server of its own. The window must map and the clock must show
00:00:00 in seven-segment digits, which only the font beside the program
draws. Then the same start with the font moved from the program's folder into
the working folder must not: the program looks for it beside itself only.

Usage: start_installed.py <cmake> <build folder> <artifact folder>
"""

import os
import shutil
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
sys.path.insert(0, HERE)

import harness  # noqa: E402
import installed  # noqa: E402
from installed import check  # noqa: E402


def clock_red(desktop):
    x0, y0, x1, y1 = harness.CLOCK_AREA
    image = desktop.grab(area=harness.CLOCK_AREA)
    return image.count(x0, y0, x1, y1, harness.is_red)


def wm_class(window):
    value = window.get_wm_class()
    return tuple(value) if value else None


def scenario(desktop, prefix, home):
    entry = installed.read_desktop_entry(os.path.join(prefix, "share", "applications", f"{installed.APP_ID}.desktop"))
    argv = installed.exec_argv(entry)
    check(len(argv) == 1, f"the menu entry runs {argv}; the program takes no arguments")

    # From the menu: the launcher looks the command up on the PATH and keeps
    # its own working folder.
    first = desktop.launch(program=argv[0], cwd=home)
    check(first.window is not None, "the window did not map")
    digits = desktop.wait_for_clock(lambda text: text == "00:00:00", timeout=10)
    desktop.screenshot("from-menu")
    check(digits == "00:00:00", f"the clock does not show 00:00:00 in the clock font (read {digits})")
    # A desktop ties the window to its menu entry (icon, name, running-app
    # list) by the class of WM_CLASS: StartupWMClass, or else the entry's name.
    expected_class = entry.get("StartupWMClass", installed.APP_ID)
    got = wm_class(first.window)
    check(got is not None and got[1] == expected_class,
          f"the window's WM_CLASS is {got}; the menu entry looks for the class {expected_class!r}")
    desktop.close_window()
    check(desktop.wait_exit(10, first) == 0, "the program did not end with 0 when its window was closed")

    # The font only in the working folder: the clock falls back to another face.
    program_dir = os.path.join(prefix, installed.PROGRAM_DIR)
    shutil.move(os.path.join(program_dir, installed.FONT), os.path.join(home, installed.FONT))
    desktop.launch(program=os.path.join(prefix, "bin", installed.COMMAND), cwd=home)
    check(desktop.wait_until(lambda: clock_red(desktop) > 500, 10), "the clock shows nothing without its font")
    desktop.settle()
    digits = desktop.clock()
    desktop.screenshot("font-in-working-folder")
    check(digits is None, f"the clock reads {digits} in seven segments without the font beside the program")


def test(cmake, build_dir, artifacts):
    name = "install_start"
    with tempfile.TemporaryDirectory(prefix="kx-install-") as scratch:
        prefix = os.path.join(scratch, "prefix")
        home = os.path.join(scratch, "home")
        os.makedirs(home)
        installed.install(cmake, build_dir, prefix)
        os.environ["PATH"] = os.path.join(prefix, "bin") + os.pathsep + os.environ.get("PATH", "")
        with harness.Desktop(os.path.join(prefix, "bin", installed.COMMAND), artifacts, name,
                             start_program=False) as desktop:
            scenario(desktop, prefix, home)


def main():
    if len(sys.argv) != 4:
        print(__doc__.rsplit("Usage: ", 1)[1], file=sys.stderr)
        raise SystemExit(2)
    cmake, build_dir, artifacts = sys.argv[1], os.path.abspath(sys.argv[2]), os.path.abspath(sys.argv[3])
    try:
        test(cmake, build_dir, artifacts)
    except (harness.Skip, installed.Skip) as reason:
        print(f"SKIP: {reason}")
        raise SystemExit(harness.SKIP)
    except (harness.Failure, installed.Failure) as failure:
        print(f"FAIL: {failure}")
        print(f"screenshots and logs: {artifacts}")
        raise SystemExit(1)
    print("PASS")


if __name__ == "__main__":
    main()

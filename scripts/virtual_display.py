#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Runs the timer on the virtual X server that run.sh starts where there is
no display, and leaves a picture of its window behind, so that a machine
without a desktop (a server, a container, an SSH session) still shows that
the timer builds, starts and draws.

    xvfb-run -a python3 scripts/virtual_display.py build/bin/kronolux build/virtual-display.png
"""

import os
import signal
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))

import xsession  # noqa: E402


def picture_of_window(program, picture):
    """Waits until the window shows the clock at zero and writes its pixels."""
    connection = xsession.display.Display(os.environ["DISPLAY"])
    try:
        window = xsession.wait_for_window(connection, program)
        xsession.wait_until(lambda: xsession.window_clock(connection, window) == "00:00:00", 10)
        xsession.grab(connection, window).save_png(picture)
    finally:
        connection.close()


def main():
    if len(sys.argv) != 3:
        print(f"usage: {sys.argv[0]} <program> <picture.png>", file=sys.stderr)
        return 2
    program_path, picture = sys.argv[1], os.path.abspath(sys.argv[2])
    display_name = os.environ.get("DISPLAY", "")
    print(f"No display found (neither DISPLAY nor WAYLAND_DISPLAY is set), so Kronolux runs on the\n"
          f"virtual X server {display_name}: Xvfb, which draws into memory, not onto a screen. It shows\n"
          f"that the timer builds and starts on this machine; nobody can use it there.", flush=True)
    program = subprocess.Popen([program_path])
    try:
        try:
            picture_of_window(program, picture)
            print(f"A picture of the running window: {picture}", flush=True)
        except xsession.Failure as failure:
            print(f"No picture of the window: {failure}", flush=True)
        print("To use the timer, run scripts/run.sh in a terminal of your desktop (X11 or Wayland),\n"
              "or install it (see README.md) and start Kronolux from the menu. Ctrl+C stops it here.",
              flush=True)
        return program.wait()
    except KeyboardInterrupt:
        program.send_signal(signal.SIGINT)
        try:
            return program.wait(timeout=5)
        except subprocess.TimeoutExpired:
            program.kill()
            return program.wait()


if __name__ == "__main__":
    sys.exit(main())

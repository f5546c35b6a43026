#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Takes the README's picture of the timer: a session of twelve solves and
one more on the clock, on a private X server, as a solver would have it.

    tools/screenshot/take_screenshot.py build/bin/kronolux docs/screenshot.png
"""

import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "e2e"))

import harness  # noqa: E402

# Seconds each solve runs.
LENGTHS = (1.84, 2.31, 1.62, 2.05, 1.97, 2.46, 1.71, 2.12, 1.88, 2.58, 1.79, 2.20)
ON_THE_CLOCK = 1.93


def main():
    if len(sys.argv) != 3:
        print(f"usage: {sys.argv[0]} <program> <picture.png>", file=sys.stderr)
        return 2
    program, picture = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    artifacts = tempfile.mkdtemp(prefix="kronolux-shot-")
    try:
        with harness.Desktop(program, artifacts, "screenshot") as desktop:
            for seconds in LENGTHS:
                desktop.solve(seconds)
                desktop.tap("space")
                desktop.wait_for_clock(lambda text: text == "00:00:00", 3)
            desktop.solve(ON_THE_CLOCK)
            desktop.settle()
            desktop.grab().save_png(picture)
    finally:
        shutil.rmtree(artifacts, ignore_errors=True)
    print(f"wrote {picture}")
    return 0


if __name__ == "__main__":
    sys.exit(main())

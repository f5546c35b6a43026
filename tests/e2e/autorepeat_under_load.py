#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Auto-repeat under load: with every core kept busy, space held for 2.5 s
with the keyboard repeating turns the signal green every time, and the
release starts the clock. A repeated key reaches the program as a run of
presses; were a release between two repeats taken as a real one, the hold
would start again at every repeat and never turn green.

KX_E2E_HOLDS sets the number of holds (10 by default)."""

import os

import harness
from harness import check

HOLDS = int(os.environ.get("KX_E2E_HOLDS", "10"))
BUSY_LOOP = ["sh", "-c", "while :; do :; done"]


def scenario(desktop):
    busy = [desktop.start_background(BUSY_LOOP) for _ in range(os.cpu_count() or 2)]
    failures = []
    for number in range(1, HOLDS + 1):
        down = desktop.key_down("space")
        desktop.hold_until(down, 2.5)
        image = desktop.grab()
        up = desktop.key_up("space")
        state = harness.lamps(image)
        if state != "ready":
            desktop.screenshot(f"hold{number}-not-ready")
            failures.append(f"hold {number}: after {up - down} ms of space the lamps show {state}")
        elif desktop.wait_for_clock(lambda text: text != "00:00:00", 5) in (None, "00:00:00"):
            desktop.screenshot(f"hold{number}-not-started")
            failures.append(f"hold {number}: the release did not start the clock")
        # Z ends the attempt whatever it is doing.
        desktop.tap("z")
        check(desktop.wait_for_clock(lambda text: text == "00:00:00", 5) == "00:00:00", "Z did not stop the clock")
        check(desktop.wait_for_lamps("idle", 5), "Z did not show the idle lamps")
    for process in busy:
        check(process.poll() is None, "a busy loop ended early: the run was not under load")
        desktop.stop_background(process)
    check(not failures, "; ".join(failures))
    print(f"{HOLDS} holds under load turned green and started the clock")


harness.run(scenario)

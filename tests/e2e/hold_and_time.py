#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Hold and time: with the keyboard repeating, space held for 2.5 s turns the
signal green and its release starts the clock; the next press stops it. The
stopped clock, read from the screen, is the time between the release and the
stopping press as the X server stamped them, to within 20 ms."""

import time

import harness
from harness import check

TOLERANCE_MS = 20
# (hold before the start, time to run) for each solve, in seconds.
SOLVES = ((2.5, 1.5), (2.5, 3.27))


def scenario(desktop):
    desktop.watch_keys()
    for number, (hold, run) in enumerate(SOLVES, 1):
        desktop.watched_keys()
        down = desktop.key_down("space")
        desktop.hold_until(down, hold)
        image = desktop.screenshot(f"solve{number}-held")
        state = harness.lamps(image)
        up = desktop.key_up("space")
        check(state == "ready", f"solve {number}: after {hold} s of space the lamps show {state}, not ready")
        space = desktop.keycode("space")
        repeats = [t for kind, code, t in desktop.watched_keys() if kind == harness.X.KeyPress and code == space]
        check(len(repeats) > 10, f"solve {number}: the keyboard repeated space only {len(repeats) - 1} times")

        check(desktop.wait_for_lamps("idle", 3), f"solve {number}: the release did not show the idle lamps")
        running = desktop.wait_for_clock(lambda text: text != "00:00:00", 3)
        check(running not in (None, "00:00:00"), f"solve {number}: the clock did not start on the release")

        desktop.hold_until(up, run)
        stop, _ = desktop.tap("space")
        shown = desktop.read_clock()
        desktop.screenshot(f"solve{number}-stopped")
        interval = stop - up
        check(abs(harness.clock_ms(shown) - interval) <= TOLERANCE_MS,
              f"solve {number}: the clock stopped at {shown}, the keys were {interval} ms apart")
        time.sleep(0.3)
        check(desktop.clock() == shown, f"solve {number}: the stopped clock moved on to {desktop.clock()}")
        print(f"solve {number}: {interval} ms between the keys, clock {shown}")

        # Accept; the accepting press arms the signal, its quick release
        # leaves the stopwatch idle.
        desktop.tap("space")
        check(desktop.wait_for_clock(lambda text: text == "00:00:00", 3) == "00:00:00",
              f"solve {number}: the accept did not clear the clock")
        check(desktop.wait_for_lamps("idle", 3), f"solve {number}: idle lamps did not show after the accept")


harness.run(scenario)

#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Each key's own moment: the program is frozen (SIGSTOP) for 0.3 s while the
release that starts the clock, the press that stops it, or both, come in. It
handles them late, and the clock stops all the same at the time between the
keys' stamps, to the hundredth it shows: it counts each key from the display
server's stamp, not from when it got to it. This runs on X11, with the X
server's stamps; wayland_frozen_keys.py runs the same on weston, whose stamps
are its own (the keys pass through it): they are read from the program's log
of its Wayland traffic."""

import os
import signal
import time

import harness
from harness import check

SPACE_EVDEV_CODE = 57
FROZEN_S = 0.3
RUN_S = 1.5
# Where the program is frozen in each solve, and how the checks name it.
SOLVES = ("release", "press", "both")
FROZEN_AT = {"release": "at the release", "press": "at the press", "both": "from the release to the press"}


def frozen(app, seconds, keys):
    """Sends the keys with the program stopped, lets it go after `seconds`;
    returns what the keys returned."""
    os.kill(app.pid, signal.SIGSTOP)
    try:
        result = keys()
        time.sleep(seconds)
    finally:
        os.kill(app.pid, signal.SIGCONT)
    return result


def compositor_interval(app):
    """Milliseconds from the compositor's stamp of the last release of space
    before its last press to that press."""
    stamps = app.wayland_key_stamps(SPACE_EVDEV_CODE)
    presses = [i for i, (_, pressed) in enumerate(stamps) if pressed]
    check(presses, "the program's log shows no press of space from the compositor")
    last_press = presses[-1]
    releases = [i for i, (_, pressed) in enumerate(stamps[:last_press]) if not pressed]
    check(releases, "the program's log shows no release of space before the last press")
    return (stamps[last_press][0] - stamps[releases[-1]][0]) % 2**32


def scenario(desktop):
    on_wayland = desktop.weston is not None
    app = desktop.launch(extra_env={"WAYLAND_DEBUG": "client"} if on_wayland else None)
    desktop.take_focus()
    for number, freeze in enumerate(SOLVES, 1):
        down = desktop.key_down("space")
        desktop.hold_until(down, 2.2)
        check(desktop.wait_for_lamps("ready", 2), f"solve {number}: space held showed {desktop.lamps()}, not ready")
        if freeze in ("release", "both"):
            start = frozen(app, FROZEN_S, lambda: desktop.key_up("space"))
        else:
            start = desktop.key_up("space")
        if freeze == "both":
            # The stopping press comes while the program is still frozen.
            os.kill(app.pid, signal.SIGSTOP)
            try:
                time.sleep(0.1)
                stop = desktop.key_down("space")
                time.sleep(0.02)
                desktop.key_up("space")
                time.sleep(FROZEN_S)
            finally:
                os.kill(app.pid, signal.SIGCONT)
        else:
            running = desktop.wait_for_clock(lambda text: text != "00:00:00", 3)
            check(running not in (None, "00:00:00"), f"solve {number}: the clock did not start on the release")
            desktop.hold_until(start, RUN_S)
            if freeze == "press":
                stop, _ = frozen(app, FROZEN_S, lambda: desktop.tap("space"))
            else:
                stop, _ = desktop.tap("space")
        shown = desktop.read_clock()
        desktop.screenshot(f"solve{number}-stopped")
        interval = stop - start
        if on_wayland:
            interval = compositor_interval(app)
        print(f"solve {number}, frozen {FROZEN_AT[freeze]}: {interval} ms between the keys, clock {shown}")
        # The clock shows whole hundredths, cut.
        check(harness.clock_ms(shown) == interval - interval % 10,
              f"solve {number}, frozen {FROZEN_AT[freeze]}: the clock stopped at {shown}, "
              f"the keys were stamped {interval} ms apart")

        desktop.tap("space")
        check(desktop.wait_for_clock(lambda text: text == "00:00:00", 3) == "00:00:00",
              f"solve {number}: the accept did not clear the clock")
        check(desktop.wait_for_lamps("idle", 3), f"solve {number}: no idle lamps after the accept")


if __name__ == "__main__":
    harness.run(scenario, start_program=False)

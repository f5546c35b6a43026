#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Wayland: in a session with a Wayland display only (no X display, no
Xwayland) the program runs natively on the compositor (weston), with the
compositor's key repeat on. It names its desktop entry as its app_id. A full
solve works as on X11: space held till green, released to start, pressed to
stop at the time the keys were apart, pressed again to accept, which files
the time in the list, sets the records and the count, and brings a new
scramble. A click on the close box ends it with 0; when the compositor ends
under it, it ends with 1 and Qt's message, not by a signal."""

import time

import harness
from harness import check

APP_ID = "io.github.kronolux.Kronolux"
# The keys pass through weston on their way, which adds a little to the X
# server's stamps.
TOLERANCE_MS = 30
EXIT_WITHIN = 5.0


def scenario(desktop):
    weston = desktop.weston
    check(weston.keyboard_repeat() == (30, 300), f"weston tells its clients the repeat {weston.keyboard_repeat()}")
    app = desktop.launch()
    view = weston.view_of(app)
    check(view.title == harness.MAIN_TITLE, f"title on Wayland: {view.title!r}")
    check(view.app_id == APP_ID, f"the window's app_id is {view.app_id!r}, not the desktop entry's {APP_ID}")
    check(desktop.client_size() == harness.CLIENT_SIZE, f"client size on Wayland: {desktop.client_size()}")
    check(not desktop.top_windows(), "the program made a window on the X server")

    desktop.take_focus()
    before = desktop.screenshot("start")
    check(harness.read_clock(before) == "00:00:00", f"clock at start: {harness.read_clock(before)}")
    check(harness.lamps(before) == "idle", f"lamps at start: {harness.lamps(before)}")
    check(before.count(*harness.LIST_AREA, harness.is_ink) == 0, "the list shows entries at start")

    # Held past the repeat delay, the key repeats for the rest of the two
    # seconds: the hold must go on through the repeats and turn green.
    down = desktop.key_down("space")
    desktop.hold_until(down, 2.0)
    check(desktop.wait_for_lamps("ready", 2), f"space held 2 s showed the lamps {desktop.lamps()}, not ready")
    desktop.screenshot("green")
    start = desktop.key_up("space")
    check(desktop.wait_for_lamps("idle", 3), "the release did not show the idle lamps")
    running = desktop.wait_for_clock(lambda text: text != "00:00:00", 3)
    check(running not in (None, "00:00:00"), "the clock did not start on the release")

    desktop.hold_until(start, 1.5)
    stop, _ = desktop.tap("space")
    shown = desktop.read_clock()
    desktop.screenshot("stopped")
    interval = stop - start
    check(abs(harness.clock_ms(shown) - interval) <= TOLERANCE_MS,
          f"the clock stopped at {shown}, the keys were {interval} ms apart")
    print(f"solve: {interval} ms between the keys, clock {shown}")

    desktop.tap("space")
    cleared = desktop.wait_for_clock(lambda text: text == "00:00:00", 3)
    check(cleared == "00:00:00", f"the accept did not clear the clock: {cleared}")
    check(desktop.wait_for_lamps("idle", 3), "no idle lamps after the accept")
    # The new entry is the current one, drawn in the selection's colours.
    empty_list = before.crop(*harness.LIST_AREA)
    filed = desktop.wait_until(lambda: desktop.grab(area=harness.LIST_AREA).rgb != empty_list, 3)
    after = desktop.screenshot("accepted")
    check(filed, "the accepted time is not in the list")
    check(after.count(*harness.SESSION_BEST_AREA, harness.is_ink) > 0, "no session best after the accept")
    check(after.count(*harness.CUBES_AREA, harness.is_ink) > 0, "no count of cubes solved after the accept")
    check(after.crop(*harness.SCRAMBLE_AREA) != before.crop(*harness.SCRAMBLE_AREA),
          "the accept brought no new scramble")

    asked = time.monotonic()
    desktop.close_window()
    code = desktop.wait_exit(EXIT_WITHIN)
    check(code == 0, f"closed with its close box, the program ended with {code}")
    print(f"closed with its close box: ended {time.monotonic() - asked:.2f} s after the pointer set off")

    # The compositor ends under a running program.
    app = desktop.launch()
    desktop.take_focus()
    desktop.stop_background(weston.process)
    code = desktop.wait_exit(EXIT_WITHIN)
    check(code == 1, f"when weston ended, the program ended with {code}, not 1")
    check("Wayland connection broke" in app.output(), f"no word of the broken connection: {app.output()!r}")


harness.run(scenario, wayland=True, start_program=False)

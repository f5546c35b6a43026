#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""A compositor that restarts: on a desktop that asks Qt to connect again to
its compositor (QT_WAYLAND_RECONNECT, which KDE Plasma sets for the programs
it starts), the program lives through the compositor ending and starting
again. Its window comes back on the new compositor with the list, the
records, the count and the scramble as they were, and the next solve times
right and is filed. Qt connects again from 6.6 on; on an older Qt the run is
skipped. Without the request, or where no compositor comes back, the program
ends with 1 (display_lost.py).

KWin's wrapper holds the listening socket while KWin restarts, so a client
that connects again at once finds the new KWin. weston cannot keep its socket
over a restart, so the program is paused (SIGSTOP) while weston ends and a
new weston starts on the same socket, and goes on (SIGCONT) once that one
listens: it then finds its connection broken and a compositor there, as
under KWin."""

import os
import signal

import harness
from harness import check

# The keys pass through weston on their way, which adds a little to the X
# server's stamps.
TOLERANCE_MS = 30
BACK_WITHIN = 20
# What the window shows of the session, each kept over the restart.
KEPT = {
    "list": harness.LIST_AREA,
    "session best": harness.SESSION_BEST_AREA,
    "personal best": harness.PERSONAL_BEST_AREA,
    "count of cubes": harness.CUBES_AREA,
    "scramble": harness.SCRAMBLE_AREA,
}
BROKE = "The Wayland connection broke"


def solve_and_accept(desktop, seconds, label):
    """A solve of `seconds`, checked against the keys' stamps, then accepted;
    returns the window as it shows the filed time."""
    before = desktop.grab()
    interval, shown = desktop.solve(seconds)
    check(abs(harness.clock_ms(shown) - interval) <= TOLERANCE_MS,
          f"{label}: the clock stopped at {shown}, the keys were {interval} ms apart")
    print(f"{label}: {interval} ms between the keys, clock {shown}")
    desktop.tap("space")
    check(desktop.wait_for_clock(lambda text: text == "00:00:00", 3) == "00:00:00",
          f"{label}: the accept did not clear the clock")
    listed = before.crop(*harness.LIST_AREA)
    check(desktop.wait_until(lambda: desktop.grab(area=harness.LIST_AREA).rgb != listed, 3),
          f"{label}: the accepted time is not in the list")
    return desktop.screenshot(label.replace(" ", "-"))


def scenario(desktop):
    version = harness.qt_version(desktop.program)
    if version is None:
        raise harness.Skip("the version of the Qt the program runs on could not be told (ldd)")
    if version < (6, 6, 0):
        raise harness.Skip(f"Qt {'.'.join(map(str, version))} never connects again to a compositor (Qt 6.6 on does)")
    weston = desktop.weston
    app = desktop.launch(extra_env={"QT_WAYLAND_RECONNECT": "1"})
    desktop.take_focus()
    solve_and_accept(desktop, 1.2, "first solve")
    before = solve_and_accept(desktop, 0.9, "second solve")

    os.kill(app.pid, signal.SIGSTOP)
    try:
        weston.restart()
    finally:
        os.kill(app.pid, signal.SIGCONT)
    check(desktop.wait_until(lambda: BROKE in app.output() or not app.alive(), 10),
          "the program did not hear that its compositor had gone")
    try:
        weston.place(app, harness.MAIN_TITLE, BACK_WITHIN)
    except harness.Failure as failure:
        raise harness.Failure(f"after weston restarted: {failure}; the program's output: {app.output()[-600:]!r}")
    x, y = harness.BARE_BACKGROUND
    check(desktop.wait_until(lambda: harness.is_grey(desktop.grab(area=(x, y, x + 1, y + 1)).pixel(x, y), tolerance=0),
                             10), "the window was not drawn again on the new weston")
    desktop.take_focus()
    after = desktop.screenshot("back")
    lost = [name for name, area in KEPT.items() if after.crop(*area) != before.crop(*area)]
    check(not lost, f"after weston restarted the window shows another {', '.join(lost)}")
    check(harness.read_clock(after) == "00:00:00", f"clock after the restart: {harness.read_clock(after)}")
    check(harness.lamps(after) == "idle", f"lamps after the restart: {harness.lamps(after)}")

    solve_and_accept(desktop, 1.1, "solve after the restart")
    check(app.alive(), "the program ended after the restart")
    desktop.close_window()
    code = desktop.wait_exit(5.0)
    check(code == 0, f"closed with its close box after the restart, the program ended with {code}")


harness.run(scenario, wayland=True, start_program=False)

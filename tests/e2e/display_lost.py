#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Display lost: when the X server ends under the program (a log-out) or the
server closes its connection (xkill), Qt reports the broken connection in
one line and ends the program with 1. Whatever the stopwatch is doing, the
program must end that way: with status 1, not by a signal, and with Qt's
message in its output. The same when the program runs on Wayland (weston)
and the compositor ends, with or without a box open: from Qt 6.8 on, Qt
itself would end with 255 there. Where the desktop asks Qt to connect again
(QT_WAYLAND_RECONNECT) and no compositor comes back, the end is the same:
Qt 6.6 on tries and gives up with 1 itself, an older Qt never tries. A
compositor that does come back is compositor_restart.py."""

import os
import shutil
import signal

import harness
from harness import check

EXIT_WITHIN = 10.0
QT_MESSAGE = "The X11 connection broke"
WAYLAND_MESSAGE = "The Wayland connection broke"

# (what the stopwatch is doing, how the display goes away)
ROWS = [(state, "server ends") for state in harness.STATES] + [
    ("idle", "connection killed"),
    ("running", "connection killed"),
    ("time box", "connection killed"),
]
# What the stopwatch is doing when weston ends, and whether the program was
# asked to connect again.
WAYLAND_ROWS = [(state, False) for state in ("idle", "running", "time box")] + [
    ("idle", True),
    ("time box", True),
]


def describe(code):
    if code is None:
        return "still runs"
    if code < 0:
        return f"killed by {signal.Signals(-code).name} (status {128 - code} in a shell)"
    return f"exit status {code}"


def scenario(desktop):
    failures = []
    for state, way in ROWS:
        if desktop.xvfb is None:
            desktop.new_server()
        instance = desktop.launch()
        desktop.take_focus()
        held = desktop.enter_state(state)
        if way == "server ends":
            desktop.end_server()
        else:
            desktop.kill_client(instance)
        code = desktop.wait_exit(EXIT_WITHIN, instance)
        if held and desktop.xvfb is not None:
            desktop.key_up("space")
        output = instance.output()
        label = f"{state}, {way}"
        print(f"{label}: {describe(code)}")
        judge(failures, label, code, output, QT_MESSAGE, instance)
    if desktop.xvfb is None:
        desktop.new_server()
    for state, reconnect in WAYLAND_ROWS:
        weston = desktop.weston = harness.Weston(desktop)
        weston.start()
        instance = desktop.launch(extra_env={"QT_WAYLAND_RECONNECT": "1"} if reconnect else None)
        desktop.take_focus()
        if state == "time box":
            desktop.enter_state("running")
            desktop.tap("t")
            check(desktop.wait_until(lambda: len([v for v in weston.views() if v.pid == instance.pid]) == 2, 5),
                  "T opened no time query box on weston")
        else:
            desktop.enter_state(state)
        desktop.stop_background(weston.process)
        code = desktop.wait_exit(EXIT_WITHIN, instance)
        # The next weston starts in a folder of its own.
        shutil.rmtree(weston.runtime)
        label = f"{state}, weston ends{', reconnect asked' if reconnect else ''}"
        print(f"{label}: {describe(code)}")
        judge(failures, label, code, instance.output(), WAYLAND_MESSAGE, instance)
    check(not failures, "; ".join(failures))


def judge(failures, label, code, output, message, instance):
    if code != 1:
        failures.append(f"{label}: {describe(code)}, not exit status 1")
    elif message not in output:
        failures.append(f"{label}: no {message!r} in the output ({os.path.basename(instance.log_path)})")


harness.run(scenario, start_program=False)

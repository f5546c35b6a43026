#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Display lost: when the X server ends under the program (a log-out) or the
server closes its connection (xkill), Qt reports the broken connection in
one line and ends the program with 1. Whatever the stopwatch is doing, the
program must end that way: with status 1, not by a signal, and with Qt's
message in its output."""

import os
import signal

import harness
from harness import check

EXIT_WITHIN = 10.0
QT_MESSAGE = "The X11 connection broke"

# (what the stopwatch is doing, how the display goes away)
ROWS = [(state, "server ends") for state in harness.STATES] + [
    ("idle", "connection killed"),
    ("running", "connection killed"),
    ("time box", "connection killed"),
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
        if code != 1:
            failures.append(f"{label}: {describe(code)}, not exit status 1")
        elif QT_MESSAGE not in output:
            failures.append(f"{label}: no {QT_MESSAGE!r} in the output ({os.path.basename(instance.log_path)})")
    check(not failures, "; ".join(failures))


harness.run(scenario, start_program=False)

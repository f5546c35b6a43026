#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""What Orca speaks as the session list changes under a user whose focus is
in it, judged by Orca's debug log. A time is accepted at the stopwatch (the
keys in the list are the list's own); Tab takes the focus into the list,
which Orca reads with its newest entry. With the focus left in the list, a
click on Pop adds an entry beside the selected one: Orca says that it was
added and reads nothing else. A click on Reset empties the list: Orca moves
from the entry that went to the list itself, reads it, and says "New
session"; a Down in the empty list reads nothing. Back at the stopwatch, the
next accepted time is the only entry that Orca reads on the way into the
list again. Orca's log is kept among the artifacts, and what it said at each
step is printed."""

import re

import atspi
import harness
from harness import check

LIST = "Session times"


def said_at(orca, step, text, settle=1.0, timeout=8):
    """What Orca says from now until it has said `text` and then fallen
    silent for `settle` seconds; printed under the step's name."""
    heard = orca.wait_for(text, timeout) if text else []
    while True:
        more = orca.spoken(settle)
        if not more:
            break
        heard += more
    print(f"{step}:")
    for line in heard:
        print(f"    SPEECH OUTPUT: {line!r}")
    return heard


def reads_entry(line):
    """Whether a line reads an entry of the list: a time or "POP"."""
    return bool(re.search(r"\bseconds?\b|\bPOP\b", line)) and "added to the list" not in line


def accept(desktop, orca, step):
    _, shown = desktop.solve(0.4)
    spoken = atspi.spoken_time(shown)
    desktop.tap("space")
    said_at(orca, step, f"Accepted {spoken}")
    return spoken


def enter_list(desktop, orca, step, spoken):
    """Tab into the list: Orca names it and reads the selected entry, the
    newest, and no other."""
    desktop.tap("Tab")
    heard = said_at(orca, step, spoken)
    named = [i for i, line in enumerate(heard) if LIST in line]
    check(named, f"{step}: Orca did not name the list: {heard}")
    entries = [line for line in heard[named[0]:] if reads_entry(line)]
    check(len(entries) == 1 and spoken in entries[0], f"{step}: Orca read {entries}, not {spoken!r} alone")


def scenario(desktop):
    bus = atspi.on_bus(desktop)
    orca = None
    try:
        desktop.launch()
        desktop.take_focus()
        orca = atspi.Orca(desktop).start()
        orca.wait_for("Stopwatch", 15)
        orca.spoken(0.5)

        first = accept(desktop, orca, "accept at the stopwatch")
        enter_list(desktop, orca, "Tab into the list", first)

        # An entry added while the focus is on the selected one.
        desktop.click_button("Pop")
        added = said_at(orca, "Pop with the list focused", "POP added to the list")
        check(not any(reads_entry(line) for line in added), f"Pop read an entry again: {added}")
        desktop.tap("Down")
        said_at(orca, "Down onto the new entry", "POP")

        # The session cleared under the focus.
        desktop.click_button("Reset")
        cleared = said_at(orca, "Reset with the list focused", "New session", settle=1.5)
        if not any(LIST in line for line in cleared):
            cleared += said_at(orca, "then", LIST)
        check(not any(reads_entry(line) for line in cleared), f"the cleared list read an entry: {cleared}")
        desktop.tap("Down")
        empty = said_at(orca, "Down in the empty list", None, settle=1.5)
        check(not any(reads_entry(line) for line in empty), f"Down in the empty list read an entry: {empty}")

        # A new session's first time, read on the way back into the list.
        desktop.key_down("Shift_L")
        desktop.tap("Tab")
        desktop.key_up("Shift_L")
        said_at(orca, "Shift+Tab to the stopwatch", "Stopwatch")
        second = accept(desktop, orca, "accept in the new session")
        enter_list(desktop, orca, "Tab into the new session's list", second)
    finally:
        if orca:
            orca.stop()
        bus.stop()


harness.run(scenario, start_program=False)

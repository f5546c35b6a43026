#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""What Orca speaks during a full solve, judged by its own debug log: the
window and the focused stopwatch at start, then "Ready" when the signal
turns green, nothing while the clock runs, the stopped time and the
accepted time with the new bests, each spoken as a message without the
focus moving; a click on Pop is spoken too. Tab then takes the focus into
the list, and Down and Up read the entries they land on. Orca's log is kept
among the artifacts."""

import time

import atspi
import harness
from harness import check

RUN_SECONDS = 1.3


def scenario(desktop):
    bus = atspi.on_bus(desktop)
    orca = None
    try:
        desktop.launch()
        desktop.take_focus()
        orca = atspi.Orca(desktop).start()
        # Orca meets the window with the focus on the stopwatch. (Its words
        # for the role differ between releases: "push button", "button".)
        greeting = orca.wait_for("Stopwatch", 15)
        print(f"at start Orca said: {greeting}")

        desktop.hold_till_green()
        ready = orca.wait_for("Ready", 5)
        desktop.key_up("space")
        check(desktop.wait_for_lamps("idle", 3), "the release did not start the clock")
        time.sleep(RUN_SECONDS)
        running = orca.spoken(0.0)
        check(not running, f"Orca spoke while the clock ran: {running}")

        desktop.tap("space")
        shown = desktop.read_clock()
        spoken = atspi.spoken_time(shown)
        stopped = orca.wait_for(f"Stopped at {spoken}", 5)
        desktop.tap("space")
        accepted = orca.wait_for(f"Accepted {spoken}", 5)
        desktop.click_button("Pop")
        popped = orca.wait_for("POP added to the list", 5)

        said = ready + stopped + accepted + popped
        print("Orca said during the solve:")
        for line in said:
            print(f"    SPEECH OUTPUT: {line!r}")
        # Pop gives the window its title back ("Kronolux Timer"), a change
        # Orca 48 reads out as the active window's new title, Orca 43 not.
        title = desktop.title_of()
        said = [line for line in said if line.rstrip(".") != title]
        # Each moment once and nothing else, however the release words what
        # goes with it (Orca 43 puts "notification" before each).
        expected = ["Ready", f"Stopped at {spoken}", f"Accepted {spoken}. New session best. New personal best",
                    "POP added to the list"]
        check(len(said) == len(expected) and all(text in line for text, line in zip(expected, said)),
              f"Orca said {said}, not {expected}")

        # Tab into the list: Orca names it and reads its selected entry, the
        # accepted time (Pop selects nothing). Then move in it: Orca reads
        # each entry it lands on.
        desktop.tap("Tab")
        entered = orca.wait_for("Session times", 5)
        named = next(i for i, line in enumerate(entered) if "Session times" in line)
        if not any(spoken in line for line in entered[named:]):
            entered += orca.wait_for(spoken, 5)
        desktop.tap("Down")
        down = orca.wait_for("POP", 5)
        desktop.tap("Up")
        up = orca.wait_for(spoken, 5)
        print(f"Tab: {entered}, Down: {down}, Up: {up}")
    finally:
        if orca:
            orca.stop()
        bus.stop()


harness.run(scenario, start_program=False)

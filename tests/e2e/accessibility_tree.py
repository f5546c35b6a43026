#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""What a screen reader finds on a real AT-SPI bus: after three solves the
window's tree holds the stopwatch and the other controls by name, the clock
with the stopped time, the list with one item per time (the newest
selected), the records, the scramble and the four picture buttons, whose
press action works like a click (Pop adds "POP"). The events of one solve
carry each moment as an announcement (Qt 6.8 on) or a notification, and
the running clock sends none.
The tree is kept as a text file among the artifacts."""

import os
import time

import atspi
import harness
from atspi import named
from harness import check

SOLVES = (1.2, 0.8, 1.6)
BUTTONS = ("Reset", "Discard", "Pop", "Edit")
# Roles by AT-SPI's number; their names change between releases.
CONTROLS = {
    "Stopwatch": "ROLE_PUSH_BUTTON",
    "New scramble": "ROLE_PUSH_BUTTON",
    "Session times": "ROLE_LIST",
    "Averages": "ROLE_COMBO_BOX",
}


def notifications(events):
    """The messages spoken: announcements where Qt makes them (6.8 on), else
    notifications shown."""
    pyatspi = atspi.pyatspi_module()
    spoken = []
    for kind, name, role, _, data in events:
        if kind == "object:announcement":
            spoken.append(str(data))
        elif kind == "object:state-changed:showing" and role == pyatspi.ROLE_NOTIFICATION:
            spoken.append(name)
    return spoken


def dump(window, path):
    with open(path, "w", encoding="utf-8") as out:
        for name, _, node in atspi.children(window):
            out.write(f"{node.getRoleName()}: {name!r} actions={atspi.action_names(node)}\n")
            for item_name, _, item in atspi.children(node):
                selected = item.getState().contains(atspi.pyatspi_module().STATE_SELECTED)
                out.write(f"    {item.getRoleName()}: {item_name!r}{' (selected)' if selected else ''}\n")


def scenario(desktop):
    bus = atspi.on_bus(desktop)
    try:
        pyatspi = atspi.pyatspi_module()
        desktop.launch()
        desktop.take_focus()
        app = atspi.find_application(pyatspi, "kronolux")
        window = atspi.window_of(app, harness.MAIN_TITLE)

        for name, role in CONTROLS.items():
            node = named(window, name)[2]
            check(node.getRole() == getattr(pyatspi, role), f"{name} is a {node.getRoleName()}, not a {role}")
        for name in BUTTONS:
            _, role, node = named(window, name)
            check(role == pyatspi.ROLE_PUSH_BUTTON and "Press" in atspi.action_names(node),
                  f"{name}: {node.getRoleName()} with actions {atspi.action_names(node)}")
        check(named(window, "Clock")[0] == "Clock: 0.00 seconds", f"at start: {named(window, 'Clock')[0]}")
        check(named(window, "Start signal")[0] == "Start signal: idle", named(window, "Start signal")[0])

        log = atspi.EventLog(pyatspi, "kronolux")
        shown = []
        for number, seconds in enumerate(SOLVES, 1):
            log.take(0.2)
            desktop.hold_till_green()
            desktop.key_up("space")
            check(desktop.wait_for_lamps("idle", 3), f"solve {number}: the clock did not start")
            starting = log.take(0.3)
            # The clock runs for a while: not one event on the bus.
            time.sleep(max(0.0, seconds - 0.3))
            running = log.take(0.0)
            check(not running, f"solve {number}: the running clock sent {len(running)} events: {running[:5]}")
            desktop.tap("space")
            stopped = desktop.read_clock()
            shown.append(stopped)
            time.sleep(0.3)
            clock = named(window, "Clock")[0]
            check(clock == f"Clock: {atspi.spoken_time(stopped)}", f"solve {number}: stopped at {stopped}, {clock}")
            check(named(window, "Start signal")[0] == "Start signal: stopped", named(window, "Start signal")[0])
            desktop.tap("space")
            check(desktop.wait_for_clock(lambda text: text == "00:00:00", 3) == "00:00:00", "no accept")
            events = starting + log.take(0.5)
            heard = notifications(events)
            if number == 1:
                with open(os.path.join(desktop.artifacts, "accessibility_tree-events.txt"), "w") as out:
                    out.writelines(f"{event}\n" for event in events)
            expected = ["Ready", f"Stopped at {atspi.spoken_time(stopped)}"]
            check(heard[:2] == expected and heard[2].startswith(f"Accepted {atspi.spoken_time(stopped)}"),
                  f"solve {number}: notifications {heard}")
            print(f"solve {number}: {stopped}, heard {heard}")

        dump(window, os.path.join(desktop.artifacts, "accessibility_tree-tree.txt"))
        times = [atspi.spoken_time(text) for text in shown]
        session_times = named(window, "Session times")[2]
        items = atspi.children(session_times)
        check([name for name, _, _ in items] == times, f"list items {[n for n, _, _ in items]}, shown {times}")
        check(all(role == pyatspi.ROLE_LIST_ITEM for _, role, _ in items), "the entries are not list items")
        selected = [node.getState().contains(pyatspi.STATE_SELECTED) for _, _, node in items]
        check(selected == [False, False, True], f"selected items: {selected}")
        fastest = atspi.spoken_time(min(shown))
        check(named(window, "Session best")[0] == f"Session best single: {fastest}", named(window, "Session best")[0])
        check(named(window, "Personal best")[0] == f"Personal best single: {fastest}",
              named(window, "Personal best")[0])
        check(named(window, "Cubes solved")[0] == "Cubes solved: 3", named(window, "Cubes solved")[0])
        scramble = named(window, "Scramble")[0]
        check(len(scramble.removeprefix("Scramble: ").split(", ")) == 25, f"scramble: {scramble}")

        # Pop's press action does what a click does. A scramble is drawn from
        # the calendar second, so two drawn within one second are alike: the
        # press waits for the second after the last accept's.
        log.take(0.2)
        time.sleep(1.0)
        atspi.press(named(window, "Pop")[2])
        check(desktop.wait_until(lambda: session_times.childCount == 4, 3), "Pop's action added no entry")
        check(session_times.getChildAtIndex(3).name == "POP", f"newest entry {session_times.getChildAtIndex(3).name}")
        check(notifications(log.take(0.5)) == ["POP added to the list"], "Pop's action was not spoken")
        check(named(window, "Scramble")[0] != scramble, "Pop's action drew no new scramble")
        log.close()
    finally:
        bus.stop()


harness.run(scenario, start_program=False)

#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Twelve solves: twelve timed solves driven with the space bar; from the
twelfth on the window title names the fastest and the slowest of the last
twelve, each within 20 ms of the time the test held the clock running. A
click on Pop adds a "POP" entry that is not counted as a solve, and a click
on Reset empties the session."""

import re
import time

import harness
from harness import check

TOLERANCE_MS = 20
# Seconds each solve runs. The first is the fastest and the second the
# slowest of all, so that they drop out of the last twelve once "POP" and a
# thirteenth solve are added.
LENGTHS = (0.52, 1.95, 1.10, 0.80, 1.45, 0.95, 1.30, 0.66, 1.60, 1.20, 0.72, 1.78)
THIRTEENTH = 1.05

REPORT = re.compile(r"Kronolux Timer  -  Discarded times:  Fastest -\[(\d\d:\d\d:\d\d)\]-"
                    r"  Slowest -\[(\d\d:\d\d:\d\d)\]-")


def accept(desktop, number):
    desktop.tap("space")
    check(desktop.wait_for_clock(lambda text: text == "00:00:00", 3) == "00:00:00",
          f"solve {number}: the accept did not clear the clock")
    check(desktop.wait_for_lamps("idle", 3), f"solve {number}: no idle lamps after the accept")
    return time.monotonic()


def check_report(desktop, solves, label):
    """The title names the fastest and the slowest of the solves (pairs of
    held interval and shown time)."""
    title = desktop.wait_for_title(lambda t: REPORT.fullmatch(t) is not None)
    found = REPORT.fullmatch(title)
    check(found, f"{label}: the title {title!r} is no report of the last twelve")
    fastest, slowest = found.groups()
    held = [interval for interval, _ in solves]
    shown = [harness.clock_ms(text) for _, text in solves]
    check(harness.clock_ms(fastest) == min(shown) and harness.clock_ms(slowest) == max(shown),
          f"{label}: the title names {fastest} and {slowest}, the solves showed {[t for _, t in solves]}")
    check(abs(harness.clock_ms(fastest) - min(held)) <= TOLERANCE_MS,
          f"{label}: fastest {fastest}, the quickest solve was held {min(held)} ms")
    check(abs(harness.clock_ms(slowest) - max(held)) <= TOLERANCE_MS,
          f"{label}: slowest {slowest}, the longest solve was held {max(held)} ms")
    print(f"{label}: {title}")


def new_scramble(desktop, before):
    """Whether the scramble on the screen differs from the one in the picture
    `before`. The title changes at once, the picture with the next paint."""
    return desktop.grab(area=harness.SCRAMBLE_AREA).rgb != before.crop(*harness.SCRAMBLE_AREA)


def wait_next_second(since):
    """A scramble follows the calendar second: two in one second are equal."""
    time.sleep(max(0.0, since + 1.1 - time.monotonic()))


def scenario(desktop):
    solves = []
    count = harness.DigitReader()
    for number, length in enumerate(LENGTHS, 1):
        interval, shown = desktop.solve(length)
        check(abs(harness.clock_ms(shown) - interval) <= TOLERANCE_MS,
              f"solve {number}: the clock stopped at {shown}, the keys were {interval} ms apart")
        solves.append((interval, shown))
        accepted = accept(desktop, number)
        image = desktop.grab()
        if number <= 9:
            count.learn(image, harness.CUBES_AREA, str(number))
        elif number > 10:
            check(count.read(image, harness.CUBES_AREA) == str(number),
                  f"after solve {number} the count of cubes solved reads {count.read(image, harness.CUBES_AREA)}")
        if number < len(LENGTHS):
            check(desktop.title() == harness.MAIN_TITLE, f"title after {number} solves: {desktop.title()!r}")
    desktop.screenshot("twelve")
    check_report(desktop, solves, "after twelve solves")

    # Pop: pressed look while the button is down, then the attempt is
    # abandoned with a new scramble and a "POP" entry that is no solve.
    wait_next_second(accepted)
    before = desktop.grab()
    x, y = harness.BUTTONS["Pop"]
    button_area = (x, y, x + harness.BUTTON_SIZE[0], y + harness.BUTTON_SIZE[1])
    desktop.button_down(x + 20, y + 9)
    check(desktop.wait_until(lambda: desktop.grab(area=button_area).rgb != before.crop(*button_area), 3),
          "the Pop picture shows no pressed look while the button is held")
    desktop.button_up()
    check(desktop.wait_until(lambda: desktop.grab(area=button_area).rgb == before.crop(*button_area), 3),
          "the Pop picture did not come back after the release")
    title = desktop.wait_for_title(lambda t: t == harness.COMMAND_TITLE)
    check(title == harness.COMMAND_TITLE, f"title after Pop: {title!r}")
    check(desktop.wait_until(lambda: new_scramble(desktop, before), 5), "Pop showed no new scramble")
    after = desktop.screenshot("pop")
    check(count.read(after, harness.CUBES_AREA) == "12", "Pop changed the count of cubes solved")

    interval, shown = desktop.solve(THIRTEENTH)
    solves.append((interval, shown))
    accepted = accept(desktop, 13)
    image = desktop.screenshot("thirteen")
    # Fourteen entries, one of them "POP": thirteen solves.
    check(count.read(image, harness.CUBES_AREA) == "13",
          f"after Pop and a thirteenth solve the count reads {count.read(image, harness.CUBES_AREA)}")
    # The last twelve entries are solves 3 to 12, "POP" and solve 13.
    check_report(desktop, solves[2:], "after Pop and a thirteenth solve")

    # Reset: a new session with a new scramble; the personal best stays.
    wait_next_second(accepted)
    before = desktop.grab()
    check(before.count(*harness.SESSION_BEST_AREA, harness.is_ink) > 0, "no session best shown before Reset")
    desktop.click_button("Reset")
    title = desktop.wait_for_title(lambda t: t == harness.COMMAND_TITLE)
    check(title == harness.COMMAND_TITLE, f"title after Reset: {title!r}")
    check(desktop.wait_until(lambda: new_scramble(desktop, before), 5), "Reset showed no new scramble")
    after = desktop.screenshot("reset")
    check(after.count(*harness.LIST_AREA, harness.is_ink) == 0, "the list still shows entries after Reset")
    check(after.count(*harness.CUBES_AREA, harness.is_ink) == 0, "the count of cubes solved stayed after Reset")
    check(after.count(*harness.SESSION_BEST_AREA, harness.is_ink) == 0, "the session best stayed after Reset")
    check(after.crop(*harness.PERSONAL_BEST_AREA) == before.crop(*harness.PERSONAL_BEST_AREA),
          "Reset changed the personal best")
    check(after.count(*harness.PERSONAL_BEST_AREA, harness.is_ink) > 0, "no personal best after Reset")
    check(harness.read_clock(after) == "00:00:00" and harness.lamps(after) == "idle",
          "the stopwatch is not idle after Reset")


harness.run(scenario)

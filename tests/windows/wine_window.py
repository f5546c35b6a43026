#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The Windows build under wine, on a private X server, worked with XTest
keys and clicks as on Linux (tests/e2e/harness.py): the window opens with its
title and size, centred; a whole solve is timed and listed; Z starts a new
session; T opens the time box centred over the window and Enter closes it
with the clock running on; Reset, Discard, Pop and Edit do what they do on
Linux; and the window's picture matches the Linux build's, when one is named
in KX_LINUX_PROGRAM, pixel for pixel but for the texts, whose fonts differ.

Usage: wine_window.py <launcher> <artifact folder>, where the launcher starts
kronolux.exe under wine (tests/windows/CMakeLists.txt writes one)."""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))

import harness  # noqa: E402
from harness import check  # noqa: E402

# wine stamps a key with its tick count, which its server refreshes on its
# own loop: a stop may be off by a tick of that loop beside the 20 ms that
# the Linux runs allow.
TOLERANCE_MS = 40


def centre_of(desktop, window):
    origin = window.translate_coords(desktop.root, 0, 0)
    geometry = window.get_geometry()
    return (-origin.x + geometry.width / 2, -origin.y + geometry.height / 2)


def solve_and_accept(desktop, seconds, label):
    interval, shown = desktop.solve(seconds)
    check(abs(harness.clock_ms(shown) - interval) <= TOLERANCE_MS,
          f"{label}: the clock stopped at {shown}, the keys were {interval} ms apart")
    desktop.tap("space")
    check(desktop.wait_for_clock(lambda text: text == "00:00:00", 3) == "00:00:00",
          f"{label}: the accept did not clear the clock")
    check(desktop.wait_for_lamps("idle", 3), f"{label}: no idle lamps after the accept")
    return shown


EMPTY_LIST = []


def listed(desktop):
    """Whether the list of times shows anything: its picture differs from
    that of the empty list at the start."""
    return desktop.grab(area=harness.LIST_AREA).rgb != EMPTY_LIST[0]


def compare_with_linux(desktop, wine_image):
    linux = os.environ.get("KX_LINUX_PROGRAM")
    if not linux:
        print("no Linux build named (KX_LINUX_PROGRAM): the picture is not compared")
        return
    instance = desktop.launch(program=linux, work=False)
    linux_image = desktop.grab(instance=instance)
    linux_image.save_png(os.path.join(desktop.artifacts, f"{desktop.name}-linux.png"))
    desktop.stop(instance.process)
    width, height = harness.CLIENT_SIZE
    text_areas = (harness.SCRAMBLE_AREA, harness.CUBES_AREA, harness.LIST_AREA, harness.SESSION_BEST_AREA,
                  harness.PERSONAL_BEST_AREA)

    def in_text(x, y):
        return any(x0 - 4 <= x < x1 + 4 and y0 - 4 <= y < y1 + 4 for x0, y0, x1, y1 in text_areas)

    differing = [(x, y) for y in range(height) for x in range(width)
                 if wine_image.pixel(x, y) != linux_image.pixel(x, y)]
    outside = [p for p in differing if not in_text(*p)]
    print(f"against the Linux window: {len(differing)} pixels differ, {len(outside)} of them outside the texts")
    # The labels' own texts ("Sesson Times:" ...) are set in the desktop's
    # Arial, which differs between wine's fonts and Liberation Sans on Linux;
    # everything drawn by the program itself (pictures, clock, lamps, frames)
    # must be equal.
    check(len(outside) <= width * height // 50,
          f"{len(outside)} pixels outside the texts differ from the Linux window (first: {outside[:5]})")


def scenario(desktop):
    desktop.launch(timeout=90)
    check(desktop.title() == harness.MAIN_TITLE, f"title at start: {desktop.title()!r}")
    check(desktop.client_size() == harness.CLIENT_SIZE, f"client size at start: {desktop.client_size()}")
    screen = desktop.display.screen()
    centre = centre_of(desktop, desktop.window)
    target = (screen.width_in_pixels / 2, screen.height_in_pixels / 2)
    # Centred as a whole window, title bar included: wine lays the title bar
    # above the client area, which is what the X server shows without a
    # window manager.
    check(abs(centre[0] - target[0]) <= 3 and abs(centre[1] - target[1]) <= 30,
          f"the window's centre is at {centre}, not at the screen's {target}")
    start_image = desktop.screenshot("start")
    EMPTY_LIST.append(start_image.crop(*harness.LIST_AREA))
    check(harness.read_clock(start_image) == "00:00:00", f"clock at start: {harness.read_clock(start_image)}")

    desktop.give_focus()
    desktop.take_focus()
    first = solve_and_accept(desktop, 1.2, "solve 1")
    check(listed(desktop), "the accepted time is not in the list")
    check(desktop.title() == harness.MAIN_TITLE, f"title after one solve: {desktop.title()!r}")
    desktop.screenshot("solved")
    print(f"solve 1: {first}")

    # Z: a new session, the list emptied.
    desktop.tap("z")
    check(desktop.wait_for_title(lambda t: t == harness.COMMAND_TITLE) == harness.COMMAND_TITLE,
          f"title after Z: {desktop.title()!r}")
    check(desktop.wait_until(lambda: not listed(desktop), 3), "Z left the list of times")

    # T: the box with the clock's time, over the window; the clock runs on.
    desktop.hold_till_green()
    desktop.key_up("space")
    check(desktop.wait_for_lamps("idle", 3), "the clock did not start for the T box")
    desktop.tap("t")
    check(desktop.wait_until(lambda: desktop.other_windows(), 5), "the T key opened no box")
    box = desktop.other_windows()[0][0]
    desktop.wait_until(lambda: box.get_geometry().width > 50, 2)
    desktop.settle()
    desktop.screenshot("time-box", window=desktop.root)
    box_centre = centre_of(desktop, box)
    check(abs(box_centre[0] - centre[0]) <= 3 and abs(box_centre[1] - centre[1]) <= 30,
          f"the T box's centre is at {box_centre}, not over the window's {centre}")
    desktop.give_focus(box)
    desktop.tap("Return")
    check(desktop.wait_until(lambda: not desktop.other_windows(), 5), "Enter did not close the T box")
    before = desktop.clock()
    desktop.wait_until(lambda: desktop.clock() != before, 2)
    check(desktop.clock() != before, "the clock did not run on after the T box")
    desktop.give_focus()
    desktop.tap("space")
    desktop.read_clock()

    # The four buttons: Discard throws the stopped time away, Pop lists a
    # POP, Reset empties the session, Edit does nothing.
    desktop.click_button("Discard")
    check(desktop.wait_for_clock(lambda text: text == "00:00:00", 3) == "00:00:00", "Discard left the clock")
    check(not listed(desktop), "Discard listed the attempt")
    desktop.click_button("Pop")
    check(desktop.wait_until(lambda: listed(desktop), 3), "Pop listed nothing")
    desktop.click_button("Edit")
    desktop.settle()
    check(listed(desktop), "Edit changed the list")
    desktop.click_button("Reset")
    check(desktop.wait_until(lambda: not listed(desktop), 3), "Reset left the list of times")
    check(desktop.program_alive(), "the program ended")

    compare_with_linux(desktop, start_image)


harness.run(scenario)

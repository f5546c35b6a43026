#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Faults: the program copes with what a desktop throws at it.

- Its font file "dig.TTF" missing, empty, cut short or garbage: the window
  opens as usual with the clock in a stand-in face, and no box appears.
- Installed in a folder whose path has spaces and non-ASCII letters and
  started from another working folder: it finds its font (the clock reads
  as seven-segment digits).
- Two copies at once: each has its own window and times its own solves.
- Closed by the window system (WM_DELETE_WINDOW) whatever the stopwatch is
  doing (idle, holding, ready, running, stopped): it ends at once with 0."""

import os
import random
import shutil
import time

import harness
from harness import check

EXIT_WITHIN = 5.0


def good_font(desktop):
    with open(os.path.join(os.path.dirname(desktop.program), "dig.TTF"), "rb") as font:
        return font.read()


def install(desktop, folder, font):
    """Copies the program into a folder of its own with the given font file
    (bytes, or None for none); returns the program's path."""
    os.makedirs(folder)
    program = os.path.join(folder, "kronolux")
    shutil.copy2(desktop.program, program)
    if font is not None:
        with open(os.path.join(folder, "dig.TTF"), "wb") as out:
            out.write(font)
    return program


def close_and_check_exit(desktop, instance, label):
    desktop.close_window(instance.window)
    started = time.monotonic()
    code = desktop.wait_exit(EXIT_WITHIN, instance)
    took = time.monotonic() - started
    check(code is not None, f"{label}: the program still runs {EXIT_WITHIN} s after its window was closed")
    check(code == 0, f"{label}: the program ended with code {code} when its window was closed")
    return took


def bad_fonts(desktop):
    good = good_font(desktop)
    garbage = bytes(random.Random(7).randrange(256) for _ in range(len(good)))
    cases = {"missing": None, "empty": b"", "truncated": good[: len(good) // 2], "garbage": garbage}
    for label, font in cases.items():
        program = install(desktop, os.path.join(desktop.workdir, f"font-{label}"), font)
        instance = desktop.launch(program)
        desktop.take_focus()
        check(desktop.title() == harness.MAIN_TITLE, f"font {label}: title {desktop.title()!r}")
        check(desktop.client_size() == harness.CLIENT_SIZE, f"font {label}: client size {desktop.client_size()}")
        time.sleep(0.5)
        image = desktop.screenshot(f"font-{label}")
        for cell in harness.DIGIT_CELLS:
            red = image.count(cell, harness.DIGIT_TOP, cell + 42, harness.DIGIT_TOP + 83, harness.is_red)
            check(red > 50, f"font {label}: nothing red in the digit cell at x {cell}")
        check(image.count(*harness.SCRAMBLE_AREA, harness.is_ink) > 300, f"font {label}: no scramble")
        check(not desktop.other_windows(), f"font {label}: a box opened: {desktop.other_windows()}")
        # The stopwatch works in the stand-in face too.
        desktop.key_down("space")
        held = desktop.wait_for_lamps("hold", 5)
        desktop.key_up("space")
        check(held, f"font {label}: space showed no hold lamps")
        close_and_check_exit(desktop, instance, f"font {label}")


def odd_folder(desktop):
    folder = os.path.join(desktop.workdir, "Programme für Würfel", "Zeit messer – ñ 計時")
    program = install(desktop, folder, good_font(desktop))
    elsewhere = os.path.join(desktop.workdir, "somewhere else")
    os.makedirs(elsewhere)
    instance = desktop.launch(program, cwd=elsewhere)
    desktop.take_focus()
    image = desktop.screenshot("odd-folder")
    check(harness.read_clock(image) == "00:00:00",
          "started from another folder, the program beside its font in a folder with spaces and non-ASCII "
          "letters did not draw its clock in the seven-segment face")
    check(not desktop.other_windows(), f"odd folder: a box opened: {desktop.other_windows()}")
    close_and_check_exit(desktop, instance, "odd folder")


def two_copies(desktop):
    first = desktop.launch()
    second = desktop.launch()
    check(first.window.id != second.window.id, "the two copies share a window")
    desktop.move_window(20, 20, first.window)
    desktop.move_window(20, 400, second.window)
    for number, instance in enumerate((first, second), 1):
        desktop.use(instance)
        desktop.take_focus()
        interval, shown = desktop.solve(0.5 + number / 10)
        check(abs(harness.clock_ms(shown) - interval) <= 20, f"copy {number}: {interval} ms showed {shown}")
        desktop.screenshot(f"copy{number}-stopped")
        other = second if instance is first else first
        desktop.use(other)
        check(desktop.clock() == "00:00:00" and desktop.lamps() == "idle",
              f"copy {3 - number} moved with the keys of copy {number}")
        desktop.use(instance)
        desktop.tap("space")
        check(desktop.wait_for_clock(lambda text: text == "00:00:00", 3) == "00:00:00",
              f"copy {number}: the accept did not clear the clock")
    for number, instance in enumerate((first, second), 1):
        check(instance.alive(), f"copy {number} ended")
        close_and_check_exit(desktop, instance, f"copy {number}")


def close_in_every_state(desktop):
    for state in ("idle", "holding", "ready", "running", "stopped"):
        instance = desktop.launch()
        desktop.take_focus()
        held = desktop.enter_state(state)
        took = close_and_check_exit(desktop, instance, f"closed while {state}")
        if held:
            desktop.key_up("space")
        print(f"closed while {state}: ended with 0 after {took * 1000:.0f} ms")


def scenario(desktop):
    bad_fonts(desktop)
    odd_folder(desktop)
    two_copies(desktop)
    close_in_every_state(desktop)


harness.run(scenario, start_program=False)

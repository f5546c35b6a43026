#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Start-up: the window maps with its title and size at the centre of the
screen, shows 00:00:00 in red seven-segment digits on the panel grey, a
scramble and idle lamps, offers its icon at the sizes a desktop draws, and
the space bar works as soon as the window is active, without a click first."""

import harness
from harness import check


def scenario(desktop):
    desktop.launch()
    check(desktop.title() == harness.MAIN_TITLE, f"title at start: {desktop.title()!r}")
    check(desktop.client_size() == harness.CLIENT_SIZE, f"client size at start: {desktop.client_size()}")
    origin = desktop.window.translate_coords(desktop.root, 0, 0)
    screen = desktop.display.screen()
    centre = ((screen.width_in_pixels - 782) // 2, (screen.height_in_pixels - 289) // 2)
    check((-origin.x, -origin.y) == centre, f"window at {(-origin.x, -origin.y)}, not centred at {centre}")

    image = desktop.screenshot("start")
    check(harness.read_clock(image) == "00:00:00", f"clock at start: {harness.read_clock(image)}")
    for cell in harness.DIGIT_CELLS:
        lit = image.count(cell, harness.DIGIT_TOP, cell + 42, harness.DIGIT_TOP + 83, harness.is_red)
        check(lit > 500, f"the digit cell at x {cell} shows only {lit} red pixels")
        # The holes of the "0" and the margins of the cell are the panel grey.
        for dx, dy in ((21, 23), (21, 53), (1, 1), (40, 80)):
            pixel = image.pixel(cell + dx, harness.DIGIT_TOP + dy)
            check(pixel == harness.PANEL_GREY, f"clock background at {(cell + dx, harness.DIGIT_TOP + dy)}: {pixel}")
    x0, y0, x1, y1 = harness.CLOCK_AREA
    grey = image.count(x0, y0, x1, y1, lambda p: p == harness.PANEL_GREY)
    red = image.count(x0, y0, x1, y1, harness.is_red)
    check(grey + red > 0.9 * (x1 - x0) * (y1 - y0), f"the clock area is not red on grey: {grey} grey, {red} red")
    check(harness.lamps(image) == "idle", f"lamps at start: {harness.lamps(image)}")
    x0, y0, x1, y1 = harness.SCRAMBLE_AREA
    check(image.count(x0, y0, x1, y1, harness.is_ink) > 300, "no scramble at start")
    check(not desktop.other_windows(), f"other windows at start: {desktop.other_windows()}")
    # The task bar and the window switcher find the icon at each size they
    # draw, from the small title bar icon to a high-density switcher.
    icons = desktop.window_icons()
    sizes = sorted(width for width, height in icons if width == height)
    check(sizes == [16, 24, 32, 48, 64, 128, 256] and len(icons) == len(sizes),
          f"the window offers icons of {sorted(icons)}")
    for (width, height), opaque in icons.items():
        check(opaque > width * height // 2, f"the {width} x {height} icon is mostly transparent ({opaque} pixels)")

    # Activated by the window system alone, the keys go to the stopwatch.
    desktop.give_focus()
    desktop.key_down("space")
    held = desktop.wait_for_lamps("hold", 5)
    desktop.key_up("space")
    check(held, "a space press right after start-up did not show the hold lamps")
    check(desktop.wait_for_lamps("idle", 5), "the release of a short press did not show the idle lamps")
    check(desktop.clock() == "00:00:00", "a short press moved the clock")


harness.run(scenario, start_program=False)

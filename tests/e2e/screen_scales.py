#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Screens of other scales: at 2x and 1.5x, set for Qt alone
(QT_SCALE_FACTOR) or for the whole desktop (Xft.dpi, as GNOME's settings
daemon sets it), the window is drawn at the scale. The clock's digits, the
logo, the dial, the hand pads, the lamps and the picture buttons are not the
1x window blown up: of the pixels on their edges, at most 80 % equal the 1x
window's pixel at the same place scaled down (text that Qt draws at the
scale matches about half, a picture blown up nearly all). The yellow
underline bars end in their grey bottom line, with no yellow below it, and
the list's frame is whole, at 1.25x too.

judge() holds these checks for one screenshot; the runs on Wayland
(wayland_scales.py) use it too."""

import math
import subprocess

import harness
from harness import check

# Parts of the window, in window coordinates at 1x: (x0, y0, x1, y1).
REGIONS = {
    "clock": (211, 63, 483, 146),
    "logo": (36, 11, 397, 30),
    "dial": (577, 36, 722, 150),
    "hand pads": (251, 197, 466, 287),
    "lamps": (736, 78, 771, 123),
    "buttons": (731, 127, 778, 203),
}
LIMIT = 0.80
# The yellow underline bars (x, y, width, height): their grey bottom line
# runs to their last device row.
BARS = ((11, 58, 103, 4), (128, 162, 81, 4), (128, 210, 89, 4), (128, 58, 105, 4), (456, 58, 113, 4),
        (128, 256, 97, 4), (528, 210, 121, 4))
# Neighbours this far apart (sum over red, green and blue) make an edge.
EDGE = 60

CASES = (
    ("QT_SCALE_FACTOR 2", {"QT_SCALE_FACTOR": "2"}, None, 2.0),
    ("QT_SCALE_FACTOR 1.5", {"QT_SCALE_FACTOR": "1.5"}, None, 1.5),
    ("Xft.dpi 192", {}, 192, 2.0),
    ("Xft.dpi 144", {}, 144, 1.5),
    ("QT_SCALE_FACTOR 1.25", {"QT_SCALE_FACTOR": "1.25"}, None, 1.25),
)
# The list of times (x, y, width, height): its sunken frame's light right and
# bottom edges are whole at every scale.
LIST = (11, 58, 102, 220)
WHITE = (255, 255, 255)


def difference(a, b):
    return abs(a[0] - b[0]) + abs(a[1] - b[1]) + abs(a[2] - b[2])


def blown_up_share(shot, base, region, scale):
    """Of the edge pixels of a region at `scale`, the share equal to the 1x
    window's pixel under them (nearest neighbour)."""
    x0, y0, x1, y1 = (int(round(c * scale)) for c in region)
    edges = same = 0
    for y in range(y0, y1 - 1):
        for x in range(x0, x1 - 1):
            p = shot.pixel(x, y)
            if max(difference(p, shot.pixel(x + 1, y)), difference(p, shot.pixel(x, y + 1))) < EDGE:
                continue
            edges += 1
            bx = min(int(x / scale), base.width - 1)
            by = min(int(y / scale), base.height - 1)
            if p == base.pixel(bx, by):
                same += 1
    return same / edges if edges else 1.0, edges


def judge(name, shot, base, scale):
    """What is wrong in `shot`, the window drawn at `scale`, beside `base`,
    the same window at 1x: a list of failures, empty where all is well."""
    failures = []
    for region, area in REGIONS.items():
        share, edges = blown_up_share(shot, base, area, scale)
        print(f"{name}: {region}: {share:.0%} of {edges} edge pixels as at 1x blown up")
        if share > LIMIT:
            failures.append(f"{name}: the {region} is the 1x picture blown up ({share:.0%} of its edge pixels)")
    for x, y, w, h in BARS:
        bottom = math.ceil((y + h - 1) * scale)
        last = round((y + h) * scale) - 1
        columns = range(math.ceil((x + 2) * scale), int((x + w - 2) * scale))
        yellow = sum(1 for row in range(bottom, last + 1) for column in columns
                     if harness.is_yellow(shot.pixel(column, row)))
        if yellow:
            failures.append(f"{name}: the bar at {(x, y)} shows {yellow} yellow pixels below its grey line")
    x, y, w, h = LIST
    right = [shot.pixel(column, int((y + h // 2) * scale)) for column in
             range(int((x + w - 3) * scale), round((x + w) * scale))]
    bottom = [shot.pixel(int((x + w // 2) * scale), row) for row in
              range(int((y + h - 3) * scale), round((y + h) * scale))]
    if WHITE not in right or WHITE not in bottom:
        failures.append(f"{name}: the list's frame is not whole: right edge {right}, bottom edge {bottom}")
    return failures


def set_dpi(desktop, dpi):
    subprocess.run(["xrdb", "-nocpp", "-merge"], input=f"Xft.dpi: {dpi}\n".encode(), env=desktop.env, check=True)


def scenario(desktop):
    env = {"QT_SCALE_FACTOR": "", "QT_SCREEN_SCALE_FACTORS": "", "QT_AUTO_SCREEN_SCALE_FACTOR": "",
           "QT_ENABLE_HIGHDPI_SCALING": ""}
    # A screen that holds the window whole at 3x.
    desktop.end_server()
    desktop.screen_size = "2560x1200x24"
    desktop.new_server()
    set_dpi(desktop, 96)
    one = desktop.launch(extra_env=env)
    base = desktop.screenshot("1x")
    desktop.stop(one.process)

    failures = []
    for name, extra, dpi, scale in CASES:
        if dpi is not None:
            if subprocess.run(["which", "xrdb"], capture_output=True).returncode != 0:
                print(f"{name}: xrdb is not installed, left out")
                continue
            set_dpi(desktop, dpi)
        instance = desktop.launch(extra_env=dict(env, **extra), scale=scale)
        size = desktop.client_size()
        expected = (round(782 * scale), round(289 * scale))
        check(size == expected, f"{name}: the window is {size}, not {expected}")
        shot = desktop.screenshot(name.replace(" ", "-").replace(".", "_"))
        failures += judge(name, shot, base, scale)
        desktop.stop(instance.process)
        if dpi is not None:
            set_dpi(desktop, 96)
    check(not failures, "; ".join(failures))


if __name__ == "__main__":
    harness.run(scenario, start_program=False)

#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Two monitors side by side, the right one primary (xrandr --setmonitor):
the window opens centred on the primary monitor, at 1x, at 2x for Qt alone
(QT_SCALE_FACTOR) and with the primary monitor at 2x beside a 1x one
(QT_SCREEN_SCALE_FACTORS); the T box opens centred over the window."""

import shutil
import subprocess

import harness
from harness import check

LEFT = (0, 0, 1920, 1200)
RIGHT = (1920, 0, 1920, 1200)  # primary

CASES = (
    ("1x", {}, 1.0),
    ("QT_SCALE_FACTOR 2", {"QT_SCALE_FACTOR": "2"}, 2.0),
    ("LEFT 1x, RIGHT 2x", {"QT_SCREEN_SCALE_FACTORS": "LEFT=1;RIGHT=2"}, 2.0),
)


def centre_of(desktop, window):
    origin = window.translate_coords(desktop.root, 0, 0)
    geometry = window.get_geometry()
    return (-origin.x + geometry.width / 2, -origin.y + geometry.height / 2)


def scenario(desktop):
    if shutil.which("xrandr") is None:
        raise harness.Skip("xrandr is not installed")
    desktop.end_server()
    desktop.screen_size = "3840x1200x24"
    desktop.new_server()
    for name, place in (("LEFT", LEFT), ("*RIGHT", RIGHT)):
        x, y, w, h = place
        output = "screen" if name == "LEFT" else "none"
        subprocess.run(["xrandr", "--setmonitor", name, f"{w}/518x{h}/324+{x}+{y}", output],
                       env=desktop.env, check=True)
    target = (RIGHT[0] + RIGHT[2] / 2, RIGHT[1] + RIGHT[3] / 2)
    clean = {"QT_SCALE_FACTOR": "", "QT_SCREEN_SCALE_FACTORS": ""}
    for name, env, scale in CASES:
        instance = desktop.launch(extra_env=dict(clean, **env), scale=scale)
        desktop.screenshot(name.replace(" ", "-").replace(",", ""))
        centre = centre_of(desktop, desktop.window)
        check(abs(centre[0] - target[0]) <= 3 and abs(centre[1] - target[1]) <= 3,
              f"{name}: the window's centre is at {centre}, not at the primary monitor's {target}")

        desktop.give_focus()
        desktop.tap("t")
        check(desktop.wait_until(lambda: desktop.other_windows(), 5), f"{name}: the T key opened no box")
        box = desktop.other_windows()[0][0]
        desktop.wait_until(lambda: box.get_geometry().width > 50, 2)
        desktop.settle()
        desktop.screenshot(name.replace(" ", "-").replace(",", "") + "-box", window=desktop.root)
        box_centre = centre_of(desktop, box)
        check(abs(box_centre[0] - centre[0]) <= 3 and abs(box_centre[1] - centre[1]) <= 3,
              f"{name}: the T box's centre is at {box_centre}, not over the window's {centre}")
        print(f"{name}: window centre {centre}, T box centre {box_centre}")
        desktop.stop(instance.process)


harness.run(scenario, start_program=False)

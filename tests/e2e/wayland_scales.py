#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""A Wayland screen at 2x: the program runs natively on weston, whose output
has the scale 2 (--scale=2), as on a laptop whose desktop runs at 200 %. The
window is twice its size in pixels, and it is drawn at the scale, judged as
on X11 (screen_scales.judge): the clock's digits and the pictures are not
the 1x window blown up, the yellow bars end in their grey line, and the
list's frame is whole. The 1x window it is held against is the program's
on weston at scale 1."""

import harness
import screen_scales
from harness import check

SCALE = 2
# weston's window at scale 2 holds its output twice over (2048 x 1280), with
# room beside it for the pointer to come in from outside.
SCREEN = "2400x1400x24"


def scenario(desktop):
    weston = desktop.weston
    one = desktop.launch()
    check(desktop.client_size() == harness.CLIENT_SIZE, f"at 1x the window is {desktop.client_size()}")
    base = desktop.screenshot("1x")
    desktop.stop(one.process)

    weston.restart(scale=SCALE)
    desktop.launch(scale=SCALE)
    size = desktop.client_size()
    expected = tuple(SCALE * c for c in harness.CLIENT_SIZE)
    check(size == expected, f"on weston at scale {SCALE} the window is {size} pixels, not {expected}")
    shot = desktop.screenshot(f"weston-scale-{SCALE}")
    failures = screen_scales.judge(f"weston --scale={SCALE}", shot, base, SCALE)
    check(not failures, "; ".join(failures))


harness.run(scenario, wayland=True, start_program=False, screen_size=SCREEN)

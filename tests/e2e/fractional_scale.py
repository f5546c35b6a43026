#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""A fractional scale natively on Wayland: the program runs on kwin, whose
output has the scale 1.5, as on a Plasma desktop at 150 %. Qt (6.5 on) hears
the scale through the fractional-scale protocol: the compositor prefers 1.5
for the window (180 in 120ths), and the program answers with buffers of
1173 x 434 pixels shown at 782 x 289 (wp_viewport), neither a 2x window
shrunk nor a 1x window blown up. On the screen the window is drawn at the
scale, judged as on X11 (screen_scales.judge) against the 1x window on the
X server. Skipped on Qt before 6.5, which takes whole scales alone, and
where kwin is missing or cannot start."""

import re

import harness
import screen_scales
import xsession
from harness import check

SCALE = 1.5
PREFERRED = round(SCALE * 120)
SIZE = tuple(round(SCALE * c) for c in harness.CLIENT_SIZE)
# kwin's window holds its 1600 x 1000 output, with room beside it.
SCREEN = "2000x1200x24"
NO_SCALE = {"QT_SCALE_FACTOR": "", "QT_SCREEN_SCALE_FACTORS": "", "QT_AUTO_SCREEN_SCALE_FACTOR": "",
            "QT_ENABLE_HIGHDPI_SCALING": ""}


def flat_points(base, step=6):
    """Points of the 1x window amid pixels of their own colour, with that
    colour: where a window drawn at any scale shows the same colour."""
    points = []
    for y in range(2, base.height - 2, step):
        for x in range(2, base.width - 2, step):
            colour = base.pixel(x, y)
            if all(base.pixel(x + dx, y + dy) == colour for dx in (-1, 1) for dy in (-1, 1)):
                points.append((x, y, colour))
    return points


def locate(output, base, points, scale, size):
    """Where in the compositor's output the window's own area begins, or
    None where the window is not shown. First the places, within the frame
    kwin draws around it, at which the 1x window's flat points show their
    colour (they do at a pixel or two off the place as well); then, among
    those, the one where the most pixels equal the 1x window's pixel under
    them (nearest neighbour), as a window drawn at the scale lines up with
    its own 1x picture only in its place."""
    width, height = size
    near = []
    for top in range(0, min(output.height - height, 120) + 1):
        for left in range(0, min(output.width - width, 12) + 1):
            same = sum(1 for x, y, colour in points
                       if output.pixel(left + int((x + 0.5) * scale), top + int((y + 0.5) * scale)) == colour)
            if same >= 0.95 * len(points):
                near.append((left, top))
    if not near:
        return None

    def alike(place):
        left, top = place
        return sum(1 for y in range(0, height, 3) for x in range(0, width, 3)
                   if output.pixel(left + x, top + y) == base.pixel(int(x / scale), int(y / scale)))

    return max(near, key=alike)


def scenario(desktop):
    version = harness.qt_version(desktop.program)
    if version is not None and version < (6, 5, 0):
        raise harness.Skip(f"Qt {'.'.join(map(str, version))} takes whole scales alone on Wayland"
                           " (the fractional-scale protocol is used from Qt 6.5 on)")
    one = desktop.launch(extra_env=NO_SCALE)
    base = desktop.screenshot("1x")
    desktop.stop(one.process)

    kwin = harness.KWin(desktop, SCALE)
    kwin.start()
    env = dict(kwin.client_env(), WAYLAND_DEBUG="client", **NO_SCALE)
    log_name = f"{desktop.name}-program-kwin"
    process = desktop.start_process([desktop.program], log_name, env)
    log_path = desktop.log_path(log_name)

    def output():
        with open(log_path, encoding="utf-8", errors="replace") as log:
            return log.read()

    buffers = re.compile(r"create_buffer\(new id wl_buffer[@#]\d+, \d+, (\d+), (\d+), ")
    check(desktop.wait_until(lambda: process.poll() is not None or buffers.search(output()), 30),
          "the program drew no buffer on kwin within 30 s")
    check(process.poll() is None, f"the program ended on kwin with code {process.poll()} (see {log_name}.log)")
    points = flat_points(base)

    place = None

    def shown():
        nonlocal place
        place = locate(xsession.grab(desktop.display, kwin.window), base, points, SCALE, SIZE)
        return place is not None

    check(desktop.wait_until(shown, 10, step=0.5), "the window did not show on kwin's output as drawn at 1x")
    left, top = place
    print(f"kwin at {SCALE}: the window's own area lies at {left}, {top} of the output")

    traffic = output()
    preferred = re.findall(r"wp_fractional_scale_v1[@#]\d+\.preferred_scale\((\d+)\)", traffic)
    check(preferred and int(preferred[-1]) == PREFERRED,
          f"kwin preferred the scale {preferred[-1] if preferred else 'none'}/120 for the window, not {PREFERRED}/120")
    sizes = [tuple(int(v) for v in found) for found in buffers.findall(traffic)]
    check(sizes[-1] == SIZE, f"the window's buffers are {sizes[-1]} pixels, not {SIZE}")
    shown_at = re.findall(r"wp_viewport[@#]\d+\.set_destination\((\d+), (\d+)\)", traffic)
    check(shown_at and tuple(int(v) for v in shown_at[-1]) == harness.CLIENT_SIZE,
          f"the window's buffer is shown at {shown_at[-1] if shown_at else 'no size'}, not {harness.CLIENT_SIZE}")

    shot = xsession.grab(desktop.display, kwin.window, (0, 0) + SIZE, (left, top))
    desktop.shots += 1
    shot.save_png(f"{desktop.artifacts}/{desktop.name}-{desktop.shots:02d}-kwin-scale-1_5.png")
    failures = screen_scales.judge(f"kwin at {SCALE}", shot, base, SCALE)
    check(not failures, "; ".join(failures))


harness.run(scenario, start_program=False, screen_size=SCREEN)

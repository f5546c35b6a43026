#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""GNOME (mutter) at 125 % and 150 %, with the fractional scaling GNOME's
settings offer (mutter's scale-monitor-framebuffer). Natively on Wayland
the window is drawn at exactly the scale: mutter prefers it for the window
(wp_fractional_scale_v1, in 120ths) and the program's buffers are the
window's size times the scale, shown at its size (wp_viewport). Through
Xwayland, the way the program runs on GNOME by default, X11 windows are
drawn at 1x, which mutter enlarges; with mutter's xwayland-native-scaling
as well, Xwayland's pixels are the monitor's at twice the logical size and
the program draws at 2x (Xft.dpi 192 from GNOME's settings daemon), which
mutter shrinks. What the README tells GNOME users rests on these figures.
Skipped on Qt before 6.5 (no fractional-scale protocol) and on mutter
before 47 (no xwayland-native-scaling)."""

import re
import subprocess
import time

import harness
from harness import check

SCALES = (1.25, 1.5)
OUTPUT = (1600, 1000)
FRACTIONAL = ("scale-monitor-framebuffer",)
NATIVE_X11 = ("scale-monitor-framebuffer", "xwayland-native-scaling")
NO_SCALE = {"QT_SCALE_FACTOR": "", "QT_SCREEN_SCALE_FACTORS": "", "QT_AUTO_SCREEN_SCALE_FACTOR": "",
            "QT_ENABLE_HIGHDPI_SCALING": ""}


def mutter_version():
    done = subprocess.run(["mutter", "--version"], capture_output=True, text=True)
    found = re.search(r"mutter (\d+)", done.stdout)
    return int(found.group(1)) if found else None


def on_wayland(desktop, scale):
    """The program natively on mutter at `scale`: the scale mutter prefers
    (in 120ths), and the last buffer's size beside the size it is shown at."""
    mutter = harness.Mutter(desktop, scale, FRACTIONAL, OUTPUT)
    mutter.start()
    env = dict(mutter.client_env(), QT_QPA_PLATFORM="wayland", WAYLAND_DEBUG="client", **NO_SCALE)
    log_name = f"{desktop.name}-program-wayland-{scale}"
    process = desktop.start_process([desktop.program], log_name, env)

    def traffic():
        with open(desktop.log_path(log_name), encoding="utf-8", errors="replace") as log:
            return log.read()

    buffers = re.compile(r"create_buffer\(new id wl_buffer[@#]\d+, \d+, (\d+), (\d+), ")
    # Drawn, and shown by mutter at the size it settled on.
    settled = re.compile(r"xdg_toplevel[@#]\d+\.configure\([1-9]")
    check(desktop.wait_until(lambda: process.poll() is not None
                             or (buffers.search(traffic()) and settled.search(traffic())), 30),
          f"at {scale} the program drew no window on mutter within 30 s")
    time.sleep(0.5)
    check(process.poll() is None, f"the program ended on mutter with code {process.poll()} (see {log_name}.log)")
    seen = traffic()
    desktop.stop(process)
    desktop.stop(mutter.process)
    preferred = re.findall(r"wp_fractional_scale_v1[@#]\d+\.preferred_scale\((\d+)\)", seen)
    shown = re.findall(r"wp_viewport[@#]\d+\.set_destination\((\d+), (\d+)\)", seen)
    return (int(preferred[-1]) if preferred else None, tuple(int(v) for v in buffers.findall(seen)[-1]),
            tuple(int(v) for v in shown[-1]) if shown else None)


def through_xwayland(desktop, scale, features):
    """The program through Xwayland on mutter at `scale`: its window's size
    in Xwayland's pixels, and Xwayland's screen."""
    mutter = harness.Mutter(desktop, scale, features, OUTPUT)
    mutter.start()
    log_name = f"{desktop.name}-program-xwayland-{scale}-{len(features)}"
    process = desktop.start_process([desktop.program], log_name, dict(mutter.client_env(), **NO_SCALE))
    found = []

    def managed():
        check(process.poll() is None, f"the program ended with code {process.poll()} (see {log_name}.log)")
        found[:] = [w for w, title in mutter.client_windows(process.pid) if title == harness.MAIN_TITLE]
        return bool(found)

    check(desktop.wait_until(managed, 30, step=0.25), f"at {scale} no window showed through Xwayland within 30 s")
    with mutter.xwayland() as d:
        screen = d.screen()
        size = (screen.width_in_pixels, screen.height_in_pixels)
    _, _, width, height = mutter.place_of(found[0])
    desktop.stop(process)
    desktop.stop(mutter.process)
    return (width, height), size


def scenario(desktop):
    version = harness.qt_version(desktop.program)
    if version is not None and version < (6, 5, 0):
        raise harness.Skip(f"Qt {'.'.join(map(str, version))} takes whole scales alone on Wayland"
                           " (the fractional-scale protocol is used from Qt 6.5 on)")
    mutter = mutter_version()
    if mutter is not None and mutter < 47:
        raise harness.Skip(f"mutter {mutter} has no xwayland-native-scaling (from 47 on)")
    failures = []
    for scale in SCALES:
        preferred, buffer, shown = on_wayland(desktop, scale)
        print(f"{scale:.0%} on Wayland: mutter prefers {preferred}/120, buffer {buffer} shown at {shown}")
        if preferred != round(scale * 120):
            failures.append(f"at {scale} mutter preferred {preferred}/120 for the window")
        if shown is None or any(abs(b - s * scale) > 1 for b, s in zip(buffer, shown)):
            failures.append(f"at {scale} the buffer {buffer} is not the window's {shown} at the scale")
        window, screen = through_xwayland(desktop, scale, FRACTIONAL)
        print(f"{scale:.0%} through Xwayland: the window is {window} on a screen of {screen}")
        if window != harness.CLIENT_SIZE:
            failures.append(f"at {scale} through Xwayland the window is {window}, not drawn at 1x")
        window, screen = through_xwayland(desktop, scale, NATIVE_X11)
        print(f"{scale:.0%} through Xwayland, xwayland-native-scaling: the window is {window} on a screen of {screen}")
        if window != tuple(2 * c for c in harness.CLIENT_SIZE):
            failures.append(f"at {scale} with xwayland-native-scaling the window is {window}, not drawn at 2x")
    check(not failures, "; ".join(failures))


harness.run(scenario, start_program=False, screen_size="2000x1200x24")

# SPDX-License-Identifier: GPL-3.0-or-later
"""Start-up: from the spawn of a program to the first paint of its window.

The program and the reference (a bare Qt window of the same size) are started
turn about on one private X server, a few times each. A listener on the X
server hears each new top-level window being made, mapped, exposed and
painted (the DAMAGE extension reports the program's drawing into it). The
figure is the time from spawn to the first damage that, with the damage
before it, covers the whole window; for the timer the scramble must be on
the screen by then: the strip where it stands is read back from the server
the moment that paint is reported (later repaints of the whole window, which
both programs make once they are active, are counted but not waited for).

A third program, the bare window with one line of text, shows what any window
that draws text pays for the font machinery before its first paint; it is
measured beside the others for that comparison only.

    /usr/bin/python3 bench/startup.py BIN_DIR OUT.json [--runs N] [--scale S]
"""

import argparse
import json
import os
import select
import statistics
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xbench as xb  # noqa: E402
from xbench import xsession as xs  # noqa: E402
from Xlib import X  # noqa: E402
from Xlib.ext import damage  # noqa: E402

# Where the scramble is drawn: a line of text centred over the window's lower half.
SCRAMBLE_STRIP = (128, 172, 560, 18)
# The window's size on the screen: the client size at the scale measured (--scale).
WINDOW_SIZE = xs.CLIENT_SIZE


def covered(rects, width, height):
    """Whether the rectangles cover the whole width x height area (on a coarse grid)."""
    step = 4
    for y in range(0, height, step):
        for x in range(0, width, step):
            if not any(rx <= x < rx + rw and ry <= y < ry + rh for rx, ry, rw, rh in rects):
                return False
    return True


def touches(rect, strip):
    x, y, w, h = rect
    sx, sy, sw, sh = strip
    return x < sx + sw and sx < x + w and y < sy + sh and sy < y + h


def one_start(server, listener, command, settle=0.6, timeout=30):
    """Starts a program and follows its window to the first full paint."""
    root = listener.screen().root
    root.change_attributes(event_mask=X.SubstructureNotifyMask)
    listener.sync()
    while listener.pending_events():
        listener.next_event()

    t0 = time.monotonic()
    process = server.start(command, os.path.basename(command[0]))
    times = {}
    watched = {}
    damages = {}
    main = None
    painted = None
    result_pixels = 0
    late_scramble = []
    deadline = t0 + timeout
    fd = listener.fileno()
    while time.monotonic() < deadline:
        if painted is not None and time.monotonic() > painted + settle:
            break
        if not listener.pending_events():
            select.select([fd], [], [], 0.05)
            if not listener.pending_events():
                continue
        event = listener.next_event()
        now = time.monotonic() - t0
        if event.type == X.CreateNotify and event.parent.id == root.id:
            window = event.window
            try:
                window.change_attributes(event_mask=X.ExposureMask | X.StructureNotifyMask)
                damages[window.id] = window.damage_create(damage.DamageReportRawRectangles)
                watched[window.id] = {"window": window, "rects": []}
                listener.sync()
            except Exception:
                pass
        elif event.type == X.MapNotify and event.window.id in watched and main is None:
            geometry = event.window.get_geometry()
            if (geometry.width, geometry.height) == WINDOW_SIZE:
                main = event.window
                times["map"] = now
        elif event.type == X.Expose and main is not None and event.window.id == main.id:
            times.setdefault("expose", now)
        elif event.type == listener.extension_event.DamageNotify:
            if main is None or event.drawable.id != main.id or "map" not in times:
                continue
            rect = (event.area.x, event.area.y, event.area.width, event.area.height)
            entry = watched[main.id]
            entry["rects"].append(rect)
            if painted is None:
                times.setdefault("first_damage", now)
                if covered(entry["rects"], *WINDOW_SIZE):
                    painted = time.monotonic()
                    times["painted"] = now
                    # Read before anything else can be drawn over it.
                    x, y, w, h = SCRAMBLE_STRIP
                    image = xs.grab(listener, main, (x, y, x + w, y + h))
                    result_pixels = image.count(x, y, x + w, y + h, lambda rgb: sum(rgb) < 200)
            elif touches(rect, SCRAMBLE_STRIP):
                late_scramble.append(now)
    root.change_attributes(event_mask=0)
    listener.sync()
    for handle in damages.values():
        try:
            handle.destroy()
        except Exception:
            pass
    result = {"times": times, "later_paints": late_scramble}
    if painted is not None:
        result["scramble_pixels"] = result_pixels
    server.stop(process)
    return result


def measure(bin_dir, runs):
    program = [os.path.join(bin_dir, "kronolux")]
    bare = [os.path.join(bin_dir, "bare_window")]
    text = [os.path.join(bin_dir, "bare_window"), "--text"]
    samples = {"kronolux": [], "bare": [], "bare_text": []}
    with xb.XServer(screen_size="2560x1200x24") as server:
        listener = server.connect()
        if not listener.has_extension("DAMAGE"):
            raise xb.BenchError("the X server has no DAMAGE extension")
        listener.damage_query_version()
        # One start of each to warm the file cache and the font cache.
        one_start(server, listener, program)
        one_start(server, listener, bare)
        one_start(server, listener, text)
        for i in range(runs):
            order = [("kronolux", program), ("bare", bare), ("bare_text", text)]
            if i % 2:
                order.reverse()
            for name, command in order:
                samples[name].append(one_start(server, listener, command))

    def summary(name, check_scramble):
        ms = []
        for sample in samples[name]:
            times = sample["times"]
            if "painted" not in times:
                raise xb.BenchError(f"{name}: the window was never painted whole ({times})")
            if check_scramble and sample.get("scramble_pixels", 0) < 50:
                raise xb.BenchError("the scramble was not on the screen at the first paint")
            ms.append(1000 * times["painted"])
        maps = [1000 * s["times"]["map"] for s in samples[name]]
        return {"median_ms": statistics.median(ms), "min_ms": min(ms), "max_ms": max(ms), "runs_ms": ms,
                "map_median_ms": statistics.median(maps),
                "scramble_pixels": [s.get("scramble_pixels", 0) for s in samples[name]],
                "later_paints": sum(len(s["later_paints"]) for s in samples[name])}

    result = {"kronolux": summary("kronolux", True), "bare": summary("bare", False),
              "bare_text": summary("bare_text", False)}
    result["ratio"] = result["kronolux"]["median_ms"] / result["bare"]["median_ms"]
    result["goal_ratio"] = 1.2
    return result


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("bin_dir")
    parser.add_argument("out")
    parser.add_argument("--runs", type=int, default=10)
    parser.add_argument("--scale", type=float, default=1.0,
                        help="the scale Qt draws at (QT_SCALE_FACTOR), for a screen of high density")
    args = parser.parse_args()
    if args.scale != 1.0:
        global WINDOW_SIZE, SCRAMBLE_STRIP
        os.environ["QT_SCALE_FACTOR"] = f"{args.scale:g}"
        WINDOW_SIZE = tuple(round(c * args.scale) for c in xs.CLIENT_SIZE)
        SCRAMBLE_STRIP = tuple(int(c * args.scale) for c in SCRAMBLE_STRIP)
    result = measure(args.bin_dir, args.runs)
    result["machine"] = xb.machine()
    result["scale"] = args.scale
    with open(args.out, "w") as f:
        json.dump(result, f, indent=2)
    k, b = result["kronolux"], result["bare"]
    print(f"start-up: kronolux {k['median_ms']:.0f} ms, bare window {b['median_ms']:.0f} ms "
          f"(median of {args.runs}): {result['ratio']:.2f} x")


if __name__ == "__main__":
    main()

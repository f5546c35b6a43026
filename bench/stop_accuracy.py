# SPDX-License-Identifier: GPL-3.0-or-later
"""Stop accuracy: the time the timer accepts against the time the X server
stamped on the keys.

Twenty-four solves are driven with XTest key events, with the keyboard's
auto-repeat on (as on a desktop) and a busy loop on another core (or, with
--busy-cores 2, on both cores). For each
solve the release that starts the clock and the press that stops it are
stamped by the X server (heard back as raw input events); the stopped time is
read from the screen as a user reads it, and the title's fastest and slowest
of the last twelve are read after the twelfth and the twenty-fourth accept.
The display truncates to hundredths, so the stamped interval is truncated
the same way before the two are compared.

    /usr/bin/python3 bench/stop_accuracy.py BIN_DIR OUT.json [--solves N] [--seed S] [--busy-cores N]
"""

import argparse
import json
import os
import random
import re
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xbench as xb  # noqa: E402
from xbench import xsession as xs  # noqa: E402

HOLD = 2.3  # seconds the space bar is held before the release (the signal needs 2)
TITLE = re.compile(r"Fastest -\[(\d\d:\d\d:\d\d)\]-\s+Slowest -\[(\d\d:\d\d:\d\d)\]-")


def text_of(hundredths):
    return f"{hundredths // 6000:02d}:{hundredths // 100 % 60:02d}:{hundredths % 100:02d}"


def read_stopped_clock(d, window, timeout=3):
    """The stopped clock, read until two reads a little apart agree."""
    deadline = time.monotonic() + timeout
    last = None
    while True:
        time.sleep(0.15)
        now = xs.window_clock(d, window)
        if now is not None and now == last:
            return now
        if time.monotonic() > deadline:
            raise xb.BenchError(f"the clock could not be read from the screen (last read {now})")
        last = now


def measure(bin_dir, solves, seed, busy_cores=1):
    load_before = xb.load_average()
    rng = random.Random(seed)
    lengths = [rng.uniform(0.8, 4.0) for _ in range(solves)]
    rows = []
    titles = []
    with xb.XServer() as server:
        server.xset("r", "on")
        server.xset("r", "rate", "300", "30")
        d = server.connect()
        if not d.get_keyboard_control().global_auto_repeat:
            raise xb.BenchError("keyboard auto-repeat did not turn on")
        keyboard = xs.Input(server)
        timer = server.start([os.path.join(bin_dir, "kronolux")], "kronolux")
        window = xs.wait_for_window(d, timer, xs.MAIN_TITLE)
        xs.give_focus(d, window)
        keyboard.click(window, *xs.BARE_BACKGROUND)
        time.sleep(0.3)
        hogs = [xb.cpu_hog() for _ in range(busy_cores)]
        try:
            keyboard.down()  # arm the first solve
            for i, length in enumerate(lengths):
                time.sleep(HOLD)  # held: the keyboard repeats the key meanwhile
                released = keyboard.up()
                time.sleep(length)
                pressed = keyboard.down()
                time.sleep(0.08)
                keyboard.up()
                shown = read_stopped_clock(d, window)
                stamped_ms = (pressed - released) & 0xFFFFFFFF
                expected = stamped_ms // 10
                got = xs.clock_hundredths(shown)
                rows.append({"solve": i + 1, "stamped_ms": stamped_ms, "expected": text_of(expected),
                             "shown": shown, "difference_hundredths": got - expected})
                keyboard.down()  # accept, and arm the next solve
                if (i + 1) % 12 == 0:
                    time.sleep(0.3)
                    match = TITLE.search(xs.title_of(d, window) or "")
                    last12 = [xs.clock_hundredths(r["expected"]) for r in rows[-12:]]
                    titles.append({
                        "after": i + 1,
                        "title_fastest": match.group(1) if match else None,
                        "title_slowest": match.group(2) if match else None,
                        "stamped_fastest": text_of(min(last12)),
                        "stamped_slowest": text_of(max(last12)),
                    })
            time.sleep(0.08)
            keyboard.up()
        finally:
            for hog in hogs:
                xs.stop_group(hog)
    differences = [r["difference_hundredths"] for r in rows]
    return {
        "solves": rows,
        "titles": titles,
        "equal": sum(1 for x in differences if x == 0),
        "count": len(rows),
        "largest_difference_hundredths": max(abs(x) for x in differences),
        "goal": "every stop equal to the stamped interval truncated to hundredths",
        "seed": seed,
        "busy_cores": busy_cores,
        "load_before": load_before,
    }


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("bin_dir")
    parser.add_argument("out")
    parser.add_argument("--solves", type=int, default=24)
    parser.add_argument("--seed", type=int, default=2024)
    parser.add_argument("--busy-cores", type=int, default=1, help="busy loops beside the timer (default 1)")
    args = parser.parse_args()
    result = measure(args.bin_dir, args.solves, args.seed, args.busy_cores)
    result["machine"] = xb.machine()
    with open(args.out, "w") as f:
        json.dump(result, f, indent=2)
    for row in result["solves"]:
        print(f"solve {row['solve']:2d}: stamped {row['stamped_ms']:5d} ms -> {row['expected']}, "
              f"shown {row['shown']}  ({row['difference_hundredths']:+d})")
    for t in result["titles"]:
        print(f"title after {t['after']}: fastest {t['title_fastest']} (stamped {t['stamped_fastest']}), "
              f"slowest {t['title_slowest']} (stamped {t['stamped_slowest']})")
    print(f"stop accuracy: {result['equal']} of {result['count']} equal, "
          f"largest difference {result['largest_difference_hundredths']} hundredth(s)")


if __name__ == "__main__":
    main()

# SPDX-License-Identifier: GPL-3.0-or-later
"""Screen-reader cost: the running clock's CPU and wake-ups with an AT-SPI
listener attached and without, side by side on one X server, and the stops
of both exact. Two copies of Kronolux run turn about: one with no assistive
technology (no accessibility bus, Qt's bridge off), one on a private AT-SPI
bus with Qt's bridge on (QT_LINUX_ACCESSIBILITY_ALWAYS_ON) and this script
listening to every object and focus event the program sends, as a screen
reader does. The bus's own processes (its dbus-daemon and the AT-SPI
registry) are counted beside it. Every stop is compared with the X server's
time stamps of the starting release and the stopping press.

    /usr/bin/python3 bench/screen_reader_cost.py BIN_DIR OUT.json [--seconds S] [--rounds N]
"""

import os
import statistics
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xbench as xb  # noqa: E402
from xbench import xsession as xs  # noqa: E402

import atspi  # noqa: E402 - tests/e2e, on the path through xbench

# With a listener the running clock costs at most a tenth more CPU.
GOAL_RATIO = 1.1


def summarise(values):
    return {"median": statistics.median(values), "runs": values}


def measure(bin_dir, seconds, rounds):
    load_before = xb.load_average()
    program = os.path.join(bin_dir, "kronolux")
    figures = {name: {"cpu_percent": [], "wakeups_per_s": [], "bus_cpu_percent": [], "events": [],
                      "stop_error_hundredths": [], "events_at_stop_and_accept": []} for name in ("without", "with")}
    with xb.XServer() as server:
        server.xset("r", "on")
        d = server.connect()
        keyboard = xs.Input(server)
        # The copy without a screen reader finds no session bus at all.
        plain = server.start([program], "kronolux-plain",
                             {"DBUS_SESSION_BUS_ADDRESS": "", "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": ""})
        bus = atspi.AccessibilityBus(server.workdir).start()
        try:
            listened = server.start([program], "kronolux-listened", bus.env())
            windows = {"without": xs.wait_for_window(d, plain, xs.MAIN_TITLE),
                       "with": xs.wait_for_window(d, listened, xs.MAIN_TITLE)}
            windows["without"].configure(x=40, y=20)
            windows["with"].configure(x=40, y=420)
            d.sync()
            pyatspi = atspi.pyatspi_module()
            atspi.find_application(pyatspi, "kronolux")
            heard = []
            types = ("object:", "focus:", "window:")
            listener = lambda event: heard.append(event.type)  # noqa: E731
            pyatspi.Registry.registerEventListener(listener, *types)
            pids = {"without": plain.pid, "with": listened.pid}
            time.sleep(2)

            for _ in range(rounds):
                for name in ("without", "with"):
                    window = windows[name]
                    xs.give_focus(d, window)
                    keyboard.click(window, *xs.BARE_BACKGROUND)
                    time.sleep(0.2)
                    keyboard.down()
                    time.sleep(2.3)
                    start = keyboard.up()
                    atspi.pump(0.5)
                    bus_pids = [p for p in bus.session_processes() if p not in pids.values()]
                    heard.clear()
                    usage = xb.Usage([pids[name], *bus_pids])
                    atspi.pump(seconds)
                    result = usage.finish()
                    events = len(heard)
                    stop = keyboard.down()
                    time.sleep(0.05)
                    keyboard.up()
                    time.sleep(0.3)
                    shown = xs.window_clock(d, window)
                    if shown is None or xs.clock_hundredths(shown) < 100 * seconds:
                        raise xb.BenchError(f"the clock of the copy {name} a listener did not run (shows {shown})")
                    figure = figures[name]
                    figure["cpu_percent"].append(result[pids[name]]["cpu_percent"])
                    figure["wakeups_per_s"].append(result[pids[name]]["wakeups_per_s"])
                    figure["bus_cpu_percent"].append(sum(result[p]["cpu_percent"] for p in bus_pids))
                    figure["events"].append(events)
                    figure["stop_error_hundredths"].append(xs.clock_hundredths(shown) - (stop - start) // 10)
                    keyboard.down()  # accept
                    time.sleep(0.05)
                    keyboard.up()
                    atspi.pump(0.5)
                    # The listener hears the moments: the stop, the accept.
                    figure["events_at_stop_and_accept"].append(len(heard) - events)
            pyatspi.Registry.deregisterEventListener(listener, *types)
        finally:
            bus.stop()

    result = {name: {key: summarise(values) for key, values in f.items()} for name, f in figures.items()}
    without = result["without"]["cpu_percent"]["median"]
    result["ratio"] = result["with"]["cpu_percent"]["median"] / without if without else None
    result["goal_ratio"] = GOAL_RATIO
    result["load_before"] = load_before
    result["seconds"] = seconds
    result["rounds"] = rounds
    return result


def report(result):
    for name in ("without", "with"):
        r = result[name]
        print(f"{name:8s} a listener: CPU {r['cpu_percent']['median']:5.2f} % {r['cpu_percent']['runs']}  "
              f"wake-ups {r['wakeups_per_s']['median']:6.1f}/s  bus CPU {r['bus_cpu_percent']['median']:5.2f} %  "
              f"events while running {r['events']['runs']}, at stop and accept {r['events_at_stop_and_accept']['runs']}  "
              f"stop errors {r['stop_error_hundredths']['runs']}")
    print(f"with / without: {result['ratio']:.3f} (goal at most {GOAL_RATIO})")


if __name__ == "__main__":
    xb.run_cost_benchmark(__doc__, measure, report)

# SPDX-License-Identifier: GPL-3.0-or-later
"""Clock cost: CPU and wake-ups of the timer while idle and while its clock
runs, beside the same for Debian's kronometer (a KDE stopwatch that refreshes
every 10 ms) running its stopwatch, and for a bare Qt window that runs an
empty 10 ms timer (the least any clock refreshed at the display's pace can
cost). All on one private X server, whose own CPU is counted beside each.

CPU time is summed over all threads from /proc/<pid>/task/*/schedstat;
wake-ups are the threads' voluntary context switches (each sleep that ended),
preemptions their involuntary ones. Each running figure is the median
of a few 10 s stretches, taken turn about.

    /usr/bin/python3 bench/clock_cost.py BIN_DIR OUT.json [--seconds S] [--rounds N] [--scale S]
"""

import os
import shutil
import statistics
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xbench as xb  # noqa: E402
from xbench import xsession as xs  # noqa: E402


# The running clock at most a fifth of kronometer's CPU, with at most 120
# wake-ups a second (the display's 100 refreshes and a little), and the X
# server woken no more often than by the clock of 1 ms ticks it replaced: 105
# a second on this machine, the median of three stretches (101 to 178).
GOAL_RUNNING_RATIO = 0.2
GOAL_RUNNING_WAKEUPS = 120
GOAL_XSERVER_WAKEUPS = 105


def stretch(pids, seconds):
    usage = xb.Usage(pids)
    time.sleep(seconds)
    return usage.finish()


def tap(keyboard, name="space"):
    stamp = keyboard.down(name)
    time.sleep(0.05)
    keyboard.up(name)
    return stamp


def summarise(samples):
    cpu = [s["cpu_percent"] for s in samples]
    wake = [s["wakeups_per_s"] for s in samples]
    preempted = [s["preemptions_per_s"] for s in samples]
    return {"cpu_percent": statistics.median(cpu), "cpu_percent_runs": cpu,
            "wakeups_per_s": statistics.median(wake), "wakeups_per_s_runs": wake,
            "preemptions_per_s": statistics.median(preempted), "preemptions_per_s_runs": preempted}


def measure(bin_dir, seconds, rounds, scale=1.0):
    load_before = xb.load_average()
    kronometer = shutil.which("kronometer")
    if kronometer is None:
        raise xb.BenchError("kronometer is not installed (bash scripts/deps.sh bench)")
    figures = {name: {"program": [], "xserver": []}
               for name in ("kronolux_idle", "kronolux_running", "kronometer_idle", "kronometer_running",
                            "bare_timer")}

    def record(name, usage, pid, server):
        figures[name]["program"].append(usage[pid])
        figures[name]["xserver"].append(usage[server.pid])

    with xb.XServer(screen_size="2560x1200x24") as server:
        server.xset("r", "on")
        d = server.connect()
        keyboard = xs.Input(server)

        timer = server.start([os.path.join(bin_dir, "kronolux")], "kronolux")
        timer_window = xs.wait_for_window(d, timer, xs.MAIN_TITLE)
        watch = server.start([kronometer], "kronometer")
        watch_window = xs.wait_for_window(d, watch)
        floor = server.start([os.path.join(bin_dir, "bare_window"), "--tick"], "bare_window")
        xs.wait_for_window(d, floor)
        time.sleep(2)
        # The floor runs alone: the others are idle meanwhile.
        record("bare_timer", stretch([floor.pid, server.pid], seconds), floor.pid, server)
        server.stop(floor)
        time.sleep(1)
        record("kronolux_idle", stretch([timer.pid, server.pid], seconds), timer.pid, server)
        record("kronometer_idle", stretch([watch.pid, server.pid], seconds), watch.pid, server)

        for _ in range(rounds):
            # The timer: hold the space bar to green, release: the clock runs.
            xs.give_focus(d, timer_window)
            keyboard.click(timer_window, *(int(c * scale) for c in xs.BARE_BACKGROUND))
            time.sleep(0.2)
            keyboard.down()
            time.sleep(2.3)
            keyboard.up()
            time.sleep(0.5)
            record("kronolux_running", stretch([timer.pid, server.pid], seconds), timer.pid, server)
            tap(keyboard)  # stop
            time.sleep(0.3)
            # The clock is read where its digits lie at 1x.
            shown = xs.window_clock(d, timer_window) if scale == 1.0 else None
            if scale == 1.0 and (shown is None or xs.clock_hundredths(shown) < 100 * seconds):
                raise xb.BenchError(f"the timer's clock did not run (it shows {shown})")
            tap(keyboard)  # accept
            time.sleep(0.3)

            # kronometer: the space bar starts and pauses its stopwatch.
            xs.give_focus(d, watch_window)
            tap(keyboard)
            time.sleep(0.5)
            record("kronometer_running", stretch([watch.pid, server.pid], seconds), watch.pid, server)
            tap(keyboard)
            time.sleep(0.3)

    result = {name: {"program": summarise(f["program"]), "xserver": summarise(f["xserver"])}
              for name, f in figures.items() if f["program"]}
    running = result["kronolux_running"]["program"]["cpu_percent"]
    reference = result["kronometer_running"]["program"]["cpu_percent"]
    result["running_ratio"] = running / reference if reference else None
    result["load_before"] = load_before
    result["goal_running_ratio"] = GOAL_RUNNING_RATIO
    result["goal_running_wakeups_per_s"] = GOAL_RUNNING_WAKEUPS
    result["goal_xserver_wakeups_per_s"] = GOAL_XSERVER_WAKEUPS
    result["bare_timer_interval_ms"] = 10
    result["seconds"] = seconds
    result["rounds"] = rounds
    return result


def report(result):
    for name in ("kronolux_idle", "kronolux_running", "kronometer_idle", "kronometer_running", "bare_timer"):
        p, x = result[name]["program"], result[name]["xserver"]
        print(f"{name:20s} CPU {p['cpu_percent']:5.2f} %  wake-ups {p['wakeups_per_s']:7.1f}/s   "
              f"X server CPU {x['cpu_percent']:5.2f} %  wake-ups {x['wakeups_per_s']:7.1f}/s")
    print(f"running: {result['running_ratio']:.2f} x kronometer")


if __name__ == "__main__":
    xb.run_cost_benchmark(__doc__, measure, report, scales=True)

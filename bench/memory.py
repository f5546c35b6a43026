# SPDX-License-Identifier: GPL-3.0-or-later
"""Memory: resident memory of the timer after start-up, beside a bare Qt
window of the same size, and its growth over 10,000 accepted solves.

Start-up: each program is started a few times on a private X server; its
resident set (VmRSS) and proportional set (Pss) are read from /proc a second
after its window shows. Growth: 10,000 solves at two seconds' hold each would
take hours through the keyboard, so solve_memory drives the real form on the
same X server with key events sent straight to it and a tick count moved by
hand, repainting after every solve, and reports its resident set every
thousand solves.

    /usr/bin/python3 bench/memory.py BIN_DIR OUT.json [--solves N] [--runs N]
"""

import argparse
import json
import os
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xbench as xb  # noqa: E402
from xbench import xsession as xs  # noqa: E402


def resident_after_start(server, d, command, title):
    process = server.start(command, os.path.basename(command[0]))
    xs.wait_for_window(d, process, title)
    time.sleep(1.0)
    rss, pss = xb.memory_kb(process.pid)
    server.stop(process)
    return rss, pss


def measure(bin_dir, solves, runs):
    program = [os.path.join(bin_dir, "kronolux")]
    bare = [os.path.join(bin_dir, "bare_window")]
    samples = {"kronolux": [], "bare": []}
    with xb.XServer() as server:
        d = server.connect()
        for _ in range(runs):
            samples["kronolux"].append(resident_after_start(server, d, program, xs.MAIN_TITLE))
            samples["bare"].append(resident_after_start(server, d, bare, None))
        driver = subprocess.run([os.path.join(bin_dir, "solve_memory"), str(solves)],
                                env=dict(server.env, QT_QPA_PLATFORM="xcb"), capture_output=True, text=True,
                                timeout=3600)
    if driver.returncode != 0:
        raise xb.BenchError(f"solve_memory failed: {driver.stderr.strip()}")
    curve = [json.loads(line) for line in driver.stdout.splitlines() if line.startswith("{")]

    def summary(name):
        rss = [s[0] for s in samples[name]]
        pss = [s[1] for s in samples[name] if s[1] is not None]
        return {"rss_kb": statistics.median(rss), "rss_kb_runs": rss,
                "pss_kb": statistics.median(pss) if pss else None}

    result = {"kronolux": summary("kronolux"), "bare": summary("bare")}
    result["startup_ratio"] = result["kronolux"]["rss_kb"] / result["bare"]["rss_kb"]
    result["goal_startup_ratio"] = 1.2
    result["solves"] = {"curve": curve, "start_rss_kb": curve[0]["rss_kb"], "end_rss_kb": curve[-1]["rss_kb"],
                        "count": curve[-1]["solves"], "growth_kb": curve[-1]["rss_kb"] - curve[0]["rss_kb"],
                        "goal_growth_kb": 2048}
    return result


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("bin_dir")
    parser.add_argument("out")
    parser.add_argument("--solves", type=int, default=10000)
    parser.add_argument("--runs", type=int, default=3)
    args = parser.parse_args()
    result = measure(args.bin_dir, args.solves, args.runs)
    result["machine"] = xb.machine()
    with open(args.out, "w") as f:
        json.dump(result, f, indent=2)
    k, b, s = result["kronolux"], result["bare"], result["solves"]
    print(f"memory at start-up: kronolux {k['rss_kb'] / 1024:.1f} MiB, bare window {b['rss_kb'] / 1024:.1f} MiB "
          f"({result['startup_ratio']:.2f} x)")
    print(f"memory over {s['count']} solves: {s['start_rss_kb'] / 1024:.1f} -> {s['end_rss_kb'] / 1024:.1f} MiB "
          f"(+{s['growth_kb'] / 1024:.2f} MiB)")


if __name__ == "__main__":
    main()

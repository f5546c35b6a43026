# SPDX-License-Identifier: GPL-3.0-or-later
"""Scale: runs accept_bench (a Qt Test benchmark, the form offscreen) and
keeps the cost of one accept with 10, 1,000 and 100,000 entries in the list.

    /usr/bin/python3 bench/accept.py BIN_DIR OUT.json
"""

import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xbench as xb  # noqa: E402

LINE = re.compile(r"KXBENCH accept entries=(\d+) mean_ms=([\d.]+) median_ms=([\d.]+) worst_ms=([\d.]+) cpu_median_ms=([\d.]+) accepts=(\d+)")
SOLVE = re.compile(r'RESULT : AcceptBench::solve\(\):"(\d+) entries":\s*\n\s*([\d.]+) msecs per iteration')


def measure(bin_dir):
    run = subprocess.run([os.path.join(bin_dir, "accept_bench")], capture_output=True, text=True, timeout=3600,
                         env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
    if run.returncode != 0:
        sys.stderr.write(run.stdout + run.stderr)
        raise RuntimeError("accept_bench failed")
    accepts = {}
    for entries, mean, median, worst, cpu, count in LINE.findall(run.stdout):
        # The benchmark runs each row twice (a warm-up first): the last line counts.
        accepts[entries] = {"mean_ms": float(mean), "median_ms": float(median), "worst_ms": float(worst),
                            "cpu_median_ms": float(cpu), "accepts": int(count)}
    solves = {entries: float(ms) for entries, ms in SOLVE.findall(run.stdout)}
    return {"accept": accepts, "solve_ms": solves, "goal_ms": 1.0}


def report(result):
    for entries, figure in result["accept"].items():
        print(f"accept with {int(entries):>7,} entries: mean {figure['mean_ms']:.3f} ms, "
              f"median {figure['median_ms']:.3f} ms, slowest {figure['worst_ms']:.3f} ms, "
              f"CPU median {figure['cpu_median_ms']:.3f} ms")


if __name__ == "__main__":
    xb.run_benchmark(__doc__, measure, report)

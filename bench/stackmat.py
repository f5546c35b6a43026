# SPDX-License-Identifier: GPL-3.0-or-later
"""Stackmat decoder: runs stackmat_bench and keeps, beside the decoder of
commit ef71b10 where the build has it, the CPU that a second of sound costs
the decoder and the delay from a packet's last bit to the decoded packet at
44.1, 48 and 192 kHz; the share of packets read and the packets read wrong
under each fault of the line; and the same over 100,000 packets with faults
drawn at random.

    /usr/bin/python3 bench/stackmat.py BIN_DIR OUT.json
"""

import os
import re
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xbench as xb  # noqa: E402

COST = re.compile(r"^KXBENCH stackmat (.*)$", re.M)
ROW = re.compile(r"^KXBENCH stackmat_row (.*?) label=(.*)$", re.M)
LONG = re.compile(r"^KXBENCH stackmat_long (.*)$", re.M)


def fields(text):
    return dict(field.split("=", 1) for field in text.split())


def tallies(row):
    out = {"sent": int(row["sent"]), "new_read": int(row["new_read"]), "new_wrong": int(row["new_wrong"])}
    if "old_read" in row:
        out["old_read"] = int(row["old_read"])
        out["old_wrong"] = int(row["old_wrong"])
    return out


def measure(bin_dir):
    load_before = xb.load_average()
    measured = time.strftime("%Y-%m-%d %H:%M UTC", time.gmtime())
    run = subprocess.run([os.path.join(bin_dir, "stackmat_bench")], capture_output=True, text=True, timeout=1800)
    if run.returncode != 0:
        sys.stderr.write(run.stdout + run.stderr)
        raise RuntimeError("stackmat_bench failed: a packet of the clean signal was not decoded, "
                           "or a packet was read wrong")
    rates = {}
    for line in COST.findall(run.stdout):
        row = fields(line)
        rates[row["rate"]] = {
            "seconds": float(row["seconds"]),
            "cpu_us_per_s": float(row["cpu_us_per_s"]),
            "cpu_us_per_s_runs": [float(v) for v in row["cpu_us_per_s_runs"].split(",")],
            "old_cpu_us_per_s": float(row["old_cpu_us_per_s"]) if "old_cpu_us_per_s" in row else None,
            "delay_samples_median": float(row["delay_samples_median"]),
            "delay_samples_max": float(row["delay_samples_max"]),
            "delay_ms_median": float(row["delay_ms_median"]),
            "delay_ms_max": float(row["delay_ms_max"]),
            "packets": int(row["packets"]),
            "sent": int(row["sent"]),
        }
    rows = []
    for line, label in ROW.findall(run.stdout):
        row = fields(line)
        rows.append({"id": row["id"], "label": label, **tallies(row)})
    long_run = None
    for line in LONG.findall(run.stdout):
        row = fields(line)
        long_run = {"segments": int(row["segments"]), "cpu_s": float(row["cpu_s"]), **tallies(row)}
    build_type = None
    cache = os.path.join(os.path.dirname(os.path.abspath(bin_dir)), "CMakeCache.txt")
    if os.path.exists(cache):
        with open(cache) as f:
            for line in f:
                if line.startswith("CMAKE_BUILD_TYPE:"):
                    build_type = line.split("=", 1)[1].strip()
    return {"rates": rates, "rows": rows, "long": long_run, "load_before": load_before, "build_type": build_type,
            "measured": measured,
            "goal_cpu_us_per_s": 10000.0, "goal_delay_ms": 1.0, "goal_share": 0.99,
            "goal_rows": ["snr48_10", "snr8_16", "midstream", "step0001", "hum2x", "twopole300"]}


def report(result):
    for rate, figure in result["rates"].items():
        old = figure.get("old_cpu_us_per_s")
        print(f"Stackmat at {float(rate) / 1000:g} kHz: {figure['cpu_us_per_s']:.0f} us CPU per second of sound"
              + (f" (ef71b10: {old:.0f} us)" if old is not None else "")
              + f", delay {figure['delay_samples_max']:.0f} samples ({figure['delay_ms_max']:.3f} ms) at most, "
              f"{figure['packets']} of {figure['sent']} packets")
    for row in result["rows"]:
        old = (f"; ef71b10 {row['old_read']} read, {row['old_wrong']} wrong" if "old_read" in row else "")
        print(f"  {row['label']}: {row['new_read']} of {row['sent']} read, {row['new_wrong']} wrong{old}")
    if result["long"]:
        run = result["long"]
        old = (f"; ef71b10 {run['old_read']} read, {run['old_wrong']} wrong" if "old_read" in run else "")
        print(f"  {run['sent']} packets, faults at random: {run['new_read']} read, {run['new_wrong']} wrong{old}")


if __name__ == "__main__":
    xb.run_benchmark(__doc__, measure, report)

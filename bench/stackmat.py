# SPDX-License-Identifier: GPL-3.0-or-later
"""Stackmat decoder: runs stackmat_bench and keeps the CPU that a second of
sound costs the decoder and the delay from a packet's last bit to the
decoded packet, at 44.1, 48 and 192 kHz.

    /usr/bin/python3 bench/stackmat.py BIN_DIR OUT.json
"""

import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xbench as xb  # noqa: E402

LINE = re.compile(r"KXBENCH stackmat (.*)")


def measure(bin_dir):
    run = subprocess.run([os.path.join(bin_dir, "stackmat_bench")], capture_output=True, text=True, timeout=600)
    if run.returncode != 0:
        sys.stderr.write(run.stdout + run.stderr)
        raise RuntimeError("stackmat_bench failed: a packet was not decoded")
    rates = {}
    for fields in LINE.findall(run.stdout):
        row = dict(field.split("=", 1) for field in fields.split())
        rates[row["rate"]] = {
            "seconds": float(row["seconds"]),
            "cpu_us_per_s": float(row["cpu_us_per_s"]),
            "cpu_us_per_s_runs": [float(v) for v in row["cpu_us_per_s_runs"].split(",")],
            "delay_samples_median": float(row["delay_samples_median"]),
            "delay_samples_max": float(row["delay_samples_max"]),
            "delay_ms_median": float(row["delay_ms_median"]),
            "delay_ms_max": float(row["delay_ms_max"]),
            "packets": int(row["packets"]),
            "sent": int(row["sent"]),
        }
    return {"rates": rates, "goal_cpu_us_per_s": 10000.0, "goal_delay_ms": 1.0}


def report(result):
    for rate, figure in result["rates"].items():
        print(f"Stackmat at {float(rate) / 1000:g} kHz: {figure['cpu_us_per_s']:.0f} us CPU per second of sound, "
              f"delay {figure['delay_samples_max']:.0f} samples ({figure['delay_ms_max']:.3f} ms) at most, "
              f"{figure['packets']} of {figure['sent']} packets")


if __name__ == "__main__":
    xb.run_benchmark(__doc__, measure, report)

# SPDX-License-Identifier: GPL-3.0-or-later
"""What the benchmark scripts measure with, beside the X session they share
with the end-to-end tests (tests/e2e/xsession.py, imported here by its path;
the scripts take it as `from xbench import xsession`): the X server as the
benchmarks run it, the CPU time, wake-ups and memory of a process from
/proc, the machine the figures come from, and a busy loop for load.
"""

import argparse
import json
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import xsession  # noqa: E402

if xsession.X is None:
    raise ImportError("python3-xlib is not installed (bash scripts/deps.sh bench)")


class BenchError(RuntimeError):
    pass


# ---- /proc ----

def tasks(pid):
    try:
        return os.listdir(f"/proc/{pid}/task")
    except FileNotFoundError:
        return []


def cpu_ns(pid):
    """CPU time of all threads of a process so far, in nanoseconds."""
    total = 0
    for tid in tasks(pid):
        try:
            with open(f"/proc/{pid}/task/{tid}/schedstat") as f:
                total += int(f.read().split()[0])
        except (FileNotFoundError, ProcessLookupError):
            pass
    return total


def context_switches(pid, kind):
    """Context switches of one kind ("voluntary" or "nonvoluntary") of all
    threads of a process so far."""
    total = 0
    for tid in tasks(pid):
        try:
            with open(f"/proc/{pid}/task/{tid}/status") as f:
                for line in f:
                    if line.startswith(f"{kind}_ctxt_switches"):
                        total += int(line.split()[1])
        except (FileNotFoundError, ProcessLookupError):
            pass
    return total


def wakeups(pid):
    """Wake-ups of all threads of a process so far: each sleep that ended
    (a voluntary context switch). Preemptions are counted apart: how often
    other programs took the core from it says more of the machine's load than
    of the program."""
    return context_switches(pid, "voluntary")


def preemptions(pid):
    return context_switches(pid, "nonvoluntary")


def memory_kb(pid):
    """Resident memory (VmRSS) and proportional set size (Pss) in KiB."""
    rss = None
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                rss = int(line.split()[1])
    pss = None
    try:
        with open(f"/proc/{pid}/smaps_rollup") as f:
            for line in f:
                if line.startswith("Pss:"):
                    pss = int(line.split()[1])
    except FileNotFoundError:
        pass
    return rss, pss


class Usage:
    """CPU time and wake-ups of some processes over one stretch of time."""

    def __init__(self, pids):
        self.pids = pids
        self.start = time.monotonic()
        self.cpu0 = {p: cpu_ns(p) for p in pids}
        self.wake0 = {p: wakeups(p) for p in pids}
        self.preempt0 = {p: preemptions(p) for p in pids}

    def finish(self):
        seconds = time.monotonic() - self.start
        result = {}
        for p in self.pids:
            cpu = (cpu_ns(p) - self.cpu0[p]) / 1e9
            result[p] = {
                "seconds": seconds,
                "cpu_percent": 100.0 * cpu / seconds,
                "wakeups_per_s": (wakeups(p) - self.wake0[p]) / seconds,
                "preemptions_per_s": (preemptions(p) - self.preempt0[p]) / seconds,
            }
        return result


def load_average():
    with open("/proc/loadavg") as f:
        return " ".join(f.read().split()[:3])


def machine():
    """What the numbers were measured on."""
    model = "unknown CPU"
    with open("/proc/cpuinfo") as f:
        for line in f:
            if line.startswith("model name"):
                model = line.split(":", 1)[1].strip()
                break
    qt = "unknown"
    try:
        out = subprocess.run(["dpkg-query", "-W", "-f=${Version}", "libqt6core6"], capture_output=True, text=True)
        qt = out.stdout.strip() or qt
    except OSError:
        pass
    return {"cpus": os.cpu_count(), "cpu_model": model, "qt": qt, "kernel": os.uname().release,
            "load": load_average()}


def cpu_hog():
    """A busy loop on one core (the other core busy while a test runs)."""
    return subprocess.Popen(["/usr/bin/python3", "-c", "while True: pass"], start_new_session=True)


# ---- the X server ----


class XServer(xsession.XSession):
    """A private Xvfb for the benchmarks: the programs on it run on xcb in its
    work folder, their output kept in `logdir` if one is given."""

    def __init__(self, logdir=None, screen_size=None):
        super().__init__("kx-bench-", logdir)
        if screen_size:
            self.screen_size = screen_size
        try:
            self.start_server("xvfb")
        except BaseException:
            self.close()
            raise
        self.env["XDG_RUNTIME_DIR"] = self.workdir
        self.env.pop("WAYLAND_DISPLAY", None)

    @property
    def pid(self):
        return self.xvfb.pid

    def start(self, command, name="program", env=None):
        """Starts a program on this server, in a session of its own."""
        # The program runs in the work folder: a path given relative to the
        # caller's folder is made absolute first.
        if os.sep in command[0]:
            command = [os.path.abspath(command[0]), *command[1:]]
        environment = dict(self.env, QT_QPA_PLATFORM="xcb")
        environment.update(env or {})
        return self.start_process(command, name, environment, cwd=self.workdir)


def run_benchmark(doc, measure, report):
    """The command line of a benchmark that runs no X server of its own:
    BIN_DIR OUT. Runs measure(bin_dir), writes its figures with the machine's
    to OUT as JSON, and prints them with report."""
    parser = argparse.ArgumentParser(description=doc.splitlines()[0])
    parser.add_argument("bin_dir")
    parser.add_argument("out")
    args = parser.parse_args()
    result = measure(args.bin_dir)
    result["machine"] = machine()
    with open(args.out, "w") as f:
        json.dump(result, f, indent=2)
    report(result)


def run_cost_benchmark(doc, measure, report, scales=False):
    """The command line of a cost benchmark: BIN_DIR OUT [--seconds S]
    [--rounds N], and [--scale S] where the benchmark measures at a scale.
    Runs measure(bin_dir, seconds, rounds[, scale]), writes its figures with
    the machine's to OUT as JSON, and prints them with report."""
    parser = argparse.ArgumentParser(description=doc.splitlines()[0])
    parser.add_argument("bin_dir")
    parser.add_argument("out")
    parser.add_argument("--seconds", type=float, default=10)
    parser.add_argument("--rounds", type=int, default=3)
    if scales:
        parser.add_argument("--scale", type=float, default=1.0,
                            help="the scale Qt draws at (QT_SCALE_FACTOR), for a screen of high density")
    args = parser.parse_args()
    if scales:
        if args.scale != 1.0:
            os.environ["QT_SCALE_FACTOR"] = f"{args.scale:g}"
        result = measure(args.bin_dir, args.seconds, args.rounds, args.scale)
        result["scale"] = args.scale
    else:
        result = measure(args.bin_dir, args.seconds, args.rounds)
    result["machine"] = machine()
    with open(args.out, "w") as f:
        json.dump(result, f, indent=2)
    report(result)

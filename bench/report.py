# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes RESULTS.md (and its plots as SVG) from the figures that the
benchmark scripts left in a results folder.

    /usr/bin/python3 bench/report.py RESULTS_DIR OUT_DIR
"""

import json
import os
import sys


def load(folder, name):
    path = os.path.join(folder, f"{name}.json")
    if not os.path.exists(path):
        return None
    with open(path) as f:
        return json.load(f)


def met(ok):
    return "yes" if ok else "**no**"


def escape(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


# ---- plots ----

def bar_chart(path, title, unit, bars, goal=None, goal_label=None, width=560):
    """Horizontal bars: (label, value, colour). A dashed line marks the goal."""
    row = 26
    left = 190
    top = 34
    height = top + row * len(bars) + 30
    span = max([value for _, value, _ in bars] + ([goal] if goal else [])) * 1.15 or 1
    scale = (width - left - 70) / span
    out = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
           f'font-family="sans-serif" font-size="12">',
           f'<rect width="{width}" height="{height}" fill="white"/>',
           f'<text x="10" y="20" font-size="14" font-weight="bold">{escape(title)}</text>']
    for i, (label, value, colour) in enumerate(bars):
        y = top + i * row
        out.append(f'<text x="{left - 8}" y="{y + 15}" text-anchor="end">{escape(label)}</text>')
        out.append(f'<rect x="{left}" y="{y + 3}" width="{max(1, value * scale):.1f}" height="{row - 8}" '
                   f'fill="{colour}"/>')
        out.append(f'<text x="{left + value * scale + 6:.1f}" y="{y + 15}">{value:.2f} {escape(unit)}</text>')
    if goal:
        x = left + goal * scale
        out.append(f'<line x1="{x:.1f}" y1="{top - 4}" x2="{x:.1f}" y2="{top + row * len(bars)}" '
                   f'stroke="#333" stroke-dasharray="4 3"/>')
        out.append(f'<text x="{x:.1f}" y="{top + row * len(bars) + 16}" text-anchor="middle">'
                   f'{escape(goal_label or "goal")}</text>')
    out.append("</svg>")
    with open(path, "w") as f:
        f.write("\n".join(out) + "\n")


def line_chart(path, title, xlabel, ylabel, points, reference=None, reference_label=None, width=560, height=240):
    """One curve of (x, y) points, with a dashed horizontal reference line."""
    left, right, top, bottom = 60, 20, 34, 40
    xs = [x for x, _ in points]
    ys = [y for _, y in points] + ([reference] if reference is not None else [])
    x0, x1 = 0, max(xs) or 1
    y0, y1 = 0, max(ys) * 1.15
    sx = (width - left - right) / (x1 - x0)
    sy = (height - top - bottom) / (y1 - y0)

    def px(x):
        return left + (x - x0) * sx

    def py(y):
        return height - bottom - (y - y0) * sy

    out = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
           f'font-family="sans-serif" font-size="12">',
           f'<rect width="{width}" height="{height}" fill="white"/>',
           f'<text x="10" y="20" font-size="14" font-weight="bold">{escape(title)}</text>',
           f'<line x1="{left}" y1="{py(0)}" x2="{width - right}" y2="{py(0)}" stroke="#333"/>',
           f'<line x1="{left}" y1="{py(0)}" x2="{left}" y2="{top}" stroke="#333"/>',
           f'<text x="{(left + width - right) / 2}" y="{height - 8}" text-anchor="middle">{escape(xlabel)}</text>',
           f'<text x="14" y="{(top + height - bottom) / 2}" text-anchor="middle" '
           f'transform="rotate(-90 14 {(top + height - bottom) / 2})">{escape(ylabel)}</text>']
    for i in range(5):
        y = y0 + (y1 - y0) * i / 4
        out.append(f'<text x="{left - 6}" y="{py(y) + 4:.1f}" text-anchor="end">{y:.0f}</text>')
    for x in (x0, (x0 + x1) / 2, x1):
        out.append(f'<text x="{px(x):.1f}" y="{py(0) + 16:.1f}" text-anchor="middle">{x:,.0f}</text>')
    if reference is not None:
        out.append(f'<line x1="{left}" y1="{py(reference):.1f}" x2="{width - right}" y2="{py(reference):.1f}" '
                   f'stroke="#888" stroke-dasharray="4 3"/>')
        out.append(f'<text x="{width - right}" y="{py(reference) - 5:.1f}" text-anchor="end" fill="#555">'
                   f'{escape(reference_label or "")}</text>')
    path_data = " ".join(f"{'M' if i == 0 else 'L'}{px(x):.1f},{py(y):.1f}" for i, (x, y) in enumerate(points))
    out.append(f'<path d="{path_data}" fill="none" stroke="#c0392b" stroke-width="2"/>')
    out.append("</svg>")
    with open(path, "w") as f:
        f.write("\n".join(out) + "\n")


# ---- the report ----

# Each figure: how its rows of the summary table and its section begin.
FIGURES = {
    "startup": (lambda row: row.startswith("| Start-up"), lambda heading: heading.startswith("## Start-up")),
    "clock_cost": (lambda row: row.startswith("| Clock cost"), lambda heading: heading.startswith("## Clock cost")),
    "stop_accuracy": (lambda row: row.startswith("| Stop accuracy") and "both cores" not in row,
                      lambda heading: heading.startswith("## Stop accuracy") and "both cores" not in heading),
    "stop_accuracy_busy": (lambda row: row.startswith("| Stop accuracy") and "both cores" in row,
                           lambda heading: heading.startswith("## Stop accuracy") and "both cores" in heading),
    "accept": (lambda row: row.startswith("| One accept"), lambda heading: heading.startswith("## One accept")),
    "memory": (lambda row: row.startswith("| Memory"), lambda heading: heading.startswith("## Memory")),
    "screen_reader_cost": (lambda row: row.startswith("| Screen reader"),
                           lambda heading: heading.startswith("## Screen reader")),
    "stackmat": (lambda row: row.startswith("| Stackmat decoder"),
                 lambda heading: heading.startswith("## Stackmat decoder")),
}
CARRIED = "*Not measured in the last run: these figures are from an earlier one.*"


def previous_report(path):
    """The summary rows and the sections (heading, lines) of an earlier RESULTS.md."""
    if not os.path.exists(path):
        return [], []
    with open(path) as f:
        text = f.read().split("\n")
    rows = [line for line in text if line.startswith("| ") and not line.startswith("| Figure")
            and "## " not in line]
    sections = []
    for line in text:
        if line.startswith("## "):
            sections.append((line, []))
        elif sections:
            sections[-1][1].append(line)
    # Only the summary table's rows: those before the first section.
    first = text.index(sections[0][0]) if sections else len(text)
    rows = [line for line in text[:first] if line in rows]
    for _, lines in sections:
        while lines and lines[0] == "":
            lines.pop(0)
    return rows, sections

def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    folder, out_dir = sys.argv[1], sys.argv[2]
    startup = load(folder, "startup")
    clock = load(folder, "clock_cost")
    stop = load(folder, "stop_accuracy")
    stop_busy = load(folder, "stop_accuracy_busy")
    accept = load(folder, "accept")
    memory = load(folder, "memory")
    screen_reader = load(folder, "screen_reader_cost")
    stackmat = load(folder, "stackmat")
    found = [x for x in (startup, clock, stop, stop_busy, accept, memory, screen_reader, stackmat) if x]
    if not found:
        sys.exit("report.py: no results to report")
    machine = found[0]["machine"]

    head = ["# Benchmark results", "",
             "Measured side by side with their references in one run of", "",
             "```sh", "bash scripts/bench.sh", "```", "",
             "which installs what it needs, builds in Release in `build-bench/`, runs every figure below "
             "and writes this file and its plots again. The figures come from one machine at one time; "
             "on another machine compare the ratios, not the milliseconds. How each figure is measured, "
             "and where the time goes: [README.md](README.md).", "",
             f"Machine: {machine['cpus']} CPUs, {machine['cpu_model']}, Linux {machine['kernel']}, "
             f"Qt {machine['qt']}; load average after the run: {machine['load']}.", "",
             "| Figure | Kronolux | Reference | Result | Goal | Met |",
             "|---|---|---|---|---|---|"]
    figure_rows = {key: [] for key in FIGURES}
    figure_sections = {key: [] for key in FIGURES}

    lines, details = figure_rows["startup"], figure_sections["startup"]
    if startup:
        k, b = startup["kronolux"], startup["bare"]
        lines.append(f"| Start-up, spawn to first full paint (median of {len(k['runs_ms'])}) | "
                     f"{k['median_ms']:.0f} ms | bare Qt window {b['median_ms']:.0f} ms | "
                     f"{startup['ratio']:.2f} x | at most 1.2 x | {met(startup['ratio'] <= 1.2)} |")
        details += ["## Start-up", "",
                    "From the spawn to the first paint that covers the whole window, heard on the X server "
                    "(a new top-level window is watched for MapNotify, Expose and DAMAGE reports). The scramble "
                    "strip is read back the moment that paint is reported: it held the scramble in every run "
                    f"({', '.join(str(x) for x in k['scramble_pixels'])} text pixels).", "",
                    "| | median | fastest | slowest | window mapped (median) |", "|---|---|---|---|---|",
                    f"| Kronolux | {k['median_ms']:.0f} ms | {k['min_ms']:.0f} ms | {k['max_ms']:.0f} ms | "
                    f"{k['map_median_ms']:.0f} ms |",
                    f"| bare Qt window 782 x 289 | {b['median_ms']:.0f} ms | {b['min_ms']:.0f} ms | "
                    f"{b['max_ms']:.0f} ms | {b['map_median_ms']:.0f} ms |"]
        t = startup.get("bare_text")
        if t:
            details += [f"| bare Qt window with one line of text | {t['median_ms']:.0f} ms | {t['min_ms']:.0f} ms | "
                        f"{t['max_ms']:.0f} ms | {t['map_median_ms']:.0f} ms |", "",
                        "The window with one line of text is not a goal's reference: it shows what the font "
                        f"machinery alone costs a window before its first paint ({t['median_ms'] / b['median_ms']:.2f} x "
                        "the bare window here)."]
        details += [""]

    lines, details = figure_rows["clock_cost"], figure_sections["clock_cost"]
    if clock:
        run, ref = clock["kronolux_running"], clock["kronometer_running"]
        idle = clock["kronolux_idle"]
        ratio = clock["running_ratio"]
        lines.append(f"| Clock cost, idle | {idle['program']['cpu_percent']:.2f} % CPU, "
                     f"{idle['program']['wakeups_per_s']:.1f} wake-ups/s | | | 0 % and 0 wake-ups | "
                     f"{met(idle['program']['cpu_percent'] == 0 and idle['program']['wakeups_per_s'] == 0)} |")
        goal_ratio = clock.get("goal_running_ratio", 0.2)
        goal_wakeups = clock.get("goal_running_wakeups_per_s", 120)
        goal_xserver = clock.get("goal_xserver_wakeups_per_s")
        lines.append(f"| Clock cost, running | {run['program']['cpu_percent']:.2f} % CPU | kronometer "
                     f"{ref['program']['cpu_percent']:.2f} % CPU | {ratio:.2f} x | at most {goal_ratio} x | "
                     f"{met(ratio <= goal_ratio)} |")
        lines.append(f"| Clock cost, running: wake-ups | {run['program']['wakeups_per_s']:.0f} a second | | | "
                     f"at most {goal_wakeups} a second | {met(run['program']['wakeups_per_s'] <= goal_wakeups)} |")
        if goal_xserver is not None:
            lines.append(f"| Clock cost, running: the X server's wake-ups | {run['xserver']['wakeups_per_s']:.0f} "
                         f"a second | | | at most {goal_xserver} a second (the 1 ms clock before) | "
                         f"{met(run['xserver']['wakeups_per_s'] <= goal_xserver)} |")
        floor = clock["bare_timer"]
        rows = [("Kronolux idle", "kronolux_idle"), ("Kronolux running", "kronolux_running"),
                ("kronometer idle", "kronometer_idle"), ("kronometer running", "kronometer_running"),
                (f"bare window, empty {clock.get('bare_timer_interval_ms', 10)} ms timer", "bare_timer")]
        details += ["## Clock cost", "",
                    f"CPU time of all threads of each process, and of the X server, from /proc over "
                    f"{clock['seconds']:.0f} s stretches (running: the median of {clock['rounds']} stretches "
                    "taken turn about with kronometer's). Wake-ups are the threads' voluntary context switches "
                    "(sleeps that ended), preemptions their involuntary ones (another program took the core: "
                    "a figure of the machine's load as much as of the program). The "
                    f"bare window with an empty {clock.get('bare_timer_interval_ms', 10)} ms timer shows what a "
                    "refresh at the clock's pace costs before it draws anything: here it alone costs "
                    f"{floor['program']['cpu_percent'] / ref['program']['cpu_percent']:.2f} x "
                    "kronometer's CPU.", "",
                    f"Load average before this figure: {clock.get('load_before', '?')}; after it: "
                    f"{clock['machine']['load']}.", "",
                    "![Clock cost](clock_cost.svg)", "",
                    "| | CPU | wake-ups/s | preemptions/s | X server CPU | X server wake-ups/s |",
                    "|---|---|---|---|---|---|"]
        for label, key in rows:
            p, x = clock[key]["program"], clock[key]["xserver"]
            details.append(f"| {label} | {p['cpu_percent']:.2f} % | {p['wakeups_per_s']:.0f} | "
                           f"{p.get('preemptions_per_s', 0):.0f} | "
                           f"{x['cpu_percent']:.2f} % | {x['wakeups_per_s']:.0f} |")
        details.append("")
        bar_chart(os.path.join(out_dir, "clock_cost.svg"), "CPU while the clock runs", "%",
                  [("Kronolux running", run["program"]["cpu_percent"], "#c0392b"),
                   ("kronometer running", ref["program"]["cpu_percent"], "#7f8c8d"),
                   (f"empty {clock.get('bare_timer_interval_ms', 10)} ms Qt timer",
                    floor["program"]["cpu_percent"], "#bdc3c7"),
                   ("Kronolux idle", idle["program"]["cpu_percent"], "#c0392b")],
                  goal=ref["program"]["cpu_percent"] * goal_ratio,
                  goal_label=f"goal: {goal_ratio} x kronometer")

    for accuracy, busy in ((stop, 1), (stop_busy, 2)):
        key = "stop_accuracy" if busy == 1 else "stop_accuracy_busy"
        lines, details = figure_rows[key], figure_sections[key]
        if not accuracy:
            continue
        cores = "the other core busy" if busy == 1 else "both cores busy"
        lines.append(f"| Stop accuracy, {accuracy['count']} solves, {cores} | {accuracy['equal']} equal, largest "
                     f"difference {accuracy['largest_difference_hundredths']} hundredth(s) | X server's key time "
                     f"stamps | | all equal | {met(accuracy['equal'] == accuracy['count'])} |")
        details += [f"## Stop accuracy, {cores}", "",
                    "Solves driven with XTest keys, the keyboard's auto-repeat on (delay 300 ms, 30 a second) "
                    f"and {'a busy loop on another core' if busy == 1 else 'a busy loop on each core'}. "
                    "*Stamped* is the time between the release that starts "
                    "the clock and the press that stops it, as the X server stamped them, truncated to "
                    "hundredths as the display truncates; *shown* is the stopped clock read from the screen. "
                    f"Load average before this figure: {accuracy.get('load_before', '?')}; after it: "
                    f"{accuracy['machine']['load']}.",
                    "", "| solve | stamped | truncated | shown | difference |", "|---|---|---|---|---|"]
        for row in accuracy["solves"]:
            details.append(f"| {row['solve']} | {row['stamped_ms']} ms | {row['expected']} | {row['shown']} | "
                           f"{row['difference_hundredths']:+d} |")
        details.append("")
        for t in accuracy["titles"]:
            details.append(f"Title after {t['after']} solves: fastest {t['title_fastest']} "
                           f"(stamped {t['stamped_fastest']}), slowest {t['title_slowest']} "
                           f"(stamped {t['stamped_slowest']}).")
        details.append("")

    lines, details = figure_rows["accept"], figure_sections["accept"]
    if accept:
        figures = accept["accept"]
        worst_median = max(f["median_ms"] for f in figures.values())
        lines.append("| One accept, 10 / 1,000 / 100,000 entries (median) | " +
                     " / ".join(f"{figures[e]['median_ms']:.2f}" for e in sorted(figures, key=int)) +
                     " ms | | | flat, under 1 ms | " + met(worst_median < 1.0) + " |")
        details += ["## One accept by list length", "",
                    "`accept_bench` (Qt Test, the form shown on the offscreen platform) times the press "
                    "that accepts a stopped time and the repaint that follows it, 300 accepts per row after 20 "
                    "untimed ones; "
                    "`QBENCHMARK` also times whole solves, hold to accept.", "",
                    "| entries | accept, mean | accept, median | accept, slowest | CPU time, median | "
                    "whole solve (QBENCHMARK) |",
                    "|---|---|---|---|---|---|"]
        for e in sorted(figures, key=int):
            solve = accept["solve_ms"].get(e)
            details.append(f"| {int(e):,} | {figures[e]['mean_ms']:.3f} ms | {figures[e]['median_ms']:.3f} ms | "
                           f"{figures[e]['worst_ms']:.3f} ms | {figures[e].get('cpu_median_ms', 0):.3f} ms | "
                           f"{f'{solve:.2f} ms' if solve is not None else ''} |")
        details.append("")

    lines, details = figure_rows["memory"], figure_sections["memory"]
    if memory:
        k, b, s = memory["kronolux"], memory["bare"], memory["solves"]
        lines.append(f"| Memory after start-up (resident) | {k['rss_kb'] / 1024:.1f} MiB | bare Qt window "
                     f"{b['rss_kb'] / 1024:.1f} MiB | {memory['startup_ratio']:.2f} x | at most 1.2 x | "
                     f"{met(memory['startup_ratio'] <= 1.2)} |")
        lines.append(f"| Memory growth over {s['count']:,} solves | +{s['growth_kb'] / 1024:.2f} MiB | | | "
                     f"under 2 MiB | {met(s['growth_kb'] < 2048)} |")
        details += ["## Memory", "",
                    "Resident memory (VmRSS) a second after the window shows, median of "
                    f"{len(k['rss_kb_runs'])} starts each; proportional set (Pss): Kronolux "
                    f"{(k['pss_kb'] or 0) / 1024:.1f} MiB, bare window {(b['pss_kb'] or 0) / 1024:.1f} MiB. "
                    "The growth is measured by `solve_memory`, which shows the real form on the same X server "
                    "and accepts the solves with key events sent straight to it and a tick count moved by "
                    "hand (10,000 solves through the keyboard would take hours), repainting after every solve.",
                    "", "![Memory over solves](memory.svg)", ""]
        line_chart(os.path.join(out_dir, "memory.svg"), "Resident memory over accepted solves", "accepted solves",
                   "MiB", [(p["solves"], p["rss_kb"] / 1024) for p in s["curve"]],
                   reference=b["rss_kb"] / 1024, reference_label="bare Qt window at start-up")

    lines, details = figure_rows["screen_reader_cost"], figure_sections["screen_reader_cost"]
    if screen_reader:
        with_, without = screen_reader["with"], screen_reader["without"]
        ratio, goal = screen_reader["ratio"], screen_reader.get("goal_ratio", 1.1)
        errors = with_["stop_error_hundredths"]["runs"] + without["stop_error_hundredths"]["runs"]
        lines.append(f"| Screen reader: running clock with an AT-SPI listener | "
                     f"{with_['cpu_percent']['median']:.2f} % CPU | without one "
                     f"{without['cpu_percent']['median']:.2f} % CPU | {ratio:.2f} x | at most {goal} x | "
                     f"{met(ratio <= goal)} |")
        lines.append(f"| Screen reader: stops with and without a listener | {len(errors)} stops, largest "
                     f"difference {max(abs(e) for e in errors)} hundredth(s) | X server's key time stamps | | "
                     f"all equal | {met(all(e == 0 for e in errors))} |")
        details += ["## Screen reader", "",
                    "Two copies of Kronolux on one X server, their clocks run turn about for "
                    f"{screen_reader['seconds']:.0f} s stretches ({screen_reader['rounds']} each): one without any "
                    "assistive technology, one on a private AT-SPI bus with Qt's bridge on and the benchmark "
                    "listening to every object, focus and window event it sends, as a screen reader does. *Bus "
                    "CPU* is the accessibility bus's own processes (its dbus-daemon and the AT-SPI registry) "
                    "during the stretch. *Stop* is the stopped clock minus the X server's stamped interval "
                    "from the starting release to the stopping press, in hundredths. Load average before this "
                    f"figure: {screen_reader.get('load_before', '?')}; after it: "
                    f"{screen_reader['machine']['load']}.", "",
                    "| | CPU (median) | CPU, each stretch | wake-ups/s | bus CPU | events while running | "
                    "events at stop and accept | stop |",
                    "|---|---|---|---|---|---|---|---|"]
        for label, r in (("without a listener", without), ("with an AT-SPI listener", with_)):
            details.append(f"| {label} | {r['cpu_percent']['median']:.2f} % | "
                           f"{', '.join(f'{v:.2f}' for v in r['cpu_percent']['runs'])} | "
                           f"{r['wakeups_per_s']['median']:.0f} | {r['bus_cpu_percent']['median']:.2f} % | "
                           f"{', '.join(str(v) for v in r['events']['runs'])} | "
                           f"{', '.join(str(v) for v in r['events_at_stop_and_accept']['runs'])} | "
                           f"{', '.join(f'{v:+d}' for v in r['stop_error_hundredths']['runs'])} |")
        details.append("")

    lines, details = figure_rows["stackmat"], figure_sections["stackmat"]
    if stackmat:
        rates = stackmat["rates"]
        at48 = rates["48000"]
        worst_delay = max(r["delay_ms_max"] for r in rates.values())
        all_decoded = all(r["packets"] == r["sent"] for r in rates.values())
        rows = stackmat.get("rows", [])
        long_run = stackmat.get("long")
        has_old = any("old_read" in row for row in rows)
        lines.append(f"| Stackmat decoder, CPU per second of 48 kHz sound (median of "
                     f"{len(at48['cpu_us_per_s_runs'])}) | {at48['cpu_us_per_s'] / 1000:.2f} ms "
                     f"({at48['cpu_us_per_s'] / 1e4:.3f} % of a core) | "
                     + (f"ef71b10 {at48['old_cpu_us_per_s'] / 1000:.2f} ms | "
                        f"{at48['cpu_us_per_s'] / at48['old_cpu_us_per_s']:.1f} x"
                        if at48.get("old_cpu_us_per_s") else " | ")
                     + f" | at most 10 ms (1 %) | "
                     f"{met(at48['cpu_us_per_s'] <= stackmat['goal_cpu_us_per_s'] and all_decoded)} |")
        lines.append(f"| Stackmat decoder, delay from a packet's last bit to the packet, 48 kHz (most) | "
                     f"{at48['delay_samples_max']:.0f} samples, {at48['delay_ms_max']:.3f} ms | | | "
                     f"at most 1 ms | {met(worst_delay <= stackmat['goal_delay_ms'])} |")
        goal_rows = [row for row in rows if row["id"] in stackmat.get("goal_rows", [])]
        if goal_rows:
            least = min(goal_rows, key=lambda row: row["new_read"] / row["sent"])
            lines.append(f"| Stackmat decoder, packets read under the goal's faults (least of "
                         f"{len(goal_rows)}: {least['label']}) | {100 * least['new_read'] / least['sent']:.1f} % | "
                         + (f"ef71b10 {100 * least['old_read'] / least['sent']:.1f} % | " if has_old else " | ")
                         + f" | at least 99 % | "
                         f"{met(all(r['new_read'] >= stackmat['goal_share'] * r['sent'] for r in goal_rows))} |")
        if long_run:
            lines.append(f"| Stackmat decoder, packets read wrong of {long_run['sent']:,} (faults at random) | "
                         f"{long_run['new_wrong']} | "
                         + (f"ef71b10 {long_run['old_wrong']} | " if "old_wrong" in long_run else " | ")
                         + f" | 0 | {met(long_run['new_wrong'] == 0)} |")
        details += ["## Stackmat decoder", "",
                    "`stackmat_bench` measures the decoder beside the one of commit ef71b10 (built from git "
                    "into the build folder), on signals from our synthesiser. Cost: ten seconds of a Gen 4 "
                    "timer, ten packets a second, steady levels filtered out at 20 Hz and a little noise; the "
                    "CPU time of decoding it, fed in 10 ms pieces as a sound input hands them over, divided by "
                    "the seconds of sound, and the delay, with the sound fed one sample at a time, from the end "
                    "of each packet's last bit as the decoder places it to the end of the sample whose feeding "
                    "handed the packet out (below zero: out before the stop bit's second half has passed). Any "
                    "packet not decoded fails the figure. "
                    + (f"Measured {stackmat['measured']}. " if stackmat.get("measured") else "")
                    + (f"Built as {stackmat['build_type']}. " if stackmat.get("build_type") else "")
                    + "Load average before this figure: "
                    f"{stackmat.get('load_before', '?')}; after it: {stackmat['machine']['load']}.", "",
                    "| rate | CPU per second of sound (median) | each run | ef71b10 | delay, median | "
                    "delay, most | packets decoded |",
                    "|---|---|---|---|---|---|---|"]
        for rate in sorted(rates, key=float):
            r = rates[rate]
            old = f"{r['old_cpu_us_per_s']:.0f} us" if r.get("old_cpu_us_per_s") else ""
            details.append(f"| {float(rate) / 1000:g} kHz | {r['cpu_us_per_s']:.0f} us | "
                           f"{', '.join(f'{v:.0f}' for v in r['cpu_us_per_s_runs'])} | {old} | "
                           f"{r['delay_samples_median']:.0f} samples ({r['delay_ms_median']:.3f} ms) | "
                           f"{r['delay_samples_max']:.0f} samples ({r['delay_ms_max']:.3f} ms) | "
                           f"{r['packets']} of {r['sent']} |")
        details.append("")
        if rows:
            details += ["Each fault of the line alone, a stream of packets from a timer through solves (the "
                        "clock running, stopped, reset, hands on the pads). Signal-to-noise ratio per sample: "
                        "amplitude squared over the noise's variance, the amplitude being the step between the "
                        "line's two levels. *Wrong*: read with a status, time or length other than the packet "
                        "sent there, or read where none was sent.", "",
                        "| fault | sent | read | wrong | ef71b10 read | ef71b10 wrong |",
                        "|---|---|---|---|---|---|"]
            for row in rows:
                details.append(f"| {row['label']} | {row['sent']} | {100 * row['new_read'] / row['sent']:.1f} % | "
                               f"{row['new_wrong']} | "
                               + (f"{100 * row['old_read'] / row['sent']:.1f} % | {row['old_wrong']} |"
                                  if "old_read" in row else " | |"))
            details.append("")
        if long_run:
            details += [f"The long run: {long_run['sent']:,} packets in {long_run['segments']} segments of 500, "
                        "each segment with its faults drawn at random and all of them at once (rate 8 to "
                        "48 kHz, either polarity, step 0.001 to 0.9 of full scale, 0 to 30 dB, no coupling or "
                        "one or two poles at 20, 100 or 300 Hz, the timer's clock up to 4 % off, hum up to "
                        "twice the step in a fifth of them, a byte lost in a fifth of the packets of three in "
                        "ten, 1 to 20 ms of samples cut in a fifth of the packets of three in ten, 2 ms rests "
                        "in a fifth). Read: "
                        f"{long_run['new_read']:,} ({100 * long_run['new_read'] / long_run['sent']:.1f} %), "
                        f"wrong: {long_run['new_wrong']}"
                        + (f"; ef71b10 read {long_run['old_read']:,} "
                           f"({100 * long_run['old_read'] / long_run['sent']:.1f} %), wrong: "
                           f"{long_run['old_wrong']}" if "old_read" in long_run else "")
                        + f". Both decoders together took {long_run['cpu_s']:.0f} s of CPU, synthesis "
                        "included.", ""]

    # Figures not measured in this run keep what the last report said of them.
    path = os.path.join(out_dir, "RESULTS.md")
    old_rows, old_sections = previous_report(path)
    summary, body = list(head), []
    for key, (row_of, section_of) in FIGURES.items():
        if figure_rows[key] or figure_sections[key]:
            summary += figure_rows[key]
            body += figure_sections[key]
            continue
        summary += [row if "(earlier run)" in row else row.replace(" |", " (earlier run) |", 1)
                    for row in old_rows if row_of(row)]
        for heading, text in old_sections:
            if section_of(heading):
                text = [line for line in text if line != CARRIED]
                while text and text[0] == "":
                    text.pop(0)
                body += [heading, "", CARRIED, ""] + text
    summary.append("")
    with open(path, "w") as f:
        f.write("\n".join(summary + body))
    print(f"wrote {os.path.join(out_dir, 'RESULTS.md')}")


if __name__ == "__main__":
    main()

#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""A Stackmat timer through a real sound server: PipeWire, its session
manager and its PulseAudio server on a private runtime folder, and a virtual
microphone (a pipe source) that stackmat_feeder fills with the timer's
signal. The program listens on that input and the solves are done on the
timer alone: hands on the pads, ready, running, stopped; the space bar only
accepts. Every time must land in the list exactly as the timer showed it,
cut to hundredths, with bad packets and a lost second of signal mixed in:
Gen 3 timers at 48 kHz, Gen 4 timers (idle and running packets only) at
44.1 kHz with the line upside down, and Gen 4 timers that say stopped, on
a capture that loses a byte's worth of samples (368 at 44.1 kHz) inside
running packets and inside the first stop packet: the list holds exactly
the timer's times, and the running clock never reads more than the timer
could show. The input going away and coming back
(a USB sound card pulled out and plugged in again) is told and then heard
again, and the window's cue says each state with no box to close. Started
without the option, the program makes no connection to the sound server at
all, and its window has no cue."""

import json
import os
import shutil
import subprocess
import time

import atspi
import harness
from harness import Skip, check

FEEDER = os.environ.get("KX_STACKMAT_FEEDER", "")

# (milliseconds the timer shows, what is mixed in)
GEN3_SOLVES = ((12345, ""), (2468, "bad"), (3579, "drop"), (1011, "bad"), (4999, ""))
GEN4_SOLVES = ((2500, ""), (12345, "drop"), (3333, "bad"), (1234, ""), (5678, "bad drop"))
LOSSY_SOLVES = ((12345, "lossy"), (2468, "lossy"), (3579, "lossy bad"), (1011, ""), (4999, "lossy"))
# A byte's frame at 44.1 kHz is 367.5 samples: these many lost from the
# start of the second byte take out the minutes digit, '0' under a minute,
# which the checksum cannot see.
LOST_FROM, LOST_COUNT = 367, 368
# How far the running clock may run ahead of the timer: a packet's worth.
AHEAD_MS = 100
# The feeder writes up to this far ahead of the wall clock (stackmat_feeder).
FEEDER_LEAD_MS = 150


def shown(ms):
    """The timer's time as the window writes it: cut to hundredths."""
    return f"{ms // 60000:02d}:{ms // 1000 % 60:02d}:{ms // 10 % 100:02d}"


class SoundServer:
    """PipeWire with wireplumber and pipewire-pulse, on the runtime folder and
    session bus of the environment."""

    def __init__(self, desktop):
        self.desktop = desktop
        self.runtime = os.environ["XDG_RUNTIME_DIR"]
        self.processes = []

    def start(self):
        for tool in ("pipewire", "wireplumber", "pipewire-pulse", "pactl", "pw-dump"):
            if shutil.which(tool) is None:
                raise Skip(f"{tool} is not installed (scripts/deps.sh test)")
        for tool in ("pipewire", "wireplumber", "pipewire-pulse"):
            path = self.desktop.log_path(f"stackmat_solve-{tool}")
            os.makedirs(os.path.dirname(path), exist_ok=True)
            log = open(path, "wb")
            self.processes.append(subprocess.Popen([tool], stdout=log, stderr=log, start_new_session=True))
            log.close()
            time.sleep(0.3)
        if not self.desktop.wait_until(lambda: self.pactl("info").returncode == 0, 15):
            self.stop()
            raise Skip("the sound server did not start (see the stackmat_solve-pipewire logs)")
        return self

    def pactl(self, *args):
        return subprocess.run(["pactl", *args], capture_output=True, text=True, timeout=10)

    def add_microphone(self, name, rate):
        fifo = os.path.join(self.runtime, f"{name}.fifo")
        if not os.path.exists(fifo):
            os.mkfifo(fifo)
        loaded = self.pactl("load-module", "module-pipe-source", f"source_name={name}", f"file={fifo}",
                            "format=s16le", f"rate={rate}", "channels=1",
                            f"source_properties=device.description=Stackmat-{rate}")
        check(loaded.returncode == 0, f"no pipe source: {loaded.stderr}")
        check(self.desktop.wait_until(lambda: name in self.pactl("list", "short", "sources").stdout, 5),
              f"the source {name} did not appear")
        return fifo, loaded.stdout.strip()

    def clients_of(self, pid):
        """The sound server's clients that belong to the process."""
        dump = subprocess.run(["pw-dump"], capture_output=True, text=True, timeout=10)
        found = []
        for item in json.loads(dump.stdout or "[]"):
            props = (item.get("info") or {}).get("props") or {}
            if item.get("type", "").endswith(":Client") and str(props.get("application.process.id")) == str(pid):
                found.append(props.get("application.name"))
        return found

    def stop(self):
        for process in reversed(self.processes):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(3)
                except subprocess.TimeoutExpired:
                    process.kill()
        self.processes = []


class Timer:
    """The competition timer: stackmat_feeder writing into the microphone."""

    def __init__(self, fifo, rate, generation, polarity, letters=None):
        self.generation = generation
        # Gen 3 timers say what the hands do and that the time stopped; the
        # Gen 4 timers of the first run send idle and running packets only.
        self.letters = generation == 3 if letters is None else letters
        self.process = subprocess.Popen([FEEDER, fifo, str(rate), str(generation), polarity], stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, text=True, start_new_session=True)
        self.marks = 0

    def send(self, lines):
        self.process.stdin.write("".join(f"{line}\n" for line in lines))
        self.process.stdin.flush()

    def sent(self, lines):
        """Sends the lines and returns once they are all in the microphone."""
        self.marks += 1
        word = f"mark{self.marks}"
        self.send([*lines, f"M {word}"])
        while True:
            line = self.process.stdout.readline()
            check(line, "the feeder ended")
            if line.strip() == word:
                return

    def stop(self):
        if self.process.poll() is None:
            self.process.stdin.close()
            try:
                self.process.wait(5)
            except subprocess.TimeoutExpired:
                self.process.kill()


def running_packets(ms, mixed):
    """The running packets of a solve of `ms`, one every 100 ms of its time;
    "drop" loses a second of signal in the middle, "bad" slips in packets
    whose wrong checksum hides a wrong time, "lossy" loses a byte's worth of
    samples inside every seventh packet."""
    lines = []
    time_ms = 0
    dropped = False
    while time_ms < ms:
        if "lossy" in mixed and time_ms % 700 == 200:
            lines.append(f"X _ {time_ms} {LOST_FROM} {LOST_COUNT}")
            time_ms += 100
            continue
        if "drop" in mixed and not dropped and time_ms >= ms // 2 and ms - time_ms > 1000:
            lines.append("R 1.0")
            time_ms += 1000
            dropped = True
            continue
        if "bad" in mixed and time_ms == 500:
            lines.append(f"B _ {time_ms + 7000}")
        lines.append(f"P _ {time_ms}")
        time_ms += 100
    return lines


def solve(desktop, timer, number, ms, mixed, accept=True):
    first = number == 1
    # The feeder rests between solves, as a timer switched off does; one
    # switched on is believed once it has said the same a few times.
    timer.sent(["P I 0"] * 5)
    if timer.letters:
        timer.sent(["P L 0", "P C 0", "P C 0", "P C 0"])
        if first:
            check(desktop.wait_for_lamps("hold", 3), f"solve {number}: no hold lamps for the hands on the pads")
        timer.sent(["P A 0"] * 3)
        if first:
            check(desktop.wait_for_lamps("ready", 3), f"solve {number}: no green for the ready timer")
    if "lossy" in mixed:
        watch_running(desktop, timer, number, running_packets(ms, mixed))
    else:
        timer.sent(running_packets(ms, mixed))
    bad = [f"B S {ms + 3000}"] if "bad" in mixed else []
    stop = f"P S {ms}" if timer.letters else f"P _ {ms}"
    # The packet that stops it (a Gen 4 timer's second alike), then more of
    # the same as the timer sends them: a packet lost on the way is made up
    # by the next, as with a real timer. On a lossy capture the first stop
    # packet loses the minutes digit.
    first = [f"X S {ms} {LOST_FROM} {LOST_COUNT}"] if "lossy" in mixed else []
    timer.sent(bad + first + [stop] * (1 if timer.letters else 2))
    written = time.monotonic()
    timer.send([stop] * 8)
    want = shown(ms)
    reading = desktop.wait_for_clock(lambda text: text == want, 3)
    check(reading == want, f"solve {number} ({ms} ms, {mixed or 'clean'}): the clock reads {reading}, not {want}")
    delay = time.monotonic() - written
    timer.sent([])
    if not accept:
        return want
    desktop.tap("space")
    check(desktop.wait_for_clock(lambda text: text == "00:00:00", 3) == "00:00:00",
          f"solve {number}: the space bar did not accept")
    print(f"solve {number}: {ms} ms ({mixed or 'clean'}) read {reading}, "
          f"on screen {delay * 1000:.0f} ms after the stop went into the microphone")
    return want


def clock_ms(text):
    minutes, seconds, hundredths = (int(part) for part in text.split(":"))
    return (minutes * 60 + seconds) * 1000 + hundredths * 10


def watch_running(desktop, timer, number, lines):
    """Sends the running packets and reads the clock while the feeder plays
    them: the packet of time t goes out t after the first (written a little
    ahead into the microphone), so the clock may never read more than the
    time since then and a packet's worth."""
    first = time.monotonic()
    timer.send(lines)
    end = first + len(lines) * 0.1
    worst = None
    while time.monotonic() < end:
        reading = desktop.clock()
        seen = time.monotonic()
        if reading is not None and reading != "00:00:00":
            ahead = clock_ms(reading) - (seen - first) * 1000 - FEEDER_LEAD_MS
            worst = ahead if worst is None else max(worst, ahead)
            check(ahead <= AHEAD_MS, f"solve {number}: the clock read {reading} "
                  f"{(seen - first) * 1000:.0f} ms after the timer started")
        time.sleep(0.05)
    timer.sent([])
    print(f"solve {number}: the running clock was at most {worst or 0:.0f} ms ahead of the timer")


def list_entries(window):
    return [name for name, _, _ in atspi.children(atspi.named(window, "Session times")[2])]


def cue(window):
    """What the window's Stackmat cue says, as a screen reader finds it."""
    return atspi.named(window, "Stackmat:")[0]


def unplug_and_back(desktop, server, instance, window, name, rate, module):
    """The input goes (a USB sound card pulled out) while the timer is on: the
    cue says so, with no box to close, and the stopped time waits on; the
    input comes back and the program listens again, with no help. Returns
    the new timer."""
    reading = desktop.read_clock()
    server.pactl("unload-module", module)
    gone = "Stackmat: no sound input"
    check(desktop.wait_until(lambda: cue(window).startswith(gone), 5),
          f"the input went and the cue says {cue(window)!r}")
    check("is not heard" in instance.output(), f"the message for the input that went: {instance.output()}")
    desktop.screenshot("input-gone")
    # The sound server moves the stream to another input, and Qt may go on
    # listing the one that went: neither counts as the input coming back.
    time.sleep(1.0)
    check(not desktop.other_windows(), "a box opened for the input that went")
    check(cue(window).startswith(gone), f"the cue went back to {cue(window)!r} before the input came back")
    check(instance.output().count("listening for a Stackmat") == 1,
          f"the program listened again before the input came back: {instance.output()}")
    fifo, _ = server.add_microphone(name, rate)
    timer = Timer(fifo, rate, 3, "normal")
    check(desktop.wait_until(lambda: instance.output().count("listening for a Stackmat") == 2, 10),
          f"the program did not listen again once the input came back: {instance.output()}")
    check(desktop.wait_until(lambda: not cue(window).startswith(gone), 5),
          f"the input came back and the cue still says {cue(window)!r}")
    check(not desktop.other_windows(), "a box opened for the input that came back")
    check(desktop.read_clock() == reading, f"the clock read {reading} before the input went, {desktop.clock()} after")
    desktop.tap("space")
    check(desktop.wait_for_clock(lambda text: text == "00:00:00", 3) == "00:00:00", "the waiting time was not accepted")
    return timer


def listening(desktop, bus, server, name, rate, generation, polarity, solves, unplug=False, letters=None):
    fifo, module = server.add_microphone(name, rate)
    timer = Timer(fifo, rate, generation, polarity, letters)
    try:
        wrapper = os.path.join(desktop.workdir, f"kronolux-{name}")
        with open(wrapper, "w") as out:
            out.write(f"#!/bin/sh\nexec '{desktop.program}' --stackmat={name}\n")
        os.chmod(wrapper, 0o755)
        instance = desktop.launch(wrapper, extra_env={"XDG_RUNTIME_DIR": bus.runtime})
        desktop.take_focus()
        check(desktop.wait_until(lambda: "listening" in instance.output(), 10),
              f"the program did not listen on {name}: {instance.output()}")
        # The check of the run without the option looks the same way.
        check(server.clients_of(instance.process.pid), "the listening program is no client of the sound server")
        pyatspi = atspi.pyatspi_module()
        window = atspi.window_of(atspi.find_application(pyatspi, "kronolux"), harness.MAIN_TITLE)
        check(desktop.wait_until(lambda: cue(window) == "Stackmat: waiting for the timer", 5),
              f"listening, no timer yet: the cue says {cue(window)!r}")
        desktop.screenshot(f"cue-waiting-{name}")
        expected = [atspi.spoken_time(solve(desktop, timer, number, ms, mixed))
                    for number, (ms, mixed) in enumerate(solves, 1)]
        check(cue(window) == "Stackmat: timer heard", f"with the timer on, the cue says {cue(window)!r}")
        if unplug:
            expected.append(atspi.spoken_time(solve(desktop, timer, len(solves) + 1, 6543, "", accept=False)))
            timer.stop()
            timer = unplug_and_back(desktop, server, instance, window, name, rate, module)
            expected.append(atspi.spoken_time(solve(desktop, timer, len(solves) + 2, 2345, "bad")))
        desktop.screenshot(f"gen{generation}-{rate}")
        check(desktop.wait_until(lambda: list_entries(window) == expected, 3),
              f"gen {generation} at {rate} Hz: the list holds {list_entries(window)}, the timer showed {expected}")
        desktop.close_window()
        desktop.wait_exit(10)
    finally:
        timer.stop()


def scenario(desktop):
    if not os.path.exists(FEEDER):
        raise Skip("stackmat_feeder is not built (KX_STACKMAT_FEEDER)")
    bus = atspi.on_bus(desktop)
    server = None
    try:
        server = SoundServer(desktop).start()

        # Without the option: no client of the sound server, not even one
        # that only asks for the list of devices.
        plain = desktop.launch(extra_env={"XDG_RUNTIME_DIR": bus.runtime})
        desktop.take_focus()
        desktop.tap("space")
        time.sleep(1.0)
        check(server.clients_of(plain.process.pid) == [],
              f"without --stackmat the program is a client of the sound server: {server.clients_of(plain.process.pid)}")
        window = atspi.window_of(atspi.find_application(atspi.pyatspi_module(), "kronolux"), harness.MAIN_TITLE)
        parts = [name for name, _, _ in atspi.children(window)]
        check(not any(name.startswith("Stackmat") for name in parts), f"without --stackmat the window has {parts}")
        desktop.close_window()
        desktop.wait_exit(10)

        listening(desktop, bus, server, "stackmat_48k", 48000, 3, "normal", GEN3_SOLVES, unplug=True)
        listening(desktop, bus, server, "stackmat_44k", 44100, 4, "inverted", GEN4_SOLVES)
        listening(desktop, bus, server, "stackmat_lossy", 44100, 4, "normal", LOSSY_SOLVES, letters=True)
    finally:
        if server:
            server.stop()
        bus.stop()


harness.run(scenario, start_program=False)

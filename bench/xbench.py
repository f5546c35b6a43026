"""Small X and /proc helpers shared by the benchmark scripts.

A private Xvfb (its own cookie, a display number the server picks), programs
started on it in sessions of their own, XTest keys with the X server's own
time stamps (heard on a second connection as raw input events), window grabs,
the clock read from the screen, and the CPU time, wake-ups and memory of a
process from /proc. Everything started here is stopped again by close().
"""

import os
import secrets
import shutil
import signal
import struct
import subprocess
import tempfile
import time

from Xlib import X, XK, Xatom, display
from Xlib import error as xerror
from Xlib.ext import xinput, xtest
from Xlib.protocol import rq

MAIN_TITLE = "Velantropic Timer"
WINDOW_SIZE = (782, 289)

# The clock: six digit cells of 42 x 83 pixels with their tops at y 63.
DIGIT_CELLS = (211, 253, 305, 347, 399, 441)
DIGIT_TOP = 63
# Centre of each of the seven segments (a top, b upper right, c lower right,
# d bottom, e lower left, f upper left, g middle) from the cell's corner.
SEGMENTS = {"a": (21, 7), "b": (33, 23), "c": (33, 53), "d": (21, 68), "e": (8, 53), "f": (8, 23), "g": (21, 38)}
DIGITS = {
    "abcdef": "0", "bc": "1", "abdeg": "2", "abcdg": "3", "bcfg": "4", "acdfg": "5", "acdefg": "6",
    "cdefg": "6", "abc": "7", "abcf": "7", "abcdefg": "8", "abcdfg": "9", "abcfg": "9",
}
# A point of bare background: a click there gives the keys to the stopwatch.
BARE_BACKGROUND = (600, 20)

CLK_TCK = os.sysconf("SC_CLK_TCK")


class BenchError(RuntimeError):
    pass


def stop_group(process, grace=3.0):
    """Ends a process started in a session of its own, with everything it started."""
    if process is None or process.poll() is not None:
        return
    try:
        os.killpg(process.pid, signal.SIGTERM)
    except ProcessLookupError:
        return
    try:
        process.wait(grace)
    except subprocess.TimeoutExpired:
        try:
            os.killpg(process.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        process.wait(grace)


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

class XServer:
    """A private Xvfb with programs on it."""

    def __init__(self, logdir=None):
        self.logdir = logdir
        self.workdir = tempfile.mkdtemp(prefix="kx-bench-")
        os.chmod(self.workdir, 0o700)
        self.processes = []
        self.connections = []
        self.xvfb = None
        self._start()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
        return False

    def _log(self, name):
        if self.logdir:
            os.makedirs(self.logdir, exist_ok=True)
            return open(os.path.join(self.logdir, name), "wb")
        return subprocess.DEVNULL

    def _start(self):
        auth = os.path.join(self.workdir, "Xauthority")
        cookie = secrets.token_hex(16)
        open(auth, "wb").close()
        subprocess.run(["xauth", "-q", "-f", auth, "add", ":0", ".", cookie], check=True)
        read_end, write_end = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x800x24", "-nolisten", "tcp",
             "-auth", auth, "-noreset"],
            pass_fds=(write_end,), stdout=self._log("xvfb.log"), stderr=subprocess.STDOUT, start_new_session=True)
        self.processes.append(self.xvfb)
        os.close(write_end)
        number = b""
        deadline = time.monotonic() + 30
        with os.fdopen(read_end, "rb", buffering=0) as pipe:
            while not number.endswith(b"\n") and time.monotonic() < deadline:
                chunk = pipe.read(16)
                if not chunk:
                    break
                number += chunk
        if not number.strip().isdigit():
            self.close()
            raise BenchError("Xvfb did not start")
        self.name = f":{int(number)}"
        subprocess.run(["xauth", "-q", "-f", auth, "add", self.name, ".", cookie], check=True)
        self.env = dict(os.environ, DISPLAY=self.name, XAUTHORITY=auth, XDG_RUNTIME_DIR=self.workdir)
        os.environ["XAUTHORITY"] = auth
        self.env.pop("WAYLAND_DISPLAY", None)

    @property
    def pid(self):
        return self.xvfb.pid

    def connect(self):
        connection = display.Display(self.name)
        self.connections.append(connection)
        return connection

    def xset(self, *args):
        subprocess.run(["xset", "-display", self.name, *args], env=self.env, check=True)

    def start(self, command, name="program", env=None):
        """Starts a program on this server, in a session of its own."""
        environment = dict(self.env, QT_QPA_PLATFORM="xcb")
        environment.update(env or {})
        process = subprocess.Popen(command, env=environment, stdout=self._log(f"{name}.log"),
                                   stderr=subprocess.STDOUT, cwd=self.workdir, start_new_session=True)
        self.processes.append(process)
        return process

    def stop(self, process):
        stop_group(process)
        if process in self.processes:
            self.processes.remove(process)

    def close(self):
        for connection in self.connections:
            try:
                connection.close()
            except Exception:
                pass
        self.connections = []
        for process in reversed(self.processes):
            stop_group(process)
        self.processes = []
        shutil.rmtree(self.workdir, ignore_errors=True)


def server_time(d):
    """The server's current time stamp (ms), read with a harmless property write."""
    root = d.screen().root
    atom = d.intern_atom("_KX_BENCH_CLOCK")
    root.change_attributes(event_mask=X.PropertyChangeMask)
    root.change_property(atom, Xatom.INTEGER, 32, [0])
    d.sync()
    try:
        while True:
            event = d.next_event()
            if event.type == X.PropertyNotify and event.atom == atom:
                return event.time
    finally:
        root.change_attributes(event_mask=0)
        d.sync()


def title_of(d, window):
    # In one request (up to 4 KiB): asked in two, a title that shrinks in
    # between makes the second ask fail with BadValue.
    prop = window.get_property(d.intern_atom("_NET_WM_NAME"), d.intern_atom("UTF8_STRING"), 0, 1024)
    if prop is not None:
        value = prop.value
        return value.decode("utf-8") if isinstance(value, bytes) else value
    name = window.get_wm_name()
    return name.decode("latin-1") if isinstance(name, bytes) else name


def windows_of(d, pid):
    """The mapped top-level windows of a process."""
    found = []
    pid_atom = d.intern_atom("_NET_WM_PID")
    for window in d.screen().root.query_tree().children:
        try:
            if window.get_attributes().map_state != X.IsViewable:
                continue
            prop = window.get_full_property(pid_atom, Xatom.CARDINAL)
            if prop is not None and prop.value[0] == pid:
                found.append(window)
        except xerror.XError:
            continue
    return found


def wait_for_window(d, process, title=None, timeout=30):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if process.poll() is not None:
            raise BenchError(f"the program ended with code {process.returncode} before its window showed")
        for window in windows_of(d, process.pid):
            if title is None or title_of(d, window) == title:
                return window
        time.sleep(0.05)
    raise BenchError(f"no window {title or ''} showed within {timeout} s")


def focus(d, window):
    """Gives a window the keyboard (there is no window manager to do it)."""
    window.set_input_focus(X.RevertToParent, X.CurrentTime)
    d.sync()
    deadline = time.monotonic() + 5
    while time.monotonic() < deadline:
        got = d.get_input_focus().focus
        if hasattr(got, "id") and got.id == window.id:
            return
        time.sleep(0.02)
    raise BenchError("the window did not take the keyboard focus")


def click(d, window, x, y, button=1):
    origin = window.translate_coords(d.screen().root, 0, 0)
    xtest.fake_input(d, X.MotionNotify, x=-origin.x + x, y=-origin.y + y)
    d.sync()
    time.sleep(0.03)
    xtest.fake_input(d, X.ButtonPress, button)
    d.sync()
    time.sleep(0.05)
    xtest.fake_input(d, X.ButtonRelease, button)
    d.sync()


class Keyboard:
    """XTest keys, each returned with the time stamp the server gave it."""

    def __init__(self, server):
        self.d = server.connect()
        self.monitor = server.connect()
        self.monitor.xinput_query_version()
        raw = rq.Struct(xinput.DEVICEID("deviceid"), rq.Card32("time"), rq.Card32("detail"))
        opcode = self.monitor.display.get_extension_major(xinput.extname)
        self.monitor.ge_add_event_data(opcode, xinput.RawKeyPress, raw)
        self.monitor.ge_add_event_data(opcode, xinput.RawKeyRelease, raw)
        self.monitor.screen().root.xinput_select_events(
            [(xinput.AllMasterDevices, xinput.RawKeyPressMask | xinput.RawKeyReleaseMask)])
        self.monitor.sync()

    def code(self, name):
        code = self.d.keysym_to_keycode(XK.string_to_keysym(name))
        if not code:
            raise BenchError(f"no key for {name}")
        return code

    def _stamp(self, kind, code):
        deadline = time.monotonic() + 5
        while time.monotonic() < deadline:
            self.monitor.sync()
            while self.monitor.pending_events():
                event = self.monitor.next_event()
                data = getattr(event, "data", None)
                if getattr(event, "evtype", None) == kind and data is not None and data.detail == code:
                    return data.time
            time.sleep(0.001)
        raise BenchError("the X server reported no event for our key")

    def down(self, name="space"):
        code = self.code(name)
        xtest.fake_input(self.d, X.KeyPress, code)
        self.d.sync()
        return self._stamp(xinput.RawKeyPress, code)

    def up(self, name="space"):
        code = self.code(name)
        xtest.fake_input(self.d, X.KeyRelease, code)
        self.d.sync()
        return self._stamp(xinput.RawKeyRelease, code)


# ---- pixels ----

def grab(d, window, x=0, y=0, width=None, height=None):
    """The window's pixels as rows of (r, g, b), straight from the server."""
    geometry = window.get_geometry()
    width = width or geometry.width
    height = height or geometry.height
    reply = window.get_image(x, y, width, height, X.ZPixmap, 0xFFFFFFFF)
    data = reply.data
    stride = len(data) // height
    fmt = "<" if d.display.info.image_byte_order == X.LSBFirst else ">"
    rows = []
    for row in range(height):
        values = struct.unpack_from(f"{fmt}{width}I", data, row * stride)
        rows.append([((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF) for v in values])
    return rows


def _red(rgb):
    r, g, b = rgb
    return r >= 200 and g <= 60 and b <= 60


def read_clock(d, window):
    """The clock as the screen shows it ("mm:ss:hh"), or None where a digit is unreadable."""
    rows = grab(d, window, 0, DIGIT_TOP, WINDOW_SIZE[0], 83)
    text = ""
    for cell in DIGIT_CELLS:
        lit = ""
        for name, (dx, dy) in SEGMENTS.items():
            patch = [_red(rows[dy + j][cell + dx + i]) for j in (-1, 0, 1) for i in (-1, 0, 1)]
            if all(patch):
                lit += name
            elif any(patch):
                return None
        digit = DIGITS.get(lit)
        if digit is None:
            return None
        text += digit
    return f"{text[0:2]}:{text[2:4]}:{text[4:6]}"


def clock_hundredths(text):
    minutes, seconds, hundredths = (int(part) for part in text.split(":"))
    return (minutes * 60 + seconds) * 100 + hundredths

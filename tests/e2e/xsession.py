# SPDX-License-Identifier: GPL-3.0-or-later
"""The X session that the end-to-end tests and the benchmarks both drive.

A private Xvfb (its own cookie, on a display number the server picks) with
programs started on it in sessions of their own; XTest keys and clicks, each
returned with the time stamp the X server gave it; the server's own clock;
the mapped top-level windows of a process and their titles; the keyboard
focus given as a window manager would give it; a window's pixels straight
from the server, and the timer's seven-segment clock read from them.
Everything started here is stopped again by close().

It lives beside harness.py, which builds the end-to-end scenarios on it, so
that every test run works it through. It holds nothing of a test's own (no
skips, no screenshots, no checks of what the program should do), so that the
benchmarks in bench/ can import it by its path without depending on any test
scenario. What goes wrong here raises Failure, which a test reports as a
failed check and a benchmark as its error.
"""

import contextlib
import os
import secrets
import shutil
import signal
import struct
import subprocess
import tempfile
import time
import zlib

try:
    from Xlib import X, XK, Xatom, display, error as xerror
    from Xlib.ext import xinput, xtest
    from Xlib.protocol import rq
except ImportError:  # pragma: no cover - the tests skip on it, see harness.require_tools
    X = None

MAIN_TITLE = "Velantropic Timer"
CLIENT_SIZE = (782, 289)
# Titles are read in one request of this many 32-bit words (4 KiB).
TITLE_WORDS = 1024

# Window coordinates of the clock: six digit cells of 42 x 83 pixels, tops
# aligned, the separators between the second and third and the fourth and
# fifth cell.
DIGIT_CELLS = (211, 253, 305, 347, 399, 441)
DIGIT_TOP = 63
CLOCK_AREA = (211, 63, 483, 146)

# Where each of the seven segments of a digit lies, measured from the top
# left corner of its cell (segments named a to g in the usual way: a top,
# b upper right, c lower right, d bottom, e lower left, f upper left, g middle).
SEGMENT_POINTS = {
    "a": (21, 7),
    "b": (33, 23),
    "c": (33, 53),
    "d": (21, 68),
    "e": (8, 53),
    "f": (8, 23),
    "g": (21, 38),
}
# The segments the clock font lights for each digit; any other set is a misreading.
SEGMENT_DIGITS = {
    "abcdef": "0",
    "bc": "1",
    "abdeg": "2",
    "abcdg": "3",
    "bcfg": "4",
    "acdfg": "5",
    "acdefg": "6",
    "abc": "7",
    "abcdefg": "8",
    "abcdfg": "9",
}

# A point of bare background: a click there hands the keys back to the stopwatch.
# It lies between the title logo and the place of the Stackmat cue, bare in
# either mode.
BARE_BACKGROUND = (416, 20)


class Failure(AssertionError):
    """The X session, or the program on it, did not do what was expected."""


def check(condition, message):
    if not condition:
        raise Failure(message)


def wait_until(predicate, timeout, step=0.02):
    """Polls until the predicate holds; returns whether it did within the timeout."""
    deadline = time.monotonic() + timeout
    while not predicate():
        if time.monotonic() >= deadline:
            return False
        time.sleep(step)
    return True


def stop_group(process, grace=3.0):
    """Ends a process started in a session of its own, and everything it started."""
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


# ---- the X server ----


class XSession:
    """A private Xvfb and the processes started beside it, in a work folder
    of their own; their output goes to <name>.log in `logdir`, or nowhere
    without one."""

    def __init__(self, prefix, logdir=None):
        self.prefix = prefix
        self.logdir = logdir
        self.workdir = None
        self.xvfb = None
        self.display_name = None
        self.env = None
        self.processes = []
        self.connections = []
        # The size and depth of the server's one screen, as Xvfb takes it.
        self.screen_size = "1280x800x24"

    def __enter__(self):
        return self

    def __exit__(self, kind, value, trace):
        self.close()
        return False

    def log_path(self, name):
        return os.path.join(self.logdir, f"{name}.log")

    def _log(self, name):
        if name is None or self.logdir is None:
            return contextlib.nullcontext(subprocess.DEVNULL)
        os.makedirs(self.logdir, exist_ok=True)
        return open(self.log_path(name), "wb")

    def start_server(self, log_name="xvfb"):
        """Starts the X server, also anew after end_server()."""
        if self.workdir is None:
            self.workdir = tempfile.mkdtemp(prefix=self.prefix)
            os.chmod(self.workdir, 0o700)
        auth = os.path.join(self.workdir, "Xauthority")
        open(auth, "wb").close()
        cookie = secrets.token_hex(16)
        # The server reads its cookies once at start; the entry for the number
        # it picks is added for the clients once it is known.
        subprocess.run(["xauth", "-q", "-f", auth, "add", ":0", ".", cookie], check=True)
        read_end, write_end = os.pipe()
        with self._log(log_name) as log:
            self.xvfb = subprocess.Popen(
                ["Xvfb", "-displayfd", str(write_end), "-screen", "0", self.screen_size, "-nolisten", "tcp",
                 "-auth", auth, "-noreset"],
                pass_fds=(write_end,), stdout=log, stderr=subprocess.STDOUT, start_new_session=True)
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
            self.stop(self.xvfb)
            self.xvfb = None
            raise Failure("Xvfb did not start" + (f" (see {log_name}.log)" if self.logdir else ""))
        self.display_name = f":{int(number)}"
        subprocess.run(["xauth", "-q", "-f", auth, "add", self.display_name, ".", cookie], check=True)
        self.env = dict(os.environ, DISPLAY=self.display_name, XAUTHORITY=auth)
        # python-xlib finds the cookie through the environment.
        os.environ["XAUTHORITY"] = auth

    def end_server(self):
        """Ends the X server under the programs on it, as a log-out does."""
        self.disconnect()
        self.stop(self.xvfb)
        self.xvfb = None

    def connect(self):
        """A connection to the server, which close() or end_server() closes."""
        connection = display.Display(self.display_name)
        self.connections.append(connection)
        return connection

    def disconnect(self):
        for connection in self.connections:
            try:
                connection.close()
            except Exception:
                pass
        self.connections = []

    def xset(self, *args):
        subprocess.run(["xset", "-display", self.display_name, *args], env=self.env, check=True)

    def start_process(self, command, log_name=None, env=None, cwd=None):
        """Starts a process in a session of its own; stop() or close() ends it
        with everything it started."""
        with self._log(log_name) as log:
            process = subprocess.Popen(command, env=env, stdout=log, stderr=subprocess.STDOUT, cwd=cwd,
                                       start_new_session=True)
        self.processes.append(process)
        return process

    def stop(self, process):
        stop_group(process)
        if process in self.processes:
            self.processes.remove(process)

    def close(self):
        self.disconnect()
        for process in reversed(self.processes):
            stop_group(process)
        self.processes = []
        if self.workdir:
            shutil.rmtree(self.workdir, ignore_errors=True)
            self.workdir = None


def server_time(d):
    """The server's current time stamp (ms), read with a harmless property write."""
    root = d.screen().root
    atom = d.intern_atom("_KX_SERVER_TIME")
    root.change_attributes(event_mask=X.PropertyChangeMask)
    root.change_property(atom, Xatom.INTEGER, 32, [0])
    d.sync()
    stamp = None
    while stamp is None:
        event = d.next_event()
        if event.type == X.PropertyNotify and event.atom == atom:
            stamp = event.time
    root.change_attributes(event_mask=0)
    d.sync()
    while d.pending_events():
        d.next_event()
    return stamp


# ---- windows ----


def title_of(d, window):
    # One request for the whole title: get_full_property asks twice when the
    # first reply is short, and a title that shrinks in between (the program
    # retitles itself after every accept and Reset) makes the second ask
    # fail with BadValue.
    prop = window.get_property(d.intern_atom("_NET_WM_NAME"), d.intern_atom("UTF8_STRING"), 0, TITLE_WORDS)
    if prop is not None:
        value = prop.value
        return value.decode("utf-8") if isinstance(value, bytes) else value
    name = window.get_wm_name()
    return name.decode("latin-1") if isinstance(name, bytes) else name


def top_windows(d, pid):
    """The mapped top-level windows of a process, with their titles."""
    found = []
    pid_atom = d.intern_atom("_NET_WM_PID")
    for window in d.screen().root.query_tree().children:
        try:
            if window.get_attributes().map_state != X.IsViewable:
                continue
            owner = window.get_full_property(pid_atom, Xatom.CARDINAL)
            if owner is None or owner.value[0] != pid:
                continue
            found.append((window, title_of(d, window)))
        except xerror.XError:
            continue
    return found


def wait_for_window(d, process, title=None, timeout=30):
    """The first mapped top-level window of a process (with `title`)."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        check(process.poll() is None, f"the program ended with code {process.poll()} before its window showed")
        for window, name in top_windows(d, process.pid):
            if title is None or name == title:
                return window
        time.sleep(0.05)
    raise Failure(f'no window "{title}" showed within {timeout} s' if title else f"no window showed within {timeout} s")


def has_focus(d, window):
    focus = d.get_input_focus().focus
    return hasattr(focus, "id") and focus.id == window.id


def give_focus(d, window):
    """Gives a top-level window the keyboard focus, as a window manager would
    (there is none)."""
    window.set_input_focus(X.RevertToParent, X.CurrentTime)
    d.sync()
    check(wait_until(lambda: has_focus(d, window), 5), "the window did not take the keyboard focus")


# ---- input ----


class Input:
    """Keys and the pointer through XTest, so that a program sees what a real
    keyboard and mouse send, auto-repeat included. Each press and release
    comes back with the time stamp the X server gave it: a second connection
    hears the server's raw input events, which carry it."""

    def __init__(self, session, d=None):
        self.display = d or session.connect()
        self.monitor = session.connect()
        check(self.monitor.has_extension(xinput.extname), "the X server lacks the input extension")
        opcode = self.monitor.display.get_extension_major(xinput.extname)
        # From version 2.1 on the server sends raw events also while another
        # client holds a grab (a click, an open popup).
        version = xinput.XIQueryVersion(display=self.monitor.display, opcode=opcode, major_version=2,
                                        minor_version=2)
        check((version.major_version, version.minor_version) >= (2, 1), "the X server lacks XInput 2.1")
        raw = rq.Struct(xinput.DEVICEID("deviceid"), rq.Card32("time"), rq.Card32("detail"))
        for kind in (xinput.RawKeyPress, xinput.RawKeyRelease, xinput.RawButtonPress, xinput.RawButtonRelease):
            self.monitor.ge_add_event_data(opcode, kind, raw)
        self.monitor.screen().root.xinput_select_events([
            (xinput.AllMasterDevices,
             xinput.RawKeyPressMask | xinput.RawKeyReleaseMask
             | xinput.RawButtonPressMask | xinput.RawButtonReleaseMask)])
        self.monitor.sync()
        self.raw_events = []

    def keycode(self, name):
        code = self.display.keysym_to_keycode(XK.string_to_keysym(name))
        check(code != 0, f"no key for {name}")
        return code

    def _drain_monitor(self):
        self.monitor.sync()
        while self.monitor.pending_events():
            event = self.monitor.next_event()
            data = getattr(event, "data", None)
            if data is not None and hasattr(data, "time"):
                self.raw_events.append((event.evtype, data.detail, data.time))

    def fake(self, kind, detail, raw_kind, **position):
        """Sends one fake input event; returns the server's time stamp (ms) of it."""
        self._drain_monitor()
        seen = len(self.raw_events)
        xtest.fake_input(self.display, kind, detail, **position)
        self.display.sync()
        deadline = time.monotonic() + 5
        while True:
            self._drain_monitor()
            for evtype, got, stamp in self.raw_events[seen:]:
                if evtype == raw_kind and got == detail:
                    return stamp
            if time.monotonic() >= deadline:
                raise Failure("the X server reported no event for our input")
            time.sleep(0.005)

    def down(self, name="space"):
        """Presses a key and leaves it down; returns the server's time stamp (ms)."""
        return self.down_code(self.keycode(name))

    def up(self, name="space"):
        """Releases a key; returns the server's time stamp (ms)."""
        return self.up_code(self.keycode(name))

    def down_code(self, code):
        """Presses the physical key with this key code, whatever the layout
        makes of it; returns the server's time stamp (ms)."""
        return self.fake(X.KeyPress, code, xinput.RawKeyPress)

    def up_code(self, code):
        return self.fake(X.KeyRelease, code, xinput.RawKeyRelease)

    def move(self, window, x, y):
        """Moves the pointer to (x, y) of a window."""
        origin = window.translate_coords(self.display.screen().root, 0, 0)
        xtest.fake_input(self.display, X.MotionNotify, x=x - origin.x, y=y - origin.y)
        self.display.sync()

    def button_down(self, button=1):
        """Presses a button where the pointer is; returns the server's time stamp."""
        return self.fake(X.ButtonPress, button, xinput.RawButtonPress)

    def button_up(self, button=1):
        return self.fake(X.ButtonRelease, button, xinput.RawButtonRelease)

    def click(self, window, x, y, button=1, hold=0.05):
        """A click at (x, y) of a window; returns the server's time stamp of the release."""
        self.move(window, x, y)
        time.sleep(0.02)
        self.button_down(button)
        time.sleep(hold)
        return self.button_up(button)


# ---- pixels ----


class Image:
    """Pixels from one grab from the X server, in window coordinates."""

    def __init__(self, left, top, width, height, rgb):
        self.left = left
        self.top = top
        self.width = width
        self.height = height
        self.rgb = rgb  # bytes, three per pixel, rows top to bottom

    def pixel(self, x, y):
        i = ((y - self.top) * self.width + (x - self.left)) * 3
        return tuple(self.rgb[i : i + 3])

    def count(self, x0, y0, x1, y1, test):
        """How many pixels of the rectangle [x0, x1) x [y0, y1) pass the test."""
        return sum(1 for y in range(y0, y1) for x in range(x0, x1) if test(self.pixel(x, y)))

    def crop(self, x0, y0, x1, y1):
        rows = []
        for y in range(y0, y1):
            i = ((y - self.top) * self.width + (x0 - self.left)) * 3
            rows.append(self.rgb[i : i + (x1 - x0) * 3])
        return b"".join(rows)

    def save_png(self, path):
        rows = b"".join(
            b"\x00" + self.rgb[y * self.width * 3 : (y + 1) * self.width * 3] for y in range(self.height)
        )

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0)
        with open(path, "wb") as out:
            out.write(b"\x89PNG\r\n\x1a\n")
            out.write(chunk(b"IHDR", header))
            out.write(chunk(b"IDAT", zlib.compress(rows, 6)))
            out.write(chunk(b"IEND", b""))


def _root_visual(d):
    screen = d.screen()
    for depth in screen.allowed_depths:
        for visual in depth.visuals:
            if visual.visual_id == screen.root_visual:
                return visual
    raise Failure("no root visual")


def grab(d, window, area=None, origin=(0, 0)):
    """The pixels of a window, or of the area (x0, y0, x1, y1) of it; with
    `origin`, of a window drawn at that place inside this one."""
    if area is None:
        geometry = window.get_geometry()
        area = (0, 0, geometry.width, geometry.height)
    x0, y0, x1, y1 = area
    dx, dy = origin
    width, height = x1 - x0, y1 - y0
    reply = window.get_image(x0 + dx, y0 + dy, width, height, X.ZPixmap, 0xFFFFFFFF)
    data = reply.data
    stride = len(data) // height
    check(stride >= width * 4, "expected a 32-bit image from a 24-bit screen")
    visual = _root_visual(d)
    little = d.display.info.image_byte_order == X.LSBFirst
    masks = (visual.red_mask, visual.green_mask, visual.blue_mask)
    if stride != width * 4:
        data = b"".join(data[y * stride : y * stride + width * 4] for y in range(height))
    rgb = bytearray(width * height * 3)
    if masks == (0xFF0000, 0xFF00, 0xFF):
        # The usual layout: take the colour bytes out of each 32-bit pixel.
        order = (2, 1, 0) if little else (1, 2, 3)
        for channel, offset in enumerate(order):
            rgb[channel::3] = data[offset::4]
    else:
        fmt = "<" if little else ">"
        shifts = [(mask, (mask & -mask).bit_length() - 1) for mask in masks]
        out = 0
        for value in struct.unpack(f"{fmt}{width * height}I", data):
            for mask, shift in shifts:
                rgb[out] = (value & mask) >> shift
                out += 1
    return Image(x0, y0, width, height, bytes(rgb))


# ---- the clock ----


def is_red(rgb):
    r, g, b = rgb
    return r >= 200 and g <= 60 and b <= 60


def segment_lit(image, cell_x, segment):
    """Whether a segment is lit: a 3 x 3 patch at its centre, all red or none."""
    dx, dy = SEGMENT_POINTS[segment]
    cx, cy = cell_x + dx, DIGIT_TOP + dy
    red = sum(1 for y in range(cy - 1, cy + 2) for x in range(cx - 1, cx + 2) if is_red(image.pixel(x, y)))
    if red == 9:
        return True
    if red == 0:
        return False
    return None


def read_digit(image, cell_x):
    lit = ""
    for segment in "abcdefg":
        state = segment_lit(image, cell_x, segment)
        if state is None:
            return None
        if state:
            lit += segment
    return SEGMENT_DIGITS.get(lit)


def read_clock(image):
    """The clock as the screen shows it, "mm:ss:hh", or None where a digit is unreadable."""
    digits = [read_digit(image, x) for x in DIGIT_CELLS]
    if None in digits:
        return None
    d = "".join(digits)
    return f"{d[0:2]}:{d[2:4]}:{d[4:6]}"


def window_clock(d, window, origin=(0, 0)):
    """The clock as the program's window shows it now, or None."""
    return read_clock(grab(d, window, CLOCK_AREA, origin))


def clock_hundredths(text):
    """Hundredths of a second of a time text mm:ss:hh."""
    minutes, seconds, hundredths = (int(part) for part in text.split(":"))
    return (minutes * 60 + seconds) * 100 + hundredths


def clock_ms(text):
    """Milliseconds of a time text mm:ss:hh."""
    return clock_hundredths(text) * 10

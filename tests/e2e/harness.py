# SPDX-License-Identifier: GPL-3.0-or-later
"""Runs the built timer on a private X server and works it as a user would.

Each end-to-end scenario is a script that calls run() with a function taking
a Desktop. The Desktop is an X session of xsession.py (shared with the
benchmarks): its own Xvfb, on which it turns the keyboard's auto-repeat on as
a desktop has it, starts the program, waits for its window and gives it the
focus. Keys and clicks go in through XTest, so the program sees the events a
real keyboard and mouse make, auto-repeat included; every key and button
event comes back with the X server's own time stamp. The title is read from
outside, the window's pixels straight from the server. What is the tests'
own lives here: skips where a tool is missing, the program's layout and
colours as the checks see them, screenshots in the artifact folder as PNG
files (so that a person can look at what the test saw), and the exit codes.
Everything started here is stopped again, also when a check fails.

There is no window manager: the window is given the focus and closed the way
a window manager would do it (SetInputFocus, WM_DELETE_WINDOW).

A scenario can instead run the program natively on Wayland: weston runs in a
window of the X server (its X11 back end) and the program is its client,
with no X display in its environment. XTest on the X server then acts as a
real keyboard and mouse for weston, which hands keys and clicks on to the
program; weston repeats no keys itself but tells its clients to. The
program's pixels are read from weston's window, where weston's scene graph
(weston-debug) says the window lies. weston moves its own pointer by the
pointer's motion in its window, so the pointer is brought into that window
from outside once weston runs, which sets weston's pointer where the X
pointer is.

Usage of a scenario: /usr/bin/python3 <scenario>.py <program> <artifact folder>
Exit codes: 0 passed, 1 failed, 77 skipped (a tool is missing).
"""

import contextlib
import glob
import json
import os
import re
import shutil
import subprocess
import sys
import time
import traceback

import xsession
from xsession import (  # noqa: F401 - the scenarios read these names here
    BARE_BACKGROUND,
    CLIENT_SIZE,
    CLOCK_AREA,
    DIGIT_CELLS,
    DIGIT_TOP,
    MAIN_TITLE,
    Failure,
    Input,
    XSession,
    check,
    clock_ms,
    is_red,
    read_clock,
)

try:
    from Xlib import X, Xatom, display as xdisplay, error as xerror, ext as xext  # noqa: F401 - xerror for the scenarios
    from Xlib.ext import xtest
    from Xlib.protocol import event as xevent
except ImportError:  # pragma: no cover - reported as a skip
    X = None

SKIP = 77

COMMAND_TITLE = "Kronolux Timer"

# Points of bare background (BARE_BACKGROUND among them): a click there hands
# the keys back to the stopwatch.
BACKGROUND_POINTS = ((416, 20), (560, 170), (40, 12), (500, 250), (200, 160))

# The picture buttons at the right edge, each 47 x 19.
BUTTONS = {
    "Reset": (731, 127),
    "Discard": (731, 146),
    "Pop": (731, 165),
    "Edit": (731, 184),
}
BUTTON_SIZE = (47, 19)

# The two lamps (17 x 17) and the hand pads.
UPPER_LAMP = (752, 80)  # green when the signal is ready
LOWER_LAMP = (738, 104)  # red while the space bar is held
HAND_PADS = (266, 209, 460, 278)

# Text of the scramble and of the count of cubes solved (left edges fixed).
SCRAMBLE_AREA = (128, 172, 720, 190)
CUBES_AREA = (128, 259, 240, 277)
LIST_AREA = (13, 63, 111, 276)
SESSION_BEST_AREA = (128, 120, 230, 138)
PERSONAL_BEST_AREA = (512, 120, 614, 138)

PANEL_GREY = (204, 204, 204)

# What the stopwatch can be doing, for Desktop.enter_state(): "time box" is a
# running clock under the time query's box.
STATES = ("idle", "holding", "ready", "running", "stopped", "time box")


class Skip(Exception):
    """A tool the run needs is missing."""


def require_tools():
    if X is None:
        raise Skip("python3-xlib is not installed")
    for tool in ("Xvfb", "xauth", "xset"):
        if shutil.which(tool) is None:
            raise Skip(f"{tool} is not installed")


def qt_version(program):
    """The version of the Qt the program runs on, as (major, minor, patch),
    or None where it cannot be told: from the file that the QtCore library
    the program loads resolves to (libQt6Core.so.6.8.2)."""
    if shutil.which("ldd") is None:
        return None
    done = subprocess.run(["ldd", program], capture_output=True, text=True)
    found = re.search(r"libQt6Core\.so\.6 => (\S+)", done.stdout)
    if not found:
        return None
    version = re.search(r"\.so\.(\d+)\.(\d+)\.(\d+)$", os.path.realpath(found.group(1)))
    return tuple(int(v) for v in version.groups()) if version else None


# ---- pictures ----


def is_green(rgb):
    r, g, b = rgb
    return g >= 150 and r <= 90 and b <= 90


def is_yellow(rgb):
    r, g, b = rgb
    return r >= 180 and g >= 160 and b <= 90


def is_grey(rgb, grey=PANEL_GREY, tolerance=6):
    return all(abs(c - g) <= tolerance for c, g in zip(rgb, grey))


def is_ink(rgb):
    """Dark text on the panel."""
    return max(rgb) <= 110


def lamps(image):
    """The lamp set the window shows: "idle", "hold", "ready", or None when
    the lamps and the hand pads disagree."""
    def lamp(place, test):
        x, y = place
        return image.count(x + 4, y + 4, x + 13, y + 13, test) >= 20

    x0, y0, x1, y1 = HAND_PADS
    pads = {
        "yellow": image.count(x0, y0, x1, y1, is_yellow),
        "red": image.count(x0, y0, x1, y1, is_red),
        "green": image.count(x0, y0, x1, y1, is_green),
    }
    pad = max(pads, key=pads.get)
    red_lit = lamp(LOWER_LAMP, lambda p: p[0] >= 180 and p[1] <= 120 and p[2] <= 90)
    green_lit = lamp(UPPER_LAMP, is_green)
    if pad == "yellow" and not red_lit and not green_lit:
        return "idle"
    if pad == "red" and red_lit and not green_lit:
        return "hold"
    if pad == "green" and green_lit and not red_lit:
        return "ready"
    return None


def ink(image, area):
    """The dark pixels of an area, as a set of (x, y) counted from its corner."""
    x0, y0, x1, y1 = area
    return {(x - x0, y - y0) for y in range(y0, y1) for x in range(x0, x1) if is_ink(image.pixel(x, y))}


class DigitReader:
    """Reads a number in the window's own text face. It learns each digit
    from the screen, shown alone, and reads a number from the right: the
    digits of a bold face touch each other, and the same digit is drawn a
    pixel wider or narrower at another place."""

    def __init__(self):
        self.known = {}

    def learn(self, image, area, digit):
        pixels = ink(image, area)
        check(pixels, f"no ink where {digit} is shown")
        left = min(x for x, _ in pixels)
        self.known[digit] = {(x - left, y) for x, y in pixels}

    def read(self, image, area):
        """The number shown, with "?" for a digit that matches none learnt."""
        pixels = ink(image, area)
        text = ""
        while pixels and len(text) < 6:
            right = max(x for x, _ in pixels)
            best = None
            for digit, shape in self.known.items():
                width = max(x for x, _ in shape) + 1
                for shift in (-1, 0, 1):
                    left = right - width + 1 + shift
                    placed = {(x + left, y) for x, y in shape}
                    window = {(x, y) for x, y in pixels if left <= x <= right}
                    miss = len(placed ^ window)
                    if best is None or miss < best[0]:
                        best = (miss, digit, left, len(shape))
            if best is None or best[0] > max(4, best[3] // 4):
                return "?" + text
            text = best[1] + text
            pixels = {(x, y) for x, y in pixels if x < best[2]}
        return text


class Instance:
    """One running copy of the program and its main window."""

    def __init__(self, process, log_path, on_wayland=False):
        self.process = process
        self.pid = process.pid
        self.log_path = log_path
        self.on_wayland = on_wayland
        # The X window that shows the program: its own on X11, weston's on
        # Wayland, where the program's window lies at `origin` with `size`.
        self.window = None
        self.origin = (0, 0)
        self.size = None
        # On weston: where the window's own area lies in its frame.
        self.frame_offset = None

    def output(self):
        """What the program wrote to stdout and stderr so far."""
        with open(self.log_path, encoding="utf-8", errors="replace") as log:
            return log.read()

    def wayland_key_stamps(self, evdev_code):
        """The compositor's own time stamps of a key, in the order they came,
        as (time in ms, pressed): from the program's log of its Wayland
        traffic (started with WAYLAND_DEBUG=client)."""
        pattern = re.compile(r"wl_keyboard[@#]\d+\.key\(\d+, (\d+), " + str(evdev_code) + r", (\d)\)")
        return [(int(m.group(1)), m.group(2) == "1") for m in pattern.finditer(self.output())]

    def alive(self):
        return self.process.poll() is None

    def rss_kb(self):
        """Resident memory from /proc/<pid>/status, in KiB."""
        with open(f"/proc/{self.pid}/status") as status:
            for line in status:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
        raise Failure("no VmRSS for the program")


class Desktop(XSession):
    """A private X server with the program on it."""

    def __init__(self, program, artifacts, name, start_program=True, wayland=False, screen_size=None):
        super().__init__("kx-e2e-", logdir=artifacts)
        if screen_size:
            self.screen_size = screen_size
        self.program = program
        self.artifacts = artifacts
        self.name = name
        self.start_program = start_program
        self.wayland = wayland
        self.weston = None
        self.shots = 0
        self.launches = 0
        self.servers = 0
        self.instances = []
        self.app = None  # the Instance being worked
        self.display = None
        self.root = None
        self.input = None
        self.watcher = None

    @property
    def window(self):
        return self.app.window if self.app else None

    # ---- start and stop ----

    def __enter__(self):
        try:
            self._start()
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, kind, value, trace):
        if kind is not None and not isinstance(value, Skip):
            self._failure_shot()
        self.close()
        return False

    def _start(self):
        require_tools()
        if not os.access(self.program, os.X_OK):
            raise Failure(f"the program {self.program} is not built")
        os.makedirs(self.artifacts, exist_ok=True)
        for old in glob.glob(os.path.join(glob.escape(self.artifacts), f"{self.name}-*")):
            os.remove(old)
        self._start_server()
        self._connect()
        self._keyboard_as_on_a_desktop()
        if self.wayland:
            self.weston = Weston(self)
            self.weston.start()
        if self.start_program:
            self.launch()
            self.take_focus()

    def _start_server(self):
        self.servers += 1
        suffix = "" if self.servers == 1 else f"-{self.servers}"
        self.start_server(f"{self.name}-xvfb{suffix}")

    def _connect(self):
        self.display = self.connect()
        self.root = self.display.screen().root
        self.input = Input(self, self.display)

    def disconnect(self):
        super().disconnect()
        self.display = self.input = self.watcher = None

    def _keyboard_as_on_a_desktop(self):
        # Auto-repeat after 300 ms, 30 repeats a second.
        for args in (["r", "on"], ["r", "rate", "300", "30"]):
            self.xset(*args)
        control = self.display.get_keyboard_control()
        check(control.global_auto_repeat == X.AutoRepeatModeOn, "keyboard auto-repeat did not turn on")

    def launch(self, program=None, cwd=None, work=True, timeout=30, extra_env=None, scale=1):
        """Starts a copy of the program and waits for its window; with `work`
        it becomes the copy that keys, clicks and grabs go to. `scale` is the
        scale the window is drawn at, where the environment sets one."""
        program = program or self.program
        if cwd is None:
            cwd = os.path.join(self.workdir, "cwd")
            os.makedirs(cwd, exist_ok=True)
        if self.weston:
            env = self.weston.client_env()
        else:
            env = dict(self.env, QT_QPA_PLATFORM="xcb", XDG_RUNTIME_DIR=self.workdir)
        env.update(extra_env or {})
        self.launches += 1
        log_name = f"{self.name}-program-{self.launches}"
        process = self.start_process([program], log_name, env, cwd)
        instance = Instance(process, self.log_path(log_name), on_wayland=self.weston is not None)
        self.instances.append(instance)
        if self.weston:
            self.weston.place(instance, MAIN_TITLE, timeout)
        else:
            instance.window = xsession.wait_for_window(self.display, process, MAIN_TITLE, timeout)
        # The window maps before its first paint has reached the screen.
        x, y = (int(c * scale) for c in BARE_BACKGROUND)
        drawn = self.wait_until(
            lambda: is_grey(self.grab(area=(x, y, x + 1, y + 1), instance=instance).pixel(x, y), tolerance=0),
            timeout)
        check(drawn, f"the window was not drawn within {timeout} s")
        if work:
            self.app = instance
        return instance

    def use(self, instance):
        """Makes another running copy the one that is worked."""
        self.app = instance

    def new_server(self):
        """Starts a fresh X server after end_server(); programs are launched anew."""
        check(self.xvfb is None, "the X server still runs")
        self.app = None
        self._start_server()
        self._connect()
        self._keyboard_as_on_a_desktop()

    def kill_client(self, instance=None):
        """Closes a program's connection from the server side, as xkill does."""
        instance = instance or self.app
        instance.window.kill_client()
        self.display.sync()

    def start_background(self, command):
        """Starts a helper process that close() ends with the rest."""
        return self.start_process(command)

    def stop_background(self, process):
        self.stop(process)

    # ---- windows ----

    def program_alive(self):
        return self.app is not None and self.app.alive()

    def top_windows(self, instance=None):
        """The mapped top-level windows of a copy of the program, with their titles."""
        return xsession.top_windows(self.display, (instance or self.app).pid)

    def other_windows(self, instance=None):
        """Mapped top-level windows of the program beside its main window:
        message boxes, popups."""
        instance = instance or self.app
        return [(w, t) for w, t in self.top_windows(instance) if w.id != instance.window.id]

    def title_of(self, window=None):
        return xsession.title_of(self.display, window or self.window)

    def window_titled(self, prefix):
        """The top-level window of the X server whose title starts with prefix
        (a nested compositor's window), or None."""
        for window in self.root.query_tree().children:
            name = self.title_of(window)
            if name and name.startswith(prefix):
                return window
        return None

    def title(self):
        if self.app.on_wayland:
            return self.weston.view_of(self.app).title
        return self.title_of(self.window)

    def window_icons(self, window=None):
        """The icons a window offers the task bar (_NET_WM_ICON): a dict from
        (width, height) to the count of its pixels that are not transparent."""
        window = window or self.window
        prop = window.get_property(self.display.intern_atom("_NET_WM_ICON"), Xatom.CARDINAL, 0, 1 << 22)
        data = list(prop.value) if prop is not None else []
        icons = {}
        while len(data) >= 2:
            width, height = data[0], data[1]
            pixels = data[2 : 2 + width * height]
            check(len(pixels) == width * height, f"_NET_WM_ICON is cut short in its {width} x {height} icon")
            icons[(width, height)] = sum(1 for argb in pixels if argb >> 24)
            data = data[2 + width * height :]
        return icons

    def wait_for_title(self, predicate, timeout=5):
        deadline = time.monotonic() + timeout
        while True:
            title = self.title()
            if predicate(title) or time.monotonic() >= deadline:
                return title
            time.sleep(0.02)

    def client_size(self, window=None):
        if window is None and self.app.on_wayland:
            return self.app.size
        geometry = (window or self.window).get_geometry()
        return geometry.width, geometry.height

    def move_window(self, x, y, window=None):
        """Places a top-level window, as a window manager would."""
        (window or self.window).configure(x=x, y=y)
        self.display.sync()

    def has_focus(self, window=None):
        return xsession.has_focus(self.display, window or self.window)

    wait_until = staticmethod(xsession.wait_until)

    def give_focus(self, window=None):
        """Gives a top-level window the keyboard focus, as a window manager would."""
        xsession.give_focus(self.display, window or self.window)

    def take_focus(self):
        """Gives the window the focus as a user's click would: the window gets
        the input focus, and a click on bare background hands the keys to the
        stopwatch."""
        self.give_focus()
        self.click(*BARE_BACKGROUND)
        self.settle()

    def close_window(self, window=None):
        """Asks a window to close, as a window manager's close box does; on
        Wayland a click on the close box that the program draws itself."""
        if window is None and self.app.on_wayland:
            # Qt's title bar acts on a press and release over the box, so the
            # click waits until weston has the pointer there on the program's
            # window and the program has taken the pointer in.
            # weston places its pointer only to within the cursor's picture,
            # so a click that leaves the window shown is made again a pixel
            # or two further in. A window that is gone has taken its click,
            # however long its program then takes to end: the caller judges
            # that with wait_exit().
            x, y = self.weston.close_box(self.app)

            def shown():
                return self.app.alive() and any(v.pid == self.app.pid for v in self.weston.views())

            self._press_title_box(x, y, lambda: not shown())
            return
        window = window or self.window
        protocols = self.display.intern_atom("WM_PROTOCOLS")
        delete = self.display.intern_atom("WM_DELETE_WINDOW")
        message = xevent.ClientMessage(window=window, client_type=protocols,
                                       data=(32, [delete, X.CurrentTime, 0, 0, 0]))
        window.send_event(message, event_mask=0)
        self.display.sync()

    def press_title_box(self, name, done):
        """A click on a box of the title bar that Qt draws on weston
        ("close", "maximise", "minimise"), made again a pixel or two further
        in until `done()` holds (up to three clicks); returns whether it did."""
        x, y = self.weston.title_boxes(self.app)[name]
        return self._press_title_box(x, y, done)

    def _press_title_box(self, x, y, done):
        for attempt in range(3):
            self.input.move(self.weston.window, x - 2 * attempt, y + attempt)
            if not self.wait_until(lambda: done() or self.weston.pointer_at(x, y, self.app.pid), 5):
                with open(os.path.join(self.artifacts, f"{self.name}-scene-graph.txt"), "w") as graph:
                    graph.write(self.weston._ask(["weston-debug", "scene-graph"]))
                raise Failure(f"weston's pointer did not come onto the title bar's box at {x}, {y}"
                              f" (the scene graph: {self.name}-scene-graph.txt)")
            if done():
                return True
            time.sleep(0.1)
            self.input.button_down(1)
            time.sleep(0.05)
            self.input.button_up(1)
            if self.wait_until(done, 2):
                return True
        return False

    def wait_exit(self, timeout, instance=None):
        """The exit code of a copy of the program, or None if it is still running."""
        instance = instance or self.app
        try:
            return instance.process.wait(timeout)
        except subprocess.TimeoutExpired:
            return None

    def settle(self):
        """Gives the program a moment to handle what was just sent where
        nothing on the screen tells that it has."""
        self.display.sync()
        time.sleep(0.1)

    # ---- input ----

    def keycode(self, name):
        return self.input.keycode(name)

    def key_down(self, name="space"):
        """Presses a key and leaves it down; returns the server's time stamp (ms)."""
        return self.input.down(name)

    def key_up(self, name="space"):
        """Releases a key; returns the server's time stamp (ms)."""
        return self.input.up(name)

    def key_down_code(self, code):
        """Presses the physical key with this key code, whatever the layout
        makes of it; returns the server's time stamp (ms)."""
        return self.input.down_code(code)

    def key_up_code(self, code):
        return self.input.up_code(code)

    def tap(self, name="space", hold=0.02):
        """Presses and releases a key, well within the auto-repeat delay;
        returns the server's time stamps of the press and the release."""
        down = self.key_down(name)
        time.sleep(hold)
        up = self.key_up(name)
        return down, up

    def hold_until(self, since_ms, seconds):
        """Sleeps until `seconds` have passed since the server time `since_ms`."""
        while True:
            remaining = seconds - (xsession.server_time(self.display) - since_ms) / 1000.0
            if remaining <= 0:
                return
            time.sleep(min(remaining, 0.2) if remaining > 0.05 else remaining)

    def button_down(self, x, y, button=1):
        """Moves the pointer to window coordinates and presses a button there;
        returns the server's time stamp."""
        dx, dy = self.app.origin
        self.input.move(self.window, x + dx, y + dy)
        time.sleep(0.02)
        return self.input.button_down(button)

    def button_up(self, button=1):
        return self.input.button_up(button)

    def click(self, x, y, button=1, hold=0.05):
        """A click at window coordinates; returns the server's time stamp of the release."""
        dx, dy = self.app.origin
        return self.input.click(self.window, x + dx, y + dy, button, hold)

    def click_button(self, name, button=1):
        """A click on one of the picture buttons ("Reset", "Discard", "Pop", "Edit")."""
        x, y = BUTTONS[name]
        return self.click(x + BUTTON_SIZE[0] // 2, y + BUTTON_SIZE[1] // 2, button)

    def watch_keys(self):
        """Starts listening to the core key events that reach the window, as
        the server sends them to a client without detectable auto-repeat: a
        held key shows up as a run of presses (with releases between them)."""
        self.watcher = self.connect()
        window = self.watcher.create_resource_object("window", self.window.id)
        window.change_attributes(event_mask=X.KeyPressMask | X.KeyReleaseMask)
        self.watcher.sync()

    def watched_keys(self):
        """The key events heard since watch_keys(): (X.KeyPress or
        X.KeyRelease, key code, server time)."""
        self.watcher.sync()
        events = []
        while self.watcher.pending_events():
            event = self.watcher.next_event()
            if event.type in (X.KeyPress, X.KeyRelease):
                events.append((event.type, event.detail, event.time))
        return events

    # ---- pixels ----

    def grab(self, window=None, area=None, instance=None):
        """The pixels of a window, by default of the program's window (or of
        `instance`'s), or those of the area (x0, y0, x1, y1) of it."""
        origin = (0, 0)
        if window is None:
            instance = instance or self.app
            window, origin = instance.window, instance.origin
            if area is None and instance.size is not None:
                area = (0, 0) + instance.size
        return xsession.grab(self.display, window, area, origin)

    def screenshot(self, label, window=None):
        """Grabs the window and keeps the picture as an artifact."""
        image = self.grab(window)
        self.shots += 1
        image.save_png(os.path.join(self.artifacts, f"{self.name}-{self.shots:02d}-{label}.png"))
        return image

    def clock(self):
        """The clock as the screen shows it now, or None."""
        return read_clock(self.grab(area=CLOCK_AREA))

    def read_clock(self, settle=0.1, timeout=3):
        """The stopped clock, read from the screen until two reads agree."""
        deadline = time.monotonic() + timeout
        last = None
        while True:
            time.sleep(settle)
            now = self.clock()
            if now is not None and now == last:
                return now
            if time.monotonic() >= deadline:
                raise Failure(f"the clock could not be read from the screen (last read: {now})")
            last = now

    def lamps(self):
        return lamps(self.grab(area=(HAND_PADS[0], LOWER_LAMP[1] - 30, CLIENT_SIZE[0], CLIENT_SIZE[1])))

    def wait_for_lamps(self, state, timeout=5):
        """Polls the screen until the lamps show the set; returns whether they did."""
        return self.wait_until(lambda: self.lamps() == state, timeout)

    def wait_for_clock(self, predicate, timeout=5):
        """Polls the screen until the clock reading passes the test; returns the last reading."""
        deadline = time.monotonic() + timeout
        while True:
            now = self.clock()
            if (now is not None and predicate(now)) or time.monotonic() >= deadline:
                return now
            time.sleep(0.02)

    def _failure_shot(self):
        try:
            if self.display is not None and self.window is not None and self.program_alive():
                self.screenshot("failure")
                for window, _ in self.other_windows():
                    self.screenshot("failure-other", window)
        except Exception:
            pass

    # ---- a solve ----

    def hold_till_green(self, timeout=4):
        """Presses space and holds it until the ready lamps show; returns the
        server time of the press. Fails when the signal does not turn green."""
        down = self.key_down("space")
        self.hold_until(down, 1.9)
        if not self.wait_for_lamps("ready", timeout - 1.9):
            self.screenshot("not-green")
            self.key_up("space")
            raise Failure("the start signal did not turn green while space was held")
        return down

    def solve(self, seconds):
        """One solve as a solver makes it: hold space till green, release to
        start, press to stop after `seconds`; returns (the server-stamped
        interval from release to the stopping press in ms, the stopped clock)."""
        self.hold_till_green()
        start = self.key_up("space")
        check(self.wait_for_lamps("idle", 3), "the lamps did not go idle on the release")
        self.hold_until(start, seconds)
        stop, _ = self.tap("space")
        return stop - start, self.read_clock()

    def enter_state(self, state):
        """Brings the stopwatch into one of STATES; returns whether space is
        left held down (the caller releases it)."""
        if state == "idle":
            return False
        if state in ("holding", "ready"):
            self.key_down("space")
            check(self.wait_for_lamps("hold" if state == "holding" else "ready", 5), f"no {state} lamps")
            return True
        if state in ("running", "time box"):
            self.hold_till_green()
            self.key_up("space")
            check(self.wait_for_clock(lambda text: text != "00:00:00", 3) != "00:00:00", "the clock did not run")
            if state == "time box":
                self.tap("t")
                check(self.wait_until(self.other_windows, 5), "T opened no time query box")
            return False
        check(state == "stopped", f"no such state: {state}")
        self.solve(0.3)
        return False


class View:
    """A top-level window in weston's scene graph."""

    def __init__(self, pid, title, app_id, position, opaque):
        self.pid = pid
        self.title = title
        self.app_id = app_id
        self.position = position  # (x0, y0, x1, y1) with the decoration
        self.opaque = opaque  # the area drawn opaque: the window's own, or None


def wayland_only_env(desktop, socket, runtime, **extra):
    """The environment of a program in a compositor's Wayland session, with no
    X display at all: the desktop's, its X server and Qt's platform choice
    taken out, then `extra` set."""
    env = dict(desktop.env, WAYLAND_DISPLAY=socket, XDG_RUNTIME_DIR=runtime)
    for name in ("DISPLAY", "XAUTHORITY", "QT_QPA_PLATFORM"):
        env.pop(name, None)
    env.update(extra)
    return env


class Weston:
    """weston in a window of the desktop's X server, for the program to run
    on natively as a Wayland client.

    With an output `scale` (a whole number: weston has no other), weston's
    window holds OUTPUT_SIZE times the scale in pixels. Its scene graph
    speaks of the output's own (logical) pixels; the places of the
    program's window that place() notes are in the pixels of weston's window."""

    SOCKET = "kx-e2e-wayland"
    OUTPUT_SIZE = (1024, 640)
    # Keys repeat after 300 ms, 30 times a second, as the X server's do.
    CONFIG = """[core]
idle-time=0

[shell]
locking=false
panel-position=none

[keyboard]
repeat-rate=30
repeat-delay=300
"""
    VIEW = re.compile(r"\tView \d+ \(role xdg_toplevel, PID (\d+), surface ID \d+, "
                      r"top-level window(?: '(.*?)')?(?: of ([^,]*))?, 0x[0-9a-f]+\):$")
    AREA = re.compile(r"\((-?\d+), (-?\d+)\) -> \((-?\d+), (-?\d+)\)")
    CURSOR = re.compile(r"\tView \d+ \(role wl_pointer-cursor, PID (\d+), .*\n"
                        r"\t\tposition: \((-?\d+), (-?\d+)\) -> \((-?\d+), (-?\d+)\)")

    def __init__(self, desktop, scale=1):
        self.desktop = desktop
        self.scale = scale
        self.process = None
        self.window = None
        self.runtime = None
        self.info_tool = None
        self.restarts = 0

    def start(self, log_name=None):
        for tool in ("weston", "weston-debug"):
            if shutil.which(tool) is None:
                raise Skip(f"{tool} is not installed")
        # What the compositor tells its clients is read by a client of its
        # own: wayland-info (wayland-utils), or weston-info, which weston
        # shipped up to version 10.
        self.info_tool = shutil.which("wayland-info") or shutil.which("weston-info")
        if self.info_tool is None:
            raise Skip("neither wayland-info (wayland-utils) nor weston-info is installed")
        desktop = self.desktop
        log_name = log_name or f"{desktop.name}-weston"
        if self.runtime is None:
            self.runtime = os.path.join(desktop.workdir, "wayland")
            os.mkdir(self.runtime, 0o700)
        config = os.path.join(desktop.workdir, "weston.ini")
        with open(config, "w") as out:
            out.write(self.CONFIG)
        env = dict(desktop.env, XDG_RUNTIME_DIR=self.runtime)
        env.pop("WAYLAND_DISPLAY", None)
        width, height = self.OUTPUT_SIZE
        # The pixman renderer needs no OpenGL of the X server; --debug lets
        # weston-debug read the scene graph.
        self.process = desktop.start_process(
            ["weston", "--backend=x11-backend.so", "--use-pixman", f"--socket={self.SOCKET}",
             f"--config={config}", f"--width={width}", f"--height={height}", f"--scale={self.scale}", "--debug"],
            log_name, env)
        socket = os.path.join(self.runtime, self.SOCKET)
        started = desktop.wait_until(
            lambda: self.process.poll() is not None or (os.path.exists(socket) and self._weston_window()), 30)
        check(started and self.process.poll() is None, f"weston did not start (see {log_name}.log)")
        self.window = self._weston_window()
        check(desktop.wait_until(lambda: self.window.get_attributes().map_state == X.IsViewable, 10),
              "weston's window did not map")
        self._bring_pointer_in()

    def restart(self, scale=None):
        """Ends weston and starts a new one on the same socket, in the same
        runtime folder, as a desktop restarts its compositor: the clients
        find it where they found the last one. With `scale`, the new one's
        output has that scale."""
        desktop = self.desktop
        old = self.window
        desktop.stop(self.process)
        check(desktop.wait_until(lambda: self._weston_window() is None or self._weston_window().id != old.id, 10),
              "weston's window stayed after weston ended")
        self.restarts += 1
        if scale is not None:
            self.scale = scale
        self.start(f"{desktop.name}-weston-{self.restarts + 1}")

    def _bring_pointer_in(self):
        """Brings the X pointer into weston's window from outside, so that
        weston's pointer stands where the X pointer is.

        weston's X11 back end moves its pointer by the difference between
        one motion event and the last, and takes the pointer's place as it
        is only from an EnterNotify. Its window maps under the X pointer
        (the middle of the screen), and after the start weston's pointer
        stands at the output's corner all the same: every later move lands
        off by that much, or less where a move was cut short at the edge of
        the output, and a click meant for the program goes to the desktop
        or to another spot of the window. A crossing from outside once the
        shell is up puts both in one place, and they stay together: weston
        hears every move inside its window and takes the place anew at each
        entry."""
        desktop = self.desktop
        # The desktop is up once the shell has put up its background.
        check(desktop.wait_until(lambda: any(v.startswith("background") for v in self._surfaces()), 10),
              "weston's shell put up no background")
        root = desktop.root.get_geometry()
        place = self.window.translate_coords(desktop.root, 0, 0)
        left, top = -place.x, -place.y
        width, height = self.OUTPUT_SIZE
        outside = (root.width - 1, root.height - 1)
        check(not (left <= outside[0] < left + width * self.scale and top <= outside[1] < top + height * self.scale),
              "weston's window covers the whole screen: no way to bring the pointer in")
        inside = (left + width * self.scale // 2, top + height * self.scale // 2)
        for x, y in (outside, inside):
            xtest.fake_input(desktop.display, X.MotionNotify, x=x, y=y)
            desktop.display.sync()
        check(desktop.wait_until(lambda: self.pointer_at(width // 2, height // 2), 5),
              "weston's pointer did not come to where the X pointer entered its window")

    def _surfaces(self):
        """What the scene graph says of each view: the text after its role."""
        graph = self._ask(["weston-debug", "scene-graph"])
        return re.findall(r"\tView \d+ \(role [^,]*, PID \d+, surface ID \d+, (.*)$", graph, re.MULTILINE)

    def pointer_at(self, x, y, pid=None):
        """Whether weston's pointer lies at (x, y) of its output: whether the
        cursor's picture covers that point (the cursor is drawn around its hot
        spot). With `pid`, the cursor must be that client's: the pointer is on
        its window, and the client has answered the pointer's entry by setting
        its cursor."""
        graph = self._ask(["weston-debug", "scene-graph"])
        for found in self.CURSOR.finditer(graph):
            x0, y0, x1, y1 = (int(v) for v in found.group(2, 3, 4, 5))
            if (pid is None or int(found.group(1)) == pid) and x0 <= x < x1 and y0 <= y < y1:
                return True
        return False

    def _weston_window(self):
        return self.desktop.window_titled("Weston Compositor")

    def client_env(self):
        """The environment of a Wayland-only session: no X display at all."""
        return wayland_only_env(self.desktop, self.SOCKET, self.runtime)

    def _ask(self, command):
        env = dict(os.environ, WAYLAND_DISPLAY=self.SOCKET, XDG_RUNTIME_DIR=self.runtime)
        done = subprocess.run(command, env=env, capture_output=True, text=True, timeout=10)
        check(done.returncode == 0, f"{command[0]} failed: {done.stderr.strip()}")
        return done.stdout

    def views(self):
        """The top-level windows weston shows, from its scene graph."""
        views = []
        lines = self._ask(["weston-debug", "scene-graph"]).splitlines()
        for i, line in enumerate(lines):
            found = self.VIEW.match(line)
            if not found:
                continue
            position = opaque = None
            for detail in lines[i + 1 : i + 4]:
                area = self.AREA.search(detail)
                if area and "position:" in detail:
                    position = tuple(int(v) for v in area.groups())
                elif area and "[opaque:" in detail:
                    opaque = tuple(int(v) for v in area.groups())
            views.append(View(int(found.group(1)), found.group(2), found.group(3), position, opaque))
        return views

    def view_of(self, instance, title=None):
        """The program's window in the scene graph (the one with `title`), or a failure."""
        for view in self.views():
            if view.pid == instance.pid and (title is None or view.title == title):
                return view
        raise Failure(f"weston shows no window of the program{f' titled {title!r}' if title else ''}")

    def place(self, instance, title, timeout):
        """Waits for the program's window on weston and notes where it lies."""
        deadline = time.monotonic() + timeout
        while True:
            if not instance.alive():
                output = instance.output()
                if 'platform plugin "wayland"' in output:
                    raise Skip("Qt's wayland platform plugin is not installed (qt6-wayland)")
                raise Failure(f"the program ended with code {instance.process.poll()} before its window showed")
            found = [v for v in self.views()
                     if v.pid == instance.pid and v.title == title and (v.opaque or instance.frame_offset)]
            if found:
                break
            check(time.monotonic() < deadline, f'no window "{title}" showed on weston within {timeout} s')
            time.sleep(0.05)
        view = found[0]
        instance.window = self.window
        s = self.scale
        if view.opaque:
            x0, y0, x1, y1 = view.opaque
            instance.frame_offset = (x0 - view.position[0], y0 - view.position[1])
            instance.origin = (x0 * s, y0 * s)
            instance.size = ((x1 - x0) * s, (y1 - y0) * s)
        else:
            # A window put up anew (after a minimise, a reconnect) tells weston of no
            # opaque area; its frame is the one it had.
            dx, dy = instance.frame_offset
            instance.origin = ((view.position[0] + dx) * s, (view.position[1] + dy) * s)

    def close_box(self, instance):
        """Where the close box of the window's title bar lies, in weston's window."""
        return self.title_boxes(instance)["close"]

    def title_boxes(self, instance):
        """Where the boxes of the title bar that Qt draws lie, in weston's
        window: close at the right, then maximise and minimise, 18 pixels
        wide with 5 between them."""
        x0, y0, x1, y1 = self.view_of(instance).position
        return {"close": (x1 - 17, y0 + 15), "maximise": (x1 - 40, y0 + 15), "minimise": (x1 - 63, y0 + 15)}

    def keyboard_repeat(self):
        """The key repeat weston tells its clients: (rate per second, delay in ms)."""
        info = self._ask([self.info_tool])
        rate = re.search(r"keyboard repeat rate: (\d+)", info)
        delay = re.search(r"keyboard repeat delay: (\d+)", info)
        check(rate and delay, f"{os.path.basename(self.info_tool)} shows no key repeat")
        return int(rate.group(1)), int(delay.group(1))



class KWin:
    """kwin_wayland, KDE's compositor, in a window of the desktop's X server
    (its X11 back end), with one output of OUTPUT_SIZE pixels at `scale`,
    fractions included, and the Breeze frames a Plasma desktop draws. The
    scale is the output's in kwin's own store of output settings
    (kwinoutputconfig.json), as Plasma's display settings leave it; kwin's
    --scale option only scales its window. New windows go to the output's
    top-left corner (Placement=ZeroCornered).

    /usr/bin/kwin_wayland carries a file capability, which a container may
    refuse to run: a plain copy of it runs. Its window on the X server holds
    the output pixel for pixel."""

    SOCKET = "kx-e2e-kwin"
    OUTPUT_SIZE = (1600, 1000)
    TITLE = "KDE Wayland Compositor"

    def __init__(self, desktop, scale=1):
        self.desktop = desktop
        self.scale = scale
        self.process = None
        self.window = None
        self.runtime = None

    def start(self):
        for tool in ("kwin_wayland", "dbus-run-session", "wayland-info"):
            if shutil.which(tool) is None:
                raise Skip(f"{tool} is not installed (kwin-wayland, dbus-daemon, wayland-utils)")
        desktop = self.desktop
        folder = os.path.join(desktop.workdir, "kwin")
        self.runtime = os.path.join(folder, "runtime")
        config = os.path.join(folder, "home", ".config")
        os.makedirs(config)
        os.mkdir(self.runtime, 0o700)
        binary = os.path.join(folder, "kwin_wayland")
        shutil.copy(shutil.which("kwin_wayland"), binary)
        width, height = self.OUTPUT_SIZE
        outputs = [
            {"name": "outputs", "data": [{"connectorName": "X11-0", "scale": self.scale,
                                          "mode": {"width": width, "height": height, "refreshRate": 60000}}]},
            {"name": "setups", "data": [{"lidClosed": False, "outputs": [
                {"enabled": True, "outputIndex": 0, "position": {"x": 0, "y": 0}, "priority": 0}]}]},
        ]
        with open(os.path.join(config, "kwinoutputconfig.json"), "w") as out:
            json.dump(outputs, out)
        with open(os.path.join(config, "kwinrc"), "w") as out:
            out.write("[Windows]\nPlacement=ZeroCornered\n")
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": os.path.dirname(config),
               "XDG_RUNTIME_DIR": self.runtime, "DISPLAY": desktop.display_name,
               "XAUTHORITY": desktop.env["XAUTHORITY"]}
        log_name = f"{desktop.name}-kwin"
        self.process = desktop.start_process(
            ["dbus-run-session", "--", binary, "--x11-display", desktop.display_name, "--width", str(width),
             "--height", str(height), "--socket", self.SOCKET], log_name, env)
        info = None

        def up():
            nonlocal info
            if self.process.poll() is not None:
                return True
            done = subprocess.run(["wayland-info"], env=self.client_env(), capture_output=True, text=True,
                                  timeout=10)
            info = done.stdout if done.returncode == 0 else None
            return info is not None and self._kwin_window() is not None

        if not desktop.wait_until(up, 30) or self.process.poll() is not None:
            raise Skip(f"kwin_wayland could not start here (see {log_name}.log)")
        self.window = self._kwin_window()
        logical = re.search(r"logical_width: (\d+), logical_height: (\d+)", info)
        expected = (round(width / self.scale), round(height / self.scale))
        check(logical and (int(logical.group(1)), int(logical.group(2))) == expected,
              f"kwin's output is {logical.group(0) if logical else 'unknown'}, not {expected} at scale {self.scale}")
        return info

    def _kwin_window(self):
        return self.desktop.window_titled(self.TITLE)

    def client_env(self):
        """The environment of a program in a Wayland session of kwin's: no X display."""
        return wayland_only_env(self.desktop, self.SOCKET, self.runtime, QT_QPA_PLATFORM="wayland")


class Mutter:
    """mutter, GNOME's compositor, nested in a window of the desktop's X
    server, with the Xwayland it starts for X11 clients: the program runs
    with a GNOME session's environment (XDG_CURRENT_DESKTOP=GNOME,
    XDG_SESSION_TYPE=wayland, both WAYLAND_DISPLAY and the DISPLAY of
    Xwayland), as it would on a GNOME desktop.

    mutter starts Xwayland on the first free display number, which its log
    names. The program's windows are read from Xwayland as mutter manages
    them (_NET_CLIENT_LIST, _NET_WM_STATE, _NET_FRAME_EXTENTS); their pixels,
    frames included, from mutter's window on the desktop's X server, where
    mutter's output lies 1:1. XTest on the desktop's server is the keyboard
    and mouse that mutter hands on. Stopping mutter by its PID ends its
    Xwayland too."""

    SOCKET = "kx-e2e-mutter"
    OUTPUT_SIZE = (1024, 640)
    X_DISPLAY = re.compile(r"Using public X11 display (:\d+)")

    def __init__(self, desktop, scale=None, features=(), output_size=None):
        """`scale`: the monitor's, as GNOME's display settings set it;
        `features`: mutter's experimental features turned on (for a
        fractional scale, GNOME's settings offer one only with
        scale-monitor-framebuffer). mutter's window then holds the output at
        its logical size: the pixels there are not the monitor's."""
        self.desktop = desktop
        self.scale = scale
        self.features = tuple(features)
        if output_size:
            self.OUTPUT_SIZE = output_size
        self.process = None
        self.window = None  # mutter's window on the desktop's X server
        self.runtime = None
        self.x_display = None  # Xwayland's display name
        self.xauthority = None
        self.env = None  # mutter's environment
        self.bus_file = None  # where mutter's session bus address is written

    def start(self):
        for tool in ("mutter", "Xwayland", "dbus-run-session"):
            if shutil.which(tool) is None:
                raise Skip(f"{tool} is not installed")
        desktop = self.desktop
        # A desktop may start one mutter after another, each in a folder of its own.
        desktop.mutters = getattr(desktop, "mutters", 0) + 1
        suffix = "" if desktop.mutters == 1 else f"-{desktop.mutters}"
        self.runtime = os.path.join(desktop.workdir, f"mutter{suffix}")
        os.mkdir(self.runtime, 0o700)
        self.suffix = suffix
        log_name = f"{desktop.name}-mutter{suffix}"
        # A clean environment: no session of the user's leaks in. Settings
        # stay in memory, so no dconf file is written.
        env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": self.runtime,
            "DISPLAY": desktop.display_name,
            "XAUTHORITY": desktop.env["XAUTHORITY"],
            "XDG_RUNTIME_DIR": self.runtime,
            "MUTTER_DEBUG_DUMMY_MODE_SPECS": "x".join(str(v) for v in self.OUTPUT_SIZE),
        }
        if self.scale is not None:
            env["MUTTER_DEBUG_DUMMY_MONITOR_SCALES"] = str(self.scale)
        if self.features:
            env["MUTTER_DEBUG_EXPERIMENTAL_FEATURES"] = ",".join(self.features)
        # The session bus is the one GNOME's settings daemon joins below.
        bus_file = os.path.join(self.runtime, "session-bus")
        self.process = desktop.start_process(
            ["dbus-run-session", "--", "sh", "-c", 'printf %s "$DBUS_SESSION_BUS_ADDRESS" > "$0" && exec "$@"',
             bus_file, "mutter", "--nested", "--wayland", f"--wayland-display={self.SOCKET}"],
            log_name, env)
        self.env = env
        self.bus_file = bus_file
        log_path = desktop.log_path(log_name)

        def up():
            if self.process.poll() is not None:
                return True
            with open(log_path, encoding="utf-8", errors="replace") as log:
                found = self.X_DISPLAY.search(log.read())
            self.x_display = found.group(1) if found else None
            auth = glob.glob(os.path.join(glob.escape(self.runtime), ".mutter-Xwaylandauth.*"))
            self.xauthority = auth[0] if auth else None
            return bool(self.x_display and self.xauthority and os.path.exists(os.path.join(self.runtime, self.SOCKET))
                        and self._mutter_window())

        check(desktop.wait_until(up, 30) and self.process.poll() is None,
              f"mutter did not start (see {log_name}.log)")
        self.window = self._mutter_window()
        check(desktop.wait_until(lambda: self.window.get_attributes().map_state == X.IsViewable, 10),
              "mutter's window did not map")
        # Xwayland is up once it answers.
        self._connect_xwayland(30).close()
        if os.access("/usr/libexec/mutter-x11-frames", os.X_OK):
            self._start_settings_daemon()
        self._bring_pointer_in()

    def _start_settings_daemon(self):
        """GNOME's X settings daemon, as a GNOME session starts it once
        Xwayland is up: it hands GNOME's settings on to X11 clients as
        XSETTINGS. From mutter 44 on, the frames of X11 windows are a GTK 4
        client of Xwayland (mutter-x11-frames), whose title bar buttons
        follow Gtk/DecorationLayout there, which the daemon takes from
        org.gnome.desktop.wm.preferences button-layout ('appmenu:close' by
        GNOME's default). Without it GTK puts up its own default, a
        minimise box beside the close box.

        mutter 43 draws its frames itself, from that setting in GSettings,
        and gets no daemon: with the daemon's connection to Xwayland open,
        it left the program's new window unmanaged in 3 of 6 runs (none of
        3 without), the fault that xwayland() and launch() work around."""
        daemon = next((path for path in ("/usr/libexec/gsd-xsettings", "/usr/lib/gnome-settings-daemon/gsd-xsettings")
                       if os.access(path, os.X_OK)), None)
        if daemon is None:
            raise Skip("GNOME's settings daemon is not installed (gnome-settings-daemon)")
        desktop = self.desktop
        with open(self.bus_file, encoding="utf-8") as bus:
            address = bus.read()
        env = dict(self.env, DISPLAY=self.x_display, XAUTHORITY=self.xauthority, WAYLAND_DISPLAY=self.SOCKET,
                   DBUS_SESSION_BUS_ADDRESS=address, XDG_CURRENT_DESKTOP="GNOME", XDG_SESSION_TYPE="wayland")
        log_name = f"{desktop.name}-gsd-xsettings{self.suffix}"
        process = desktop.start_process([daemon], log_name, env)

        def managed():
            check(process.poll() is None, f"GNOME's settings daemon ended (see {log_name}.log)")
            with self.xwayland() as d:
                return d.get_selection_owner(d.intern_atom("_XSETTINGS_S0")) != X.NONE

        check(desktop.wait_until(managed, 20), f"GNOME's settings daemon offered no X settings (see {log_name}.log)")

    @contextlib.contextmanager
    def xwayland(self):
        """A connection to Xwayland for one look. None is kept open: mutter
        leaves X11 windows unmapped that are made while a connection opened
        before them is still open, so each look has a connection of its own."""
        connection = self._connect_xwayland(10)
        try:
            yield connection
        finally:
            connection.close()

    def _mutter_window(self):
        size = self.OUTPUT_SIZE
        if self.scale is not None and "scale-monitor-framebuffer" in self.features:
            size = tuple(round(c / self.scale) for c in size)
        for window in self.desktop.root.query_tree().children:
            geometry = window.get_geometry()
            # mutter takes the nearest scale that gives its output a whole
            # number of logical pixels.
            if abs(geometry.width - size[0]) <= 2 and abs(geometry.height - size[1]) <= 2:
                return window
        return None

    def _connect_xwayland(self, timeout):
        """A connection to Xwayland, which answers once it is up. It speaks
        the core protocol only: python-xlib's set-up of the extensions fails
        on a second server that numbers their events otherwise."""
        deadline = time.monotonic() + timeout
        outer = os.environ.get("XAUTHORITY")
        extensions = xext.__extensions__
        while True:
            os.environ["XAUTHORITY"] = self.xauthority
            xext.__extensions__ = []
            try:
                return xdisplay.Display(self.x_display)
            except Exception as error:  # not up yet
                check(time.monotonic() < deadline, f"Xwayland on {self.x_display} did not answer: {error}")
                time.sleep(0.2)
            finally:
                xext.__extensions__ = extensions
                if outer is None:
                    os.environ.pop("XAUTHORITY", None)
                else:
                    os.environ["XAUTHORITY"] = outer

    def _bring_pointer_in(self):
        """mutter takes the pointer's place only as the pointer enters its
        window: a crossing from outside puts its pointer where the X one is."""
        desktop = self.desktop
        root = desktop.root.get_geometry()
        width, height = self.OUTPUT_SIZE
        for x, y in ((root.width - 1, root.height - 1), (width // 2, height // 2)):
            xtest.fake_input(desktop.display, X.MotionNotify, x=x, y=y)
            desktop.display.sync()
            time.sleep(0.1)

    def client_env(self):
        """The environment of a program in a GNOME session on Wayland."""
        env = dict(self.desktop.env, DISPLAY=self.x_display, XAUTHORITY=self.xauthority,
                   WAYLAND_DISPLAY=self.SOCKET, XDG_RUNTIME_DIR=self.runtime, XDG_CURRENT_DESKTOP="GNOME",
                   XDG_SESSION_DESKTOP="gnome", XDG_SESSION_TYPE="wayland")
        env.pop("QT_QPA_PLATFORM", None)
        return env

    def launch(self, arguments=(), timeout=30, attempts=3):
        """Starts the program in the GNOME session and waits for its window;
        it becomes the desktop's worked copy, with its window on Xwayland as
        `client`.

        Now and then mutter leaves a new X11 window unmanaged for good when
        it is made while a look at Xwayland is open (see xwayland()). The
        program has then made and mapped its window and waits; that copy is
        ended and another one started, `attempts` times at most."""
        desktop = self.desktop
        cwd = os.path.join(desktop.workdir, "cwd")
        os.makedirs(cwd, exist_ok=True)
        for attempt in range(attempts):
            desktop.launches += 1
            log_name = f"{desktop.name}-program-{desktop.launches}"
            process = desktop.start_process([desktop.program, *arguments], log_name, self.client_env(), cwd)
            instance = Instance(process, desktop.log_path(log_name))
            deadline = time.monotonic() + timeout / attempts
            found = []
            while not found and time.monotonic() < deadline:
                check(instance.alive(), f"the program ended with code {process.poll()} before its window showed")
                time.sleep(0.25)
                found = [w for w, title in self.client_windows(instance.pid) if title == MAIN_TITLE]
            if found:
                break
            desktop.stop(process)
        check(found, f'no window "{MAIN_TITLE}" showed on mutter in {attempts} starts within {timeout} s')
        desktop.instances.append(instance)
        instance.client = found[0]
        instance.window = self.window
        desktop.app = instance
        self.wait_for_frame(instance.client, timeout)
        x, y = BARE_BACKGROUND

        def drawn():
            # Where the window lies is read again at each look: it moves
            # once mutter has put it into its frame.
            left, top, width, height = self.place_of(instance.client)
            instance.origin = (left, top)
            instance.size = (width, height)
            return is_grey(desktop.grab(area=(x, y, x + 1, y + 1)).pixel(x, y), tolerance=0)

        check(desktop.wait_until(drawn, timeout), f"the window was not drawn within {timeout} s")
        return instance

    def wait_for_frame(self, wid, timeout=10):
        """Waits until mutter has put a window into its frame. From mutter 44
        on, a frame is a window of mutter-x11-frames, a client of its own:
        mutter lists the new window before that client has made its frame,
        and the window moves into it a moment later."""
        def framed():
            with self.xwayland() as d:
                window = d.create_resource_object("window", wid)
                extents = window.get_full_property(d.intern_atom("_NET_FRAME_EXTENTS"), Xatom.CARDINAL)
                if not extents or extents.value[2] == 0:
                    return False
                parent = window.query_tree().parent
                return parent != d.screen().root
        check(self.desktop.wait_until(framed, timeout), f"mutter put window {wid:#x} into no frame within {timeout} s")

    # ---- windows as mutter manages them ----

    def client_windows(self, pid=None):
        """The windows of a process (of any, without `pid`) that mutter
        manages, as (window id, title), oldest first."""
        found = []
        with self.xwayland() as d:
            listed = d.screen().root.get_full_property(d.intern_atom("_NET_CLIENT_LIST"), Xatom.WINDOW)
            for wid in (listed.value if listed else []):
                window = d.create_resource_object("window", wid)
                try:
                    owner = window.get_full_property(d.intern_atom("_NET_WM_PID"), Xatom.CARDINAL)
                    if pid is None or (owner is not None and owner.value[0] == pid):
                        found.append((wid, xsession.title_of(d, window)))
                except xerror.XError:
                    continue
        return found

    def window_class(self, wid):
        with self.xwayland() as d:
            return (d.create_resource_object("window", wid).get_wm_class() or ("",))[0]

    def place_of(self, wid):
        """Where a client window lies in mutter's output: (x, y, width, height)."""
        with self.xwayland() as d:
            window = d.create_resource_object("window", wid)
            geometry = window.get_geometry()
            corner = window.translate_coords(d.screen().root, 0, 0)
            return -corner.x, -corner.y, geometry.width, geometry.height

    def frame_of(self, wid):
        """The window with its frame in mutter's output: (x0, y0, x1, y1), and
        the height of the frame's title bar."""
        with self.xwayland() as d:
            window = d.create_resource_object("window", wid)
            extents = window.get_full_property(d.intern_atom("_NET_FRAME_EXTENTS"), Xatom.CARDINAL)
        left, right, top, bottom = extents.value if extents else (0, 0, 0, 0)
        x, y, width, height = self.place_of(wid)
        return (x - left, y - top, x + width + right, y + height + bottom), top

    def _atoms(self, wid, name):
        with self.xwayland() as d:
            prop = d.create_resource_object("window", wid).get_full_property(d.intern_atom(name), Xatom.ATOM)
            return {d.get_atom_name(atom) for atom in (prop.value if prop else [])}

    def state_of(self, wid):
        """The atoms of _NET_WM_STATE by name."""
        return self._atoms(wid, "_NET_WM_STATE")

    def allowed_actions(self, wid):
        """What mutter lets the user do with a window (_NET_WM_ALLOWED_ACTIONS), by name."""
        return self._atoms(wid, "_NET_WM_ALLOWED_ACTIONS")

    def title_of(self, wid):
        with self.xwayland() as d:
            return xsession.title_of(d, d.create_resource_object("window", wid))

    def ask_maximize(self, wid, maximize=True):
        """Asks mutter to maximise a window (or to restore it), as a task
        bar's or a window menu's maximise does (_NET_WM_STATE, both
        directions)."""
        with self.xwayland() as d:
            atom = d.intern_atom
            message = xevent.ClientMessage(
                window=d.create_resource_object("window", wid), client_type=atom("_NET_WM_STATE"),
                data=(32, [1 if maximize else 0, atom("_NET_WM_STATE_MAXIMIZED_VERT"),
                           atom("_NET_WM_STATE_MAXIMIZED_HORZ"), 1, 0]))
            d.screen().root.send_event(message, event_mask=X.SubstructureRedirectMask | X.SubstructureNotifyMask)
            d.sync()

    def close(self, wid):
        """Asks a window to close, as mutter's close box does."""
        with self.xwayland() as d:
            window = d.create_resource_object("window", wid)
            message = xevent.ClientMessage(
                window=window, client_type=d.intern_atom("WM_PROTOCOLS"),
                data=(32, [d.intern_atom("WM_DELETE_WINDOW"), X.CurrentTime, 0, 0, 0]))
            window.send_event(message, event_mask=0)
            d.sync()

def run(scenario, start_program=True, wayland=False, screen_size=None):
    """Runs one scenario: `scenario(desktop)`; argv: program, artifact folder.
    With `wayland` the program runs on weston (see Weston). `screen_size`
    is the X server's screen, as Xvfb takes it ("2560x1400x24")."""
    if len(sys.argv) != 3:
        print(f"usage: {sys.argv[0]} <program> <artifact folder>", file=sys.stderr)
        sys.exit(2)
    program, artifacts = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    name = os.path.splitext(os.path.basename(sys.argv[0]))[0]
    try:
        with Desktop(program, artifacts, name, start_program, wayland, screen_size) as desktop:
            scenario(desktop)
    except Skip as reason:
        print(f"SKIP: {reason}")
        sys.exit(SKIP)
    except Failure as failure:
        print(f"FAIL: {failure}")
        print(f"screenshots and logs: {artifacts}")
        sys.exit(1)
    except Exception:
        traceback.print_exc()
        print(f"screenshots and logs: {artifacts}")
        sys.exit(1)
    print("PASS")

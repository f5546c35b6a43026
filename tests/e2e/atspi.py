# SPDX-License-Identifier: GPL-3.0-or-later
"""A private accessibility bus beside a private X server, for what a screen
reader gets from the program: a D-Bus session bus of its own (dbus-daemon),
from which the AT-SPI bus and its registry start on demand, and the program
started with Qt's bridge always on. pyatspi reads the tree and hears the
events the way Orca does; Orca itself can run on the same bus.

The AT-SPI bus launcher daemonises itself, so it is no child of ours: the
processes of the session are found by its runtime folder in their
environment and ended by their ids."""

import json
import os
import re
import shutil
import signal
import subprocess
import sys
import time

from harness import Skip
from xsession import Failure, check


def pyatspi_module():
    """pyatspi, imported once the session bus is in the environment."""
    try:
        import pyatspi  # noqa: WPS433 - the bus address must be set first
    except ImportError:
        raise Skip("python3-pyatspi is not installed") from None
    return pyatspi


def spoken_time(shown):
    """A time text as the program speaks it: 00:01:89 is "1.89 seconds"."""
    minutes, seconds, hundredths = shown.split(":")
    text = f"{int(seconds)}.{hundredths} seconds"
    if int(minutes) == 0:
        return text
    return f"{int(minutes)} minute{'s' if int(minutes) != 1 else ''} {text}"


def on_bus(desktop):
    """Starts the accessibility bus beside the desktop's X server and puts it
    in the environment of the programs the desktop launches."""
    bus = AccessibilityBus(desktop.workdir, desktop.log_path(f"{desktop.name}-dbus")).start()
    desktop.env.update(bus.env())
    return bus


class AccessibilityBus:
    """A D-Bus session with the AT-SPI bus on it, under `workdir`."""

    def __init__(self, workdir, log_path=None):
        self.runtime = os.path.join(workdir, "a11y-runtime")
        self.home = os.path.join(workdir, "a11y-home")
        self.log_path = log_path
        self.daemon = None
        self.address = None

    def start(self):
        if shutil.which("dbus-daemon") is None:
            raise Skip("dbus-daemon is not installed")
        if not os.path.exists("/usr/libexec/at-spi-bus-launcher"):
            raise Skip("at-spi2-core is not installed")
        for folder in (self.runtime, self.home):
            os.makedirs(folder, mode=0o700, exist_ok=True)
        env = dict(os.environ, XDG_RUNTIME_DIR=self.runtime, HOME=self.home)
        log = open(self.log_path, "wb") if self.log_path else subprocess.DEVNULL
        self.daemon = subprocess.Popen(
            ["dbus-daemon", "--session", "--nofork", "--print-address=1"], env=env, stdout=subprocess.PIPE,
            stderr=log, start_new_session=True)
        if log is not subprocess.DEVNULL:
            log.close()
        line = self.daemon.stdout.readline().decode().strip()
        if not line:
            self.stop()
            raise Skip("the D-Bus session bus did not start")
        self.address = line
        # pyatspi and everything started from here find the bus through the environment.
        for name, value in self.env().items():
            os.environ[name] = value
        return self

    def env(self):
        """What a process on this bus needs in its environment."""
        return {
            "DBUS_SESSION_BUS_ADDRESS": self.address,
            "XDG_RUNTIME_DIR": self.runtime,
            "HOME": self.home,
            "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
            "NO_AT_BRIDGE": "0",
            "GTK_A11Y": "atspi",
        }

    def session_processes(self):
        """Ids of the processes started on this bus, ours or daemonised."""
        marker = f"XDG_RUNTIME_DIR={self.runtime}".encode()
        found = []
        for entry in os.listdir("/proc"):
            if not entry.isdigit() or int(entry) == os.getpid():
                continue
            try:
                with open(f"/proc/{entry}/environ", "rb") as environ:
                    if marker in environ.read().split(b"\0"):
                        found.append(int(entry))
            except OSError:
                continue
        return found

    def stop(self):
        for pid in self.session_processes():
            if self.daemon and pid == self.daemon.pid:
                continue
            try:
                os.kill(pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
        if self.daemon and self.daemon.poll() is None:
            os.killpg(self.daemon.pid, signal.SIGTERM)
            try:
                self.daemon.wait(3)
            except subprocess.TimeoutExpired:
                os.killpg(self.daemon.pid, signal.SIGKILL)
        self.daemon = None


def pump(seconds=0.0):
    """Lets the events that reached us be delivered, for `seconds` or once."""
    from gi.repository import GLib

    context = GLib.MainContext.default()
    deadline = time.monotonic() + seconds
    while True:
        while context.iteration(False):
            pass
        if time.monotonic() >= deadline:
            return
        time.sleep(0.01)


def find_application(pyatspi, name, timeout=10):
    """The program's application object on the bus, once it registered."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for index in range(desktop.childCount):
            app = desktop.getChildAtIndex(index)
            if app is not None and app.name == name:
                return app
        pump(0.2)
    raise Failure(f"no application {name!r} on the accessibility bus")


def window_of(app, title_start):
    for index in range(app.childCount):
        child = app.getChildAtIndex(index)
        if child is not None and child.name.startswith(title_start):
            return child
    raise Failure(f"no window titled {title_start!r}: {[c.name for c in app]}")


def children(node):
    """(name, role, node) of each child. The role is AT-SPI's number
    (pyatspi.ROLE_...): its name differs between releases, as at-spi2-core
    2.56 calls a push button "button"."""
    found = []
    for index in range(node.childCount):
        child = node.getChildAtIndex(index)
        if child is not None:
            found.append((child.name, child.getRole(), child))
    return found


def named(window, start):
    """(name, role name, node) of the window's child whose name starts with `start`."""
    for name, role, node in children(window):
        if name.startswith(start):
            return name, role, node
    raise Failure(f"nothing named {start!r} in the window: {[n for n, _, _ in children(window)]}")


def action_names(node):
    try:
        action = node.queryAction()
    except NotImplementedError:
        return []
    return [action.getName(index) for index in range(action.nActions)]


def press(node, name="Press"):
    action = node.queryAction()
    for index in range(action.nActions):
        if action.getName(index) == name:
            return action.doAction(index)
    raise Failure(f"{node.name!r} has no action {name!r}")


class EventLog:
    """The events of the program heard on the bus, as (type, source name,
    source role by number, detail1, any_data) in the order they came."""

    TYPES = ("object:property-change", "object:state-changed", "object:children-changed",
             "object:selection-changed", "object:text-changed", "object:active-descendant-changed",
             "object:announcement")

    def __init__(self, pyatspi, app_name):
        self.pyatspi = pyatspi
        self.app_name = app_name
        self.events = []
        pyatspi.Registry.registerEventListener(self._heard, *self.TYPES)

    def _heard(self, event):
        try:
            app = event.host_application.name if event.host_application else ""
            if app != self.app_name:
                return
            self.events.append((event.type, event.source.name, event.source.getRole(), event.detail1,
                                event.any_data))
        except Exception:  # a source gone by the time we ask
            self.events.append((event.type, None, None, None, None))

    def take(self, settle=0.5):
        pump(settle)
        taken, self.events = self.events, []
        return taken

    def close(self):
        self.pyatspi.Registry.deregisterEventListener(self._heard, *self.TYPES)


class Orca:
    """Orca on the bus, without sound: every utterance is still written to
    its debug log as a SPEECH OUTPUT line. Key echo is off, or a held space
    bar drowns the log, and the log is written line by line."""

    SPEECH = re.compile(r"SPEECH OUTPUT: '(.*)' ?\{")

    def __init__(self, desktop):
        if shutil.which("orca") is None:
            raise Skip("orca is not installed")
        self.desktop = desktop
        self.prefs = os.path.join(desktop.workdir, "orca-prefs")
        self.log = os.path.join(desktop.artifacts, f"{desktop.name}-orca-debug.log")
        self.process = None
        self.read = 0

    def start(self, timeout=20):
        os.makedirs(self.prefs, exist_ok=True)
        quiet = {"enableKeyEcho": False, "enableEchoByCharacter": False, "enableEchoByWord": False,
                 "profile": ["Default", "default"]}
        with open(os.path.join(self.prefs, "user-settings.conf"), "w") as settings:
            json.dump({"general": quiet, "pronunciations": {}, "keybindings": {}, "profiles": {"default": quiet}},
                      settings)
        with open(os.path.join(self.prefs, "orca-customizations.py"), "w") as custom:
            custom.write("from orca import debug\n"
                         "if debug.debugFile:\n    debug.debugFile.reconfigure(line_buffering=True)\n")
        if os.path.exists(self.log):
            os.remove(self.log)
        env = dict(self.desktop.env, SPEECHD_CMD="no-speech-dispatcher")
        self.process = self.desktop.start_process(["orca", "-u", self.prefs, "--debug-file", self.log],
                                                  f"{self.desktop.name}-orca", env)
        if not self.desktop.wait_until(lambda: "Screen reader on." in self.spoken_all(), timeout):
            raise Failure("Orca did not start")
        return self

    def spoken_all(self):
        try:
            with open(self.log, encoding="utf-8", errors="replace") as log:
                return [match.group(1) for match in map(self.SPEECH.search, log) if match]
        except FileNotFoundError:
            return []

    def spoken(self, settle=0.5):
        """What Orca said since the last call."""
        time.sleep(settle)
        lines = self.spoken_all()
        new, self.read = lines[self.read:], len(lines)
        return new

    def wait_for(self, text, timeout=10):
        """Waits until Orca says something that contains `text`; returns all it said till then."""
        heard = []
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            heard += self.spoken(0.1)
            if any(text in line for line in heard):
                return heard
        raise Failure(f"Orca did not say {text!r}; it said {heard}")

    def stop(self):
        if self.process:
            self.desktop.stop(self.process)
            self.process = None


class StandInScreenReader:
    """screen_reader.py on the bus: a screen reader's keystroke listener that
    keeps its own commands (see there). What it heard is read from its
    output, one Heard per key. The bridge stamps what it hands the registry
    with its own clock, not the X server's, so keys are told apart by their
    order."""

    SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "screen_reader.py")

    class Heard:
        def __init__(self, line):
            verdict, kind, keysym, code, modifiers, stamp, *name = line.split(" ")
            self.kept = verdict == "kept"
            self.pressed = kind == "pressed"
            self.keysym = int(keysym, 16)
            self.code = int(code)
            self.modifiers = int(modifiers)
            self.stamp = int(stamp)
            self.name = " ".join(name)

        def __repr__(self):
            return f"{'kept' if self.kept else 'passed'} {'press' if self.pressed else 'release'} of {self.keysym:#x}"

    def __init__(self, desktop):
        self.desktop = desktop
        self.log_name = f"{desktop.name}-screen-reader"
        self.process = None

    def start(self, probe_key, probe_keysym, timeout=20):
        """Starts the stand-in and waits until keys reach it from the program:
        the bridge hands keys to the registry only once it knows of an event
        listener, so `probe_key` is tapped until the stand-in hears it."""
        self.process = self.desktop.start_process([sys.executable, self.SCRIPT], self.log_name, self.desktop.env)
        check(self.desktop.wait_until(lambda: self.process.poll() is not None or "listening" in self._lines(), timeout),
              "the stand-in screen reader did not start")
        check(self.process.poll() is None, f"the stand-in screen reader ended: {self._lines()}")
        deadline = time.monotonic() + timeout
        while True:
            since = len(self.heard())
            self.desktop.tap(probe_key)
            if self.desktop.wait_until(lambda: any(key.keysym == probe_keysym for key in self.heard()[since:]), 1):
                return self
            check(time.monotonic() < deadline,
                  f"no key reached the stand-in screen reader through the registry within {timeout} s")

    def _lines(self):
        try:
            with open(self.desktop.log_path(self.log_name), encoding="utf-8", errors="replace") as log:
                return log.read().splitlines()
        except FileNotFoundError:
            return []

    def heard(self):
        """Every key the stand-in heard, in order."""
        return [self.Heard(line) for line in self._lines() if line.startswith(("kept ", "passed "))]

    def heard_since(self, since, count, timeout=3):
        """The keys heard after the first `since`, once there are `count` of
        them (or what there is after `timeout`)."""
        self.desktop.wait_until(lambda: len(self.heard()) >= since + count, timeout)
        return self.heard()[since:]

    def stop(self):
        if self.process:
            self.desktop.stop(self.process)
            self.process = None

#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Keyboard layouts: Z and T are keys, not characters. For each layout, set
with setxkbmap on the X server while the program runs, the physical keys are
pressed by their key codes:

- the key that bears T opens the time query box: the same box, pixel for
  pixel, as T opened under the US layout, which reads "Time: 00:00:00";
- the key that bears Z starts a new session: the "POP" that a click on Pop
  put in the list of times is gone;
- where the layout puts another letter on the US Z key (German, French),
  that key does neither.

A Latin layout keeps its own letters (on a German keyboard Z is the key
labelled Z, where the US layout has Y); under Cyrillic and Greek the keys
keep the letter of the first Latin layout configured, or the US one where
none is. Skips where setxkbmap is missing."""

import shutil
import subprocess
import time

import harness
from harness import check

# (setxkbmap layouts, the US letter of the key that bears Z, the US letter
# of a key that must do nothing)
LAYOUTS = (
    ("us", "z", None),
    ("de", "y", "z"),
    ("fr", "w", "z"),
    ("ru", "z", None),
    ("gr", "z", None),
    # Russian active, German the first Latin layout: its Z, not the US one.
    ("ru,de", "y", "z"),
)

LIST_INK = 20


def set_layout(desktop, layouts):
    done = subprocess.run(["setxkbmap", "-display", desktop.display_name, "-layout", layouts],
                          env=desktop.env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    return done.returncode == 0, done.stdout.decode(errors="replace").strip()


def list_ink(desktop):
    return desktop.grab(area=harness.LIST_AREA).count(*harness.LIST_AREA, harness.is_ink)


class Keys:
    """The physical keys, found by their letters under the US layout."""

    def __init__(self, desktop):
        self.desktop = desktop
        self.codes = {name: desktop.keycode(name) for name in ("t", "z", "y", "w", "Return")}

    def tap(self, name):
        self.desktop.key_down_code(self.codes[name])
        time.sleep(0.02)
        self.desktop.key_up_code(self.codes[name])


def time_query_box(desktop, keys, label):
    """Presses T; returns the picture of the box that opens, once it is closed again."""
    keys.tap("t")
    check(desktop.wait_until(lambda: desktop.other_windows(), 5), f"{label}: the T key opened no box")
    (window, title), = desktop.other_windows()
    time.sleep(0.3)
    image = desktop.screenshot(f"{label}-time-query", window)
    red = image.count(0, 0, image.width, image.height, harness.is_red)
    check(red <= 20, f"{label}: the box {title!r} is an error box ({red} red pixels)")
    window.set_input_focus(harness.X.RevertToParent, harness.X.CurrentTime)
    desktop.display.sync()
    check(desktop.wait_until(lambda: desktop.has_focus(window), 5), f"{label}: the box took no keys")
    keys.tap("Return")
    check(desktop.wait_until(lambda: not desktop.other_windows(), 5), f"{label}: the box did not close on Return")
    desktop.take_focus()
    return image


def scenario(desktop):
    if shutil.which("setxkbmap") is None:
        raise harness.Skip("setxkbmap is not installed")
    loaded, output = set_layout(desktop, "us")
    if not loaded:
        raise harness.Skip(f"setxkbmap cannot load the US layout here: {output}")
    desktop.settle()
    keys = Keys(desktop)
    reference = None
    for layouts, z_key, idle_key in LAYOUTS:
        label = layouts.replace(",", "+")
        loaded, output = set_layout(desktop, layouts)
        check(loaded, f"setxkbmap -layout {layouts} failed: {output}")
        desktop.settle()

        desktop.click_button("Pop")
        check(desktop.wait_until(lambda: list_ink(desktop) > LIST_INK, 3), f"{label}: Pop put nothing in the list")
        if idle_key:
            keys.tap(idle_key)
            desktop.settle()
            time.sleep(0.2)
            check(list_ink(desktop) > LIST_INK,
                  f"{label}: the key with the US letter {idle_key.upper()} started a new session")
            check(not desktop.other_windows(), f"{label}: the key with the US letter {idle_key.upper()} opened a box")
        keys.tap(z_key)
        emptied = desktop.wait_until(lambda: list_ink(desktop) == 0, 3)
        desktop.screenshot(f"{label}-after-z")
        check(emptied, f"{label}: the Z key (US {z_key.upper()}) did not start a new session")
        check(desktop.title() == harness.COMMAND_TITLE, f"{label}: title {desktop.title()!r} after Z")

        box = time_query_box(desktop, keys, label)
        if reference is None:
            reference = box
        else:
            check((box.width, box.height, box.rgb) == (reference.width, reference.height, reference.rgb),
                  f"{label}: the T key opened another box than the time query under the US layout")
        print(f"{layouts}: Z and T act")
    check(desktop.program_alive(), "the program ended")


harness.run(scenario)

#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""A stand-in screen reader for consumed_keys.py, run as a process of its own
on the accessibility bus in the environment. It registers with the registry
as Orca does: listeners for events (the program's bridge hands keys to the
registry only while some event listener is registered) and a synchronous,
preemptive keystroke listener for every key under each of the 256 modifier
masks, which the registry matches exactly. It keeps its own commands, as a
screen reader does:

- Insert, its modifier, and Space pressed while Insert is down;
- Space pressed while Alt is down (Alt itself passes on).

The release of a kept press is kept too. Every other key passes on. The
listener answers at once: the bridge waits only so long for the registry
before it hands a key on all the same.

Each key it hears is written as a line to stdout:
    <kept|passed> <pressed|released> <keysym in hex> <key code> <modifiers> <time stamp> <key name>
and "listening" once it has registered."""

import sys

import pyatspi

INSERT = 0xFF63
SPACE = 0x20
ALTS = (0xFFE9, 0xFFEA)  # Alt_L, Alt_R
ALT_MASK = 1 << pyatspi.MODIFIER_ALT


class StandIn:
    def __init__(self):
        self.down = set()  # keysyms held, as the stand-in heard them
        self.kept_presses = set()  # key codes whose press was kept

    def keep(self, event):
        pressed = event.type == pyatspi.KEY_PRESSED_EVENT
        key = event.id
        if pressed:
            keep = key == INSERT or (
                key == SPACE and (INSERT in self.down or any(alt in self.down for alt in ALTS)
                                  or event.modifiers & ALT_MASK))
            self.down.add(key)
            if keep:
                self.kept_presses.add(event.hw_code)
        else:
            keep = event.hw_code in self.kept_presses
            self.kept_presses.discard(event.hw_code)
            self.down.discard(key)
        return keep

    def heard(self, event):
        keep = self.keep(event)
        kind = "pressed" if event.type == pyatspi.KEY_PRESSED_EVENT else "released"
        print(f"{'kept' if keep else 'passed'} {kind} {event.id:#x} {event.hw_code} {event.modifiers} "
              f"{event.timestamp} {event.event_string}", flush=True)
        return keep


def ignore(event):
    pass


def main():
    standin = StandIn()
    pyatspi.Registry.registerEventListener(ignore, "object:state-changed:focused", "window:activate")
    pyatspi.Registry.registerKeystrokeListener(
        standin.heard, mask=list(range(256)), kind=(pyatspi.KEY_PRESSED_EVENT, pyatspi.KEY_RELEASED_EVENT),
        synchronous=True, preemptive=True)
    print("listening", flush=True)
    pyatspi.Registry.start()
    return 0


if __name__ == "__main__":
    sys.exit(main())

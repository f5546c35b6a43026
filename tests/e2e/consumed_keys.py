#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Keys a screen reader keeps for itself never act and never move a time.
On a real AT-SPI bus, a stand-in screen reader (screen_reader.py) listens to
the keys through the registry as Orca does and keeps its commands: its
modifier Insert with Space (Insert+Space), and Space under Alt (Alt+Space,
Alt passed on). In a dozen solves one of these commands comes while the
clock runs, the stopping press some tenths of a second later. The clock
runs on through the command, and each stop is the time between the X
server's own stamps of the starting release and the stopping press, cut to
hundredths as the program shows it, on the screen, in the accessible clock
and in the list's new entry alike. In every third solve the program is
frozen for 0.3 s as the stopping press comes in, and handles it late. In the
last solves the stopping press comes only 50 to 150 ms after the command's
kept Space, the same key as it: it still counts from its own stamp."""

import os
import signal
import time

import atspi
import harness
from atspi import named
from harness import check

# Each solve: the command, its Space's press this long after the start (s),
# and the stopping press this long after that one.
SOLVES = (
    ("Insert+Space", 0.45, 0.50),
    ("Alt+Space", 0.30, 0.40),
    ("Insert+Space", 0.70, 0.35),
    ("Alt+Space", 0.55, 0.65),
    ("Insert+Space", 0.30, 0.60),
    ("Alt+Space", 0.80, 0.30),
    ("Insert+Space", 0.60, 0.45),
    ("Alt+Space", 0.40, 0.55),
    ("Insert+Space", 0.35, 0.70),
    ("Alt+Space", 0.65, 0.45),
    ("Insert+Space", 0.50, 0.30),
    ("Alt+Space", 0.45, 0.60),
    # The stop soon after the kept Space: the command's keys come closer.
    ("Alt+Space", 0.40, 0.05),
    ("Insert+Space", 0.35, 0.10),
    ("Insert+Space", 0.50, 0.05),
    ("Insert+Space", 0.45, 0.15),
    ("Insert+Space", 0.30, 0.075),
    ("Alt+Space", 0.40, 0.125),
)
MODIFIER = {"Insert+Space": "Insert", "Alt+Space": "Alt_L"}
KEYSYMS = {"Insert": 0xFF63, "Alt_L": 0xFFE9, "Shift_L": 0xFFE1}
SPACE = 0x20
# Whether the stand-in keeps the modifier's own press and release.
MODIFIER_KEPT = {"Insert+Space": True, "Alt+Space": False}
# Time between the keys of one command (s), at most; a quarter of the time
# to the stop where that is less, so that the command has ended before it.
KEY_GAP = 0.03
# A stop sooner than this after the command's Space is checked only once it
# has come: the checks that the command did nothing take longer (s).
CHECKED_BEFORE_STOP = 0.3
# Every this many solves the program is frozen this long (s) as the stopping
# press comes.
FROZEN_EVERY = 3
FROZEN_S = 0.3
# The bridge hands a key on after waiting this long for the registry (s): a
# check that the command did nothing comes after it.
BRIDGE_WAIT = 0.1


def clock_text(hundredths):
    return f"{hundredths // 6000:02d}:{hundredths // 100 % 60:02d}:{hundredths % 100:02d}"


def command(desktop, name, space_at, gap):
    """Sends the command, its Space pressed `space_at` seconds of server time
    after the start, its keys `gap` seconds apart; returns the server's stamps
    of its keys as (key name, pressed, stamp)."""
    modifier = MODIFIER[name]
    desktop.hold_until(space_at[0], space_at[1] - gap)
    keys = [(modifier, True, desktop.key_down(modifier))]
    desktop.hold_until(space_at[0], space_at[1])
    keys.append(("space", True, desktop.key_down("space")))
    desktop.hold_until(keys[-1][2], gap)
    keys.append(("space", False, desktop.key_up("space")))
    desktop.hold_until(keys[-1][2], gap)
    keys.append((modifier, False, desktop.key_up(modifier)))
    return keys


def check_kept(heard, number, name):
    """The stand-in heard the command's four keys in order, and kept the
    Space and, for Insert, the modifier too."""
    modifier = KEYSYMS[MODIFIER[name]]
    expected = [(modifier, True, MODIFIER_KEPT[name]), (SPACE, True, True), (SPACE, False, True),
                (modifier, False, MODIFIER_KEPT[name])]
    check([(key.keysym, key.pressed, key.kept) for key in heard] == expected,
          f"solve {number}: the stand-in heard {name} as {heard}")


def clock_runs(desktop):
    """Whether the clock on the screen moves on."""
    first = desktop.clock()
    return first is not None and desktop.wait_for_clock(lambda text: text != first, 1) not in (None, first)


def scenario(desktop):
    bus = atspi.on_bus(desktop)
    reader = None
    try:
        pyatspi = atspi.pyatspi_module()
        desktop.launch()
        desktop.take_focus()
        window = atspi.window_of(atspi.find_application(pyatspi, "kronolux"), harness.MAIN_TITLE)
        session_times = named(window, "Session times")[2]
        # Shift alone does nothing in the program.
        reader = atspi.StandInScreenReader(desktop).start("Shift_L", KEYSYMS["Shift_L"])

        wrong = []
        for number, (name, to_command, to_stop) in enumerate(SOLVES, 1):
            desktop.hold_till_green()
            start = desktop.key_up("space")
            check(desktop.wait_for_lamps("idle", 3), f"solve {number}: the lamps did not go idle on the release")
            # The lamps show that the program has the release's copy: the
            # stand-in has heard it.
            before_command = len(reader.heard())
            keys = command(desktop, name, (start, to_command), min(KEY_GAP, to_stop / 4))
            kept_space = keys[1][2]
            if to_stop >= CHECKED_BEFORE_STOP:
                check_kept(reader.heard_since(before_command, len(keys)), number, name)

                # The command did nothing: the clock runs on, nothing opened,
                # nothing was added to the list.
                desktop.hold_until(kept_space, max(BRIDGE_WAIT * 2, to_stop - 0.15))
                check(clock_runs(desktop), f"solve {number}: the clock stopped at {name}: it shows {desktop.clock()}")
                check(desktop.lamps() == "idle", f"solve {number}: {name} changed the lamps to {desktop.lamps()}")
                check(not desktop.other_windows(), f"solve {number}: {name} opened {desktop.other_windows()}")
                check(desktop.title() == harness.MAIN_TITLE,
                      f"solve {number}: {name} retitled the window {desktop.title()!r}")
                check(session_times.childCount == number - 1, f"solve {number}: {name} changed the list")

            desktop.hold_until(kept_space, to_stop)
            # Where the stop comes soon, the stand-in may not have heard the
            # whole command yet: its keys come first.
            since = before_command + len(keys)
            if number % FROZEN_EVERY == 0:
                os.kill(desktop.app.pid, signal.SIGSTOP)
                try:
                    stop, _ = desktop.tap("space")
                    time.sleep(FROZEN_S)
                finally:
                    os.kill(desktop.app.pid, signal.SIGCONT)
            else:
                stop, _ = desktop.tap("space")
            heard = reader.heard_since(since, 1)[:1]
            check([(key.keysym, key.pressed, key.kept) for key in heard] == [(SPACE, True, False)],
                  f"solve {number}: the stand-in heard the stopping press as {heard}")
            if to_stop < CHECKED_BEFORE_STOP:
                check_kept(reader.heard()[before_command:since], number, name)
            shown = desktop.read_clock()
            clock = named(window, "Clock")[0]
            check(clock == f"Clock: {atspi.spoken_time(shown)}", f"solve {number}: the screen shows {shown}, {clock}")
            desktop.tap("space")
            check(desktop.wait_for_clock(lambda text: text == "00:00:00", 3) == "00:00:00",
                  f"solve {number}: the accept did not clear the clock")
            check(desktop.wait_until(lambda: session_times.childCount == number, 3),
                  f"solve {number}: the accept added no entry to the list")
            entry = session_times.getChildAtIndex(number - 1).name
            check(entry == atspi.spoken_time(shown),
                  f"solve {number}: the screen showed {shown}, the list has {entry!r}")

            interval = stop - start
            # The program cuts the time to whole hundredths.
            expected = clock_text(interval // 10)
            frozen = ", frozen at the stop" if number % FROZEN_EVERY == 0 else ""
            line = (f"solve {number}, {name} {kept_space - start} ms after the start{frozen}, the stop "
                    f"{stop - kept_space} ms after its Space: the X server stamped the starting release at {start} "
                    f"and the stopping press at {stop}, {interval} ms apart, {expected}; the program showed {shown} "
                    f"({entry!r})")
            print(line)
            if shown != expected:
                wrong.append(line)
        check(not wrong, f"{len(wrong)} of {len(SOLVES)} stops differ from the X server's stamps:\n  "
              + "\n  ".join(wrong))
    finally:
        if reader:
            reader.stop()
        bus.stop()


harness.run(scenario, start_program=False)

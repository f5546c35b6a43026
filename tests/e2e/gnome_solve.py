#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""GNOME: in a GNOME session on Wayland that offers Xwayland (mutter nested
in the X server, XDG_CURRENT_DESKTOP=GNOME, XDG_SESSION_TYPE=wayland, both
WAYLAND_DISPLAY and DISPLAY set) the window wears mutter's own frame with
the close box only, as a fixed-size dialog frame has it. Super+Up, a
double-click on the title and a maximise asked through _NET_WM_STATE (as a
task bar or window menu asks it) leave it in place at its size; a resizable
window beside it (xmessage) shows that each of the three does maximise
there. The time box opens centred over the window with its title
"kronolux" whole, its frame with the close box only. A solve works as
anywhere else, the stop at the keys' interval, and the close box ends the
program with 0. Qt's -nograb passes through to Qt and the program runs.

The session has GNOME's X settings daemon, as a GNOME session does, so
that the frames follow GNOME's own button layout on every mutter (see
harness.Mutter). The frame is judged from mutter's own output, the screen
of the X server it runs in; the window's state from what mutter sets on it
in Xwayland."""

import shutil
import time

import harness
from harness import check

TOLERANCE_MS = 30
EXIT_WITHIN = 5.0
BOX_TITLE = "kronolux"
# How far the box's centre may lie from the window's.
CENTRE_TOLERANCE = 2
# Free title bar the title must have on either side, so that it is no cut
# one filling all the room there is.
TITLE_ROOM = 12
EDGE = 10


def title_bar_marks(desktop, frame, bar_height):
    """The marks on a frame's title bar, left to right: runs of columns (x0,
    x1) in mutter's output that hold pixels unlike the bar's own colour."""
    x0, y0, x1, _ = frame
    image = desktop.grab(window=desktop.app.window, area=(x0, y0, x1, y0 + bar_height))
    background = image.pixel(x0 + EDGE, y0 + bar_height // 2)
    marked = []
    # Clear of the rounded corners and the edges.
    for x in range(x0 + EDGE, x1 - EDGE):
        column = [image.pixel(x, y) for y in range(y0 + 6, y0 + bar_height - 4)]
        marked.append(any(sum(abs(a - b) for a, b in zip(p, background)) > 120 for p in column))
    runs, start = [], None
    for offset, ink in enumerate(marked + [False]):
        x = x0 + EDGE + offset
        if ink and start is None:
            start = x
        elif not ink and start is not None:
            runs.append((start, x))
            start = None
    # Letters of a word lie close together; a title and a box lie apart.
    merged = []
    for run in runs:
        if merged and run[0] - merged[-1][1] <= 8:
            merged[-1] = (merged[-1][0], run[1])
        else:
            merged.append(run)
    return merged


def frame_shows_title_and_close_box(desktop, mutter, window, label):
    """Checks a frame from the screen: a title, then one box at the right
    end, nothing more; and the title has room on both sides. Returns the
    middle of the close box in mutter's output."""
    mutter.wait_for_frame(window)
    frame, bar = mutter.frame_of(window)
    check(bar >= 20, f"the {label} has no title bar of mutter's (top extent {bar})")
    # From mutter 44 on, another client paints the frame, a moment after
    # the window shows.
    desktop.wait_until(lambda: len(title_bar_marks(desktop, frame, bar)) == 2, 5)
    desktop.screenshot(f"{label.replace(' ', '-')}-frame", window=desktop.app.window)
    marks = title_bar_marks(desktop, frame, bar)
    check(len(marks) == 2, f"the {label}'s title bar shows {len(marks)} marks, not a title and a close box: {marks}")
    (title_left, title_right), (box_left, box_right) = marks
    check(box_right > frame[2] - 40, f"the {label}'s box {marks[1]} is not at the right end of its frame {frame}")
    check(title_left - frame[0] >= TITLE_ROOM and box_left - title_right >= TITLE_ROOM,
          f"the {label}'s title fills its bar (title {marks[0]}, box {marks[1]}, frame {frame}): cut short")
    return (box_left + box_right) // 2, frame[1] + bar // 2


def double_click(desktop, x, y):
    desktop.input.move(desktop.app.window, x, y)
    time.sleep(0.1)
    for _ in range(2):
        desktop.input.button_down(1)
        time.sleep(0.03)
        desktop.input.button_up(1)
        time.sleep(0.08)


def super_up(desktop):
    desktop.key_down("Super_L")
    desktop.tap("Up")
    desktop.key_up("Super_L")


def maximised(mutter, window):
    return bool({"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"} & mutter.state_of(window))


def control_window(desktop, mutter):
    """A resizable X11 window beside the program, to show that each way of
    maximising reaches mutter."""
    process = desktop.start_process(["xmessage", "-geometry", "+20+20", "-name", "kx-control", "control"],
                                    f"{desktop.name}-control", mutter.client_env())
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline:
        found = [(w, t) for w, t in mutter.client_windows() if mutter.window_class(w) == "kx-control"]
        if found:
            mutter.wait_for_frame(found[0][0])
            return process, found[0][0]
        time.sleep(0.1)
    raise harness.Failure("xmessage showed no window on mutter")


def scenario(desktop):
    mutter = harness.Mutter(desktop)
    mutter.start()
    if shutil.which("xmessage") is None:
        raise harness.Skip("xmessage is not installed (x11-utils)")

    app = mutter.launch()
    check(app.size == harness.CLIENT_SIZE, f"client size on GNOME: {app.size}")
    actions = mutter.allowed_actions(app.client)
    for action in ("_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT", "_NET_WM_ACTION_MINIMIZE",
                   "_NET_WM_ACTION_RESIZE", "_NET_WM_ACTION_FULLSCREEN"):
        check(action not in actions, f"mutter allows {action} on the fixed window")
    check("_NET_WM_ACTION_CLOSE" in actions, "mutter offers no close on the window")
    close_box = frame_shows_title_and_close_box(desktop, mutter, app.client, "window")

    # Each way of maximising, first on a resizable window, then on ours.
    control, control_client = control_window(desktop, mutter)
    control_frame, control_bar = mutter.frame_of(control_client)
    title_point = ((control_frame[0] + control_frame[2]) // 2, control_frame[1] + control_bar // 2)
    ways = (
        ("Super+Up", lambda window, point: super_up(desktop)),
        ("a double-click on the title", lambda window, point: double_click(desktop, *point)),
        ("_NET_WM_STATE", lambda window, point: mutter.ask_maximize(window)),
    )
    place = mutter.place_of(app.client)
    for name, maximise in ways:
        desktop.input.click(desktop.app.window, title_point[0], title_point[1])
        maximise(control_client, title_point)
        check(desktop.wait_until(lambda: maximised(mutter, control_client), 5),
              f"{name} did not maximise a resizable window: the check would prove nothing")
        mutter.ask_maximize(control_client, maximize=False)
        check(desktop.wait_until(lambda: not maximised(mutter, control_client), 5), "the control window stayed big")

        frame, bar = mutter.frame_of(app.client)
        point = ((frame[0] + frame[2]) // 2 - 150, frame[1] + bar // 2)
        desktop.input.click(desktop.app.window, *point)
        maximise(app.client, point)
        time.sleep(0.5)
        check(not maximised(mutter, app.client), f"{name} maximised the window: {mutter.state_of(app.client)}")
        check(mutter.place_of(app.client) == place,
              f"after {name} the window lies at {mutter.place_of(app.client)}, not {place}")
    desktop.stop_background(control)

    # The time box.
    desktop.take_focus()
    desktop.tap("t")
    check(desktop.wait_until(lambda: len(mutter.client_windows(app.pid)) == 2, 5), "T opened no time box")
    box = [w for w, title in mutter.client_windows(app.pid) if w != app.client][0]
    check(mutter.title_of(box) == BOX_TITLE, f"the time box is titled {mutter.title_of(box)!r}")
    mutter.wait_for_frame(box)
    bx, by, bw, bh = mutter.place_of(box)
    wx, wy, ww, wh = mutter.place_of(app.client)
    off = (bx + bw / 2 - (wx + ww / 2), by + bh / 2 - (wy + wh / 2))
    print(f"time box: {bw} x {bh}, its centre {off[0]:+.1f}, {off[1]:+.1f} from the window's")
    check(max(abs(v) for v in off) <= CENTRE_TOLERANCE, f"the time box's centre lies {off} from the window's")
    frame_shows_title_and_close_box(desktop, mutter, box, "time box")
    desktop.tap("Return")
    check(desktop.wait_until(lambda: len(mutter.client_windows(app.pid)) == 1, 5), "Return left the time box open")

    # A solve.
    desktop.take_focus()
    desktop.hold_till_green()
    start = desktop.key_up("space")
    check(desktop.wait_for_lamps("idle", 3), "the release did not show the idle lamps")
    desktop.hold_until(start, 1.5)
    stop, _ = desktop.tap("space")
    shown = desktop.read_clock()
    desktop.screenshot("stopped")
    interval = stop - start
    print(f"solve: {interval} ms between the keys, clock {shown}")
    check(abs(harness.clock_ms(shown) - interval) <= TOLERANCE_MS,
          f"the clock stopped at {shown}, the keys were {interval} ms apart")
    desktop.tap("space")
    check(desktop.wait_for_clock(lambda text: text == "00:00:00", 3) == "00:00:00", "the accept did not clear the clock")

    # mutter's close box.
    desktop.input.click(desktop.app.window, *close_box)
    code = desktop.wait_exit(EXIT_WITHIN)
    check(code == 0, f"closed with mutter's close box, the program ended with {code}")

    # Qt's options of the xcb platform pass through.
    app = mutter.launch(arguments=["-nograb", "-dograb"])
    check(app.alive(), "the program with -nograb did not run")
    mutter.close(app.client)
    check(desktop.wait_exit(EXIT_WITHIN) == 0, "the program with -nograb did not end with 0")


harness.run(scenario, start_program=False)

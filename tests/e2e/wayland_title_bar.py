#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Qt's own title bar on weston: weston draws no frames for Wayland clients,
so Qt draws the title bar itself, with a minimise box that the fixed-size
window does not offer elsewhere. A minimised window is gone for good on
weston, with nothing to bring it back: a click on the minimise box puts the
window up again at once, as a new window, at its size, drawn, with the keys
still working the stopwatch. Twice, so that the second click meets a window
that the first one has already put up anew. The maximise box, twice, first:
the window stays at its size and place, and the program lives on: weston
takes any frame of another size than the one it gave the maximised state,
drawn before it has answered the unmaximise, for a protocol error that ends
the program."""

import harness
from harness import check

BACK_WITHIN = 5


def program_views(desktop):
    return [v for v in desktop.weston.views() if v.pid == desktop.app.pid]


def check_as_it_was(desktop, label):
    """The window is shown, at its size, and the stopwatch takes space."""
    weston = desktop.weston
    weston.place(desktop.app, harness.MAIN_TITLE, BACK_WITHIN)
    check(desktop.client_size() == harness.CLIENT_SIZE, f"{label}: the window's size is {desktop.client_size()}")
    x, y = harness.BARE_BACKGROUND
    check(desktop.wait_until(lambda: harness.is_grey(desktop.grab(area=(x, y, x + 1, y + 1)).pixel(x, y), tolerance=0),
                             BACK_WITHIN), f"{label}: the window is not drawn")
    desktop.screenshot(label.replace(" ", "-"))
    desktop.take_focus()
    desktop.key_down("space")
    held = desktop.wait_for_lamps("hold", 3)
    desktop.key_up("space")
    check(held, f"{label}: space held showed the lamps {desktop.lamps()}, not hold")
    check(desktop.wait_for_lamps("idle", 3), f"{label}: no idle lamps after space")


def requests(desktop, name):
    """How many times the program has asked weston for `name` (an
    xdg_toplevel request), from its log of its Wayland traffic."""
    return desktop.app.output().count(f".{name}(")


def scenario(desktop):
    # The program's Wayland traffic shows that a click reached a box.
    desktop.launch(extra_env={"WAYLAND_DEBUG": "client"})
    desktop.take_focus()
    desktop.screenshot("start")
    for turn in (1, 2):
        before = desktop.weston.view_of(desktop.app, harness.MAIN_TITLE).position
        asked = requests(desktop, "set_maximized")
        check(desktop.press_title_box("maximise", lambda: requests(desktop, "set_maximized") > asked),
              f"maximise {turn}: three clicks on the maximise box asked weston for no maximise")
        check(desktop.wait_until(lambda: requests(desktop, "unset_maximized") >= turn, BACK_WITHIN),
              f"maximise {turn}: the maximise was not taken back")
        check(desktop.wait_until(lambda: desktop.weston.view_of(desktop.app).position == before, BACK_WITHIN),
              f"maximise {turn}: the window stays at {desktop.weston.view_of(desktop.app).position}, not {before}")
        check_as_it_was(desktop, f"maximise {turn}")
    for turn in (1, 2):
        toplevels = requests(desktop, "get_toplevel")
        asked = requests(desktop, "set_minimized")
        check(desktop.press_title_box("minimise", lambda: requests(desktop, "set_minimized") > asked),
              f"minimise {turn}: three clicks on the minimise box asked weston for no minimise")

        def put_up_anew():
            # Put up again as a new window: the old one went with the minimise.
            views = [v for v in program_views(desktop) if v.title == harness.MAIN_TITLE]
            return bool(views) and requests(desktop, "get_toplevel") > toplevels

        check(desktop.wait_until(put_up_anew, BACK_WITHIN),
              f"minimise {turn}: the window was not put up again within {BACK_WITHIN} s of the click"
              f" ({len(program_views(desktop))} windows shown)")
        check(len(program_views(desktop)) == 1, f"minimise {turn}: {len(program_views(desktop))} windows shown")
        check_as_it_was(desktop, f"minimise {turn}")

    check(desktop.app.alive(), "the program ended")


harness.run(scenario, wayland=True, start_program=False)

#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Message boxes natively on Wayland, where the compositor places windows:
the time query box that T opens over the running clock is given the main
window as its parent (xdg_toplevel.set_parent), so that the desktop keeps
it over the window and can place it there; where the compositor offers
dialogs of their own (xdg_wm_dialog_v1) and Qt takes them (6.8 does), the
box is one, and modal. Read from the program's Wayland traffic, on weston
(which offers no dialogs) and, where it is installed, on kwin (which does).
"Time out!!!" opens through the same call as every box of the program."""

import re

import harness
from harness import check

TOPLEVELS = re.compile(r"-> xdg_surface[@#]\d+\.get_toplevel\(new id xdg_toplevel[@#](\d+)\)")


def judge(where, traffic):
    """Checks the box's requests in the program's traffic."""
    toplevels = TOPLEVELS.findall(traffic)
    check(len(toplevels) >= 2, f"{where}: the program asked for {len(toplevels)} top-level windows, not 2")
    main, box = toplevels[0], toplevels[-1]
    parents = re.findall(rf"-> xdg_toplevel[@#]{box}\.set_parent\(xdg_toplevel[@#](\d+)\)", traffic)
    print(f"{where}: the box (xdg_toplevel {box}) is given the parent {parents}; the main window is {main}")
    check(parents and parents[-1] == main,
          f"{where}: the box was given the parent {parents or 'none'}, not the main window")
    if re.search(r'-> wl_registry[@#]\d+\.bind\(\d+, "xdg_wm_dialog_v1"', traffic):
        dialogs = re.findall(rf"-> xdg_wm_dialog_v1[@#]\d+\.get_xdg_dialog\(new id xdg_dialog_v1[@#](\d+), "
                             rf"xdg_toplevel[@#]{box}\)", traffic)
        print(f"{where}: Qt took the compositor's xdg_wm_dialog_v1; the box is the dialog {dialogs}")
        check(dialogs, f"{where}: the box was not made a dialog, though Qt took the compositor's dialogs")
        check(re.search(rf"xdg_dialog_v1[@#]{dialogs[-1]}\.set_modal\(\)", traffic),
              f"{where}: the box is a dialog but not modal")
    else:
        print(f"{where}: no xdg_wm_dialog_v1 (the compositor offers none, or Qt takes none)")


def on_kwin(desktop):
    """T on kwin, which gives a new window the keys: the time box opens
    (over the clock at rest, which is enough for where it goes)."""
    kwin = harness.KWin(desktop)
    try:
        kwin.start()
    except harness.Skip as reason:
        print(f"kwin: left out, {reason}")
        return
    log_name = f"{desktop.name}-program-kwin"
    process = desktop.start_process([desktop.program], log_name, dict(kwin.client_env(), WAYLAND_DEBUG="client"))

    def traffic():
        with open(desktop.log_path(log_name), encoding="utf-8", errors="replace") as log:
            return log.read()

    shown = re.compile(r"xdg_toplevel[@#]\d+\.configure\([1-9]")
    check(desktop.wait_until(lambda: process.poll() is not None or shown.search(traffic()), 30),
          "kwin: the window did not show within 30 s")
    check(process.poll() is None, f"kwin: the program ended with code {process.poll()}")
    # kwin takes the keys of the X server once the pointer is in its window.
    width, height = kwin.OUTPUT_SIZE
    desktop.display.set_input_focus(kwin.window, harness.X.RevertToParent, harness.X.CurrentTime)
    harness.xtest.fake_input(desktop.display, harness.X.MotionNotify, x=width // 2, y=height // 2)
    desktop.display.sync()
    desktop.tap("t")
    check(desktop.wait_until(lambda: len(TOPLEVELS.findall(traffic())) >= 2, 5), "kwin: T opened no box")
    judge("kwin", traffic())
    desktop.stop(process)
    desktop.stop(kwin.process)


def scenario(desktop):
    desktop.launch(extra_env={"WAYLAND_DEBUG": "client"})
    weston = desktop.weston
    desktop.take_focus()
    desktop.enter_state("running")
    desktop.tap("t")
    check(desktop.wait_until(lambda: len([v for v in weston.views() if v.pid == desktop.app.pid]) == 2, 5),
          "T opened no time query box on weston")
    desktop.screenshot("time-box")
    judge("weston", desktop.app.output())
    desktop.stop(desktop.app.process)
    desktop.stop(weston.process)
    on_kwin(desktop)


# Room for kwin's output of 1600 x 1000 pixels.
harness.run(scenario, wayland=True, start_program=False, screen_size="2000x1200x24")

#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Message boxes natively on Wayland, where the compositor places windows:
the time query box that T opens over the running clock is given the main
window as its parent (xdg_toplevel.set_parent), so that the desktop keeps
it over the window and can place it there; where the compositor offers
dialogs of their own (xdg_wm_dialog_v1), the box is one, and modal. Read
from the program's Wayland traffic on weston. "Time out!!!" opens through
the same call as every box of the program."""

import re

import harness
from harness import check


def scenario(desktop):
    desktop.launch(extra_env={"WAYLAND_DEBUG": "client"})
    weston = desktop.weston
    desktop.take_focus()
    desktop.enter_state("running")
    desktop.tap("t")
    check(desktop.wait_until(lambda: len([v for v in weston.views() if v.pid == desktop.app.pid]) == 2, 5),
          "T opened no time query box on weston")
    desktop.screenshot("time-box")
    traffic = desktop.app.output()
    toplevels = re.findall(r"-> xdg_surface[@#]\d+\.get_toplevel\(new id xdg_toplevel[@#](\d+)\)", traffic)
    check(len(toplevels) >= 2, f"the program asked for {len(toplevels)} top-level windows, not 2")
    main, box = toplevels[0], toplevels[-1]
    parents = re.findall(rf"-> xdg_toplevel[@#]{box}\.set_parent\(xdg_toplevel[@#](\d+)\)", traffic)
    print(f"the box (xdg_toplevel {box}) is given the parent {parents}; the main window is xdg_toplevel {main}")
    check(parents and parents[-1] == main, f"the box was given the parent {parents or 'none'}, not the main window")
    if '"xdg_wm_dialog_v1"' in traffic:
        dialogs = re.findall(rf"-> xdg_wm_dialog_v1[@#]\d+\.get_xdg_dialog\(new id xdg_dialog_v1[@#](\d+), "
                             rf"xdg_toplevel[@#]{box}\)", traffic)
        print(f"weston offers xdg_wm_dialog_v1; the box is the dialog {dialogs}")
        check(dialogs, "the box was not made a dialog, though weston offers them")
        check(re.search(rf"xdg_dialog_v1[@#]{dialogs[-1]}\.set_modal\(\)", traffic), "the box is a dialog but not modal")
    else:
        print("weston offers no xdg_wm_dialog_v1")


harness.run(scenario, wayland=True, start_program=False)

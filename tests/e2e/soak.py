#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Soak: random keys (space, Z, T, Return, Tab and others) and clicks of all
three mouse buttons on the picture buttons and the background, sent to the
running program for a while. The time query box that T opens is closed with
Return, as a user would; any other box is a fault. At the end the program
still runs, answers and times a solve, shows no box, has its picture
buttons back, and its resident memory has grown by no more than a few MB.

KX_E2E_SOAK_SECONDS sets the length of the random part (60 by default),
KX_E2E_SEED the random sequence (printed on every run). ctest stops the run
after 180 s; for a longer soak run the script itself:
  KX_E2E_SOAK_SECONDS=1800 /usr/bin/python3 tests/e2e/soak.py build/bin/kronolux /tmp/soak"""

import os
import random
import time

import harness
from harness import check

SECONDS = float(os.environ.get("KX_E2E_SOAK_SECONDS", "60"))
SEED = int(os.environ.get("KX_E2E_SEED", str(random.randrange(1 << 30))))
RSS_GROWTH_KB = 4096

OTHER_KEYS = ("a", "q", "Escape", "BackSpace", "Left", "Down", "Up", "1", "F1", "Delete")


class Boxes:
    """Keeps track of the boxes the program opens and closes them."""

    def __init__(self, desktop):
        self.desktop = desktop
        self.query_asked = False  # T was pressed since the last box closed
        self.closed = 0
        self.faults = []

    def handle(self):
        desktop = self.desktop
        for window, title in desktop.other_windows():
            try:
                attributes = window.get_attributes()
                image = desktop.grab(window)
            except harness.xerror.XError:
                continue  # gone in the meantime
            if attributes.override_redirect:
                desktop.tap("Escape")  # a popup: Escape closes it
                continue
            red = image.count(0, 0, image.width, image.height, harness.is_red)
            # A box opens centred over the clock: until it has drawn itself,
            # a grab of it shows the clock's red digits beneath.
            if red > 20 and self.query_asked:
                def drawn():
                    try:
                        box = desktop.grab(window)
                    except harness.xerror.XError:
                        return True  # gone in the meantime
                    return box.count(0, 0, box.width, box.height, harness.is_red) <= 20

                if desktop.wait_until(drawn, 2):
                    red = 0
            if red > 20 or not self.query_asked:
                desktop.screenshot("unexpected-box", window)
                self.faults.append(f"a box {title!r} opened that T did not ask for ({red} red pixels)")
            elif self.closed < 2:
                desktop.screenshot("time-query", window)
            # The user clicks on the box and presses Return. A key sent
            # before the box showed may have closed it in the meantime.
            def gone():
                return window.id not in [w.id for w, _ in desktop.other_windows()]

            window.set_input_focus(harness.X.RevertToParent, harness.X.CurrentTime)
            desktop.display.sync()
            if desktop.wait_until(lambda: desktop.has_focus(window) or gone(), 5) and not gone():
                desktop.tap("Return")
            check(desktop.wait_until(gone, 5), f"the box {title!r} did not close on Return")
            self.closed += 1
            self.query_asked = False
            # The program hands the keys back to its window.
            desktop.wait_until(desktop.has_focus, 2)


def random_event(desktop, rng, boxes, log):
    kind = rng.random()
    if kind < 0.30:
        hold = rng.choice((0.03, 0.1, 0.4, 1.0, 2.2, 2.6))
        log.write(f"space {hold}\n")
        desktop.key_down("space")
        time.sleep(hold)
        desktop.key_up("space")
    elif kind < 0.55:
        name = rng.choice(("z", "t", "t", "Return", "Tab", "Tab") + OTHER_KEYS)
        log.write(f"key {name}\n")
        desktop.tap(name, hold=rng.choice((0.02, 0.1)))
        if name == "t":
            boxes.query_asked = True
    else:
        button = rng.choice((1, 1, 1, 2, 3))
        if rng.random() < 0.6:
            x, y = harness.BUTTONS[rng.choice(tuple(harness.BUTTONS))]
            x += rng.randrange(2, harness.BUTTON_SIZE[0] - 2)
            y += rng.randrange(2, harness.BUTTON_SIZE[1] - 2)
        else:
            x, y = rng.choice(harness.BACKGROUND_POINTS)
        hold = rng.choice((0.03, 0.2))
        log.write(f"click {button} at {x},{y} for {hold}\n")
        desktop.click(x, y, button, hold)
    log.flush()
    time.sleep(rng.choice((0.0, 0.05, 0.2)))


def warm_up(desktop, boxes):
    """Everything the random part does, once, so that memory the first use
    of each takes is in place before the baseline."""
    desktop.tap("t")
    boxes.query_asked = True
    check(desktop.wait_until(lambda: desktop.other_windows(), 5), "T opened no time query box")
    boxes.handle()
    for name in harness.BUTTONS:
        for button in (1, 2, 3):
            desktop.click_button(name, button)
    for _ in range(4):
        desktop.tap("Tab")
    desktop.take_focus()
    desktop.solve(0.3)
    desktop.tap("space")
    time.sleep(1.0)
    boxes.handle()
    desktop.take_focus()


def scenario(desktop):
    print(f"seed {SEED}, {SECONDS:.0f} s")
    rng = random.Random(SEED)
    start = desktop.screenshot("start")
    boxes = Boxes(desktop)
    warm_up(desktop, boxes)
    baseline = desktop.app.rss_kb()

    events = 0
    with open(os.path.join(desktop.artifacts, f"{desktop.name}-events.log"), "w") as log:
        log.write(f"seed {SEED}\n")
        deadline = time.monotonic() + SECONDS
        while time.monotonic() < deadline:
            check(desktop.program_alive(), f"the program ended with code {desktop.app.process.poll()} "
                  f"after {events} events")
            random_event(desktop, rng, boxes, log)
            events += 1
            boxes.handle()
    time.sleep(0.5)
    boxes.handle()
    check(desktop.program_alive(), f"the program ended with code {desktop.app.process.poll()}")
    check(not boxes.faults, "; ".join(boxes.faults))

    # Still answers: the title is readable and a solve is timed.
    desktop.take_focus()
    desktop.tap("z")
    check(desktop.wait_for_title(lambda t: t == harness.COMMAND_TITLE) == harness.COMMAND_TITLE,
          f"Z did not set the title; it reads {desktop.title()!r}")
    interval, shown = desktop.solve(0.8)
    check(abs(harness.clock_ms(shown) - interval) <= 20, f"after the soak a solve of {interval} ms showed {shown}")
    desktop.tap("space")
    check(desktop.wait_for_clock(lambda text: text == "00:00:00", 3) == "00:00:00", "the accept after the soak failed")
    check(desktop.wait_for_lamps("idle", 3), "the stopwatch is not idle after the last accept")
    end = desktop.screenshot("end")
    for name, (x, y) in harness.BUTTONS.items():
        area = (x, y, x + harness.BUTTON_SIZE[0], y + harness.BUTTON_SIZE[1])
        check(end.crop(*area) == start.crop(*area), f"the {name} picture does not look as at start")
    check(not desktop.other_windows(), f"windows left open: {[t for _, t in desktop.other_windows()]}")

    grown = desktop.app.rss_kb() - baseline
    print(f"{events} events, {boxes.closed} time query boxes closed, "
          f"resident memory {baseline} KiB, grown by {grown} KiB")
    check(grown <= RSS_GROWTH_KB, f"resident memory grew by {grown} KiB in {events} events")


harness.run(scenario)

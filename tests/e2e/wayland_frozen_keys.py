#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Each key's own moment on Wayland: frozen_keys.py with the program running
natively on weston. weston's nested back end stamps keys on the wall clock,
not on the tick count's: the program moves such stamps onto it."""

import harness
from frozen_keys import scenario

harness.run(scenario, wayland=True, start_program=False)

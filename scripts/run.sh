#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the timer (and nothing else: no tests, no benchmarks) and opens it.
# Without a display it runs the timer on a virtual X server, says what that
# is for and writes a picture of the window.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh build run
# The timer alone: what only the tests or benchmarks need is not even looked for.
cmake --preset default -DKX_TESTS=OFF -DKX_BENCH=OFF >/dev/null
cmake --build --preset default --target kronolux -j"$(nproc)"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    # xvfb-run picks a free display number and sets DISPLAY for its command;
    # the script says what the virtual server is for and writes a picture of
    # the window, the one thing of it a user can see.
    exec xvfb-run -a -s "-screen 0 1280x800x24" /usr/bin/python3 scripts/virtual_display.py \
        build/bin/kronolux build/virtual-display.png
fi
exec build/bin/kronolux

#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the timer (and nothing else: no tests, no benchmarks) and opens it.
# Without a display it runs the timer on a virtual X server and says which.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh build run
cmake --preset default >/dev/null
cmake --build --preset default --target kronolux -j"$(nproc)"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    # xvfb-run picks a free display number and sets DISPLAY for its command.
    exec xvfb-run -a -s "-screen 0 1280x800x24" sh -c '
        echo "No display found: Kronolux runs on the virtual X server $DISPLAY" \
            "(DISPLAY=$DISPLAY), not on this screen. Stop it with Ctrl+C."
        exec build/bin/kronolux'
fi
exec build/bin/kronolux

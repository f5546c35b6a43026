#!/usr/bin/env bash
# Builds Kronolux and opens the timer. Without a display it says so and runs
# on a virtual X server instead.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    bash scripts/deps.sh build run
else
    bash scripts/deps.sh build
fi
cmake --preset default >/dev/null
cmake --build --preset default -j"$(nproc)"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display found: running Kronolux on a virtual X server (xvfb-run)."
    exec xvfb-run -a -s "-screen 0 1280x800x24" build/bin/kronolux
fi
exec build/bin/kronolux

#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds Kronolux and runs every test: unit and widget tests headless, the
# end-to-end tests on their own virtual X server; then the unit and widget
# tests once more under AddressSanitizer and UndefinedBehaviorSanitizer.
# Both stages run even when the first has failures; the script fails at the
# end if either did. Each stage ends with ctest's summary.
#   KX_SKIP_SANITIZER=1 bash scripts/test.sh   the first stage only (CI runs the
#                                               sanitizer stage on one release)
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh build test
failed=()

# run.sh may have turned the tests off in the same build folder.
cmake --preset default -DKX_TESTS=ON -DKX_BENCH=ON >/dev/null
cmake --build --preset default -j"$(nproc)"
ctest --preset default -j"$(nproc)" || failed+=(default)

if [ "${KX_SKIP_SANITIZER:-0}" = 1 ]; then
    echo "test.sh: sanitizer stage skipped (KX_SKIP_SANITIZER=1)"
else
    cmake --preset sanitize >/dev/null
    cmake --build --preset sanitize -j"$(nproc)"
    ctest --preset sanitize -j"$(nproc)" || failed+=(sanitize)
fi

if [ ${#failed[@]} -ne 0 ]; then
    echo "test.sh: tests failed in: ${failed[*]} (build/ is default, build-sanitize/ is sanitize)" >&2
    exit 1
fi

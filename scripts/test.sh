#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds Kronolux and runs every test: unit and widget tests headless, the
# end-to-end tests on their own virtual X server; then the unit and widget
# tests once more under AddressSanitizer and UndefinedBehaviorSanitizer.
# Both stages run even when the first has failures; the script fails at the
# end if either did. Each stage ends with ctest's summary.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh build test
failed=()

cmake --preset default >/dev/null
cmake --build --preset default -j"$(nproc)"
ctest --preset default -j"$(nproc)" || failed+=(default)

cmake --preset sanitize >/dev/null
cmake --build --preset sanitize -j"$(nproc)"
ctest --preset sanitize -j"$(nproc)" || failed+=(sanitize)

if [ ${#failed[@]} -ne 0 ]; then
    echo "test.sh: tests failed in: ${failed[*]} (build/ is default, build-sanitize/ is sanitize)" >&2
    exit 1
fi

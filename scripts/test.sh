#!/usr/bin/env bash
# Builds Kronolux and runs every test: unit and widget tests headless, the
# end-to-end tests on their own virtual X server; then the unit and widget
# tests once more under AddressSanitizer and UndefinedBehaviorSanitizer.
# Ends with ctest's summary.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh build test
cmake --preset default >/dev/null
cmake --build --preset default -j"$(nproc)"
ctest --preset default -j"$(nproc)"

cmake --preset sanitize >/dev/null
cmake --build --preset sanitize -j"$(nproc)"
ctest --preset sanitize -j"$(nproc)"

#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Measures Kronolux beside its reference programs and writes bench/RESULTS.md.
#   bash scripts/bench.sh                   every figure (about ten minutes)
#   bash scripts/bench.sh startup clock     some of: startup clock stop stop-busy accept memory
#                                           screen-reader stackmat
# Builds in Release in build-bench/ (or $KX_BENCH_BUILD); the raw figures go
# to its bench-results/ folder.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh bench
build=$(realpath -m "${KX_BENCH_BUILD:-build-bench}")
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DKX_BENCH=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target kronolux bare_window accept_bench solve_memory stackmat_bench
results="$build/bench-results"
mkdir -p "$results"
bin="$build/bin"
python=/usr/bin/python3

figures=("$@")
[ ${#figures[@]} -eq 0 ] && figures=(startup clock stop stop-busy accept memory screen-reader stackmat)
for figure in "${figures[@]}"; do
    echo "== $figure"
    case "$figure" in
    startup) "$python" bench/startup.py "$bin" "$results/startup.json" ;;
    clock) "$python" bench/clock_cost.py "$bin" "$results/clock_cost.json" ;;
    stop) "$python" bench/stop_accuracy.py "$bin" "$results/stop_accuracy.json" ;;
    stop-busy) "$python" bench/stop_accuracy.py "$bin" "$results/stop_accuracy_busy.json" --busy-cores 2 ;;
    accept) "$python" bench/accept.py "$bin" "$results/accept.json" ;;
    memory) "$python" bench/memory.py "$bin" "$results/memory.json" ;;
    screen-reader) "$python" bench/screen_reader_cost.py "$bin" "$results/screen_reader_cost.json" ;;
    stackmat) "$python" bench/stackmat.py "$bin" "$results/stackmat.json" ;;
    *) echo "bench.sh: unknown figure '$figure'" >&2; exit 2 ;;
    esac
done
"$python" bench/report.py "$results" bench

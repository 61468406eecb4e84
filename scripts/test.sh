#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer + UBSan and runs every
# test, then builds the benchmarks in Release and runs each once as a smoke test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake --preset asan >/dev/null
cmake --build --preset asan
ctest --preset asan -j "$(nproc)" "$@"
cmake --preset bench >/dev/null
cmake --build --preset bench
for bench in build/bench/*_bench; do
    echo "smoke: $bench"
    "$bench" --benchmark_min_time=0 >/dev/null
done

#!/usr/bin/env bash
# Installs what is missing, builds in Release and runs the main job.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVREL_TESTS=OFF -DTAVREL_BENCH=OFF >/dev/null
cmake --build build/release --target tavrel-native
build/release/tavrel-native --demo --headless --capture build/release/demo.ppm "$@"
echo "Capture written to build/release/demo.ppm"

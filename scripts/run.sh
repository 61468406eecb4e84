#!/usr/bin/env bash
# Installs what is missing, builds in Release and runs the main job.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake --preset release >/dev/null
cmake --build --preset release
build/release/tavrel-native --demo --headless --capture build/release/demo.ppm "$@"
echo "Capture written to build/release/demo.ppm"

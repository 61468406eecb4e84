#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer + UBSan and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" -DTAVREL_SANITIZE=ON -DTAVREL_WERROR=ON >/dev/null
cmake --build build/asan
cd build/asan
ctest --output-on-failure -j "$(nproc)" "$@"

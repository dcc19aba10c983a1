#!/usr/bin/env bash
# Builds the game and its tests with AddressSanitizer + UBSan and runs every
# test through ctest.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset asan >/dev/null
cmake --build --preset asan -j "$(nproc)"
ctest --preset asan -j "$(nproc)"

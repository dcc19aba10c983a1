#!/usr/bin/env bash
# Builds the game (optimised) and runs it. Extra arguments go to the game,
# for example: scripts/run-game.sh --headless --seconds 5
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target mission_game >/dev/null
exec build/release/app/mission_game "$@"

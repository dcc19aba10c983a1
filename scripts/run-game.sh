#!/usr/bin/env bash
# Builds the game (optimised) and runs it: in a window when there is a
# display, otherwise the headless demonstration (level 1 played by its
# shipped script, the mission's progress printed as it goes). Extra arguments
# go to the game, for example:
#   scripts/run-game.sh --headless                  the demonstration
#   scripts/run-game.sh --headless --paced          the same at real speed
#   scripts/run-game.sh --headless --seconds 5      the start scene for 5 s
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
log=build/run-game-build.log
mkdir -p build
echo "run-game: building the game (the first build takes a few minutes)" >&2
if ! { cmake --preset release && cmake --build --preset release -j "$(nproc)" --target mission_game; } >"$log" 2>&1; then
  tail -n 40 "$log" >&2
  echo "run-game: the build failed; the whole log is in $log" >&2
  exit 1
fi
exec build/release/app/mission_game "$@"

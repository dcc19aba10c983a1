#!/usr/bin/env bash
# The long monkey: every shipped level for MINUTES of game time (default 60)
# under each of SEEDS (default 1 2 3), on the release build, one level per
# core at a time. A breach's recording lands in build/monkey/; the summary
# line of every run is printed at the end.
#
#   scripts/monkey.sh                 # an hour per level, three seeds
#   scripts/monkey.sh 5 "11 12"       # five minutes, two seeds
set -euo pipefail
cd "$(dirname "$0")/.."
minutes=${1:-60}
seeds=${2:-"1 2 3"}
scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target mission_game
out=build/monkey
mkdir -p "$out"
jobs=()
for seed in $seeds; do
  for level in 1 2 3 4 5 6 7 8 9 10; do
    jobs+=("$level $seed")
  done
done
run_one() {
  set -- $1
  SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy build/release/app/mission_game monkey \
    --level "$1" --minutes "$minutes" --seed "$2" --out "$out" > "$out/level$1-seed$2.log" 2>&1 || true
}
export -f run_one
export minutes out
printf '%s\n' "${jobs[@]}" | xargs -P "$(nproc)" -I{} bash -c 'run_one "{}"'
status=0
for j in "${jobs[@]}"; do
  set -- $j
  log="$out/level$1-seed$2.log"
  echo "level $1, seed $2: $(grep -E '^monkey: [0-9]+ plays' "$log" || echo 'no summary')"
  if ! grep -q "every invariant held" "$log"; then
    grep -E "BREACH|replay it|mission_game:" "$log" || true
    status=1
  fi
done
exit $status

#!/usr/bin/env bash
# Builds the libFuzzer targets (the fuzz preset: clang with ASan + UBSan) and
# runs each for a given time, failing on the first crash, leak or hang.
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]
#
# SECONDS defaults to 60 per target; TARGETs are scene_fuzz, template_fuzz, json_fuzz,
# settings_fuzz, script_fuzz, wav_fuzz and host_message_fuzz (default: all). Each target starts
# from seeds taken from the repository's own files and keeps what it finds
# in build/fuzz/corpus/<target>; a crashing input is saved as
# build/fuzz/crashes/<target>/crash-... and can be replayed with
#   build/fuzz/fuzz/<target> build/fuzz/crashes/<target>/crash-...
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(scene_fuzz template_fuzz json_fuzz settings_fuzz script_fuzz wav_fuzz host_message_fuzz)

scripts/setup.sh
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)" --target "${targets[@]}"

root=build/fuzz
# A small valid WAV (16-bit mono, 4 samples) and a float one: the repository
# keeps no binary files, so these seeds are written here.
wav_seeds() {
  local dir=$1
  printf 'RIFF\x2c\x00\x00\x00WAVEfmt \x10\x00\x00\x00\x01\x00\x01\x00\x44\xac\x00\x00\x88\x58\x01\x00\x02\x00\x10\x00data\x08\x00\x00\x00\x00\x00\xff\x7f\x00\x80\x10\x00' >"$dir/pcm16.wav"
  printf 'RIFF\x34\x00\x00\x00WAVEfmt \x10\x00\x00\x00\x03\x00\x01\x00\x44\xac\x00\x00\x10\xb1\x02\x00\x04\x00\x20\x00data\x10\x00\x00\x00\x00\x00\x80\x3f\x00\x00\x80\xbf\x00\x00\xc0\x7f\x00\x00\x00\x00' >"$dir/float.wav"
}

# Copies files into the corpus under names made from their paths, so that
# files of one name from two folders both count.
copy_seeds() {
  local dir=$1 f
  shift
  for f in "$@"; do cp "$f" "$dir/seed-${f//\//_}"; done
}

seed() {
  local target=$1 dir=$2
  case "$target" in
    scene_fuzz) copy_seeds "$dir" assets/scenes/*.json tests/game/data/scenes/*.json ;;
    template_fuzz) copy_seeds "$dir" tests/game/data/templates/*.json ;;
    json_fuzz) copy_seeds "$dir" tests/game/data/templates/*.json tests/app/scripts/*.json ;;
    settings_fuzz) copy_seeds "$dir" fuzz/seeds/settings/*.json ;;
    script_fuzz) copy_seeds "$dir" tests/app/scripts/*.json assets/demo/*.json ;;
    wav_fuzz) wav_seeds "$dir" ;;
    host_message_fuzz) printf 'AdManager\tReceiveRewardFromAndroid\tReward\n' >"$dir/reward" ;;
    *) echo "fuzz: unknown target $target" >&2; return 1 ;;
  esac
}

failed=()
for t in "${targets[@]}"; do
  corpus="$root/corpus/$t"
  crashes="$root/crashes/$t"
  mkdir -p "$corpus" "$crashes"
  seed "$t" "$corpus"
  echo "fuzz: $t for ${seconds}s"
  if ! ASAN_OPTIONS="detect_leaks=1:abort_on_error=1" UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
      SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy \
      "$root/fuzz/$t" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=3072 -max_len=65536 \
      -print_final_stats=1 -artifact_prefix="$crashes/" "$corpus" >"$root/$t.log" 2>&1; then
    echo "fuzz: $t FAILED; the input and the report are in $crashes and $root/$t.log" >&2
    tail -40 "$root/$t.log" >&2
    failed+=("$t")
  else
    grep -E "stat::number_of_executed_units|stat::new_units_added" "$root/$t.log" | sed "s/^/fuzz: $t /"
  fi
done
[ ${#failed[@]} -eq 0 ] || { echo "fuzz: failed: ${failed[*]}" >&2; exit 1; }

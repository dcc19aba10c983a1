#!/usr/bin/env bash
# Builds the game and its tests with AddressSanitizer + UBSan and runs every
# test through ctest; then once more without the sanitizers, since only that
# build hands out components and routine frames from the block pools, as the
# game does when it is played.
set -euo pipefail
cd "$(dirname "$0")/.."
# The window tests keep what they saw as pictures (whole plays of levels 1
# and 4, the moments a new player must read, every screen and the first
# fight); where they lie is the last lines, whether the tests passed or not.
artifacts_note() {
  if [ -d build/asan/artifacts ]; then
    echo "pictures of the game in play: $(pwd)/build/asan/artifacts/" \
      "(level1/, level4/: whole plays; pictures/: the moments checked on screen)"
  fi
  if [ -d build/asan/screenshots ]; then
    echo "pictures of each screen, the first fight and the figures walking:" \
      "$(pwd)/build/asan/screenshots/"
  fi
}
trap artifacts_note EXIT
scripts/setup.sh
cmake --preset asan >/dev/null
cmake --build --preset asan -j "$(nproc)"
ctest --preset asan -j "$(nproc)"
cmake --preset debug >/dev/null
cmake --build --preset debug -j "$(nproc)"
# The window tests are left out of this pass: they play what the other tests
# play, drawn, their pictures were checked under the sanitizers, and they
# would be most of this pass's time.
ctest --preset debug -j "$(nproc)" -E 'Window'
# The web build in headless Chromium (tests/web/browser_test.py): built with
# Debian's emscripten, the libraries from the web cache. Skipped, saying why,
# where the web tools cannot be installed or Chromium cannot start.
if scripts/setup.sh --web; then
  scripts/build-web.sh
  python3 tests/web/browser_test.py
else
  echo "browser tests skipped: the web build's packages could not be installed"
fi

#!/usr/bin/env bash
# Builds the web version into build/web/ (index.html, index.js, index.wasm,
# index.data): the libraries first (once, into the web cache; see
# scripts/build-web-deps.sh), then the game with Debian's emscripten.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --web
source scripts/web-env.sh
prefix=$(scripts/build-web-deps.sh | tail -1)
cmake --preset web -DGAME_WEB_PREFIX="$prefix" >/dev/null
cmake --build --preset web -j "${WEB_JOBS:-4}"

#!/usr/bin/env bash
# Installs the Debian packages the game and its tests need. Safe to run again:
# it only touches apt when something is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang-format
  libgtest-dev libgmock-dev libbenchmark-dev
  libsimdjson-dev libglm-dev
  libbullet-dev
  libsdl2-dev
  # the host bridge on a real Java VM (its tests start one in-process)
  openjdk-17-jdk-headless
  xvfb xauth
  # the window: GL through libepoxy on Mesa (llvmpipe where there is no GPU),
  # text through FreeType from a CJK font, screenshots as PNG
  libepoxy-dev libgl1-mesa-dri libfreetype-dev fonts-wqy-microhei libpng-dev
  # the interface art: SVG files rasterised to PNG at build time
  librsvg2-bin
  # fuzz targets (clang with libFuzzer and the sanitizers)
  clang libclang-rt-14-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "setup: installing ${missing[*]}"
if ! command -v apt-get >/dev/null 2>&1; then
  echo "setup: apt-get is not available; install these packages by hand: ${missing[*]}" >&2
  exit 1
fi
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then
    sudo_cmd=(sudo)
  else
    echo "setup: not root and no sudo; install these packages as root: ${missing[*]}" >&2
    exit 1
  fi
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q || { echo "setup: apt-get update failed" >&2; exit 1; }
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}" ||
  { echo "setup: could not install ${missing[*]}" >&2; exit 1; }

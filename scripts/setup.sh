#!/usr/bin/env bash
# Installs the Debian packages the game and its tests need. Safe to run again:
# it only touches apt when something is missing.
#
#   scripts/setup.sh          what the desktop game and its tests need
#   scripts/setup.sh --web    what the web build and its browser tests need
#                             besides: emscripten, Chromium with its WebDriver,
#                             and a deb-src entry for the archive and suite
#                             the machine already uses, from which
#                             scripts/build-web-deps.sh takes the libraries'
#                             sources
set -euo pipefail

web=false
[ "${1:-}" = "--web" ] && web=true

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

if $web; then
  packages=(
    emscripten dpkg-dev libglm-dev fonts-wqy-microhei python3
    # the interface art, rasterised for the page's data package
    librsvg2-bin
    chromium chromium-driver
  )
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ] && command -v sudo >/dev/null 2>&1; then
  sudo_cmd=(sudo)
fi

# A deb-src entry beside the machine's own Debian entry: the same archive and
# suite, for the libraries' source packages.
add_source_entry() {
  local list=/etc/apt/sources.list.d/mission-game-src.sources
  [ -f "$list" ] && return 0
  local uri="" suite=""
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    # The first deb822 entry of Debian's main archive (not its security one).
    read -r uri suite < <(awk '
      /^Types:/ { deb = ($0 ~ /(^|[ \t])deb([ \t]|$)/) }
      /^URIs:/ { u = $2 }
      /^Suites:/ { if (deb && u !~ /security/) { print u, $2; exit } }' \
      /etc/apt/sources.list.d/debian.sources) || true
  fi
  if [ -z "$uri" ] && [ -f /etc/apt/sources.list ]; then
    read -r uri suite < <(awk '$1 == "deb" && $2 !~ /security/ && $2 ~ /debian/ {
      u = $2; if (u ~ /^\[/) next; print u, $3; exit }' /etc/apt/sources.list) || true
  fi
  if [ -z "$uri" ]; then
    echo "setup: cannot tell the machine's Debian archive; add a deb-src entry by hand" >&2
    return 1
  fi
  echo "setup: adding deb-src $uri $suite ($list)"
  printf 'Types: deb-src\nURIs: %s\nSuites: %s\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
    "$uri" "$suite" | "${sudo_cmd[@]}" tee "$list" >/dev/null
  "${sudo_cmd[@]}" apt-get update -q >/dev/null || { echo "setup: apt-get update failed" >&2; return 1; }
}

if $web; then
  add_source_entry
fi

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
if [ "$(id -u)" -ne 0 ]; then
  if [ ${#sudo_cmd[@]} -eq 0 ]; then
    echo "setup: not root and no sudo; install these packages as root: ${missing[*]}" >&2
    exit 1
  fi
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q || { echo "setup: apt-get update failed" >&2; exit 1; }
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}" ||
  { echo "setup: could not install ${missing[*]}" >&2; exit 1; }

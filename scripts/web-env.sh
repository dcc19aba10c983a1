# Sourced by the web build's scripts: the environment Debian's emscripten
# needs on this machine.
# Its linker runs JavaScript tools that look for their modules in Debian's
# node folder, which a node not from Debian does not search.
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"
# The system libraries it builds on first use go into its own cache; a user
# who cannot write there gets one in the web cache instead.
if [ -z "${EM_CACHE:-}" ] && [ ! -w /usr/share/emscripten/cache ]; then
  export EM_CACHE="${MISSION_GAME_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/mission-game-web}/emcache"
fi

#!/usr/bin/env bash
# Builds the web version and serves it on 127.0.0.1 (port 8080, or $PORT).
#
#   scripts/run-web.sh            build, then serve until Ctrl-C
#   HOST=0.0.0.0 scripts/run-web.sh   serve to the local network as well, to
#                                 open it on a phone (see the README)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build-web.sh
host="${HOST:-127.0.0.1}"
port="${PORT:-8080}"
echo "serving the game on http://$host:$port/ (Ctrl-C stops)"
exec python3 scripts/web_server.py --bind "$host" --port "$port" build/web/app

#!/usr/bin/env bash
# Runs the wall from a build folder: the host stand-in loads the built plug-in,
# which starts the local wall server and opens the booth. Without a display the
# host runs headless and writes the TV picture to a file.
set -euo pipefail
build=${1:-build}
root=$(cd "$(dirname "$0")/.." && pwd)
host="$root/$build/host/wall-host"
bundle="$root/$build/out/Tavro Video Wall.bundle"

if [[ -x "$host" ]]; then
  exec "$host" "$bundle"
fi

# The host stand-in is not built yet: serve the guests from the wall files.
exec node "$root/wall/server/server.js" "$$" "${TAVRO_PORT:-8787}"

#!/usr/bin/env bash
# Runs the wall from a build folder, as a venue would on its first night:
#   1. starts the loopback stand-ins of the outside services (the Node.js
#      release mirror, the update service and the trivia question service,
#      scripts/services/);
#   2. while the booth would open in set-up mode (no private Node.js runtime,
#      or no from-website marker in the data folder) runs the system's own
#      installers, as the booth's "Install Node" and "Update" do;
#   3. starts the host stand-in with the built plug-in bundle: the plug-in
#      copies the wall files, starts the local wall server and opens the booth.
# Without a display the host runs headless and writes the TV picture to a file.
# Ctrl-C, or closing the terminal, stops the host (the plug-in shuts its
# server down and closes the booth) and the services.
set -euo pipefail
build=${1:-build}
root=$(cd "$(dirname "$0")/.." && pwd)
[[ "$build" = /* ]] || build="$root/$build"
host="$build/host/wall-host"
bundle="$build/out/Tavro Video Wall.bundle"
support="${HOME}/Library/Application Support/TAVRO"
picture="$build/wall-tv.png"

if [[ ! -x "$host" || ! -d "$bundle" ]]; then
  echo "run-wall: build first (make run builds $host and $bundle)" >&2
  exit 1
fi

services_started=0
if [[ -x "$root/scripts/services/start.sh" ]]; then
  if settings=$("$root/scripts/services/start.sh" "$build"); then
    eval "$settings"
    services_started=1
  else
    echo "run-wall: the service stand-ins did not start; installs will fail, the wall still runs" >&2
  fi
fi

stop_services() {
  # A closing terminal sends its hangup twice and an impatient user presses
  # Ctrl-C again: neither may cut the stop short, nor reach stop.sh (it
  # inherits the ignored signals).
  trap '' HUP INT TERM
  if ((services_started)); then "$root/scripts/services/stop.sh" "$build" || true; fi
}
trap stop_services EXIT
# A closed terminal (SIGHUP) reaches the host as well, which stops the wall as
# Ctrl-C does (a second hangup ends it at once, the booth and the wall server
# with it); the shell waits for it and then stops the services.
trap 'exit 129' HUP

if [[ ! -x "$support/runtime/node/bin/node" || ! -e "$support/video-wall/from-website" ]]; then
  echo "run-wall: first run: installing Node.js and the plug-in update from the local services"
  "$host" --install || echo "run-wall: an install did not finish; the booth stays in set-up mode" >&2
fi

# The music library the stand-in decks play and music bingo reads (made once).
"$root/scripts/make-music-library.sh" || echo "run-wall: no music library; music bingo has no songs" >&2

args=()
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  args+=(--headless --out "$picture")
fi

# The host runs in the foreground; Ctrl-C reaches it and it stops cleanly.
set +e
"$host" "${args[@]}" "$bundle"
status=$?
set -e
exit "$status"

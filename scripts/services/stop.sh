#!/usr/bin/env bash
# Stops the loopback service stand-ins that scripts/services/start.sh started
# for the same build folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-build}
[[ "$build" = /* ]] || build="$root/$build"
state="$build/services"
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=scripts/services/pids.sh
source "$here/pids.sh"
for name in node-mirror update-service trivia-service place-encyclopedia place-street; do
  # Only a stand-in started for this build folder is stopped.
  if pid=$(service_pid "$state" "$name" " --cert $state/certs/server.pem"); then
    kill "$pid" 2>/dev/null || true
  fi
  rm -f "$state/$name.pid" "$state/$name.port"
done
rm -f "$state/services.env"

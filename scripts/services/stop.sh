#!/usr/bin/env bash
# Stops the loopback service stand-ins that scripts/services/start.sh started
# for the same build folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-build}
[[ "$build" = /* ]] || build="$root/$build"
state="$build/services"
for name in node-mirror update-service trivia-service place-encyclopedia place-street; do
  file="$state/$name.pid"
  [[ -s "$file" ]] || continue
  pid=$(cat "$file")
  if [[ "$pid" =~ ^[0-9]+$ ]] && tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | grep -Eq "serve.mjs|place-standin.mjs|trivia-service.mjs"; then
    kill "$pid" 2>/dev/null || true
  fi
  rm -f "$file" "$state/$name.port"
done
rm -f "$state/services.env"

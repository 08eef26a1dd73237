#!/usr/bin/env bash
# Starts (or stops) the loopback stand-in of the trivia question service beside the other stand-ins.
#
#   scripts/services/trivia-start.sh [BUILD_DIR]         prints "export TAVRO_TRIVIA_SERVICE=…"
#   scripts/services/trivia-start.sh --stop [BUILD_DIR]
#
# It speaks https with the loopback certificate of scripts/services/start.sh when that exists (the wall
# trusts it through TAVRO_SERVICE_CA), else plain http on 127.0.0.1. Messages go to standard error.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
stop=0
if [[ "${1:-}" == "--stop" ]]; then stop=1; shift; fi
build=${1:-build}
[[ "$build" = /* ]] || build="$root/$build"
state="$build/services"
mkdir -p "$state"
pidfile="$state/trivia-service.pid"

running() {
  [[ -s "$pidfile" ]] || return 1
  local pid
  pid=$(cat "$pidfile")
  [[ "$pid" =~ ^[0-9]+$ ]] && tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | grep -q "trivia-service.mjs"
}

if ((stop)); then
  if running; then kill "$(cat "$pidfile")" 2>/dev/null || true; fi
  rm -f "$pidfile" "$state/trivia-service.url"
  exit 0
fi

if running && [[ -s "$state/trivia-service.url" ]]; then
  echo "export TAVRO_TRIVIA_SERVICE=$(cat "$state/trivia-service.url")"
  exit 0
fi

args=()
scheme=http
if [[ -s "$state/certs/server.pem" && -s "$state/certs/server.key" ]]; then
  args+=(--cert "$state/certs/server.pem" --key "$state/certs/server.key")
  scheme=https
fi
log="$state/trivia-service.log"
: >"$log"
nohup node "$here/trivia-service.mjs" "${args[@]}" >"$log" 2>&1 </dev/null &
pid=$!
port=
for _ in $(seq 1 100); do
  port=$(sed -n 's/^listening \([0-9]*\)$/\1/p' "$log" | head -n 1)
  [[ -n "$port" ]] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if [[ -z "$port" ]]; then
  echo "services: the trivia service did not start; see $log" >&2
  kill "$pid" 2>/dev/null || true
  exit 1
fi
echo "$pid" >"$pidfile"
echo "$scheme://127.0.0.1:$port" >"$state/trivia-service.url"
echo "services: trivia service listens on $scheme://127.0.0.1:$port" >&2
echo "export TAVRO_TRIVIA_SERVICE=$scheme://127.0.0.1:$port"

#!/usr/bin/env bash
# The service stand-ins' pid files: a stale one (its process ended, or its number now belongs to another
# program) is cleared without a word on the terminal and stops nothing; a live stand-in of this build folder
# is found, reused and stopped.
set -euo pipefail
root=${1:?project folder}
fail() { echo "FAIL: $*" >&2; exit 1; }
work=$(mktemp -d)
others=()
cleanup() {
  for p in "${others[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
build="$work/build"
state="$build/services"
mkdir -p "$state/certs"
here="$root/scripts/services"
# shellcheck source=scripts/services/pids.sh
source "$here/pids.sh"

# A pid that no longer runs.
sleep 0 &
gone=$!
wait "$gone"
# A running program that is no stand-in.
sleep 60 &
other=$!
others+=("$other")
# A stand-in of this build folder (its command line as start.sh makes it).
node -e 'setInterval(() => {}, 1e6)' -- "$here/serve.mjs" --root "$state/node-mirror" \
  --cert "$state/certs/server.pem" --key "$state/certs/server.key" &
mirror=$!
others+=("$mirror")
sleep 0.3

echo "$gone" >"$state/trivia-service.pid"
echo 4001 >"$state/trivia-service.port"
echo "$other" >"$state/update-service.pid"
echo 4002 >"$state/update-service.port"
echo "$mirror" >"$state/node-mirror.pid"
echo 4003 >"$state/node-mirror.port"

# Looked up as start.sh does before reusing a stand-in.
errors="$work/errors"
if service_pid "$state" trivia-service "$here/trivia-service.mjs --host 127.0.0.1" 2>"$errors"; then
  fail "an ended stand-in counted as running"
fi
[[ ! -s "$errors" ]] || fail "a stale pid file printed: $(cat "$errors")"
[[ ! -e "$state/trivia-service.pid" && ! -e "$state/trivia-service.port" ]] || fail "a stale pid file stayed"
if service_pid "$state" update-service "$here/serve.mjs --root $state/update-service" 2>"$errors"; then
  fail "another program's pid counted as the update service"
fi
found=$(service_pid "$state" node-mirror "$here/serve.mjs --root $state/node-mirror --cert $state/certs/server.pem")
[[ "$found" == "$mirror" ]] || fail "the running mirror was not found (got '$found')"

# Stopping: quiet, the other program untouched, the stand-in stopped, every pid file gone.
echo "$gone" >"$state/place-street.pid"
echo "$other" >"$state/update-service.pid"
bash "$here/stop.sh" "$build" 2>"$errors" >/dev/null || fail "stop.sh failed: $(cat "$errors")"
[[ ! -s "$errors" ]] || fail "stop.sh printed: $(cat "$errors")"
kill -0 "$other" 2>/dev/null || fail "stop.sh stopped a program that is no stand-in"
for _ in $(seq 1 50); do kill -0 "$mirror" 2>/dev/null || break; sleep 0.1; done
! kill -0 "$mirror" 2>/dev/null || fail "stop.sh left the mirror running"
compgen -G "$state/*.pid" >/dev/null && fail "pid files stayed: $(ls "$state")"
echo "ok: stale pid files cleared quietly, stand-ins found and stopped"

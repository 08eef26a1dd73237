#!/usr/bin/env bash
# The overlay's CPU a frame on a busy night: two nights at the same moment,
# one host drawing the overlay and one drawing the video alone (--effect-off),
# each on cores of its own with its guests on cores of their own, so a busier
# machine weighs on both alike. Repeated --runs times; prints each run's host
# CPU a frame with and without the overlay, their difference, both hosts'
# frame rates and the machine's load average, then the medians against the
# goal (the overlay's share at most 4 ms a frame), met or missed.
#
#   taskset -c 8-19 bench/night/pair.sh [--build DIR] [--seconds 180]
#        [--guests 150] [--cores 4] [--guest-cores 2] [--runs 3] [--port P]
#        [--perf S]
#
# Takes 2 x (cores + guest-cores) of the CPUs this shell may use, in order:
# the overlay night's host, its guests, the bare night's host, its guests.
# The overlay night listens on --port (default 8787 is refused: both nights
# need a port of their own), the bare one on a free port. Logs stay in a
# folder under /tmp, named at the end. --perf S passes to both nights
# (run.sh: where each host's time goes).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build="$here/../../build"
seconds=180
guests=150
cores=4
gcores=2
runs=3
port=""
perfsec=0
while (($#)); do
  case $1 in
    --build) build=$2; shift 2 ;;
    --seconds) seconds=$2; shift 2 ;;
    --guests) guests=$2; shift 2 ;;
    --cores) cores=$2; shift 2 ;;
    --guest-cores) gcores=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --port) port=$2; shift 2 ;;
    --perf) perfsec=$2; shift 2 ;;
    *) echo "usage: $0 [--build DIR] [--seconds S] [--guests G] [--cores N] [--guest-cores M] [--runs R] [--port P] [--perf S]" >&2; exit 2 ;;
  esac
done
[[ -n "$port" && "$port" != 8787 ]] || { echo "pair.sh: give --port (not 8787)" >&2; exit 2; }
[[ "$build" = /* ]] || build="$PWD/$build"
mapfile -t allowed < <(python3 -c 'import os; print("\n".join(map(str, sorted(os.sched_getaffinity(0)))))')
need=$((2 * (cores + gcores)))
((${#allowed[@]} >= need)) || { echo "pair.sh: $need cores needed, ${#allowed[@]} allowed (${allowed[*]})" >&2; exit 1; }
join() { local IFS=,; echo "$*"; }
onset=$(join "${allowed[@]:0:cores + gcores}")
offset=$(join "${allowed[@]:cores + gcores:cores + gcores}")
free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
logs=$(mktemp -d /tmp/tavro-pair.XXXXXX)
echo "pair: $runs run(s) of $seconds s, $guests guests each; overlay night on $onset, bare night on $offset" \
  "(first $cores of each for the host); $(nproc --all) cores here; load average $(cut -d' ' -f1-3 /proc/loadavg)"

figure() {  # file -> "ms_cpu_per_frame fps_median load_median"
  awk '
    /^host / && NF == 4 && !cpu { cpu = $3 }
    /^host fps:/ { fps = $4 }
    /^load average \(1 min\) over the night/ { sub(",", "", $9); load = $9 }
    END { printf "%s %s %s\n", (cpu == "" ? "nan" : cpu), (fps == "" ? "nan" : fps), (load == "" ? "nan" : load) }' "$1"
}
status=0
printf '%-4s %14s %14s %12s %9s %9s %14s\n' run "on ms CPU/fr" "off ms CPU/fr" "overlay ms" "on fps" "off fps" "load average"
for ((r = 1; r <= runs; r++)); do
  off_port=$(free_port)
  taskset -c "$onset" "$here/run.sh" --build "$build" --seconds "$seconds" --guests "$guests" --cores "$cores" \
    --port "$port" --perf "$perfsec" >"$logs/on-$r.txt" 2>&1 &
  on_pid=$!
  taskset -c "$offset" "$here/run.sh" --build "$build" --seconds "$seconds" --guests "$guests" --cores "$cores" \
    --port "$off_port" --perf "$perfsec" --effect-off >"$logs/off-$r.txt" 2>&1 &
  off_pid=$!
  wait "$on_pid" || { status=1; echo "run $r: the overlay night failed (see $logs/on-$r.txt)"; }
  wait "$off_pid" || { status=1; echo "run $r: the bare night failed (see $logs/off-$r.txt)"; }
  read -r on_cpu on_fps on_load < <(figure "$logs/on-$r.txt")
  read -r off_cpu off_fps off_load < <(figure "$logs/off-$r.txt")
  diff=$(python3 -c "print(f'{float(\"$on_cpu\") - float(\"$off_cpu\"):.2f}')")
  printf '%-4s %14s %14s %12s %9s %9s %14s\n' "$r" "$on_cpu" "$off_cpu" "$diff" "$on_fps" "$off_fps" "$on_load/$off_load"
  echo "$on_cpu $off_cpu $diff $on_load" >>"$logs/rows.txt"
  grep -h -E "^(host RSS|night failed|night:.*failed)" "$logs/on-$r.txt" | sed 's/^/  with overlay: /' || true
  grep -h -E "^(host RSS|night failed)" "$logs/off-$r.txt" | sed 's/^/  without:      /' || true
done
python3 - "$logs/rows.txt" <<'PY'
import sys
rows = [list(map(float, l.split())) for l in open(sys.argv[1])]
med = lambda xs: sorted(xs)[len(xs) // 2]
on, off, diff, load = (med([r[i] for r in rows]) for i in range(4))
print(f"medians of {len(rows)}: host with overlay {on:.2f} ms CPU a frame, without {off:.2f}; overlay {diff:.2f} ms a frame "
      f"(goal <= 4 ms: {'met' if diff <= 4 else 'missed'}, ratio {diff / 4:.2f} x the goal); load average {load:.1f}")
PY
echo "(logs in $logs)"
exit "$status"

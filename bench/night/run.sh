#!/usr/bin/env bash
# A simulated night against the real wall, measured: the host stand-in runs
# the plug-in headless at 1920x1080, 60 frames a second, the plug-in starts
# the wall server and the booth, and bench/night/night.mjs plays the guests
# and the DJ from a process of its own, on cores the host does not use (as
# phones are other computers). The night's layout.ini turns on what a busy
# night shows (photos, tips on the wall, the reactions and tippers cards);
# night.mjs turns them on again on the wall and fails when they do not hold.
# Prints the host's frame rate (median, 10th percentile and minimum of
# one-second windows), the CPU each process used, the host's memory slope
# from minute 5 (Theil-Sen and least squares, and minute by minute) and the
# machine's load average over the night.
#
#   bench/night/run.sh [--build DIR] [--seconds 90] [--guests 200]
#                      [--cores N] [--busy K] [--effect-off] [--port P]
#                      [--perf S]
#
#   --cores N     the host and everything it starts keep to the first N cores
#                 this shell may use (taskset); the guests get the rest of
#                 them (give the shell at least N+1), or, when none is left,
#                 every other core of the machine
#   --busy K      K of those N cores are kept busy by spinning processes, a
#                 stand-in for the DJ program's own work
#   --effect-off  the host draws the video without the overlay
#   --port P      the wall listens on P (the custom-port setting in the
#                 night's layout.ini) instead of 8787
#   --perf S      where the host's time goes: perf samples it (cpu-clock,
#                 which needs no hardware counters) for S seconds from the
#                 night's 60th second (a third of a shorter night); prints the
#                 top symbols and threads
#
# Exit code 1 when a slice of the night failed (night.mjs says why: a request
# refused for a reason it does not expect, a 5xx, a lost post, a part of the
# load that never happened); the figures are printed all the same.
#
# On port 8787 it runs under flock /tmp/tavro-8787.lock; always with a private
# HOME, so it never touches a real data folder. Needs a build (make run or
# cmake --build) and node on PATH.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build="$root/build"
seconds=90
guests=200
cores=0
busy=0
effect=()
port=8787
perfsec=0
while (($#)); do
  case $1 in
    --build) build=$2; shift 2 ;;
    --seconds) seconds=$2; shift 2 ;;
    --guests) guests=$2; shift 2 ;;
    --cores) cores=$2; shift 2 ;;
    --busy) busy=$2; shift 2 ;;
    --effect-off) effect=(--effect-off); shift ;;
    --port) port=$2; shift 2 ;;
    --perf) perfsec=$2; shift 2 ;;
    *) echo "usage: $0 [--build DIR] [--seconds S] [--guests G] [--cores N] [--busy K] [--effect-off] [--port P] [--perf S]" >&2; exit 2 ;;
  esac
done
[[ "$build" = /* ]] || build="$PWD/$build"
host="$build/host/wall-host"
bundle="$build/out/Tavro Video Wall.bundle"
[[ -x "$host" && -d "$bundle" ]] || { echo "run.sh: build first ($host)" >&2; exit 1; }
if ((busy > 0 && (cores == 0 || busy >= cores))); then
  echo "run.sh: --busy needs --cores larger than it" >&2
  exit 2
fi

[[ "$port" =~ ^[0-9]+$ ]] && ((port >= 1 && port <= 65535)) || { echo "run.sh: --port needs 1 to 65535" >&2; exit 2; }

if [[ $port == 8787 && -z "${TAVRO_NIGHT_LOCKED:-}" ]]; then
  export TAVRO_NIGHT_LOCKED=1
  exec flock /tmp/tavro-8787.lock "$0" --build "$build" --seconds "$seconds" --guests "$guests" \
    --cores "$cores" --busy "$busy" --port "$port" --perf "$perfsec" "${effect[@]}"
fi

work=$(mktemp -d /tmp/tavro-night.XXXXXX)
export HOME="$work/home"
mkdir -p "$HOME"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  [[ -n "${services:-}" ]] && "$root/scripts/services/stop.sh" "$build" >/dev/null 2>&1 || true
}
trap cleanup EXIT

# The Node.js runtime and plug-in update the booth needs, from the loopback
# services. Two nights of one build (pair.sh) take turns: the services' files
# are the build's.
exec 8>"$build/night-install.lock"
flock 8
if settings=$("$root/scripts/services/start.sh" "$build" 2>"$work/services.log"); then
  eval "$settings"
  services=1
fi
"$host" --install >"$work/install.log" 2>&1 || echo "run.sh: install did not finish (see $work/install.log)" >&2
grep -q "Node.js install: done" "$work/install.log" || echo "run.sh: the Node.js install failed (see $work/install.log)" >&2
flock -u 8
exec 8>&-
data="$HOME/Library/Application Support/TAVRO/video-wall"
mkdir -p "$data"
if ((port != 8787)); then
  printf 'net_mode=2\nnet_port=%s\n' "$port" >>"$data/layout.ini"
fi
# What a busy night shows, off by default: the plug-in pushes these to the wall.
printf 'allow_photos=1\nshow_tips=1\ntip_link=https://tips.example/dj\nshow_react_card=1\nshow_tippers_card=1\n' >>"$data/layout.ini"

# The cores the host may use: the first N this shell may run on. The guests
# (night.mjs) run on the other cores this shell may use, or, when there are
# none, on every core of the machine but the host's: never on the measured ones.
cpuset=""
guestset=""
if ((cores > 0)); then
  mapfile -t allowed < <(python3 -c 'import os; print("\n".join(map(str, sorted(os.sched_getaffinity(0)))))')
  ((${#allowed[@]} >= cores)) || { echo "run.sh: only ${#allowed[@]} cores here" >&2; exit 1; }
  chosen=("${allowed[@]:0:cores}")
  cpuset=$(IFS=,; echo "${chosen[*]}")
  rest=("${allowed[@]:cores}")
  if ((${#rest[@]} == 0)); then
    mapfile -t rest < <(python3 -c 'import os, sys; host = set(map(int, sys.argv[1].split(","))); print("\n".join(str(c) for c in range(os.cpu_count()) if c not in host))' "$cpuset")
  fi
  ((${#rest[@]} > 0)) || { echo "run.sh: no core left for the guests" >&2; exit 1; }
  guestset=$(IFS=,; echo "${rest[*]}")
  for ((i = 0; i < busy; i++)); do
    taskset -c "${chosen[$((cores - 1 - i))]}" sh -c 'while :; do :; done' &
    pids+=($!)
  done
fi
run=()
guestrun=()
[[ -n "$cpuset" ]] && run=(taskset -c "$cpuset") && guestrun=(taskset -c "$guestset")

"${run[@]}" "$host" --headless --stats --out "$work/tv.png" "${effect[@]}" "$bundle" >"$work/host.log" 2>&1 &
hostpid=$!
pids+=("$hostpid")
"$root/bench/night/watch.sh" "$hostpid" $((seconds + 60)) 2 >"$work/samples.csv" &
pids+=($!)

# CPU time of each of the host's threads, by name, summed (ticks).
threads() {
  for t in /proc/"$hostpid"/task/*; do
    [[ -r $t/stat ]] || continue
    printf '%s\t%s\n' "$(cat "$t/comm" 2>/dev/null)" "$(sed 's/.*) //' "$t/stat" | awk '{print $12 + $13}')"
  done
}
start=$(date +%s.%N)
( sleep 8; threads >"$work/threads-start.tsv"; sleep $((seconds - 10)); threads >"$work/threads-end.tsv" ) &
pids+=($!)
# The machine's load average (1 minute) every 10 s, printed beside the figures.
( while :; do printf '%s\t%s\n' "$(date +%s)" "$(cut -d' ' -f1 /proc/loadavg)"; sleep 10; done >"$work/load.tsv" ) &
pids+=($!)
if ((perfsec > 0)); then
  perfat=$((seconds / 3 < 60 ? seconds / 3 : 60))
  ( sleep "$perfat"; "${guestrun[@]}" perf record -q -e cpu-clock -F 499 -p "$hostpid" -o "$work/host.perf" -- sleep "$perfsec" >"$work/perf.log" 2>&1 ) &
  pids+=($!)
fi
# night.mjs plays at most 600 s; a longer night is several of them in a row.
left=$seconds
failed=0
while ((left >= 20)); do
  slice=$((left > 600 ? 600 : left))
  "${guestrun[@]}" node "$root/bench/night/night.mjs" --port "$port" --seconds "$slice" --guests "$guests" >>"$work/night.log" 2>&1 || failed=1
  left=$((left - slice))
done
end=$(date +%s.%N)
kill -INT "$hostpid" 2>/dev/null || true
wait "$hostpid" 2>/dev/null || true

restarts=$(grep -c "listening on port" "$HOME/Library/Application Support/TAVRO/video-wall/server.log" 2>/dev/null || true)
echo "night: $guests guests for $seconds s on port $port; the wall server started ${restarts:-0} time(s); host on ${cpuset:-every core}${cpuset:+ ($busy kept busy)}, guests on ${guestset:-every core}; effect ${effect[*]:-on}"
grep -E "requests:|lost posts|posts not checked|^loaded:|night failed|not expected" "$work/night.log" || true
python3 - "$work/host.log" "$work/samples.csv" "$start" "$end" "$work" "$(getconf CLK_TCK)" <<'PY'
import sys, csv, os
log, samples, start, end, work, tick = sys.argv[1], sys.argv[2], float(sys.argv[3]), float(sys.argv[4]), sys.argv[5], float(sys.argv[6])
# One-second windows of the host's frame count, inside the night only (the
# host prints steady-clock times; the night's wall-clock span maps onto its
# last samples).
stats = []
for line in open(log, errors="replace"):
    if line.startswith("stats: "):
        kv = dict(p.split("=") for p in line.split()[1:])
        stats.append((float(kv["t"]), int(kv["frames"])))
span = end - start
if len(stats) > 3:
    last_t = stats[-1][0]
    window = [s for s in stats if s[0] >= last_t - span + 5]  # skip the night's first seconds (server start)
    fps = sorted((b[1] - a[1]) / (b[0] - a[0]) for a, b in zip(window, window[1:]) if b[0] > a[0])
    if fps:
        med = fps[len(fps) // 2]
        p10 = fps[int(0.1 * (len(fps) - 1))]
        print(f"host fps: median {med:.1f}  10th percentile {p10:.1f}  minimum {fps[0]:.1f}  ({len(fps)} one-second windows)")
        frames = window[-1][1] - window[0][1]
        secs = window[-1][0] - window[0][0]
else:
    print("host fps: no stats lines (host too old or did not start)")
    frames, secs = 0, 0
rows = list(csv.DictReader(open(samples)))
by = {}
for r in rows:
    if not r["cpu_s"]:
        continue
    by.setdefault((r["proc"], r["pid"]), []).append((float(r["t"]), float(r["cpu_s"]), int(r["rss_kb"] or 0)))
print(f"{'process':10} {'cores':>7} {'ms CPU/frame':>13} {'RSS MB':>8}")
for (name, pid), xs in sorted(by.items()):
    if len(xs) < 2:
        continue
    t0, c0, _ = xs[0]
    t1, c1, rss = xs[-1]
    if t1 <= t0:
        continue
    coresUsed = (c1 - c0) / (t1 - t0)
    perFrame = (c1 - c0) * 1000 / (frames * (t1 - t0) / secs) if frames and secs else float("nan")
    print(f"{name:10} {coresUsed:7.2f} {perFrame:13.2f} {rss / 1024:8.0f}")
# Resident memory after warm-up, from the fifth minute to the end: the slope
# by Theil-Sen (the median of the slopes between every two samples, which a
# few spikes do not move) beside least squares, and the median of each minute.
def theil_sen(pts):
    s = sorted((r2 - r1) / (t2 - t1) for i, (t1, r1) in enumerate(pts) for (t2, r2) in pts[i + 1:] if t2 > t1)
    return s[len(s) // 2] * 60 if s else float("nan")
def least_squares(pts):
    n = len(pts)
    mt = sum(t for t, _ in pts) / n
    mr = sum(r for _, r in pts) / n
    return sum((t - mt) * (r - mr) for t, r in pts) / sum((t - mt) ** 2 for t, _ in pts) * 60
for proc in ("host", "server", "booth"):
    late = [(t, rss / 1024) for (name, _), xs in by.items() if name == proc for (t, _, rss) in xs if t >= 300 and rss]
    late.sort()
    if len(late) < 3 or late[-1][0] - late[0][0] < 60:
        print(f"{proc} RSS: the night is too short for a slope from minute 5")
        continue
    minutes = {}
    for t, r in late:
        minutes.setdefault(int(t // 60), []).append(r)
    med = [(m, sorted(rs)[len(rs) // 2]) for m, rs in sorted(minutes.items())]
    print(f"{proc} RSS: {late[0][1]:.0f} MB at minute {late[0][0] / 60:.1f}, {late[-1][1]:.0f} MB at minute "
          f"{late[-1][0] / 60:.1f}, peak {max(r for _, r in late):.0f} MB; slope from minute 5: Theil-Sen "
          f"{theil_sen(late):+.3f} MB/min, least squares {least_squares(late):+.3f} MB/min, Theil-Sen of the "
          f"minutes' medians {theil_sen([(m * 60, r) for m, r in med]):+.3f} MB/min")
    print(f"  {proc} RSS by minute (median MB): " + " ".join(f"{m}:{r:.0f}" for m, r in med))
# The host's threads by name between the night's 8th second and 2 s before its end.
def load(name):
    out = {}
    try:
        for line in open(os.path.join(work, name)):
            comm, ticks = line.rstrip("\n").split("\t")
            out[comm] = out.get(comm, 0) + float(ticks)
    except (OSError, ValueError):
        pass
    return out
a, b = load("threads-start.tsv"), load("threads-end.tsv")
span = max(end - start - 10, 1)
fr = frames / secs if frames and secs else float("nan")
if a and b:
    print(f"{'host thread':16} {'cores':>7} {'ms CPU/frame':>13}")
    for comm in sorted(b, key=lambda c: -(b[c] - a.get(c, 0))):
        used = (b[comm] - a.get(comm, 0)) / tick
        if used <= 0:
            continue
        print(f"{comm:16} {used / span:7.2f} {used * 1000 / (span * fr):13.2f}")
# The machine's 1-minute load average over the night.
try:
    la = sorted(float(l.split("\t")[1]) for l in open(os.path.join(work, "load.tsv")) if "\t" in l)
except OSError:
    la = []
if la:
    print(f"load average (1 min) over the night: median {la[len(la) // 2]:.1f}, min {la[0]:.1f}, max {la[-1]:.1f} ({len(la)} readings, {os.cpu_count()} cores)")
PY
if [[ -s "$work/host.perf" ]]; then
  echo "where the host's time goes (perf, cpu-clock, $perfsec s from second $perfat; self time):"
  # sed -n, not head: the report is read to its end, so nothing dies of a closed pipe (set -o pipefail);
  # a report with no lines (perf still writing when the night ended) ends nothing either.
  perf report -i "$work/host.perf" --stdio --no-children --sort symbol 2>/dev/null | grep -E '^ +[0-9.]+%' | sed -n 1,5p | sed -E 's/[[:space:]]+-[[:space:]]+-[[:space:]]*$//; s/[[:space:]]+$//; s/^ */  /' || true
  echo "  by thread:" $(perf report -i "$work/host.perf" --stdio --no-children --sort comm 2>/dev/null | grep -E '^ +[0-9.]+%' | sed -n 1,5p | awk '{p = $1; $1 = ""; sub(/^ +/, ""); printf "%s %s; ", $0, p}')
fi
echo "(logs in $work)"
((failed == 0)) || { echo "night failed: see the lines above and $work/night.log" >&2; exit 1; }

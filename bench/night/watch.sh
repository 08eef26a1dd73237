#!/usr/bin/env bash
# Samples the wall's processes while a night runs: resident memory, CPU time,
# threads and open files of the host, the booth and the wall server, from /proc.
#
#   bench/night/watch.sh HOST_PID SECONDS [EVERY=5] > samples.csv
#
# The booth and the server are found again at each sample (the booth is the
# host's Tavro Moderator child, the server the pid in the data folder's
# server.pid under $HOME), so a restarted one shows with its new pid. Stops
# after SECONDS or when the host is gone.
set -u
host=$1
seconds=${2:-300}
every=${3:-5}
data="${HOME}/Library/Application Support/TAVRO/video-wall"
tick=$(getconf CLK_TCK)

sample() {  # name pid
  local name=$1 pid=$2
  [[ -n "$pid" && -r /proc/$pid/stat ]] || { echo ",$name,,,,,"; return; }
  local rss threads fds cpu
  rss=$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status" 2>/dev/null)
  threads=$(awk '/^Threads:/ {print $2}' "/proc/$pid/status" 2>/dev/null)
  fds=$(ls "/proc/$pid/fd" 2>/dev/null | wc -l)
  # utime and stime: fields 14 and 15, counted after the command name's closing bracket.
  cpu=$(sed 's/.*) //' "/proc/$pid/stat" | awk -v t="$tick" '{printf "%.2f", ($12 + $13) / t}')
  echo ",$name,$pid,$rss,$cpu,$threads,$fds"
}

echo "t,proc,pid,rss_kb,cpu_s,threads,fds"
start=$(date +%s)
count=$(( seconds / every + 1 ))
for _ in $(seq 1 "$count"); do
  [[ -d /proc/$host ]] || break
  now=$(( $(date +%s) - start ))
  booth=$(pgrep -P "$host" -f "Tavro Moderator" | head -n 1)
  server=$(cat "$data/server.pid" 2>/dev/null)
  for line in "$(sample host "$host")" "$(sample booth "$booth")" "$(sample server "$server")"; do
    echo "$now$line"
  done
  sleep "$every"
done

# The pid files of the service stand-ins, sourced by start.sh and stop.sh.
#
# service_pid STATE NAME WANT
#   Prints the pid in STATE/NAME.pid when that process still runs and its
#   command line holds WANT (the script and arguments it was started with).
#   Otherwise the pid file is stale (the process ended, or its number now
#   belongs to another program): it and NAME.port are removed, nothing is
#   printed, and the call fails.
service_pid() {
  local state=$1 name=$2 want=$3 pid= cmdline=
  if [[ -s "$state/$name.pid" ]]; then
    pid=$(<"$state/$name.pid")
    # Errors of the redirection go to /dev/null as well: a pid file outlives its process.
    if [[ "$pid" =~ ^[0-9]+$ ]] && cmdline=$(tr '\0' ' ' 2>/dev/null <"/proc/$pid/cmdline") &&
      [[ "$cmdline" == *"$want"* ]]; then
      echo "$pid"
      return 0
    fi
  fi
  rm -f "$state/$name.pid" "$state/$name.port"
  return 1
}

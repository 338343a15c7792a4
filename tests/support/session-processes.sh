# The process helpers the private sessions share (av-session.sh, wayland-session.sh source it).

# Whether the process still runs; one that ended but waits for its parent to collect it counts
# as ended (its parent, the shell that started it, is gone by then).
running() {
  local state
  state=$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null) || return 1
  [ -n "$state" ] && [ "$state" != Z ]
}

stop_pid() {
  local file=$1 pid i
  [ -f "$file" ] || return 0
  pid=$(cat "$file")
  rm -f "$file"
  kill "$pid" 2>/dev/null || return 0
  for i in $(seq 100); do
    running "$pid" || return 0
    sleep 0.02
  done
  kill -9 "$pid" 2>/dev/null || true
}

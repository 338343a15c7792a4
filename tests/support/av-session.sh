#!/usr/bin/env bash
# A private X server and sound server for tests and benchmarks, so that nothing touches the
# developer's own desktop or sound.
#
#   av-session.sh start <dir> [WxHxDEPTH] [owner-pid]
#       Starts Xvfb on a free display number and a PulseAudio daemon whose runtime, state and
#       socket live in <dir>. The daemon has a null sink "velmar_null" (the default sink) and a
#       microphone "velmar_mic" that hears what is played into that sink (the default source).
#       Writes <dir>/env (DISPLAY=..., PULSE_SERVER=...), one assignment per line, and prints
#       it. With an owner pid, both servers stop by themselves when that process ends.
#       With VELMAR_AV_WM=1 a window manager (openbox) runs on the display, and with
#       VELMAR_AV_COMPOSITOR=1 a compositing manager (xcompmgr), as on a teacher's desktop.
#   av-session.sh stop <dir>
#       Stops both servers.
#   av-session.sh run [WxHxDEPTH] -- <command...>
#       Starts a session in a temporary folder, runs the command in it and stops it again.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/session-processes.sh"

die() { echo "av-session: $*" >&2; exit 1; }

start_xvfb() {
  local dir=$1 screen=$2 attempt=$3
  rm -f "$dir/display"
  # Each attempt's messages are kept beside the last one's, for the report if all fail.
  if [ "$attempt" -gt 1 ]; then mv -f "$dir/xvfb.log" "$dir/xvfb.$((attempt - 1)).log" 2>/dev/null || true; fi
  Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset +extension MIT-SHM \
    3>"$dir/display" >"$dir/xvfb.log" 2>&1 &
  echo $! >"$dir/xvfb.pid"
}

start() {
  local dir=$1 screen=${2:-1280x720x24} owner=${3:-}
  mkdir -p "$dir/pulse" "$dir/runtime"
  chmod 700 "$dir/runtime"

  start_xvfb "$dir" "$screen" 1

  # The null sink without rewinds keeps at most 50 ms ahead of the clock. With rewinds it
  # starts 2 s ahead, and a player that joins takes back what was rendered: the monitor then
  # drops as much of what is played next, so a recording made in the first seconds hears nothing.
  cat >"$dir/pulse/session.pa" <<EOF
load-module module-native-protocol-unix socket=$dir/pulse/native auth-anonymous=1
load-module module-null-sink sink_name=velmar_null rate=44100 channels=2 norewinds=1 sink_properties=device.description=Test-Speakers
load-module module-remap-source source_name=velmar_mic master=velmar_null.monitor source_properties=device.description=Test-Microphone
set-default-sink velmar_null
set-default-source velmar_mic
EOF
  HOME="$dir" XDG_RUNTIME_DIR="$dir/runtime" PULSE_RUNTIME_PATH="$dir/pulse" PULSE_STATE_PATH="$dir/pulse" \
    pulseaudio -n -F "$dir/pulse/session.pa" --daemonize=no --exit-idle-time=-1 --use-pid-file=no \
    --disable-shm=yes --log-target="file:$dir/pulse/pulse.log" >/dev/null 2>&1 &
  echo $! >"$dir/pulse.pid"

  # A machine busy with a whole test run can take many seconds to start a server: the waits
  # end on a deadline, not on a count of tries that each take longer under load.
  # An Xvfb that ends before it names its display (a display number that another server took
  # in the same moment, a lock file whose pid was handed on) is started once more.
  local display="" deadline=$((SECONDS + 30)) attempt=1
  while [ "$SECONDS" -lt "$deadline" ]; do
    display=$(tr -d '\n' <"$dir/display" 2>/dev/null || true)
    [ -n "$display" ] && break
    if ! running "$(cat "$dir/xvfb.pid")"; then
      [ "$attempt" -ge 3 ] && break
      attempt=$((attempt + 1))
      start_xvfb "$dir" "$screen" "$attempt"
    fi
    sleep 0.05
  done
  if [ -z "$display" ]; then
    local why
    why=$(tail -n 5 "$dir/xvfb.log" 2>/dev/null | tr '\n' ' ')
    stop "$dir"
    die "Xvfb did not start after $attempt attempt(s): ${why:-no message}"
  fi

  deadline=$((SECONDS + 30))
  while [ "$SECONDS" -lt "$deadline" ]; do
    PULSE_SERVER="unix:$dir/pulse/native" pactl info >/dev/null 2>&1 && break
    sleep 0.05
  done
  PULSE_SERVER="unix:$dir/pulse/native" pactl info >/dev/null 2>&1 ||
    { stop "$dir"; die "PulseAudio did not start (see $dir/pulse/pulse.log)"; }

  # One reader that never stops keeps the sink working in 10 ms steps, so that a reader that
  # comes later gets sound at once.
  PULSE_SERVER="unix:$dir/pulse/native" parec --device=velmar_null.monitor --latency-msec=10 \
    </dev/null >/dev/null 2>&1 &
  echo $! >"$dir/keeper.pid"

  if [ "${VELMAR_AV_WM:-0}" = 1 ]; then
    DISPLAY=":$display" openbox --sm-disable </dev/null >"$dir/wm.log" 2>&1 &
    echo $! >"$dir/wm.pid"
  fi
  if [ "${VELMAR_AV_COMPOSITOR:-0}" = 1 ]; then
    DISPLAY=":$display" xcompmgr </dev/null >"$dir/compositor.log" 2>&1 &
    echo $! >"$dir/compositor.pid"
  fi

  printf 'DISPLAY=:%s\nPULSE_SERVER=unix:%s/pulse/native\n' "$display" "$dir" >"$dir/env"

  if [ -n "$owner" ]; then
    # Ends both servers when the owner goes, also when it crashed and never called stop.
    # The pids are taken now: the owner may delete the whole folder (a test's HOME) before it
    # goes, and the servers must not outlive it for want of their pid files.
    local pids
    pids="$(cat "$dir/keeper.pid" "$dir/pulse.pid" "$dir/xvfb.pid" "$dir/wm.pid" "$dir/compositor.pid" 2>/dev/null || true)"
    (
      trap '' HUP
      while running "$owner" && [ -f "$dir/env" ]; do sleep 0.5; done
      stop "$dir"
      for pid in $pids; do
        # Only a server of ours: the pid may have been handed on since stop ended it.
        case "$(cat "/proc/$pid/comm" 2>/dev/null)" in
          Xvfb | pulseaudio | parec | openbox | xcompmgr) kill "$pid" 2>/dev/null || true ;;
        esac
      done
    ) </dev/null >/dev/null 2>&1 &
  fi
  cat "$dir/env"
}

stop() {
  local dir=$1
  rm -f "$dir/env"
  stop_pid "$dir/compositor.pid"
  stop_pid "$dir/wm.pid"
  stop_pid "$dir/keeper.pid"
  stop_pid "$dir/pulse.pid"
  stop_pid "$dir/xvfb.pid"
}

run() {
  local screen=1280x720x24
  if [ "${1:-}" != "--" ]; then screen=$1; shift; fi
  [ "${1:-}" = "--" ] || die "usage: av-session.sh run [WxHxDEPTH] -- command..."
  shift
  session_dir=$(mktemp -d "${TMPDIR:-/tmp}/velmar-av-XXXXXX")
  trap 'stop "$session_dir"; rm -rf "$session_dir"' EXIT
  start "$session_dir" "$screen" >/dev/null
  local line
  while IFS= read -r line; do export "${line?}"; done <"$session_dir/env"
  "$@"
}

case "${1:-}" in
  start) shift; [ $# -ge 1 ] || die "usage: av-session.sh start <dir> [WxHxDEPTH] [owner-pid]"; start "$@" ;;
  stop) shift; [ $# -eq 1 ] || die "usage: av-session.sh stop <dir>"; stop "$1" ;;
  run) shift; run "$@" ;;
  *) die "usage: av-session.sh start|stop|run ..." ;;
esac

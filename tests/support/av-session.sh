#!/usr/bin/env bash
# A private PulseAudio sound server with a null sink, for tests that play or record sound.
#
#   av-session.sh start <folder>   starts the server with its runtime files in <folder> and
#                                  prints the environment that reaches it (KEY=value lines);
#                                  exits non-zero when the server does not come up in 5 s
#   av-session.sh stop <folder>    ends the server started for <folder>
#
# The server runs as the calling user, loads nothing but a null sink ("velmar_null", the
# default sink, whose monitor is the default source) and the native protocol socket, and never
# exits on idle. Nothing outside <folder> is touched.
set -euo pipefail

command=${1:?start or stop}
folder=${2:?runtime folder}
pidfile="$folder/pulse.pid"

case "$command" in
  start)
    mkdir -p "$folder/runtime" "$folder/state"
    chmod 700 "$folder/runtime"
    export XDG_RUNTIME_DIR="$folder/runtime"
    export PULSE_RUNTIME_PATH="$folder/runtime/pulse"
    export PULSE_STATE_PATH="$folder/state"
    export HOME="$folder"
    pulseaudio --daemonize=no --exit-idle-time=-1 -n --disable-shm=yes --use-pid-file=no \
      --load="module-null-sink sink_name=velmar_null" \
      --load="module-native-protocol-unix auth-anonymous=1" \
      --log-target=file:"$folder/pulse.log" </dev/null >/dev/null 2>&1 &
    echo $! >"$pidfile"
    for _ in $(seq 1 100); do
      if [ -S "$PULSE_RUNTIME_PATH/native" ]; then
        echo "PULSE_SERVER=unix:$PULSE_RUNTIME_PATH/native"
        echo "PULSE_RUNTIME_PATH=$PULSE_RUNTIME_PATH"
        echo "XDG_RUNTIME_DIR=$XDG_RUNTIME_DIR"
        exit 0
      fi
      sleep 0.05
    done
    kill "$(cat "$pidfile")" 2>/dev/null || true
    echo "av-session: pulseaudio did not start (see $folder/pulse.log)" >&2
    exit 1
    ;;
  stop)
    [ -f "$pidfile" ] || exit 0
    pid=$(cat "$pidfile")
    kill -CONT "$pid" 2>/dev/null || true
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 1 50); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.05
    done
    kill -KILL "$pid" 2>/dev/null || true
    rm -f "$pidfile"
    ;;
  *)
    echo "usage: av-session.sh start|stop <folder>" >&2
    exit 2
    ;;
esac

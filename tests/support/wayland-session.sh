#!/usr/bin/env bash
# A private Wayland desktop for tests and benchmarks of screen recording on Wayland, so that
# nothing touches the developer's own desktop, bus or PipeWire.
#
#   wayland-session.sh start <dir> [owner-pid]
#       Starts, with their runtime folder, configuration and sockets in <dir>: a session D-Bus,
#       PipeWire with WirePlumber, sway on its headless backend with one 1920x1080 output
#       "HEADLESS-1" and Xwayland, and xdg-desktop-portal with the wlr backend, which shares
#       that output without a dialog: its chooser answers "HEADLESS-1" at once and adds a line
#       to <dir>/runtime/chooser-asked each time the teacher would have been asked; while
#       <dir>/runtime/chooser-refuses exists it answers as a teacher who refuses. A native Wayland client (swaybg) fills the screen with the
#       picture <dir>/pattern.png: four quadrants, red, green, blue and white from the top left,
#       clockwise; a bar with a running clock covers the bottom rows (see the sway configuration). Writes <dir>/env (WAYLAND_DISPLAY, DISPLAY of Xwayland, XDG_RUNTIME_DIR,
#       DBUS_SESSION_BUS_ADDRESS, XDG_SESSION_TYPE, XDG_CURRENT_DESKTOP, SWAYSOCK of its IPC), one assignment per
#       line, and prints it. With an owner pid, everything stops by itself when that process ends.
#       VELMAR_WAYLAND_PORTAL_PRELOAD names the build's lib/velmar_screencopy_shm.so (needed where
#       the desktop draws in software, as in a container without a GPU device).
#       VELMAR_WAYLAND_SHORTCUTS_PORTAL names the build's velmar-shortcuts-portal: the desktop then
#       offers the GlobalShortcuts portal through that stand-in (tests/support/ShortcutsPortalStandIn.c),
#       which writes what is bound to <dir>/runtime/shortcuts-bound and refuses binds while
#       <dir>/runtime/shortcuts-refuse exists.
#       A part that does not start in time is named in the error with its own last log lines.
#       Exits with 3 (and nothing started) where the desktop's programs are not installed.
#   wayland-session.sh stop <dir>
#   wayland-session.sh run -- <command...>
#       Starts a session in a temporary folder, runs the command in it and stops it again.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/session-processes.sh"

die() { echo "wayland-session: $*" >&2; exit 1; }

# In the order they are stopped.
kServices="pattern portal shortcuts portal-wlr wireplumber pipewire sway dbus"

# Each part of the desktop has this long to start. A machine busy with whole test runs can take
# many seconds to start a server: the waits end on a deadline, not on a count of tries that each
# take longer under load.
kStartSeconds=${VELMAR_WAYLAND_START_SECONDS:-60}

# Starts a part of the desktop in the background: its messages in <dir>/<name>.log (an earlier
# attempt's kept as <name>.<n>.log, for the report if all fail), its pid in <dir>/<name>.pid.
launch() {
  local name=$1 attempt=$2
  shift 2
  if [ "$attempt" -gt 1 ]; then mv -f "$dir/$name.log" "$dir/$name.$((attempt - 1)).log" 2>/dev/null || true; fi
  "$@" </dev/null >"$dir/$name.log" 2>&1 &
  echo $! >"$dir/$name.pid"
}

# Starts a part and waits until <ready> says it serves. A part that ends before that (a name or
# a socket another session took in the same moment) is started again, up to three times.
#   bring_up <name> <what> <ready-function> <command...>
bring_up() {
  local name=$1 what=$2 ready=$3 attempt=1
  shift 3
  launch "$name" "$attempt" "$@"
  local deadline=$((SECONDS + kStartSeconds))
  while ! "$ready" >/dev/null 2>&1; do
    if ! running "$(cat "$dir/$name.pid")"; then
      [ "$attempt" -ge 3 ] && not_started "$what" "ended before it was ready, $attempt times" "$name"
      attempt=$((attempt + 1))
      # What the ended attempt left would pass for the next one's readiness.
      rm -f "$XDG_RUNTIME_DIR/xdisplay"
      launch "$name" "$attempt" "$@"
    elif declare -F "${name}_gave_up" >/dev/null && "${name}_gave_up"; then
      not_started "$what" "it gave up" "$name"
    elif [ "$SECONDS" -ge "$deadline" ]; then
      not_started "$what" "not ready after ${kStartSeconds} s" "$name"
    fi
    sleep 0.05
  done
}

# Stops what started and ends with the part that did not, in its own words.
#   not_started <what> <how> <log name...>
not_started() {
  local what=$1 how=$2 name words=""
  shift 2
  for name in "$@"; do
    words="$words
--- $dir/$name.log:
$(tail -n 8 "$dir/$name.log" 2>/dev/null || echo "(no log)")"
  done
  stop "$dir"
  die "$what did not start ($how):$words"
}

missing() {
  echo "wayland-session: $1 is not installed (scripts/install-deps)" >&2
  exit 3
}

# Whether each part serves (they run inside start, which sets the session's environment).
bus_ready() { dbus-send --bus="$DBUS_SESSION_BUS_ADDRESS" --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.GetId; }
wayland_socket() { (cd "$XDG_RUNTIME_DIR" && ls wayland-* 2>/dev/null | grep -v lock | head -1); }
sway_ready() { [ -n "$(wayland_socket)" ] && [ -n "$(tr -d '[:space:]' <"$XDG_RUNTIME_DIR/xdisplay" 2>/dev/null)" ]; }
# sway goes on without an Xwayland that could not start (no free display number): no use waiting.
sway_gave_up() { grep -q "Failed to start Xwayland" "$dir/sway.log" 2>/dev/null; }
pipewire_ready() { test -S "$XDG_RUNTIME_DIR/pipewire-0"; }
shortcuts_ready() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.GetNameOwner \
    string:org.freedesktop.impl.portal.desktop.velmartest
}
portal_ready() { dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.GetNameOwner string:org.freedesktop.portal.Desktop; }
screencast_ready() {
  dbus-send --session --print-reply --dest=org.freedesktop.portal.Desktop /org/freedesktop/portal/desktop \
    org.freedesktop.DBus.Properties.Get string:org.freedesktop.portal.ScreenCast string:version
}

# X servers claim a display number with a lock file in the one shared /tmp, holding their pid.
# A test runs in namespaces of its own (velmar_test_init: its own PIDs, network and
# /tmp/.X11-unix), where those pids mean nothing: the pid of a lock left by a desktop that was
# killed with its test is, as often as not, that of a live process here (sway has the same
# small pid in every test), so the lock is never taken back, and once the 33 numbers Xwayland
# tries are used up, no desktop gets an Xwayland any more. In such a namespace an X server of
# another is no concern (its sockets are out of sight), so a lock of the desktops' user (no
# other X server's) that no server of this namespace listens on is forgotten. Outside one, the
# locks are left as they are.
#   forget_stale_x_locks <the desktops' user>
forget_stale_x_locks() {
  [ "${VELMAR_TEST_ISOLATED:-}" = 1 ] || return 0
  local owner=$1 lock n
  for lock in /tmp/.X*-lock; do
    [ -e "$lock" ] && [ "$(stat -c %U "$lock" 2>/dev/null)" = "$owner" ] || continue
    n=${lock#/tmp/.X}
    n=${n%-lock}
    [ -e "/tmp/.X11-unix/X$n" ] && continue
    grep -q "@/tmp/.X11-unix/X$n\$" /proc/net/unix 2>/dev/null && continue
    rm -f "$lock"
  done
}

start() {
  local dir=$1 owner=${2:-}
  mkdir -p "$dir/runtime" "$dir/config/sway" "$dir/config/xdg-desktop-portal-wlr" "$dir/home"
  chmod 700 "$dir/runtime"
  local runtime="$dir/runtime"
  # sway refuses to run as root: as root, the desktop's servers run as an unprivileged user,
  # and the tests (root) reach them through their sockets all the same.
  as_user=()
  if [ "$(id -u)" -eq 0 ]; then
    local user=${VELMAR_WAYLAND_USER:-nobody}
    as_user=(setpriv --reuid="$user" --regid="$(id -g "$user")" --clear-groups)
    chmod 755 "$dir" "$dir/config" "$dir/config/sway" "$dir/config/xdg-desktop-portal-wlr"
    chown "$user" "$dir/runtime" "$dir/home"
  fi

  for tool in sway swaybg dbus-daemon pipewire wireplumber Xwayland xhost ffmpeg; do
    command -v "$tool" >/dev/null || missing "$tool"
  done
  [ -x /usr/libexec/xdg-desktop-portal ] || missing xdg-desktop-portal
  [ -x /usr/libexec/xdg-desktop-portal-wlr ] || missing xdg-desktop-portal-wlr

  ffmpeg -v error -y -f lavfi -i "color=red:s=960x540,format=rgb24[a];color=lime:s=960x540,format=rgb24[b];color=blue:s=960x540,format=rgb24[c];color=white:s=960x540,format=rgb24[d];[a][b]hstack[top];[d][c]hstack[bottom];[top][bottom]vstack" \
    -frames:v 1 "$dir/pattern.png" </dev/null

  # Everything of the session sees the same environment, also what the bus starts (the
  # portal's permission store keeps the granted screen casts under this HOME).
  local bus="unix:path=$runtime/bus"
  export HOME="$dir/home" XDG_RUNTIME_DIR="$runtime" XDG_CONFIG_HOME="$dir/config" DBUS_SESSION_BUS_ADDRESS="$bus" \
    XDG_SESSION_TYPE=wayland XDG_CURRENT_DESKTOP=sway
  unset DISPLAY WAYLAND_DISPLAY PULSE_SERVER XDG_DATA_HOME

  # The session bus of the desktop's user, open to the tests' user too.
  cat >"$dir/config/bus.conf" <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <keep_umask/>
  <listen>unix:path=$runtime/bus</listen>
  <auth>EXTERNAL</auth>
  <standard_session_servicedirs/>
  <policy context="default">
    <allow user="*"/>
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
EOF
  bring_up dbus "the session bus (dbus-daemon)" bus_ready \
    "${as_user[@]}" dbus-daemon --config-file="$dir/config/bus.conf" --nofork --nopidfile

  cat >"$dir/config/sway/config" <<EOF
output HEADLESS-1 resolution 1920x1080 position 0 0 scale 1
xwayland force
default_border none
# A desktop whose screen never changes renders no frames, and a screen cast then gets none: a
# bar at the bottom with a clock that ticks 30 times a second keeps it rendering, as a real
# desktop's clock and cursor do.
bar {
  position bottom
  status_command while :; do date +%s.%N; sleep 0.033; done
}
exec sh -c 'xhost +si:localuser:$(id -un) >/dev/null; echo "\$DISPLAY" > "$runtime/xdisplay"'
EOF
  cat >"$dir/config/xdg-desktop-portal-wlr/config" <<EOF
[screencast]
chooser_type=simple
chooser_cmd=echo asked >> $runtime/chooser-asked; test -e $runtime/chooser-refuses && exit 1; echo HEADLESS-1
EOF


  if [ ${#as_user[@]} -gt 0 ]; then forget_stale_x_locks "$user"; fi
  rm -f "$runtime/xdisplay"
  # Its Xwayland names its display once it is up; a sway without it is no desktop for the tests.
  bring_up sway "sway with Xwayland" sway_ready \
    env WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_HEADLESS_OUTPUTS=1 WLR_RENDERER=pixman \
    "${as_user[@]}" sway --config "$dir/config/sway/config"
  local socket
  socket=$(wayland_socket)
  export WAYLAND_DISPLAY=$socket
  local xdisplay
  xdisplay=$(tr -d '\n' <"$runtime/xdisplay")
  SWAYSOCK=$(ls "$runtime"/sway-ipc.*.sock 2>/dev/null | head -1 || true)
  export SWAYSOCK

  bring_up pipewire PipeWire pipewire_ready "${as_user[@]}" pipewire
  launch wireplumber 1 "${as_user[@]}" wireplumber

  # VELMAR_WAYLAND_PORTAL_PRELOAD: the build's velmar_screencopy_shm.so, without which the portal
  # backend refuses a desktop drawn in software (see tests/support/ScreencopyShmShim.c).
  launch portal-wlr 1 env LD_PRELOAD="${VELMAR_WAYLAND_PORTAL_PRELOAD:-}" \
    "${as_user[@]}" /usr/libexec/xdg-desktop-portal-wlr -c "$dir/config/xdg-desktop-portal-wlr/config" -l DEBUG
  # The portal itself runs as the tests' user: it looks at its callers in /proc, which another
  # user may not.
  # Debian 12's backends offer no global shortcuts: the stand-in is one more backend, found
  # through a portal folder of the session's own.
  local portal_dir=/usr/share/xdg-desktop-portal/portals
  if [ -n "${VELMAR_WAYLAND_SHORTCUTS_PORTAL:-}" ]; then
    portal_dir="$dir/portals"
    mkdir -p "$portal_dir"
    cp /usr/share/xdg-desktop-portal/portals/wlr.portal "$portal_dir/"
    printf '[portal]\nDBusName=org.freedesktop.impl.portal.desktop.velmartest\nInterfaces=org.freedesktop.impl.portal.GlobalShortcuts;\nUseIn=sway;\n' \
      >"$portal_dir/velmartest.portal"
    bring_up shortcuts "the GlobalShortcuts stand-in" shortcuts_ready "$VELMAR_WAYLAND_SHORTCUTS_PORTAL" "$runtime"
  fi
  local deadline=$((SECONDS + kStartSeconds))
  bring_up portal "xdg-desktop-portal" portal_ready env XDG_DESKTOP_PORTAL_DIR="$portal_dir" /usr/libexec/xdg-desktop-portal -r
  # The portal answers at once; its ScreenCast comes with the wlr backend, which may take longer.
  until screencast_ready >/dev/null 2>&1; do
    [ "$SECONDS" -lt "$deadline" ] ||
      not_started "the ScreenCast portal (xdg-desktop-portal-wlr)" "not offered after ${kStartSeconds} s" portal-wlr portal
    sleep 0.05
  done

  launch pattern 1 "${as_user[@]}" swaybg -i "$dir/pattern.png" -m stretch

  printf 'WAYLAND_DISPLAY=%s\nDISPLAY=%s\nXDG_RUNTIME_DIR=%s\nDBUS_SESSION_BUS_ADDRESS=%s\nXDG_SESSION_TYPE=wayland\nXDG_CURRENT_DESKTOP=sway\nSWAYSOCK=%s\n' \
    "$socket" "$xdisplay" "$runtime" "$bus" "$SWAYSOCK" >"$dir/env"

  if [ -n "$owner" ]; then
    local pids="" s
    for s in $kServices; do pids="$pids $(cat "$dir/$s.pid" 2>/dev/null || true)"; done
    (
      trap '' HUP
      while running "$owner" && [ -f "$dir/env" ]; do sleep 0.5; done
      stop "$dir"
      for pid in $pids; do
        case "$(cat "/proc/$pid/comm" 2>/dev/null)" in
          sway | swaybg | dbus-daemon | pipewire | wireplumber | xdg-desktop-po* | velmar-shortcu*) kill "$pid" 2>/dev/null || true ;;
        esac
      done
    ) </dev/null >/dev/null 2>&1 &
  fi
  cat "$dir/env"
}

stop() {
  local dir=$1 s
  rm -f "$dir/env"
  for s in $kServices; do stop_pid "$dir/$s.pid"; done
}

run() {
  [ "${1:-}" = "--" ] || die "usage: wayland-session.sh run -- command..."
  shift
  session_dir=$(mktemp -d "${TMPDIR:-/tmp}/velmar-wl-XXXXXX")
  trap 'stop "$session_dir"; rm -rf "$session_dir"' EXIT
  (start "$session_dir" >/dev/null)
  local line
  while IFS= read -r line; do export "${line?}"; done <"$session_dir/env"
  "$@"
}

case "${1:-}" in
  start) shift; [ $# -ge 1 ] || die "usage: wayland-session.sh start <dir> [owner-pid]"; start "$@" ;;
  stop) shift; [ $# -eq 1 ] || die "usage: wayland-session.sh stop <dir>"; stop "$1" ;;
  run) shift; run "$@" ;;
  *) die "usage: wayland-session.sh start|stop|run ..." ;;
esac

#!/usr/bin/env bash
# Installs what is missing, builds the Release tree and starts the main program VelmarWeiKe on
# the user's display. Without a display ($DISPLAY empty) it starts a private X server, runs the
# program there for a few seconds, saves a screenshot, then closes the main window the way a
# window manager's close button does and reports how the program ended.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps
scripts/build Release build-release -DVELMAR_BUILD_TESTS=OFF
program=build-release/bin/VelmarWeiKe
xwin=build-release/devtools/velmar-xwin

if [ -n "${DISPLAY:-}" ]; then
  exec "$program" "$@"
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/velmar-run-XXXXXX")
Xvfb -displayfd 3 -screen 0 1280x720x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true; rm -rf "$work"' EXIT
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.05
done
[ -s "$work/display" ] || { echo "run.sh: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(tr -d '\n' <"$work/display")"
echo "No display: running VelmarWeiKe on a private X server ($DISPLAY)."

"$program" "$@" &
app=$!
if ! "$xwin" wait "$app" 30; then
  echo "run.sh: VelmarWeiKe showed no window" >&2
  wait "$app" || true
  exit 1
fi
sleep 3

screenshot="$PWD/build-release/run-screenshot.png"
ffmpeg -loglevel error -y -f x11grab -i "$DISPLAY" -frames:v 1 "$screenshot"
echo "Screenshot of the screen: $screenshot"

echo "Closing the main window as a window manager would."
"$xwin" close "$app" || echo "run.sh: no window to close" >&2
status=0
wait "$app" || status=$?
# The program leaves its background helper VelmarDog running, as it does on a desktop; this one
# watches a private X server that ends now, and would keep stopping every recorder of this user
# (a test run's among them). Only the helpers of this server are ended, by their ids.
for pid in $(pgrep -x VelmarDog || true); do
  if { tr '\0' '\n' <"/proc/$pid/environ"; } 2>/dev/null | grep -qx "DISPLAY=$DISPLAY"; then
    kill "$pid" 2>/dev/null || true
  fi
done
# The Documents folder as the program finds it: the one the user's folder settings name, else
# "Documents" in the home folder (xdg-user-dir answers the home folder then).
documents=$(xdg-user-dir DOCUMENTS 2>/dev/null || true)
if [ -z "$documents" ] || [ "$documents" = "$HOME" ]; then documents="$HOME/Documents"; fi
echo "VelmarWeiKe ended with exit code $status. Its log: $documents/VelmarWeiKe/log/"
exit "$status"

#!/usr/bin/env bash
# bench/startup/run.sh <build-folder> [rounds]
# The folder is a Release build (-DCMAKE_BUILD_TYPE=Release; tests may be off).
# Times the start of VelmarWeiKe beside OpenBoard's: from exec to the first shown top-level
# window that covers at least 90 % of the screen and is painted (the screen there no longer
# the empty root), as velmar-xwin reads it from the display. Both run under a private Xvfb and
# PulseAudio, on a 1920x1080 screen at scale 1 and on a 3840x2160 one at scale 2
# (QT_SCALE_FACTOR, as a desktop at 200 % sets it), each round in a fresh HOME that one
# untimed start has warmed (first-run files made, caches of the system filled). Prints the
# median of the rounds (5 by default) of each at each size and their ratio.
set -euo pipefail
build=$(cd "${1:?build folder}" && pwd)
rounds=${2:-5}
here=$(cd "$(dirname "$0")" && pwd)
program=$build/bin/VelmarWeiKe
xwin=$build/devtools/velmar-xwin
limit=30  # seconds a start may take before the round counts as failed

[ -x "$program" ] || { echo "VelmarWeiKe is not built in $build" >&2; exit 1; }
[ -x "$xwin" ] || { echo "velmar-xwin is not built in $build" >&2; exit 1; }
if ! command -v OpenBoard >/dev/null; then
  # The reference is needed for this benchmark only, so it is installed here and nowhere else.
  if [ "$(id -u)" = 0 ]; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq openboard >/dev/null
  else
    echo "OpenBoard is needed: apt-get install openboard" >&2
    exit 1
  fi
fi

work=$(mktemp -d)
# The background program the suite leaves running after a start; only those of our HOMEs are
# ended, by their ids, never another user's or another run's.
end_dogs() {
  local pid
  for pid in $(pgrep -x VelmarDog || true); do
    if { tr '\0' '\n' <"/proc/$pid/environ"; } 2>/dev/null | grep -qx "HOME=$work/home-.*"; then
      kill "$pid" 2>/dev/null || true
    fi
  done
}
cleanup() {
  for av in "$work"/av-*; do
    [ -d "$av" ] && "$here/../../tests/support/av-session.sh" stop "$av" >/dev/null 2>&1 || true
  done
  end_dogs
  rm -rf "$work"
}
trap cleanup EXIT
# start_time <name> <round> <command...>: the seconds to the main window in a fresh HOME,
# after one untimed start there.
start_time() {
  local name=$1 round=$2
  shift 2
  local home=$work/home-$name-$round
  mkdir -p "$home/runtime"
  chmod 700 "$home/runtime"
  local env=(env HOME="$home" XDG_RUNTIME_DIR="$home/runtime" XDG_CONFIG_HOME="$home/.config"
    XDG_DATA_HOME="$home/.local/share" XDG_CACHE_HOME="$home/.cache")
  "${env[@]}" "$xwin" start-time "$limit" "$@" >/dev/null ||
    { echo "$name: no main window within $limit s (warming start)" >&2; exit 1; }
  # A background program still running would make the next start a different one, and the
  # suite refuses a start within 3 s of its last exit.
  end_dogs
  sleep 4
  "${env[@]}" "$xwin" start-time "$limit" "$@" ||
    { echo "$name: no main window within $limit s" >&2; exit 1; }
  end_dogs
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

printf '\n%-12s %-16s %10s   %s\n' program screen median_s rounds >"$work/table"
for setting in "1920x1080 1" "3840x2160 2"; do
  read -r size scale <<<"$setting"
  "$here/../../tests/support/av-session.sh" start "$work/av-$size" "${size}x24" >/dev/null
  while IFS= read -r line; do export "${line?}"; done <"$work/av-$size/env"
  export QT_SCALE_FACTOR=$scale
  : >"$work/velmar.times"
  : >"$work/openboard.times"
  for round in $(seq "$rounds"); do
    echo "$size x$scale: round $round of $rounds..." >&2
    start_time velmar "$size-$round" "$program" >>"$work/velmar.times"
    start_time openboard "$size-$round" OpenBoard >>"$work/openboard.times"
  done
  "$here/../../tests/support/av-session.sh" stop "$work/av-$size" >/dev/null 2>&1 || true
  velmar=$(median <"$work/velmar.times")
  openboard=$(median <"$work/openboard.times")
  printf '%-12s %-16s %10s   %s\n' VelmarWeiKe "$size x$scale" "$velmar" "$(tr '\n' ' ' <"$work/velmar.times")" >>"$work/table"
  printf '%-12s %-16s %10s   %s\n' OpenBoard "$size x$scale" "$openboard" "$(tr '\n' ' ' <"$work/openboard.times")" >>"$work/table"
  printf 'ratio VelmarWeiKe/OpenBoard at %s x%s: %s\n' "$size" "$scale" \
    "$(awk -v a="$velmar" -v b="$openboard" 'BEGIN { printf "%.2f", a / b }')" >>"$work/ratios"
done
cat "$work/table" "$work/ratios"

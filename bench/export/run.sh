#!/usr/bin/env bash
# bench/export/run.sh <build-folder> [seconds]
# The folder is configured with -DCMAKE_BUILD_TYPE=Release -DVELMAR_BUILD_BENCH=ON.
# Exports a generated 1920x1080 25 fps H.264 + AAC file (30 s by default) to MP4 with libx264
# at the same preset, bit rate and automatic thread count three ways, one after another:
# the engine's exporter (bench_export), the ffmpeg program and melt. Prints wall time, CPU time
# and peak memory of each (the best of three rounds) and their ratios to the ffmpeg program.
set -euo pipefail
build=$(cd "${1:?build folder}" && pwd)
seconds=${2:-30}
preset=medium  # x264's default, which the exporter uses
bitrate=4000000

if ! command -v melt >/dev/null || ! command -v bc >/dev/null || [ ! -x /usr/bin/time ]; then
  if [ "$(id -u)" = 0 ]; then
    apt-get install -y -qq melt time bc >/dev/null
  else
    echo "melt, time and bc are needed: apt-get install melt time bc" >&2
    exit 1
  fi
fi
[ -x "$build/bin/bench_export" ] || { echo "bench_export is not built in $build" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
echo "making ${seconds} s of 1920x1080 H.264 + AAC..."
ffmpeg -hide_banner -nostdin -v error -f lavfi -i testsrc2=size=1920x1080:rate=25 \
  -f lavfi -i sine=frequency=440:sample_rate=44100 -t "$seconds" \
  -c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac -ac 2 -y "$work/in.mp4"

# measure <name> <command...>: wall seconds, user+system seconds and peak resident KiB of one
# run; the best of the rounds is kept, since other work on the machine only ever slows a run.
measure() {
  local name=$1
  shift
  /usr/bin/time -f "%e %U %S %M" -o "$work/$name.time" "$@" >"$work/$name.log" 2>&1 || {
    echo "$name failed:" >&2
    tail -20 "$work/$name.log" >&2
    exit 1
  }
  local wall user sys peak cpu
  read -r wall user sys peak <"$work/$name.time"
  cpu=$(echo "$user + $sys" | bc)
  local bw=${name}_wall bc_=${name}_cpu bp=${name}_peak
  if [ -z "${!bw:-}" ] || [ "$(echo "$wall < ${!bw}" | bc)" = 1 ]; then eval "$bw=$wall"; fi
  if [ -z "${!bc_:-}" ] || [ "$(echo "$cpu < ${!bc_}" | bc)" = 1 ]; then eval "$bc_=$cpu"; fi
  if [ -z "${!bp:-}" ] || [ "$peak" -lt "${!bp}" ]; then eval "$bp=$peak"; fi
}

rounds=3
for round in $(seq "$rounds"); do
  echo "round $round of $rounds..."
  measure engine "$build/bin/bench_export" "$work/in.mp4" "$work/engine.mp4" "$bitrate"
  measure ffmpeg ffmpeg -hide_banner -nostdin -v error -i "$work/in.mp4" -c:v libx264 -preset "$preset" \
    -b:v "$bitrate" -c:a aac -y "$work/ffmpeg.mp4"
  measure melt melt -quiet "$work/in.mp4" -consumer "avformat:$work/melt.mp4" vcodec=libx264 preset="$preset" \
    vb="$bitrate" acodec=aac threads=0 real_time=-1
done

ratio() { echo "scale=2; $1 / $2" | bc; }
printf '\n%-8s %10s %10s %12s %8s %8s %8s\n' job wall_s cpu_s peak_MiB wall/ff cpu/ff mem/ff
for job in engine ffmpeg melt; do
  w=${job}_wall c=${job}_cpu p=${job}_peak
  printf '%-8s %10s %10s %12s %8s %8s %8s\n' "$job" "${!w}" "${!c}" "$((${!p} / 1024))" \
    "$(ratio "${!w}" "$ffmpeg_wall")" "$(ratio "${!c}" "$ffmpeg_cpu")" "$(ratio "${!p}" "$ffmpeg_peak")"
done
for out in engine ffmpeg melt; do
  printf '%s: %s\n' "$out" "$(ffprobe -v error -show_entries stream=codec_name,width,height -of csv=p=0 \
    "$work/$out.mp4" | tr '\n' ' ')"
done

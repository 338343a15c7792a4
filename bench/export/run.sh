#!/usr/bin/env bash
# bench/export/run.sh <build-folder> [seconds] [file|timeline|both]
# The folder is configured with -DCMAKE_BUILD_TYPE=Release -DVELMAR_BUILD_BENCH=ON.
# The file job exports a generated 1920x1080 25 fps H.264 + AAC file (30 s by default) to MP4
# with libx264 at the same preset, bit rate and automatic thread count three ways, one after
# another: the engine's exporter (bench_export), the ffmpeg program and melt.
# The timeline job exports three generated 20 s 1080p25 H.264 + AAC clips end to end with a
# 1 s transition at both cuts, three 5 s subtitles and a 60 s MP3 dubbing mixed in, the same
# three ways: the editor's tracks, composer and export runner (bench_export_timeline, a fade at
# the first cut and a mosaic at the second), one ffmpeg filter graph and an MLT document for
# melt (both fading in from black at the cuts, which neither has a mosaic for). It also prints
# the overlay's cost per frame with and without a subtitle.
# Each job prints wall time, CPU time and peak memory (the best of three rounds) and their
# ratios to the ffmpeg program.
set -euo pipefail
build=$(cd "${1:?build folder}" && pwd)
seconds=${2:-30}
which_jobs=${3:-both}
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
for program in bench_export bench_export_timeline; do
  [ -x "$build/bin/$program" ] || { echo "$program is not built in $build" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# shellcheck source=bench/measure.sh
source "$(dirname "$0")/../measure.sh"

# report <prefix>: the best figures of engine, ffmpeg and melt, their ratios to ffmpeg and
# what each file holds.
report() {
  local prefix=$1 job w c p out
  printf '\n%-8s %10s %10s %12s %8s %8s %8s\n' job wall_s cpu_s peak_MiB wall/ff cpu/ff mem/ff
  for job in engine ffmpeg melt; do
    w=${prefix}${job}_wall c=${prefix}${job}_cpu p=${prefix}${job}_peak
    local fw=${prefix}ffmpeg_wall fc=${prefix}ffmpeg_cpu fp=${prefix}ffmpeg_peak
    printf '%-8s %10s %10s %12s %8s %8s %8s\n' "$job" "${!w}" "${!c}" "$((${!p} / 1024))" \
      "$(ratio "${!w}" "${!fw}")" "$(ratio "${!c}" "${!fc}")" "$(ratio "${!p}" "${!fp}")"
  done
  for out in engine ffmpeg melt; do
    printf '%s: %s\n' "$out" "$(ffprobe -v error -show_entries stream=codec_name,width,height:format=duration \
      -of csv=p=0 "$work/$prefix$out.mp4" | tr '\n' ' ')"
  done
}

rounds=3

file_job() {
  echo "making ${seconds} s of 1920x1080 H.264 + AAC..."
  ffmpeg -hide_banner -nostdin -v error -f lavfi -i testsrc2=size=1920x1080:rate=25 \
    -f lavfi -i sine=frequency=440:sample_rate=44100 -t "$seconds" \
    -c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac -ac 2 -y "$work/in.mp4"
  for round in $(seq "$rounds"); do
    echo "file job, round $round of $rounds..."
    measure engine "$build/bin/bench_export" "$work/in.mp4" "$work/engine.mp4" "$bitrate"
    measure ffmpeg ffmpeg -hide_banner -nostdin -v error -i "$work/in.mp4" -c:v libx264 -preset "$preset" \
      -b:v "$bitrate" -c:a aac -y "$work/ffmpeg.mp4"
    measure melt melt -quiet "$work/in.mp4" -consumer "avformat:$work/melt.mp4" vcodec=libx264 preset="$preset" \
      vb="$bitrate" acodec=aac threads=0 real_time=-1
  done
  echo
  echo "file job: ${seconds} s of 1080p25 H.264 + AAC to MP4"
  report ""
}

# The subtitles: 5 s each from these seconds; their texts.
subtitle_starts=(5 25 45)
subtitle_text() { echo "第$1段 Lesson subtitle"; }

melt_document() {
  local font
  font=$(fc-match -f '%{family[0]}' "Noto Sans CJK SC")
  cat <<EOF
<?xml version="1.0" encoding="utf-8"?>
<mlt>
  <profile width="1920" height="1080" frame_rate_num="25" frame_rate_den="1" progressive="1"
           sample_aspect_num="1" sample_aspect_den="1" display_aspect_num="16" display_aspect_den="9"
           colorspace="709"/>
  <producer id="clip1"><property name="resource">$work/clip1.mp4</property></producer>
  <producer id="clip2"><property name="resource">$work/clip2.mp4</property></producer>
  <producer id="clip3"><property name="resource">$work/clip3.mp4</property></producer>
  <producer id="dubbing"><property name="resource">$work/dubbing.mp3</property></producer>
  <playlist id="video">
    <entry producer="clip1" in="0" out="499"/>
    <entry producer="clip2" in="0" out="499">
      <filter mlt_service="brightness"><property name="level">0=0;24=1</property></filter>
    </entry>
    <entry producer="clip3" in="0" out="499">
      <filter mlt_service="brightness"><property name="level">0=0;24=1</property></filter>
    </entry>
  </playlist>
  <playlist id="audio">
    <entry producer="dubbing" in="0" out="1499"/>
  </playlist>
  <tractor id="timeline" in="0" out="1499">
    <track producer="video"/>
    <track producer="audio" hide="video"/>
    <transition mlt_service="mix">
      <property name="a_track">0</property>
      <property name="b_track">1</property>
      <property name="always_active">1</property>
      <property name="sum">1</property>
    </transition>
$(for i in 0 1 2; do
    start=$((subtitle_starts[i] * 25))
    cat <<EOT
    <filter mlt_service="dynamictext" in="$start" out="$((start + 124))">
      <property name="argument">$(subtitle_text $((i + 1)))</property>
      <property name="family">$font</property>
      <property name="size">48</property>
      <property name="fgcolour">#ffffff00</property>
      <property name="halign">center</property>
      <property name="valign">bottom</property>
    </filter>
EOT
  done)
  </tractor>
</mlt>
EOF
}

timeline_job() {
  echo "making three 20 s clips of 1920x1080 H.264 + AAC and 60 s of MP3..."
  local i
  for i in 1 2 3; do
    ffmpeg -hide_banner -nostdin -v error -f lavfi -i "testsrc2=size=1920x1080:rate=25,hue=h=$((i * 100))" \
      -f lavfi -i "sine=frequency=$((300 + i * 100)):sample_rate=44100" -t 20 \
      -c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac -ac 2 -y "$work/clip$i.mp4"
  done
  ffmpeg -hide_banner -nostdin -v error -f lavfi -i "sine=frequency=880:sample_rate=44100:beep_factor=4" -t 60 \
    -c:a libmp3lame -b:a 128k -y "$work/dubbing.mp3"
  local font graph
  font=$(fc-match -f '%{file}' "Noto Sans CJK SC")
  graph="[1:v]fade=t=in:st=0:d=1[v1];[2:v]fade=t=in:st=0:d=1[v2];"
  graph+="[0:v][0:a][v1][1:a][v2][2:a]concat=n=3:v=1:a=1[v][a];[v]"
  for i in 0 1 2; do
    local from=${subtitle_starts[i]}
    graph+="drawtext=fontfile='$font':text='$(subtitle_text $((i + 1)))':fontsize=48:fontcolor=yellow"
    graph+=":x=(w-text_w)/2:y=h*0.9-text_h:enable='between(t,$from,$((from + 5)))'"
    [ "$i" -lt 2 ] && graph+=","
  done
  graph+="[vout];[a][3:a]amix=inputs=2:duration=first:normalize=0[aout]"
  melt_document >"$work/timeline.mlt"
  for round in $(seq "$rounds"); do
    echo "timeline job, round $round of $rounds..."
    measure tl_engine "$build/bin/bench_export_timeline" "$work/clip1.mp4" "$work/clip2.mp4" "$work/clip3.mp4" \
      "$work/dubbing.mp3" "$work/tl_engine.mp4" "$bitrate"
    measure tl_ffmpeg ffmpeg -hide_banner -nostdin -v error -i "$work/clip1.mp4" -i "$work/clip2.mp4" \
      -i "$work/clip3.mp4" -i "$work/dubbing.mp3" -filter_complex "$graph" -map "[vout]" -map "[aout]" \
      -c:v libx264 -preset "$preset" -b:v "$bitrate" -c:a aac -y "$work/tl_ffmpeg.mp4"
    measure tl_melt melt -quiet "$work/timeline.mlt" -consumer "avformat:$work/tl_melt.mp4" vcodec=libx264 \
      preset="$preset" vb="$bitrate" acodec=aac threads=0 real_time=-1
  done
  echo
  echo "timeline job: 3 x 20 s of 1080p25, 2 transitions, 3 subtitles, a dubbing track, to MP4"
  report tl_
  "$build/bin/bench_export_timeline" --overlay "$work/clip1.mp4" "$work/clip2.mp4" "$work/clip3.mp4" \
    "$work/dubbing.mp3"
}

case $which_jobs in
  file) file_job ;;
  timeline) timeline_job ;;
  both) file_job; timeline_job ;;
  *) echo "the job is file, timeline or both" >&2; exit 2 ;;
esac

#!/usr/bin/env bash
# bench/simple-edit/run.sh <build-folder> [rounds] [jobs...]
# The folder is configured with -DCMAKE_BUILD_TYPE=Release -DVELMAR_BUILD_BENCH=ON.
# Makes a 60 s 1280x720 25 fps H.264 + AAC video and runs each simple-edit job on it through
# its dialog and the export runner, which runs it in the job program (bench_simple_edit), then the ffmpeg program doing the same
# job with the encoder settings our runner was given (encoder, bit rate, quantiser range, key
# frame distance, sound format; automatic thread count on both sides):
#   headtail   a 5 s picture head and a 3 s video tail around the video (loop + concat)
#   watermark  a PNG at 50 % and a text over the video (overlay + drawtext)
#   convert    the video to AVI at 720x480
#   merge      three 20 s videos end to end (concat)
# Prints wall time, CPU time and peak memory (the best of the rounds, 2 by default; our peak is
# the larger of the two processes, each also shown apart) and their ratios to ffmpeg (targets: wall and CPU <= 1.15, memory <= 1.1), what each output holds, and
# for H.264 the encoder options both files carry. Then the grid of 1000 videos: a page change
# and a search keystroke (median and longest, target <= 16 ms).
set -euo pipefail
build=$(cd "${1:?build folder}" && pwd)
rounds=${2:-2}
shift $(($# >= 2 ? 2 : 1))
jobs=("$@")
[ ${#jobs[@]} -gt 0 ] || jobs=(headtail watermark convert merge grid)
program=$build/bin/bench_simple_edit
[ -x "$program" ] || { echo "bench_simple_edit is not built in $build" >&2; exit 1; }
if ! command -v bc >/dev/null || [ ! -x /usr/bin/time ]; then
  echo "time and bc are needed: apt-get install time bc" >&2
  exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ff=(ffmpeg -hide_banner -nostdin -v error -y)

# shellcheck source=bench/measure.sh
source "$(dirname "$0")/../measure.sh"

# What the dialog handed the runner: value <job> <key>.
value() { sed -n "s/^$2=//p" "$work/$1_ours.log" | head -1; }

# One stream field of a file: field <file> <v|a> <entry>.
field() {
  ffprobe -v error -select_streams "$2:0" -show_entries "stream=$3" -of csv=p=0 "$1" | head -1 | tr -d ','
}

# The encoder settings our runner derives (media writer): the quantiser floor for quality
# 0..100 and the bit rate when the job leaves it to the writer.
qmin() {
  local d=$((100 - $2)) q
  case $1 in
    h264) q=$((d / 10 + 23)) ;;
    flv1) q=$((d / 10 + 2)) ;;
    msmpeg4v3) q=$((d / 4 + 5)) ;;
    *) q=$((d / 4)) ;;
  esac
  echo $((q < 1 ? 1 : q))
}
bitrate() {  # <codec> <asked> <width> <height> <fps> <source's video bit rate>
  if [ "$2" -ge 1 ]; then echo "$2"; return; fi
  if [ "$2" -lt 0 ]; then echo "$6"; return; fi
  local units=$(($3 * $4 * $5 * 12))
  case $1 in mpeg4 | msmpeg4v3) echo $((units / 150)) ;; *) echo $((units / 100)) ;; esac
}

# The encoder arguments for ffmpeg that match our output <file> of a job whose dialog asked
# for <quality>, <bit rate> over a source with <source bit rate>.
encoder_args() {
  local file=$1 quality=$2 asked=$3 source_rate=$4
  local vcodec w h fps acodec channels rate encoder
  vcodec=$(field "$file" v codec_name)
  w=$(field "$file" v width)
  h=$(field "$file" v height)
  fps=$(field "$file" v r_frame_rate)
  fps=$((${fps%/*} / ${fps#*/}))
  acodec=$(field "$file" a codec_name)
  channels=$(field "$file" a channels)
  rate=$(field "$file" a sample_rate)
  case $vcodec in h264) encoder=libx264 ;; *) encoder=$vcodec ;; esac
  local q
  q=$(qmin "$vcodec" "$quality")
  echo "-c:v $encoder -b:v $(bitrate "$vcodec" "$asked" "$w" "$h" "$fps" "$source_rate") -qmin $q -qmax $((q + 3))" \
    "-g 12 -pix_fmt yuv420p -r $fps"
  local aencoder=$acodec
  [ "$acodec" = mp3 ] && aencoder=libmp3lame
  local abitrate=640000
  case $acodec in mp3) abitrate=320000 ;; aac | wmav2) abitrate=128000 ;; esac
  echo "-c:a $aencoder -b:a $abitrate -ar $rate -ac $channels"
}

x264_options() { strings -n 40 "$1" | grep -m1 -o 'options: .*' | tr ' ' '\n' | grep = | sort; }

describe() {
  printf '  %-7s %s\n' "$1:" "$(ffprobe -v error -show_entries stream=codec_name,width,height,channels:format=duration,bit_rate \
    -of csv=p=0 "$2" | tr '\n' ' ')"
}

make_inputs() {
  echo "making a 60 s 1280x720 25 fps H.264 + AAC video and the job's other files..."
  "${ff[@]}" -f lavfi -i testsrc2=size=1280x720:rate=25 -f lavfi -i sine=frequency=440:sample_rate=44100 -t 60 \
    -c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac -ac 2 "$work/in.mp4"
  "${ff[@]}" -f lavfi -i "testsrc2=size=1280x720:rate=25,hue=h=120" -f lavfi -i sine=frequency=660:sample_rate=44100 \
    -t 3 -c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac -ac 2 "$work/tail.mp4"
  local i
  for i in 1 2 3; do
    "${ff[@]}" -f lavfi -i "testsrc2=size=1280x720:rate=25,hue=h=$((i * 100))" \
      -f lavfi -i "sine=frequency=$((300 + i * 100)):sample_rate=44100" -t 20 \
      -c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac -ac 2 "$work/part$i.mp4"
  done
  "${ff[@]}" -f lavfi -i "testsrc=size=1280x720:rate=1" -frames:v 1 "$work/head.png"
  "${ff[@]}" -f lavfi -i "color=c=red:size=240x160,drawbox=x=20:y=20:w=200:h=120:color=yellow:t=8" -frames:v 1 \
    "$work/mark.png"
}

# The ffmpeg side of each job, from what our dialog handed the runner.
ffmpeg_job() {
  local job=$1 ours=$2 out=$3
  local quality asked src_rate
  quality=$(value "$job" quality)
  asked=$(value "$job" bitrate)
  local first=$work/in.mp4
  [ "$job" = merge ] && first=$work/part1.mp4
  src_rate=$(field "$first" v bit_rate)
  local -a enc
  read -r -a enc <<<"$(encoder_args "$ours" "$quality" "$asked" "$src_rate" | tr '\n' ' ')"
  local w h
  w=$(field "$ours" v width)
  h=$(field "$ours" v height)
  case $job in
    headtail)
      measure "${job}_ffmpeg" "${ff[@]}" -loop 1 -framerate 25 -t 5 -i "$work/head.png" \
        -f lavfi -t 5 -i anullsrc=r=44100:cl=stereo -i "$work/in.mp4" -t 3 -i "$work/tail.mp4" -filter_complex \
        "[0:v]scale=$w:$h,format=yuv420p,setsar=1[h];[2:v]setsar=1[m];[3:v]setsar=1[t];[h][1:a][m][2:a][t][3:a]concat=n=3:v=1:a=1[v][a]" \
        -map "[v]" -map "[a]" "${enc[@]}" "$out"
      ;;
    watermark)
      local cx cy bw bh alpha text tx ty size face color font
      read -r cx cy <<<"$(value "$job" mark_center)"
      read -r bw bh <<<"$(value "$job" mark_box)"
      alpha=$(echo "scale=2; 1 - $(value "$job" mark_transparency) / 100" | bc)
      text=$(value "$job" text)
      read -r tx ty <<<"$(value "$job" text_at)"
      size=$(value "$job" text_height)
      size=${size#-}
      face=$(value "$job" text_face)
      color=$(value "$job" text_color)
      font=$(fc-match -f '%{file}' "$face:lang=zh-cn")  # the text holds Chinese
      measure "${job}_ffmpeg" "${ff[@]}" -i "$work/in.mp4" -i "$work/mark.png" -filter_complex \
        "[1:v]scale=$bw:$bh,format=rgba,colorchannelmixer=aa=$alpha[m];[0:v][m]overlay=x=W*$cx-w/2:y=H*$cy-h/2,drawtext=fontfile='$font':text='$text':fontsize=$size:fontcolor=0x$color:x=w*$tx-text_w/2:y=h*$ty-text_h[v]" \
        -map "[v]" -map 0:a "${enc[@]}" "$out"
      ;;
    convert)
      measure "${job}_ffmpeg" "${ff[@]}" -i "$work/in.mp4" \
        -vf "scale=$w:$h:force_original_aspect_ratio=decrease,pad=$w:$h:(ow-iw)/2:(oh-ih)/2,setsar=1" "${enc[@]}" "$out"
      ;;
    merge)
      measure "${job}_ffmpeg" "${ff[@]}" -i "$work/part1.mp4" -i "$work/part2.mp4" -i "$work/part3.mp4" \
        -filter_complex "[0:v][0:a][1:v][1:a][2:v][2:a]concat=n=3:v=1:a=1[v][a]" -map "[v]" -map "[a]" "${enc[@]}" "$out"
      ;;
  esac
}

run_job() {
  local job=$1 round ours ext
  for round in $(seq "$rounds"); do
    echo "$job, round $round of $rounds ($(uptime | sed 's/.*load/load/'))..."
    rm -rf "$work/home-$job"
    measure "${job}_ours" "$program" job "$job" "$work"
    ours=$(value "$job" output)
    ext=${ours##*.}
    ffmpeg_job "$job" "$ours" "$work/${job}_ffmpeg.$ext"
    cp "$ours" "$work/${job}_ours.$ext"
  done
  local w c p fw=${job}_ffmpeg_wall fc=${job}_ffmpeg_cpu fp=${job}_ffmpeg_peak side
  printf '\n%-10s %-7s %8s %8s %9s %8s %8s %8s\n' job side wall_s cpu_s peak_MiB wall/ff cpu/ff mem/ff
  for side in ours ffmpeg; do
    w=${job}_${side}_wall c=${job}_${side}_cpu p=${job}_${side}_peak
    printf '%-10s %-7s %8s %8s %9s %8s %8s %8s\n' "$job" "$side" "${!w}" "${!c}" "$((${!p} / 1024))" \
      "$(ratio "${!w}" "${!fw}")" "$(ratio "${!c}" "${!fc}")" "$(ratio "${!p}" "${!fp}")"
  done
  echo "  ours: peak of the job program $(($(value "$job" job_peak_kib) / 1024)) MiB," \
    "of the program with the dialog $(($(value "$job" ui_peak_kib) / 1024)) MiB (the row above: the larger)"
  describe ours "$work/${job}_ours.$ext"
  describe ffmpeg "$work/${job}_ffmpeg.$ext"
  if [ "$(field "$work/${job}_ours.$ext" v codec_name)" = h264 ]; then
    local differ
    differ=$(diff <(x264_options "$work/${job}_ours.$ext") <(x264_options "$work/${job}_ffmpeg.$ext") |
      grep '^[<>]' | tr '\n' ' ' || true)
    echo "  x264 options that differ (< ours, > ffmpeg): ${differ:-none}"
  fi
  echo
}

echo "$(date -u) $(uptime)"
for job in "${jobs[@]}"; do
  case $job in
    headtail | watermark | convert | merge)
      [ -f "$work/in.mp4" ] || make_inputs
      run_job "$job"
      ;;
    grid)
      echo "grid, $(uptime | sed 's/.*load/load/')"
      "$program" grid 1000 20
      ;;
    *) echo "the jobs are headtail, watermark, convert, merge and grid" >&2; exit 2 ;;
  esac
done

#!/usr/bin/env bash
# bench/picture/run.sh <build-folder>
# The folder is configured with -DCMAKE_BUILD_TYPE=Release -DVELMAR_BUILD_BENCH=ON.
# Runs bench_picture beside ImageMagick's convert, which only this benchmark needs.
set -euo pipefail
build=$(cd "${1:?build folder}" && pwd)
if [ ! -x /usr/bin/convert ]; then
  if [ "$(id -u)" = 0 ]; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq imagemagick >/dev/null
  else
    echo "ImageMagick is needed: apt-get install imagemagick" >&2
    exit 1
  fi
fi
[ -x "$build/bin/bench_picture" ] || { echo "bench_picture is not built in $build" >&2; exit 1; }
QT_QPA_PLATFORM=offscreen exec "$build/bin/bench_picture" /usr/bin/convert

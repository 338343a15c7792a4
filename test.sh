#!/usr/bin/env bash
# Installs what is missing, builds every target and runs every test (the fuzz targets' seed
# replays among them, label "fuzz"). VELMAR_FUZZ_SANITIZERS=1 also builds the fuzz targets with
# clang, libFuzzer and the sanitizers in build-fuzz and replays their seeds there (about 3
# minutes with a warm compiler cache, 15 without).
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps
scripts/build Debug build
cd build
ctest --output-on-failure --timeout 300 -j "${VELMAR_TEST_JOBS:-$(nproc)}" "$@"
if [ "${VELMAR_FUZZ_SANITIZERS:-0}" = 1 ]; then
  ../scripts/fuzz replay
fi

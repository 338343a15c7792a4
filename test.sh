#!/usr/bin/env bash
# Installs what is missing, builds every target and runs every test (the fuzz targets' seed
# replays among them, label "fuzz"). Then the sanitizer part: clang builds the fuzz targets
# and the unit tests labelled "sanitizers" (the media engine, the library, courseware, the
# editor's model) with the address and undefined-behaviour sanitizers in build-fuzz, under the
# compiler cache, and runs them (scripts/fuzz check). VELMAR_SANITIZERS=0 leaves that part out.
# Both parts run whatever the first gives; the exit code is non-zero when either failed.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps
scripts/build Debug build
status=0
(cd build && ctest --output-on-failure --timeout 300 -j "${VELMAR_TEST_JOBS:-$(nproc)}" "$@") || status=$?
sanitizer_status=0
if [ "${VELMAR_SANITIZERS:-1}" = 1 ]; then
  scripts/fuzz check || sanitizer_status=$?
fi
# A long run's log is often read from its tail only: name what failed once more at the end,
# with the lines that tell why.
if [ "$status" != 0 ]; then
  echo "FAILED in the Debug part (exit $status):"
  scripts/failed-tests build
fi
if [ "$sanitizer_status" != 0 ]; then
  echo "FAILED in the sanitizer part (exit $sanitizer_status):"
  scripts/failed-tests "${VELMAR_FUZZ_BUILD:-build-fuzz}"
  status=$sanitizer_status
fi
exit "$status"

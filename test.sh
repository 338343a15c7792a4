#!/usr/bin/env bash
# Installs what is missing, builds every target and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps
scripts/build Debug build
cd build
ctest --output-on-failure --timeout 300 -j "${VELMAR_TEST_JOBS:-$(nproc)}" "$@"

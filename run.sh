#!/usr/bin/env bash
# Installs what is missing, builds the Release tree and starts the main program.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps
scripts/build Release build-release -DVELMAR_BUILD_TESTS=OFF
bin=build-release/bin
if [ -x "$bin/VelmarWeiKe" ]; then
  exec "$bin/VelmarWeiKe" "$@"
fi
echo "The main program is not part of the build yet. Built:"
ls -1 "$bin" 2>/dev/null || true
find build-release -maxdepth 3 -name '*.a' -printf '  %P\n' | sort

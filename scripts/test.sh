#!/usr/bin/env bash
# Installs what is missing, builds and runs every test (the X11 tests start
# their own headless X servers).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/build.sh"
cd "$root/build"
ctest --output-on-failure -j"$(nproc)" "$@"

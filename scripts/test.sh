#!/usr/bin/env bash
# Installs what is missing, builds everything with warnings as errors, builds
# the program once more as a Debian packager would, and runs every test (the
# X11 tests start their own headless X servers).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
WORDLARK_WERROR=ON "$root/scripts/build.sh"
"$root/scripts/packager-build.sh"
cd "$root/build"
# One test program at a time: the X11 suites press keys through XTEST on
# servers of their own, and on two busy cores a hot key press was seen to go
# missing now and then while another suite ran beside them.
ctest --output-on-failure "$@"

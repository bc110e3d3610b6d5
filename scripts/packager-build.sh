#!/usr/bin/env bash
# Builds the program as a packager does, in build-release/: a Release build
# with Debian's default compiler and linker flags (dpkg-buildflags). Warnings
# are errors here, so that one which shows only at -O3 or with the hardening
# flags cannot come back unseen.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
options=(-DCMAKE_BUILD_TYPE=Release -DWORDLARK_WERROR=ON
    -DWORDLARK_BUILD_TESTS=OFF -DWORDLARK_BUILD_BENCHMARKS=OFF)
command -v ccache >/dev/null 2>&1 && options+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
    LDFLAGS="$(dpkg-buildflags --get LDFLAGS)" \
    cmake -S "$root" -B "$root/build-release" "${options[@]}" >/dev/null
cmake --build "$root/build-release" -j"$(nproc)" --target wordlark

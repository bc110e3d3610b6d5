#!/usr/bin/env bash
# Installs what is missing, then configures and builds Wordlark in build/:
# every target, or only the targets named as arguments. WORDLARK_WERROR=ON in
# the environment makes compiler warnings errors (the test command does so).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/setup.sh"
options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
command -v ccache >/dev/null 2>&1 && options+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
[ -n "${WORDLARK_WERROR:-}" ] && options+=(-DWORDLARK_WERROR="$WORDLARK_WERROR")
cmake -S "$root" -B "$root/build" "${options[@]}" >/dev/null
targets=()
for target in "$@"; do
    targets+=(--target "$target")
done
cmake --build "$root/build" -j"$(nproc)" "${targets[@]}"

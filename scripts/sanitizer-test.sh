#!/usr/bin/env bash
# Builds the core and Qt suites with AddressSanitizer and
# UndefinedBehaviorSanitizer in build-sanitize/ and runs them: the first
# memory error, leak or undefined behaviour fails the suite that made it.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
labels='^(core|qt)$'
# Warnings are the main build's business: under the sanitizers GCC's flow
# analysis reports uninitialised values that are not.
options=(-DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS=-O1 -DWORDLARK_SANITIZE=ON
    -DWORDLARK_BUILD_BENCHMARKS=OFF)
command -v ccache >/dev/null 2>&1 && options+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S "$root" -B "$root/build-sanitize" "${options[@]}" >/dev/null
# Each suite's program is named as its test.
mapfile -t suites < <(ctest --test-dir "$root/build-sanitize" -N -L "$labels" |
    sed -n 's/^ *Test *#[0-9]*: //p')
targets=()
for suite in "${suites[@]}"; do
    targets+=(--target "$suite")
done
cmake --build "$root/build-sanitize" -j"$(nproc)" "${targets[@]}"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir "$root/build-sanitize" --output-on-failure -L "$labels"

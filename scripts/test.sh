#!/usr/bin/env bash
# Installs what is missing and runs every check, the fast ones first so that
# a fault shows as early as it can:
#   1. formatting (clang-format) and the shell scripts (shellcheck);
#   2. the build with warnings as errors, then the core suites;
#   3. the core and Qt suites again under AddressSanitizer and
#      UndefinedBehaviorSanitizer;
#   4. the program built once more as a Debian packager would;
#   5. every other suite: X servers, compositors, input methods, terminals.
# With arguments, only the build and `ctest ARGUMENTS` run (-R NAME, say).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
stage() { printf '\n=== %s\n' "$*"; }

if [ $# -gt 0 ]; then
    WORDLARK_WERROR=ON "$root/scripts/build.sh"
    cd "$root/build"
    exec ctest --output-on-failure "$@"
fi

"$root/scripts/setup.sh"
stage "formatting and shell scripts"
"$root/scripts/lint.sh"
stage "build"
WORDLARK_WERROR=ON "$root/scripts/build.sh"
stage "core suites"
ctest --test-dir "$root/build" --output-on-failure -L '^core$'
stage "core and Qt suites under AddressSanitizer and UndefinedBehaviorSanitizer"
"$root/scripts/sanitizer-test.sh"
stage "packager build"
"$root/scripts/packager-build.sh"
stage "display-server suites"
if [ "$(id -u)" -eq 0 ] && [ "${WORDLARK_TEST_USER:-}" != allow ]; then
    echo "Run as root: the Wayland suites are skipped unless WORDLARK_TEST_USER=allow" \
        "lets them create the system user wordlark-test (see README)."
fi
# One test program at a time: the X11 suites press keys through XTEST on
# servers of their own, and on two busy cores a hot key press was seen to go
# missing now and then while another suite ran beside them.
ctest --test-dir "$root/build" --output-on-failure -LE '^core$'

#!/usr/bin/env bash
# The fast gates: every C++ source formatted as .clang-format says, and every
# shell script clean under shellcheck. Prints what is wrong and fails.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
mapfile -t sources < <(find src tests bench -name '*.cpp' -o -name '*.h' | sort)
clang-format --dry-run --Werror "${sources[@]}"
mapfile -t scripts < <(find scripts tests bench .ci -type f \( -name '*.sh' -o -path .ci/run \) | sort)
shellcheck -x -P SCRIPTDIR "${scripts[@]}"
echo "lint: ${#sources[@]} C++ files formatted, ${#scripts[@]} shell scripts clean"

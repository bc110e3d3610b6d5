#!/usr/bin/env bash
# Installs what is missing, builds the wordlark program alone (not the tests)
# and starts it.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/build.sh" wordlark
exec "$root/build/src/app/wordlark" "$@"

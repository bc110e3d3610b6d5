#!/usr/bin/env bash
# Installs what is missing, builds and starts Wordlark.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/build.sh"
program="$root/build/src/app/wordlark"
if [ ! -x "$program" ]; then
    echo "The wordlark program is not built yet; the libraries and tests are."
    exit 0
fi
exec "$program" "$@"

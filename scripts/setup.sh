#!/usr/bin/env bash
# Installs the Debian packages listed in debian-packages.txt that are missing.
# Uses sudo when not run as root. Does nothing when everything is present.
# Waits for another package manager run (unattended upgrades, say) to finish
# instead of failing on its lock.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
mapfile -t wanted < <(sed -e 's/#.*//' -e 's/[[:space:]]//g' "$here/debian-packages.txt" | grep -v '^$')

# A package whose triggers are still pending is installed: its files are all
# there, and the next dpkg run finishes the triggers.
is_installed() {
    local status
    status=$(dpkg-query -W -f='${db:Status-Status}' "$1" 2>/dev/null || true)
    case "$status" in
        installed | triggers-pending | triggers-awaited) return 0 ;;
        *) return 1 ;;
    esac
}

missing=()
for pkg in "${wanted[@]}"; do
    is_installed "$pkg" || missing+=("$pkg")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
# How long to wait for another apt or dpkg run to let go of its locks.
lock_wait=${WORDLARK_APT_LOCK_TIMEOUT:-1800}
locks=(/var/lib/dpkg/lock-frontend /var/lib/dpkg/lock /var/lib/apt/lists/lock)

# apt-get update takes the package lists' lock without waiting for it, so
# wait here until nobody holds any of the locks.
waited=0
while "${sudo[@]}" fuser "${locks[@]}" >/dev/null 2>&1; do
    if [ "$waited" -eq 0 ]; then
        echo "Waiting for another package manager to finish (at most $lock_wait s)..."
    fi
    if [ "$waited" -ge "$lock_wait" ]; then
        echo "The package manager is still busy after $lock_wait s; try again later." >&2
        exit 1
    fi
    sleep 2
    waited=$((waited + 2))
done

echo "Installing: ${missing[*]}"
# Should another run start meanwhile, apt-get waits for it too.
apt_get=("${sudo[@]}" apt-get -o "DPkg::Lock::Timeout=$lock_wait")
"${apt_get[@]}" update -qq
DEBIAN_FRONTEND=noninteractive "${apt_get[@]}" install -y -qq --no-install-recommends "${missing[@]}"

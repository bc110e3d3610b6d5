#!/usr/bin/env bash
# scripts/setup.sh against a package database and package manager of the
# test's own: dpkg's state from a status file (DPKG_ADMINDIR), and apt-get,
# sudo and fuser replaced on the PATH by stand-ins that record their calls,
# so nothing is installed and no real lock is touched.
#
#   setup_test.sh <source folder>
set -euo pipefail

source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

mapfile -t wanted < <(sed -e 's/#.*//' -e 's/[[:space:]]//g' "$source_dir/scripts/debian-packages.txt" | grep -v '^$')

# A dpkg database in which the wanted packages have the given statuses, in
# order, and the rest are installed. Pending triggers name their trigger, and
# a package awaiting triggers awaits the next one in the list.
database() {
    local admin=$work/dpkg index=0 status extra
    local -a statuses=("$@")
    rm -rf "$admin"
    mkdir -p "$admin/info" "$admin/updates"
    : >"$admin/available"
    for pkg in "${wanted[@]}"; do
        status=${statuses[$index]:-installed}
        case "$status" in
            triggers-pending) extra='Triggers-Pending: /usr/share/wordlark-test' ;;
            triggers-awaited) extra="Triggers-Awaited: ${wanted[$((index + 1))]}" ;;
            *) extra='' ;;
        esac
        printf 'Package: %s\nStatus: install ok %s\nArchitecture: all\nVersion: 1\nMaintainer: t <t@t>\nDescription: t\n' \
            "$pkg" "$status"
        [[ -z $extra ]] || printf '%s\n' "$extra"
        printf '\n'
        index=$((index + 1))
    done >"$admin/status"
    echo "$admin"
}

# Stand-ins: apt-get records its arguments; fuser says the locks are held
# the first $busy times it is asked; sudo runs what it is given.
bin=$work/bin
mkdir -p "$bin"
cat >"$bin/apt-get" <<'STAND_IN'
#!/bin/sh
echo "$*" >>"$WORK/apt-calls"
STAND_IN
cat >"$bin/fuser" <<'STAND_IN'
#!/bin/sh
count=$(cat "$WORK/fuser-count" 2>/dev/null || echo 0)
echo $((count + 1)) >"$WORK/fuser-count"
[ "$count" -lt "$BUSY" ]
STAND_IN
cat >"$bin/sudo" <<'STAND_IN'
#!/bin/sh
exec "$@"
STAND_IN
chmod +x "$bin"/*

run_setup() {
    local admin=$1 busy=$2
    rm -f "$work/apt-calls" "$work/fuser-count"
    # A copy of the scripts folder, so that the list it reads is the real one
    # and nothing else of the tree is needed.
    WORK=$work BUSY=$busy DPKG_ADMINDIR=$admin PATH="$bin:$PATH" \
        "$source_dir/scripts/setup.sh" >"$work/output" 2>&1
}

# --- a package with pending triggers counts as installed -----------------------
run_setup "$(database triggers-pending)" 0 || fail "setup.sh failed: $(cat "$work/output")"
[[ ! -e $work/apt-calls ]] || fail "a package with pending triggers was installed again: $(cat "$work/apt-calls")"
run_setup "$(database triggers-awaited triggers-pending)" 0 || fail "setup.sh failed: $(cat "$work/output")"
[[ ! -e $work/apt-calls ]] || fail "a package awaiting triggers was installed again"

# --- a missing package waits for a busy package manager, then is installed -----
run_setup "$(database config-files)" 2 || fail "setup.sh failed: $(cat "$work/output")"
grep -q "Waiting for another package manager to finish" "$work/output" ||
    fail "no line says setup.sh waits for the package manager: $(cat "$work/output")"
grep -q "Installing: ${wanted[0]}\$" "$work/output" || fail "the missing package is not named: $(cat "$work/output")"
[[ $(cat "$work/fuser-count") -eq 3 ]] || fail "setup.sh did not ask again until the locks were free"
grep -q -- "-o DPkg::Lock::Timeout=[0-9]* install .*${wanted[0]}\$" "$work/apt-calls" ||
    fail "apt-get install is not told to wait for the lock: $(cat "$work/apt-calls")"
grep -q -- "-o DPkg::Lock::Timeout=[0-9]* update" "$work/apt-calls" ||
    fail "apt-get update is not told to wait for the lock: $(cat "$work/apt-calls")"

# --- a package manager that stays busy ends the wait with a reason ---------------
if WORDLARK_APT_LOCK_TIMEOUT=2 run_setup "$(database config-files)" 1000; then
    fail "setup.sh went on while the package manager stayed busy"
fi
grep -q "still busy" "$work/output" || fail "no reason given: $(cat "$work/output")"
[[ ! -e $work/apt-calls ]] || fail "apt-get ran while the package manager was busy"

[[ $failures -eq 0 ]] || exit 1
echo "setup.sh: all checks passed"

#!/usr/bin/env bash
# Runs a test program that starts a Wayland compositor. Compositors refuse to
# run as root, and CI runs the tests as root, so as root the program runs as
# the unprivileged system user wordlark-test instead, when
# WORDLARK_TEST_USER=allow says that this may change the system (else the
# program is skipped, exit status 77, and says why):
#   - the user is created once (useradd --system, no home, no login shell);
#   - it is given search access (an ACL entry u:wordlark-test:--x) to every
#     folder above the build and source trees that it cannot pass through,
#     and read and search access to the two trees' top folders where it lacks
#     them; nothing else is changed;
#   - the program runs under setpriv with the user's ids and groups, in a
#     clean environment whose HOME is a fresh folder of the user's, removed
#     afterwards.
# Each change made is said on standard error. As any other user the program
# simply runs.
#
# Usage: run_as_test_user.sh BUILD_TREE SOURCE_TREE PROGRAM [ARGUMENTS...]
set -euo pipefail

build_tree=$1
source_tree=$2
shift 2

if [ "$(id -u)" -ne 0 ]; then
    exec "$@"
fi

user=wordlark-test
if [ "${WORDLARK_TEST_USER:-}" != allow ]; then
    echo "run_as_test_user.sh: skipped: as root this suite runs as the system user $user," \
        "which may be created and given folder access only with WORDLARK_TEST_USER=allow" >&2
    exit 77
fi

# ctest may run several programs at once: one of them creates the user,
# holding a lock on this script.
exec {lock}<"${BASH_SOURCE[0]}"
flock "$lock"
if ! id -u "$user" >/dev/null 2>&1; then
    useradd --system --user-group --no-create-home --home-dir /nonexistent \
        --shell /usr/sbin/nologin "$user"
    echo "run_as_test_user.sh: created the system user $user" >&2
fi
flock -u "$lock"
exec {lock}>&-

as_user() {
    setpriv --reuid="$user" --regid="$user" --init-groups -- "$@"
}

# Search access on every folder from the root down to the tree, added only
# where the user lacks it; the tree's own folder also gets read access.
open_path() {
    local tree
    tree=$(realpath "$1")
    local folder=/
    local part
    local -a parts
    IFS=/ read -r -a parts <<<"${tree#/}"
    for part in "${parts[@]}"; do
        if ! as_user test -x "$folder"; then
            setfacl -m "u:$user:--x" "$folder"
            echo "run_as_test_user.sh: gave $user search access to $folder" >&2
        fi
        folder=${folder%/}/$part
    done
    if ! as_user test -r "$folder" -a -x "$folder"; then
        setfacl -m "u:$user:r-x" "$folder"
        echo "run_as_test_user.sh: gave $user read and search access to $folder" >&2
    fi
}
open_path "$build_tree"
open_path "$source_tree"

if ! as_user test -x "$1"; then
    echo "run_as_test_user.sh: $user cannot run $1" >&2
    exit 1
fi

home=$(mktemp -d /tmp/wordlark-test-home.XXXXXX)
chown "$user:$user" "$home"
trap 'rm -rf "$home"' EXIT

# Started in the background so that a SIGTERM for the wrapper reaches the
# program; it gets one, too, when the wrapper is killed outright.
env -i HOME="$home" USER="$user" LOGNAME="$user" PATH=/usr/local/bin:/usr/bin:/bin \
    LANG=C.UTF-8 TMPDIR=/tmp \
    setpriv --reuid="$user" --regid="$user" --init-groups --pdeathsig TERM -- "$@" &
child=$!
trap 'kill -TERM "$child" 2>/dev/null' TERM INT
status=0
wait "$child" || status=$?
# A trapped signal ends the first wait early; wait for the program itself.
if kill -0 "$child" 2>/dev/null; then
    wait "$child" || status=$?
fi
exit "$status"

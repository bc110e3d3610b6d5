# shellcheck shell=bash
# Shell helpers for scripts that run Wordlark on a private X server. Source it
# after defining fail() (called with a message when a wait times out).

# Waits up to $2 seconds for the command in $3... to succeed; $1 names it.
wait_for() {
    local what=$1 seconds=$2
    shift 2
    local deadline=$((SECONDS + seconds))
    until "$@"; do
        ((SECONDS < deadline)) || fail "timed out waiting for $what"
        sleep 0.005
    done
}

# A fresh home in $1 with the XDG folders inside (the runtime folder private),
# exported for the next child.
use_home() {
    local home=$1
    mkdir -p "$home/.config" "$home/.local/state" "$home/.local/share" "$home/.cache" "$home/runtime"
    chmod 700 "$home/runtime"
    export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_STATE_HOME=$home/.local/state \
        XDG_DATA_HOME=$home/.local/share XDG_CACHE_HOME=$home/.cache XDG_RUNTIME_DIR=$home/runtime
}

# Starts Xvfb on a free display, its files in folder $1; sets xvfb_pid and
# exports DISPLAY once the server accepts connections.
start_xvfb() {
    local work=$1 display_fd
    exec {display_fd}>"$work/display"
    Xvfb -displayfd "$display_fd" -nolisten tcp -screen 0 1280x800x24 >"$work/xvfb.log" 2>&1 &
    # shellcheck disable=SC2034 # read by the script that sourced this one
    xvfb_pid=$!
    exec {display_fd}>&-
    wait_for "Xvfb" 20 test -s "$work/display"
    DISPLAY=:$(head -n1 "$work/display")
    export DISPLAY
}

#!/usr/bin/env bash
# Resource figures of the built wordlark beside CopyQ's server, both started
# the same way in the same run: a private Xvfb with openbox and a tray host,
# each program with its own temporary HOME and XDG folders.
#
#   bench/resource_figures.sh [build folder] [idle seconds]   (build, 60)
#
# Prints start-up time, resident memory after start and after the first
# window shown, and CPU time and context switches (all threads) over the
# idle period. Run it on a quiet machine; CopyQ comes from `apt-get install
# copyq` and is left out when missing.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
idle_seconds=${2:-60}
wordlark=$build/src/app/wordlark
[[ -x $wordlark ]] || {
    echo "no $wordlark: build first" >&2
    exit 1
}
have_copyq=false
command -v copyq >/dev/null && have_copyq=true

work=$(mktemp -d)
pids=()
cleanup() {
    set +e
    local pid
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        pid=${pids[i]}
        kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
    done
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "resource_figures: $*" >&2
    exit 1
}

now_ns() { date +%s%N; }

# shellcheck source=../scripts/lib/desktop_session.sh
source "$root/scripts/lib/desktop_session.sh"

rss_kib() { awk '/^VmRSS:/ { print $2 }' "/proc/$1/status"; }

# utime + stime in clock ticks, for the whole process.
cpu_ticks() { sed 's/.*) //' "/proc/$1/stat" | awk '{ print $12 + $13 }'; }

# Voluntary and involuntary context switches summed over every thread.
context_switches() {
    cat "/proc/$1"/task/*/status 2>/dev/null |
        awk '/^voluntary_ctxt_switches:/ { v += $2 } /^nonvoluntary_ctxt_switches:/ { n += $2 }
             END { print v + 0, n + 0 }'
}

thread_count() { awk '/^Threads:/ { print $2 }' "/proc/$1/status"; }

visible_windows() { xdotool search --onlyvisible --class "$1" 2>/dev/null | wc -l; }

ms() { awk -v ns="$1" 'BEGIN { printf "%.1f", ns / 1e6 }'; }

# --- the desktop ---------------------------------------------------------
start_xvfb "$work"
pids+=("$xvfb_pid")
openbox --sm-disable >"$work/openbox.log" 2>&1 &
pids+=($!)
wait_for "openbox" 20 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"'
trayer --edge top --align right --widthtype request >"$work/trayer.log" 2>&1 &
pids+=($!)
sleep 1

# --- start-up ----------------------------------------------------------------
use_home "$work/wordlark"
mkdir -p "$XDG_CONFIG_HOME/Wordlark"
printf '[General]\nloggingEnabled=true\n' >"$XDG_CONFIG_HOME/Wordlark/Wordlark.conf"
wordlark_log=$XDG_STATE_HOME/Wordlark/wordlark.log
start=$(now_ns)
"$wordlark" >"$work/wordlark.out" 2>&1 &
wordlark_pid=$!
pids+=("$wordlark_pid")
wait_for "wordlark's hot key" 30 grep -qs "register shortcut" "$wordlark_log"
wordlark_startup=$(($(now_ns) - start))

if $have_copyq; then
    use_home "$work/copyq"
    # CopyQ is ready when its server socket listens: from then on its
    # clients (and so its shortcuts and menu commands) are answered.
    copyq_listening() { ss -xlp 2>/dev/null | grep -q "pid=$copyq_pid,"; }
    start=$(now_ns)
    copyq >"$work/copyq.out" 2>&1 &
    copyq_pid=$!
    pids+=("$copyq_pid")
    wait_for "CopyQ's server socket" 30 copyq_listening
    copyq_startup=$(($(now_ns) - start))
fi

# Let both finish what start-up scheduled (tray icons, first paints).
sleep 2
wordlark_rss_start=$(rss_kib "$wordlark_pid")
$have_copyq && copyq_rss_start=$(rss_kib "$copyq_pid")

# --- idle ----------------------------------------------------------------
wordlark_cpu0=$(cpu_ticks "$wordlark_pid")
read -r wordlark_vol0 wordlark_invol0 < <(context_switches "$wordlark_pid")
if $have_copyq; then
    copyq_cpu0=$(cpu_ticks "$copyq_pid")
    read -r copyq_vol0 copyq_invol0 < <(context_switches "$copyq_pid")
fi
sleep "$idle_seconds"
wordlark_cpu=$(($(cpu_ticks "$wordlark_pid") - wordlark_cpu0))
read -r vol invol < <(context_switches "$wordlark_pid")
wordlark_vol=$((vol - wordlark_vol0)) wordlark_invol=$((invol - wordlark_invol0))
if $have_copyq; then
    copyq_cpu=$(($(cpu_ticks "$copyq_pid") - copyq_cpu0))
    read -r vol invol < <(context_switches "$copyq_pid")
    copyq_vol=$((vol - copyq_vol0)) copyq_invol=$((invol - copyq_invol0))
fi

# --- the first window shown --------------------------------------------------
before=$(visible_windows Wordlark)
xdotool key super+alt+p
wait_for "'show command panel'" 10 grep -qs "show command panel" "$wordlark_log"
wait_for "the panel mapped" 10 test "$(visible_windows Wordlark)" -gt "$before"
sleep 1
wordlark_rss_shown=$(rss_kib "$wordlark_pid")
if $have_copyq; then
    before=$(visible_windows copyq)
    use_home "$work/copyq"
    copyq show >/dev/null 2>&1
    wait_for "CopyQ's window mapped" 10 test "$(visible_windows copyq)" -gt "$before"
    sleep 1
    copyq_rss_shown=$(rss_kib "$copyq_pid")
fi

# --- figures -------------------------------------------------------------
hz=$(getconf CLK_TCK)
row() { printf '%-44s %14s %14s\n' "$@"; }
echo
echo "Resource figures ($(date -u +%Y-%m-%d), $(nproc) cores, Xvfb + openbox + trayer, idle ${idle_seconds} s)"
row "" "wordlark" "$($have_copyq && copyq --version 2>/dev/null | head -n1 | tr ' ' '_' || echo 'CopyQ: missing')"
row "start-up (ms; wordlark: hot key registered," "$(ms "$wordlark_startup")" "$($have_copyq && ms "$copyq_startup" || echo -)"
row "  CopyQ: server socket listening)" "" ""
row "resident memory after start (KiB)" "$wordlark_rss_start" "${copyq_rss_start:--}"
row "resident memory after first window (KiB)" "$wordlark_rss_shown" "${copyq_rss_shown:--}"
row "threads" "$(thread_count "$wordlark_pid")" "$($have_copyq && thread_count "$copyq_pid" || echo -)"
row "idle CPU time (ms)" "$((wordlark_cpu * 1000 / hz))" "$($have_copyq && echo $((copyq_cpu * 1000 / hz)) || echo -)"
row "idle voluntary context switches" "$wordlark_vol" "${copyq_vol:--}"
row "idle involuntary context switches" "$wordlark_invol" "${copyq_invol:--}"

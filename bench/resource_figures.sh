#!/usr/bin/env bash
# Resource figures of the built wordlark beside CopyQ's server, both started
# the same way in the same run: a private Xvfb with openbox and a tray host,
# each program with its own temporary HOME and XDG folders. Then Wordlark
# alone natively under a headless sway, KWin and mutter, each with a session
# bus of its own, the panel opened with `wordlark --open`.
#
#   bench/resource_figures.sh [build folder] [idle seconds]   (build, 60)
#
# Prints start-up time, resident memory after start and after the first
# window shown, and CPU time and context switches (all threads) over the
# idle period on X11; then, for each desktop, start-up, resident memory and
# whether Mesa's OpenGL was loaded. Run it on a quiet machine; CopyQ comes
# from `apt-get install copyq` and is left out when missing. The compositors
# refuse to run as root: as root, that part runs as the test user through
# tests/support/run_as_test_user.sh, which needs WORDLARK_TEST_USER=allow.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# Internal: the Wayland part alone, as the user who may run compositors.
wayland_part=false
if [[ ${1:-} == --wayland-figures ]]; then
    wayland_part=true
    shift
fi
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
stop_started() {
    local i
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        if kill "${pids[i]}" 2>/dev/null; then
            wait "${pids[i]}" 2>/dev/null || true
        fi
    done
    pids=()
}
cleanup() {
    set +e
    stop_started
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

# Whether Mesa's EGL (and with it a GL driver) is mapped into the process.
opengl_loaded() {
    if grep -qE '/libEGL_mesa\.so|/dri/|/libgbm\.so' "/proc/$1/maps"; then
        echo yes
    else
        echo no
    fi
}

# --- Wayland: Wordlark alone under each compositor ---------------------------
# One line per desktop: name, start-up (ns), resident memory after start and
# after the first panel (KiB), whether OpenGL was loaded.

# A session bus of the desktop's own in folder $1.
start_bus() {
    dbus-daemon --session --nofork --nopidfile --address="unix:path=$1/bus" >"$1/bus.log" 2>&1 &
    pids+=($!)
    wait_for "the session bus" 20 test -S "$1/bus"
    export DBUS_SESSION_BUS_ADDRESS=unix:path=$1/bus
}

start_sway() {
    local session=$1
    {
        echo "xwayland disable"
        echo "output HEADLESS-1 resolution 1280x800"
        # sway runs exec lines once it serves clients; the \\n is printf's.
        # shellcheck disable=SC2028
        echo "exec printf '%s\\n' \"\$WAYLAND_DISPLAY\" >$session/ready.part && mv $session/ready.part $session/ready"
    } >"$session/config"
    WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman WLR_HEADLESS_OUTPUTS=1 \
        XDG_RUNTIME_DIR=$session sway -c "$session/config" >"$session/sway.log" 2>&1 &
    pids+=($!)
    wait_for "sway" 20 test -s "$session/ready"
    WAYLAND_DISPLAY=$session/$(cat "$session/ready")
    export WAYLAND_DISPLAY
}

start_kwin() {
    local session=$1
    mkdir -p "$session/config"
    printf '[Layout]\nLayoutList=us\nUse=true\n' >"$session/config/kxkbrc"
    # No window decorations: the default theme's QML modules are not installed.
    printf '[org.kde.kdecoration2]\nNoPlugin=true\n' >"$session/config/kwinrc"
    # The installed binary carries a file capability that a container without
    # it refuses to execute; a plain copy runs.
    cp /usr/bin/kwin_wayland "$session/kwin_wayland"
    env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM XDG_RUNTIME_DIR="$session" \
        XDG_CONFIG_HOME="$session/config" XDG_CURRENT_DESKTOP=KDE KWIN_COMPOSE=Q \
        "$session/kwin_wayland" --virtual --width 1280 --height 800 --no-lockscreen \
        --socket wayland-kde >"$session/kwin.log" 2>&1 &
    pids+=($!)
    wait_for "KWin" 30 test -S "$session/wayland-kde"
    export WAYLAND_DISPLAY=$session/wayland-kde XDG_CURRENT_DESKTOP=KDE
}

start_mutter() {
    local session=$1
    XDG_RUNTIME_DIR=$session XDG_CURRENT_DESKTOP=GNOME mutter --headless --wayland --no-x11 \
        --virtual-monitor 1280x800 --wayland-display wayland-mutter >"$session/mutter.log" 2>&1 &
    pids+=($!)
    wait_for "mutter" 30 test -S "$session/wayland-mutter"
    gdbus wait --session --timeout 20 org.gnome.Mutter.RemoteDesktop
    export WAYLAND_DISPLAY=$session/wayland-mutter XDG_CURRENT_DESKTOP=GNOME
}

# Wordlark under the desktop $1, whose compositor start_$1 starts.
measure_wayland() (
    local name=$1
    local session=$work/$name
    # A subshell: its own programs, ended however it ends.
    # shellcheck disable=SC2030 # the desktop part below keeps its own list
    pids=()
    trap stop_started EXIT
    mkdir -m 700 "$session"
    unset DISPLAY WAYLAND_SOCKET QT_QPA_PLATFORM QT_WAYLAND_CLIENT_BUFFER_INTEGRATION
    export XDG_SESSION_TYPE=wayland NO_AT_BRIDGE=1
    start_bus "$session"
    "start_$name" "$session"
    use_home "$session/home"
    mkdir -p "$XDG_CONFIG_HOME/Wordlark"
    printf '[General]\nloggingEnabled=true\n' >"$XDG_CONFIG_HOME/Wordlark/Wordlark.conf"
    local log=$XDG_STATE_HOME/Wordlark/wordlark.log
    local start
    start=$(now_ns)
    "$wordlark" >"$session/wordlark.out" 2>&1 &
    local pid=$!
    pids+=("$pid")
    # Ready once the hot key is settled and the command socket listens.
    wait_for "wordlark's hot key under $name" 30 grep -qs "register shortcut" "$log"
    wait_for "wordlark's socket under $name" 10 test -S "$XDG_RUNTIME_DIR/wordlark.socket"
    local startup=$(($(now_ns) - start))
    # Let it finish what start-up scheduled, as on X11.
    sleep 2
    local rss_start
    rss_start=$(rss_kib "$pid")
    "$wordlark" --open
    wait_for "'show command panel' under $name" 10 grep -qs "show command panel" "$log"
    sleep 1
    echo "$name $startup $rss_start $(rss_kib "$pid") $(opengl_loaded "$pid")"
)

if $wayland_part; then
    for desktop in sway kwin mutter; do
        measure_wayland "$desktop"
    done
    exit 0
fi

# --- the desktop ---------------------------------------------------------
start_xvfb "$work"
# shellcheck disable=SC2031 # the Wayland part's lists were its subshells' own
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
wordlark_opengl=$(opengl_loaded "$wordlark_pid")
if $have_copyq; then
    before=$(visible_windows copyq)
    use_home "$work/copyq"
    copyq show >/dev/null 2>&1
    wait_for "CopyQ's window mapped" 10 test "$(visible_windows copyq)" -gt "$before"
    sleep 1
    copyq_rss_shown=$(rss_kib "$copyq_pid")
fi
wordlark_threads=$(thread_count "$wordlark_pid")
$have_copyq && copyq_threads=$(thread_count "$copyq_pid")
stop_started

# --- Wayland ---------------------------------------------------------------
wayland_figures=$work/wayland-figures
if ((EUID == 0)); then
    "$root/tests/support/run_as_test_user.sh" "$build" "$root" "$root/bench/resource_figures.sh" \
        --wayland-figures "$build" >"$wayland_figures"
else
    "$root/bench/resource_figures.sh" --wayland-figures "$build" >"$wayland_figures"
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
row "threads" "$wordlark_threads" "${copyq_threads:--}"
row "idle CPU time (ms)" "$((wordlark_cpu * 1000 / hz))" "$($have_copyq && echo $((copyq_cpu * 1000 / hz)) || echo -)"
row "idle voluntary context switches" "$wordlark_vol" "${copyq_vol:--}"
row "idle involuntary context switches" "$wordlark_invol" "${copyq_invol:--}"

declare -A startup_of rss_start_of rss_panel_of opengl_of
startup_of[X11]=$wordlark_startup rss_start_of[X11]=$wordlark_rss_start
rss_panel_of[X11]=$wordlark_rss_shown opengl_of[X11]=$wordlark_opengl
while read -r name startup rss_start rss_panel opengl; do
    startup_of[$name]=$startup rss_start_of[$name]=$rss_start
    rss_panel_of[$name]=$rss_panel opengl_of[$name]=$opengl
done <"$wayland_figures"
desktops=(X11 sway kwin mutter)
desk_row() {
    local label=$1 desktop
    shift
    printf '%-44s' "$label"
    for desktop in "${desktops[@]}"; do
        printf ' %10s' "$("$@" "$desktop")"
    done
    echo
}
startup_ms() { [[ -n ${startup_of[$1]:-} ]] && ms "${startup_of[$1]}" || echo -; }
rss_start() { echo "${rss_start_of[$1]:--}"; }
rss_panel() { echo "${rss_panel_of[$1]:--}"; }
opengl() { echo "${opengl_of[$1]:--}"; }
echo
echo "wordlark on each desktop (X11 as above; Wayland: headless compositors, native,"
echo "the panel opened with \`wordlark --open\`)"
printf '%-44s %10s %10s %10s %10s\n' "" X11 sway KWin mutter
desk_row "start-up until ready (ms)" startup_ms
desk_row "resident memory after start (KiB)" rss_start
desk_row "resident memory after the first panel (KiB)" rss_panel
desk_row "OpenGL (Mesa) loaded after the first panel" opengl

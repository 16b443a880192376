#!/usr/bin/env bash
# The whole bar as a process on a private Xvfb: start-up time, then what an idle bar with
# default settings costs the machine, without a window manager and under openbox; then the
# bar beside a minimal hand-written Xlib + cairo bar (bench/minibar.c, built as
# orvel_minibar beside the benchmarks), one program at a time, in interleaved rounds, with
# the ratios of their costs.
#
#   bench/whole_process.sh <path to orvel> [<path to orvel_minibar> [<path to orvel_first_text>]]
#
# Environment (seconds unless stated):
#   BENCH_STARTS=5      start-ups to time (the median is reported)
#   BENCH_SETTLE=10     time the bar runs before the measurement window opens
#   BENCH_MEASURE=120   the measurement window; VmRSS a minute into it is set against its end
#   BENCH_CALLGRIND=0   1: also count instructions per 3-second refresh cycle under callgrind
#   BENCH_CALLGRIND_SECONDS=60 (a minute holds one change of the clock's minute)
#   BENCH_ROUNDS=3      interleaved rounds of the comparison with the minimal bar
#   BENCH_COMPARE_ONLY=0 1: only the comparison (no openbox rows)
#
# Start-up is timed from just before exec to two moments that a watching client
# (bench/first_text.c, built as orvel_first_text) sees on the root window: "first map", the
# MapNotify of the program's window, and "first text", the first damage after which the
# window holds the many shades of antialiased glyphs (not a fill, the server's background or
# a frame's edges).
# The watcher stamps each event as it reads it, with the clock of $EPOCHREALTIME.
# CPU times are the run times of all threads from /proc/PID/task/*/schedstat (nanoseconds;
# utime + stime count in 10 ms ticks, too coarse for an idle bar; a thread that ends within
# the window is not counted, and the idle bar starts none), context switches the
# voluntary ones of all threads (/proc/PID/task/*/status), memory VmHWM and VmRSS of
# /proc/PID/status and Pss of /proc/PID/smaps_rollup, all read at the end of the window.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/../tests/x11/lib.sh"
source "$here/process_figures.sh"
x11_begin bench "${1:-}"
MINIBAR=$(realpath -m "${2:-$(dirname "$ORVEL")/bench/orvel_minibar}") # run from $WORK
WATCHER=$(realpath -m "${3:-$(dirname "$ORVEL")/bench/orvel_first_text}")
[[ -x "$WATCHER" ]] || fail "no start-up watcher at $WATCHER (build the target orvel_first_text)"

LC_NUMERIC=C # the decimal point of $EPOCHREALTIME
STARTS=${BENCH_STARTS:-5}
ROUNDS=${BENCH_ROUNDS:-3}
SETTLE=${BENCH_SETTLE:-10}
MEASURE=${BENCH_MEASURE:-120}
export FONTCONFIG_FILE=${FONTCONFIG_FILE:-$here/../tests/support/fonts.conf}

status_kb() {
    awk -v key="$2:" '$1 == key {print $2}' "/proc/$1/status"
}

stop_orvel() {
    kill -TERM "$ORVEL_PID" 2>/dev/null || true
    wait_for_exit "$ORVEL_PID" 15
    rm -f "$WORK/orvel.cnf"
}

# time_shown COMMAND...: MAP_MS and TEXT_MS, milliseconds from just before the command starts
# the program to its window's MapNotify and to its first text, as the watcher saw them.
time_shown() {
    local fifo=$WORK/watch.fifo line t0 map= text=
    rm -f "$fifo"
    mkfifo "$fifo"
    "$WATCHER" >"$fifo" 2>>"$WORK/watcher.log" &
    local watcher_pid=$!
    exec 3<"$fifo"
    IFS= read -r -t 10 -u 3 line && [[ "$line" == ready ]] || fail "the watcher did not start"
    t0=$EPOCHREALTIME
    "$@"
    while [[ -z "$text" ]] && IFS= read -r -t 30 -u 3 line; do
        case "$line" in
        map\ *) [[ -n "$map" ]] || map=${line##* } ;;
        text\ *) text=${line##* } ;;
        esac
    done
    exec 3<&-
    kill "$watcher_pid" 2>/dev/null || true
    wait "$watcher_pid" 2>/dev/null || true
    [[ -n "$map" && -n "$text" ]] || fail "no window mapped with text within 30 s"
    MAP_MS=$(awk -v t="${t0/./}" -v m="$map" 'BEGIN { printf "%.1f", (m - t) / 1000 }')
    TEXT_MS=$(awk -v t="${t0/./}" -v m="$text" 'BEGIN { printf "%.1f", (m - t) / 1000 }')
}

# steady LABEL: the idle bar over the measurement window; prints one table row.
steady() {
    local label=$1 wm_pid=${OPENBOX_PID:-}
    start_orvel
    wait_for_window 20
    sleep "$SETTLE"
    local bar0 x0 bsw0 xsw0 wm0=0 wmsw0=0
    bar0=$(cpu_us "$ORVEL_PID")
    x0=$(cpu_us "$XVFB_PID")
    bsw0=$(voluntary_switches "$ORVEL_PID")
    xsw0=$(voluntary_switches "$XVFB_PID")
    if [[ -n "$wm_pid" ]]; then
        wm0=$(cpu_us "$wm_pid")
        wmsw0=$(voluntary_switches "$wm_pid")
    fi
    # Memory a minute into the window, against the end: a bar that runs for weeks must not grow.
    local first=$((MEASURE < 60 ? MEASURE : 60))
    sleep "$first"
    local rss_minute
    rss_minute=$(status_kb "$ORVEL_PID" VmRSS)
    sleep $((MEASURE - first))
    local bar x bsw xsw wm="-" wmsw="-"
    bar=$(ms_between "$bar0" "$(cpu_us "$ORVEL_PID")")
    x=$(ms_between "$x0" "$(cpu_us "$XVFB_PID")")
    bsw=$(($(voluntary_switches "$ORVEL_PID") - bsw0))
    xsw=$(($(voluntary_switches "$XVFB_PID") - xsw0))
    if [[ -n "$wm_pid" ]]; then
        wm=$(ms_between "$wm0" "$(cpu_us "$wm_pid")")
        wmsw=$(($(voluntary_switches "$wm_pid") - wmsw0))
    fi
    local hwm rss pss
    hwm=$(status_kb "$ORVEL_PID" VmHWM)
    rss=$(status_kb "$ORVEL_PID" VmRSS)
    pss=$(pss_kb "$ORVEL_PID")
    stop_orvel
    printf '%-10s %8s %8s %8s %8s %8s %8s %8s %8s %8s\n' "$label" "$bar" "$x" "$wm" "$bsw" "$xsw" \
        "$wmsw" "$hwm" "$rss" "$pss"
    awk -v a="$rss_minute" -v b="$rss" -v m="$MEASURE" \
        'BEGIN { printf "%10s VmRSS %d KiB a minute in, %d KiB after %d s: %+.2f %%\n", "", a, b, m, (b - a) * 100 / a }'
}

# ---- the programs compared: the bar with default settings, the bar showing seconds, and the
# minimal bar. Each runs alone; PROG_PID is the one running.

find_minibar() {
    WID=$(xdotool search --onlyvisible --name '^minibar$' 2>/dev/null | head -n 1)
    [[ -n "$WID" ]]
}

# make_seconds_cnf: the bar's default settings as it saves them, with fShowSeconds (offset
# 0x5C) set.
make_seconds_cnf() {
    rm -f "$WORK/orvel.cnf"
    start_orvel
    wait_for_window 60
    kill -TERM "$ORVEL_PID"
    wait_for_exit "$ORVEL_PID" 15
    [[ -s "$WORK/orvel.cnf" ]] || fail "the bar saved no settings"
    mv "$WORK/orvel.cnf" "$WORK/seconds.cnf"
    printf '\001\000\000\000' | dd of="$WORK/seconds.cnf" bs=1 seek=$((0x5C)) conv=notrunc status=none
}

# launch KIND [wrapper...]: starts a program (under the wrapper, if any); sets PROG_PID.
launch() {
    local kind=$1
    shift
    case "$kind" in
    bar | seconds)
        rm -f "$WORK/orvel.cnf"
        [[ "$kind" == seconds ]] && cp "$WORK/seconds.cnf" "$WORK/orvel.cnf"
        (cd "$WORK" && exec "$@" "$ORVEL") >>"$ORVEL_LOG" 2>&1 &
        ;;
    minibar)
        (cd "$WORK" && exec "$@" "$MINIBAR") >>"$WORK/minibar.log" 2>&1 &
        ;;
    esac
    PROG_PID=$!
    x11_pids+=("$PROG_PID")
}

await() {
    local kind=$1 timeout=${2:-20}
    if [[ "$kind" == minibar ]]; then
        wait_until "$timeout" find_minibar || fail "no minibar window within ${timeout}s"
    else
        wait_for_window "$timeout"
    fi
}

finish() {
    kill -TERM "$PROG_PID" 2>/dev/null || true
    wait_for_exit "$PROG_PID" 15
    rm -f "$WORK/orvel.cnf"
}

# first_shown KIND: MAP_MS and TEXT_MS of one start.
first_shown() {
    local kind=$1
    time_shown launch "$kind"
    await "$kind" 10
    finish
}

# idle KIND: "CPU-ms switches Pss-KiB" of the program over the measurement window.
idle() {
    local kind=$1
    launch "$kind"
    await "$kind" 20
    sleep "$SETTLE"
    local c0 s0
    c0=$(cpu_us "$PROG_PID")
    s0=$(voluntary_switches "$PROG_PID")
    sleep "$MEASURE"
    local cpu switches pss
    cpu=$(ms_between "$c0" "$(cpu_us "$PROG_PID")")
    switches=$(($(voluntary_switches "$PROG_PID") - s0))
    pss=$(pss_kb "$PROG_PID")
    finish
    echo "$cpu $switches $pss"
}

# instructions KIND: instructions per 3-second refresh cycle under callgrind.
instructions() {
    local kind=$1 seconds=${BENCH_CALLGRIND_SECONDS:-60} out=$WORK/callgrind-$1.out
    rm -f "$out"*
    launch "$kind" valgrind --tool=callgrind --instr-atstart=no --callgrind-out-file="$out"
    await "$kind" 120
    sleep "$SETTLE"
    callgrind_control -i on "$PROG_PID" >/dev/null 2>&1
    sleep "$seconds"
    callgrind_control -i off "$PROG_PID" >/dev/null 2>&1
    callgrind_control -d "$PROG_PID" >/dev/null 2>&1
    finish
    local total
    total=$(cat "$out"* | awk '/^totals:/ {print $2}' | sort -n | tail -n 1)
    awk -v t="${total:-0}" -v s="$seconds" 'BEGIN { printf "%.0f\n", t / (s / 3) }'
}

compare() {
    [[ -x "$MINIBAR" ]] || fail "no minimal bar at $MINIBAR (build the target orvel_minibar)"
    make_seconds_cnf
    # The minimal bar's first start is thrown away too, so both start from a warm cache.
    launch minibar
    await minibar 20
    finish
    local kinds=(bar seconds minibar) kind i
    declare -A maps texts cpu csw pss instr
    # The order turns each round (bar minibar, minibar bar, ...): a start that follows the
    # minimal bar's runs measurably quicker, so neither program may always take that place.
    local order
    for ((i = 0; i < STARTS; i++)); do
        order=(bar minibar)
        ((i % 2)) && order=(minibar bar)
        for kind in "${order[@]}"; do
            first_shown "$kind"
            maps[$kind]+="$MAP_MS "
            texts[$kind]+="$TEXT_MS "
        done
    done
    for ((i = 0; i < ROUNDS; i++)); do
        for kind in "${kinds[@]}"; do
            read -r c w p < <(idle "$kind")
            cpu[$kind]+="$c "
            csw[$kind]+="$w "
            pss[$kind]+="$p "
        done
    done
    for kind in "${kinds[@]}"; do
        instr[$kind]=$(instructions "$kind")
    done
    med() { tr ' ' '\n' <<<"$1" | grep -v '^$' | median; }
    note "the bar beside the minimal bar (bench/minibar.c): no WM, $ROUNDS interleaved rounds, settle ${SETTLE} s,"
    note "window ${MEASURE} s; medians; CPU in ms over the window, Pss in KiB, instructions per 3-s refresh;"
    note "first map and first text in ms from exec, median of $STARTS interleaved starts"
    local row='%-22s %10s %10s %10s %12s %10s %10s\n'
    printf "$row" "program" "CPU" "wake-ups" "Pss" "instructions" "first map" "first text"
    local m=minibar
    for kind in "${kinds[@]}"; do
        local map="-" text="-"
        [[ -n "${maps[$kind]:-}" ]] && map="$(med "${maps[$kind]}") ms" && text="$(med "${texts[$kind]}") ms"
        printf "$row" "$kind" "$(med "${cpu[$kind]}")" "$(med "${csw[$kind]}")" \
            "$(med "${pss[$kind]}")" "${instr[$kind]}" "$map" "$text"
    done
    for kind in bar seconds; do
        local map="-" text="-"
        if [[ $kind == bar ]]; then
            map=$(ratio "$(med "${maps[bar]}")" "$(med "${maps[$m]}")")
            text=$(ratio "$(med "${texts[bar]}")" "$(med "${texts[$m]}")")
        fi
        printf "$row" "$kind / minibar" \
            "$(ratio "$(med "${cpu[$kind]}")" "$(med "${cpu[$m]}")")" \
            "$(ratio "$(med "${csw[$kind]}")" "$(med "${csw[$m]}")")" \
            "$(ratio "$(med "${pss[$kind]}")" "$(med "${pss[$m]}")")" \
            "$(ratio "${instr[$kind]}" "${instr[$m]}")" "$map" "$text"
    done
}

start_xvfb
note "display $DISPLAY, fonts from $FONTCONFIG_FILE"

# One throwaway start fills fontconfig's cache, so every timed start finds it warm.
start_orvel
wait_for_window 60
stop_orvel

if [[ "${BENCH_COMPARE_ONLY:-0}" == 1 ]]; then
    compare
    exit 0
fi

maps=()
texts=()
for ((i = 0; i < STARTS; i++)); do
    first_shown bar
    maps+=("$MAP_MS")
    texts+=("$TEXT_MS")
done
note "start-up to mapped window, ms: ${maps[*]}; median $(printf '%s\n' "${maps[@]}" | median)"
note "start-up to first text, ms: ${texts[*]}; median $(printf '%s\n' "${texts[@]}" | median)"
echo
note "idle bar, default settings: settle ${SETTLE} s, window ${MEASURE} s (CPU in ms, memory in KiB)"
printf '%-10s %8s %8s %8s %8s %8s %8s %8s %8s %8s\n' "run" "bar CPU" "X CPU" "WM CPU" "bar csw" \
    "X csw" "WM csw" "VmHWM" "VmRSS" "Pss"
steady "no WM"
start_openbox
steady "openbox"

if [[ "${BENCH_CALLGRIND:-0}" == 1 ]]; then
    echo
    note "callgrind: $(instructions bar) instructions per 3-second cycle (under openbox)"
fi

echo
stop_openbox_if_running() { [[ -n "${OPENBOX_PID:-}" ]] && kill "$OPENBOX_PID" 2>/dev/null && wait "$OPENBOX_PID" 2>/dev/null; OPENBOX_PID=; }
stop_openbox_if_running || true
compare

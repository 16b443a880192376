#!/usr/bin/env bash
# The bar on its Wayland backend against the bar on its X11 backend through XWayland, both
# under one headless sway, one at a time, in interleaved rounds: idle CPU, wake-ups, Pss and
# the start-up time to first text, with the ratios of Wayland to X11.
#
#   bench/wayland_vs_xwayland.sh <path to orvel> [<path to orvel_first_text_wayland>]
#
# Environment (seconds unless stated):
#   BENCH_STARTS=9      start-ups of each backend to time, in turn (the median is reported)
#   BENCH_ROUNDS=3      interleaved rounds of the idle measurement
#   BENCH_SETTLE=10     time a bar runs before its measurement window opens
#   BENCH_MEASURE=60    the measurement window
#   BENCH_REFRESH=1000  the headless output's refresh rate in Hz while starts are timed: a
#                       copy of the output waits for its next frame, so a slow one would round
#                       every start up to it
#   BENCH_IDLE_REFRESH=60  its rate while the idle bars are measured: sway's headless output
#                       ticks at its rate whether anything changed or not, so the row "none"
#                       (sway and XWayland with no bar) gives what sway spends on its own
#
# First text is the moment the text is on sway's output, for both backends alike: a watcher
# (bench/first_text_wayland.c, built as orvel_first_text_wayland) copies the output through
# the screen-copy protocol, each copy waiting for damage, and stamps the first copy whose
# damaged part holds the many shades of antialiased glyphs, as bench/first_text.c does on X.
# The X11 bar's pixels go through XWayland to sway, the Wayland bar's straight to sway; the
# watcher sees both where a user would, on the output.
# CPU times are the run times of all threads from /proc/PID/task/*/schedstat, wake-ups the
# voluntary context switches of all threads, both over the window; XWayland's CPU and
# wake-ups and sway's CPU over the same window are shown beside the bar's, since they work on
# its behalf. Pss and the private pages (Private_Clean + Private_Dirty) are those of
# /proc/PID/smaps_rollup at the end of the window. XWayland runs throughout (sway starts it
# at once), so neither bar's start pays for it.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/../tests/wayland/lib.sh"
source "$here/process_figures.sh"
x11_begin wayland_vs_xwayland "${1:-}"
WATCHER=$(realpath -m "${2:-$(dirname "$ORVEL")/bench/orvel_first_text_wayland}")
[[ -x "$WATCHER" ]] || fail "no output watcher at $WATCHER (build the target orvel_first_text_wayland)"
for tool in sway swaymsg Xwayland xhost xdpyinfo; do
    command -v "$tool" >/dev/null || fail "$tool is not installed"
done

LC_NUMERIC=C # the decimal point of $EPOCHREALTIME
STARTS=${BENCH_STARTS:-9}
ROUNDS=${BENCH_ROUNDS:-3}
SETTLE=${BENCH_SETTLE:-10}
MEASURE=${BENCH_MEASURE:-60}
REFRESH=${BENCH_REFRESH:-1000}
IDLE_REFRESH=${BENCH_IDLE_REFRESH:-60}
export FONTCONFIG_FILE=${FONTCONFIG_FILE:-$here/../tests/support/fonts.conf}

# sway refuses root: as root it runs as nobody, in a runtime directory of its own.
SWAY_USER=()
if [[ "$(id -u)" == 0 ]]; then
    id nobody >/dev/null 2>&1 || fail "no unprivileged user to run sway"
    SWAY_USER=(setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups)
fi
chmod 711 "$WORK"
RUN=$WORK/run
mkdir -m 700 "$RUN"
[[ "$(id -u)" == 0 ]] && chown nobody "$RUN"
unset DISPLAY WAYLAND_DISPLAY SWAYSOCK

# start_sway_with_xwayland: the tests' headless sway, with XWayland started at once; sets
# SWAY_PID, XWAYLAND_DISPLAY and XWAYLAND_PID.
start_sway_with_xwayland() {
    mkdir -p "$WORK/sway"
    chmod 755 "$WORK/sway"
    cat >"$WORK/sway/config" <<EOF
output HEADLESS-1 position 0 0
default_border none
focus_follows_mouse no
xwayland force
EOF
    chmod 644 "$WORK/sway/config"
    "${SWAY_USER[@]}" env -i PATH="$PATH" HOME="$RUN" XDG_RUNTIME_DIR="$RUN" WLR_BACKENDS=headless \
        WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 sway --config "$WORK/sway/config" \
        >"$ARTIFACTS/sway.log" 2>&1 &
    SWAY_PID=$!
    x11_pids+=("$SWAY_PID")
    wait_until 20 sway_ready || fail "sway did not start (see $ARTIFACTS/sway.log)"
    # sway's own environment names its X server; a command it runs prints it.
    as_sway swaymsg exec "printenv DISPLAY >$RUN/display.tmp && mv $RUN/display.tmp $RUN/display" >/dev/null
    wait_until 10 test -s "$RUN/display" || fail "sway named no X display"
    XWAYLAND_DISPLAY=$(<"$RUN/display")
    wait_until 20 xwayland_ready || fail "XWayland does not answer on $XWAYLAND_DISPLAY"
    # It lets in its own user only; the bar runs as this script's.
    [[ "$(id -u)" == 0 ]] && as_sway env DISPLAY="$XWAYLAND_DISPLAY" xhost +si:localuser:root >/dev/null
    DISPLAY=$XWAYLAND_DISPLAY xdpyinfo >/dev/null 2>&1 || fail "XWayland on $XWAYLAND_DISPLAY lets the bar not in"
}

set_refresh() {
    as_sway swaymsg -- output HEADLESS-1 mode --custom "${SCREEN_W}x${SCREEN_H}@$1Hz" >/dev/null ||
        fail "sway took no ${SCREEN_W}x${SCREEN_H} mode at $1 Hz"
}

xwayland_ready() {
    XWAYLAND_PID=$(pgrep -n -f "^Xwayland $XWAYLAND_DISPLAY( |\$)" || true)
    [[ -n "$XWAYLAND_PID" ]] && as_sway env DISPLAY="$XWAYLAND_DISPLAY" xdpyinfo >/dev/null 2>&1
}

# launch KIND: the bar with default settings on one backend ("none": a stand-in that draws
# nothing); sets ORVEL_PID.
launch() {
    rm -f "$WORK/orvel.cnf"
    case "$1" in
    none) sleep infinity & ;;
    wayland)
        (cd "$WORK" && exec env WAYLAND_DISPLAY="$RUN/wayland-1" ORVEL_BACKEND=wayland "$ORVEL") >>"$ORVEL_LOG" 2>&1 &
        ;;
    x11)
        (cd "$WORK" && exec env DISPLAY="$XWAYLAND_DISPLAY" ORVEL_BACKEND=x11 "$ORVEL") >>"$ORVEL_LOG" 2>&1 &
        ;;
    esac
    ORVEL_PID=$!
    x11_pids+=("$ORVEL_PID")
}

finish() {
    kill -TERM "$ORVEL_PID" 2>/dev/null || true
    wait_for_exit "$ORVEL_PID" 15
    rm -f "$WORK/orvel.cnf"
}

# show KIND: starts the bar and waits for its text on the output; sets TEXT_MS, milliseconds
# from just before exec to the first text there.
show() {
    local kind=$1 fifo=$WORK/watch.fifo line t0 text=
    rm -f "$fifo"
    mkfifo "$fifo"
    as_sway "$WATCHER" >"$fifo" 2>>"$WORK/watcher.log" &
    local watcher_pid=$!
    exec 3<"$fifo"
    IFS= read -r -t 10 -u 3 line && [[ "$line" == ready ]] || fail "the watcher did not start"
    t0=$EPOCHREALTIME
    launch "$kind"
    while [[ -z "$text" ]] && IFS= read -r -t 30 -u 3 line; do
        case "$line" in
        text\ *) text=${line##* } ;;
        esac
    done
    exec 3<&-
    kill "$watcher_pid" 2>/dev/null || true
    wait "$watcher_pid" 2>/dev/null || true
    [[ -n "$text" ]] || fail "no text on the output within 30 s ($kind)"
    TEXT_MS=$(awk -v t="${t0/./}" -v m="$text" 'BEGIN { printf "%.1f", (m - t) / 1000 }')
}

first_text() {
    show "$1"
    finish
}

# idle KIND: sets IDLE_RESULT, "CPU-ms switches Pss-KiB private-KiB sway-CPU-ms
# XWayland-CPU-ms XWayland-switches" over the window.
idle() {
    local kind=$1
    if [[ $kind == none ]]; then
        launch none
    else
        show "$kind"
    fi
    sleep "$SETTLE"
    process_gone "$ORVEL_PID" && fail "the $kind bar ended"
    local c0 s0 w0 x0 xs0
    c0=$(cpu_us "$ORVEL_PID")
    s0=$(voluntary_switches "$ORVEL_PID")
    w0=$(cpu_us "$SWAY_PID")
    x0=$(cpu_us "$XWAYLAND_PID")
    xs0=$(voluntary_switches "$XWAYLAND_PID")
    sleep "$MEASURE"
    local cpu switches pss private sway xw xs
    cpu=$(ms_between "$c0" "$(cpu_us "$ORVEL_PID")")
    switches=$(($(voluntary_switches "$ORVEL_PID") - s0))
    sway=$(ms_between "$w0" "$(cpu_us "$SWAY_PID")")
    xw=$(ms_between "$x0" "$(cpu_us "$XWAYLAND_PID")")
    xs=$(($(voluntary_switches "$XWAYLAND_PID") - xs0))
    pss=$(pss_kb "$ORVEL_PID")
    private=$(private_kb "$ORVEL_PID")
    finish
    [[ $kind == none ]] && cpu=- switches=- pss=- private=-
    IDLE_RESULT="$cpu $switches $pss $private $sway $xw $xs"
}

start_sway_with_xwayland
set_refresh "$REFRESH"
note "sway $(sway --version | awk '{print $3}'), headless, XWayland on $XWAYLAND_DISPLAY, fonts from $FONTCONFIG_FILE"

# One throwaway start of each fills fontconfig's cache, so every timed start finds it warm.
kinds=(wayland x11)
for kind in "${kinds[@]}"; do
    first_text "$kind"
done

declare -A texts cpu csw pss priv swaycpu xwcpu xwcsw sumcpu sumcsw
# The order turns each round, so that neither backend always follows the other.
for ((i = 0; i < STARTS; i++)); do
    order=(wayland x11)
    ((i % 2)) && order=(x11 wayland)
    for kind in "${order[@]}"; do
        first_text "$kind"
        texts[$kind]+="$TEXT_MS "
    done
done
set_refresh "$IDLE_REFRESH"
for ((i = 0; i < ROUNDS; i++)); do
    order=(wayland x11 none)
    ((i % 2)) && order=(none x11 wayland)
    for kind in "${order[@]}"; do
        idle "$kind"
        read -r c w p v s x xs <<<"$IDLE_RESULT"
        cpu[$kind]+="$c "
        csw[$kind]+="$w "
        pss[$kind]+="$p "
        priv[$kind]+="$v "
        swaycpu[$kind]+="$s "
        xwcpu[$kind]+="$x "
        xwcsw[$kind]+="$xs "
        if [[ $kind != none ]]; then
            sumcpu[$kind]+="$(awk -v a="$c" -v b="$x" 'BEGIN { printf "%.1f", a + b }') "
            sumcsw[$kind]+="$((w + xs)) "
        fi
    done
done

med() { tr ' ' '\n' <<<"$1" | grep -v '^$' | median; }
note "the bar on Wayland against the bar on X11 through XWayland, in one sway: $ROUNDS interleaved rounds,"
note "settle ${SETTLE} s, window ${MEASURE} s at ${IDLE_REFRESH} Hz; medians; CPU in ms over the window, Pss in KiB;"
note "first text in ms from exec to the text on the output at ${REFRESH} Hz, median of $STARTS interleaved starts"
for kind in "${kinds[@]}"; do
    note "  $kind first text, ms: ${texts[$kind]}"
done
# Beside the bar's own figures, the bar's and XWayland's together: what the X11 bar's
# drawing costs its X server is work the Wayland bar does itself.
row='%-14s %7s %9s %7s %8s %9s %9s %10s %10s %7s %11s\n'
printf "$row" "backend" "CPU" "wake-ups" "Pss" "private" "XWayland" "XWayland" "CPU with" "wake-ups" "sway" "first text"
printf "$row" "" "" "" "" "" "CPU" "wake-ups" "XWayland" "with XW." "CPU" ""
for kind in "${kinds[@]}"; do
    printf "$row" "$kind" "$(med "${cpu[$kind]}")" "$(med "${csw[$kind]}")" "$(med "${pss[$kind]}")" \
        "$(med "${priv[$kind]}")" "$(med "${xwcpu[$kind]}")" "$(med "${xwcsw[$kind]}")" \
        "$(med "${sumcpu[$kind]}")" "$(med "${sumcsw[$kind]}")" "$(med "${swaycpu[$kind]}")" \
        "$(med "${texts[$kind]}") ms"
done
printf "$row" "none" - - - - "$(med "${xwcpu[none]}")" "$(med "${xwcsw[none]}")" - - "$(med "${swaycpu[none]}")" -
r() { ratio "$(med "$1")" "$(med "$2")"; }
printf "$row" "wayland / x11" "$(r "${cpu[wayland]}" "${cpu[x11]}")" "$(r "${csw[wayland]}" "${csw[x11]}")" \
    "$(r "${pss[wayland]}" "${pss[x11]}")" "$(r "${priv[wayland]}" "${priv[x11]}")" - - \
    "$(r "${sumcpu[wayland]}" "${sumcpu[x11]}")" "$(r "${sumcsw[wayland]}" "${sumcsw[x11]}")" \
    "$(r "${swaycpu[wayland]}" "${swaycpu[x11]}")" "$(r "${texts[wayland]}" "${texts[x11]}")"

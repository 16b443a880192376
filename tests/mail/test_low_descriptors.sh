#!/usr/bin/env bash
# The bar under `ulimit -n 16`, with 20 CheckPOPs from the menu against a server that never
# answers: the checks that would leave fewer than 8 descriptors do not start and say so on
# standard error, and SIGTERM saves the record whole, the same record a bar without the
# checks saves. Should the save fail all the same, its box must be readable.
#
#   test_low_descriptors.sh <path to orvel> <path to silent_peer>
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/../x11/lib.sh"
x11_begin low_descriptors "${1:-}"
PEER=${2:?usage: test_low_descriptors.sh ORVEL SILENT_PEER}

"$PEER" >"$WORK/peer.port" 2>>"$ORVEL_LOG" &
x11_pids+=("$!")
port_written() { [[ -s "$WORK/peer.port" ]]; }
wait_until 5 port_written || fail "the silent peer did not start"
PORT=$(<"$WORK/peer.port")

start_xvfb
default_cnf "$WORK/orvel.cnf"
cnf_text() { printf '%s\0' "$3" | dd of="$1" bs=1 seek="$2" conv=notrunc status=none; }
cnf_text "$WORK/orvel.cnf" $((0xC0)) 127.0.0.1 # szPopServer
printf "$(printf '\\x%02x\\x%02x' $((PORT & 255)) $(((PORT >> 8) & 255)))" |
    dd of="$WORK/orvel.cnf" bs=1 seek=$((0x140)) conv=notrunc status=none
cnf_text "$WORK/orvel.cnf" $((0x142)) alice
cnf_text "$WORK/orvel.cnf" $((0x182)) 'n0t-in-any-line'

# What a bar saves from this record when nothing goes wrong.
start_orvel
wait_for_window 20
kill -TERM "$ORVEL_PID"
wait_for_exit "$ORVEL_PID" 15
cp "$WORK/orvel.cnf" "$WORK/expected.cnf"

# Only the three standard descriptors are handed on: the limit is the bar's own.
only_standard_descriptors() {
    local fd
    for fd in $(ls "/proc/$BASHPID/fd"); do
        ((fd > 2)) && eval "exec $fd>&-"
    done
    return 0
}
# run_limited LIMIT: the bar under the limit, 20 CheckPOPs, SIGTERM; the record as expected.
run_limited() {
    local limit=$1
    rm -f "$WORK/stderr.log"
    cp "$WORK/expected.cnf" "$WORK/orvel.cnf"
    (cd "$WORK" && only_standard_descriptors && ulimit -n "$limit" && exec "$ORVEL") >>"$ORVEL_LOG" 2>"$WORK/stderr.log" &
    ORVEL_PID=$!
    x11_pids+=("$ORVEL_PID")
    wait_for_window 20
    local open_at_start
    open_at_start=$(ls "/proc/$ORVEL_PID/fd" | wc -l)

    # The menu's second line is CheckPOP; found once, then clicked where it was.
    open_menu
    frame_geometry "$POPUP"
    local menu_x=$GX menu_y=$GY item_y n
    click_menu_item 2
    item_y=$(xdotool getmouselocation --shell | sed -n 's/^Y=//p')
    wait_until 5 popup_gone || fail "ulimit -n $limit: the menu stayed open after CheckPOP"
    for ((n = 2; n <= 20; n++)); do
        open_menu
        frame_geometry "$POPUP"
        [[ "$GX,$GY" == "$menu_x,$menu_y" ]] || fail "ulimit -n $limit: the menu opened elsewhere ($GX,$GY)"
        xdotool mousemove "$((GX + GW / 2))" "$item_y" sleep 0.1 click 1
        wait_until 5 popup_gone || fail "ulimit -n $limit: the menu stayed open after CheckPOP $n"
    done
    wait_until 10 not_started || fail "ulimit -n $limit: no check was refused: $(cat "$WORK/stderr.log")"
    local open_now
    open_now=$(ls "/proc/$ORVEL_PID/fd" | wc -l)
    note "ulimit -n $limit: $open_at_start descriptors open at start, $open_now after 20 CheckPOPs;" \
        "stderr: $(sort -u "$WORK/stderr.log" | tr '\n' '|')"
    # A check starts with 8 free and takes one for its socket.
    ((open_now <= open_at_start || open_now <= limit - 7)) ||
        fail "ulimit -n $limit: $open_now descriptors open, fewer than 7 left"

    kill -TERM "$ORVEL_PID"
    if wait_until 3 box_shown; then
        # A box all the same: its text must be drawn.
        frame_geometry "$BOX"
        screenshot "file_error_$limit"
        local dark
        read -r dark _ < <(pixels_matching "$SHOT" $((GX + 50)) $((GY + 20)) $((GW - 60)) 30 dark)
        ((dark > 40)) || fail "ulimit -n $limit: the \"file error\" box is drawn without its text ($SHOT)"
        fail "ulimit -n $limit: the save failed (its box readable, $dark dark pixels)"
    fi
    wait_for_exit "$ORVEL_PID" 15
    [[ "$EXIT_STATUS" == 0 ]] || fail "ulimit -n $limit: exit status $EXIT_STATUS"
    read_cnf "$WORK/orvel.cnf"
    # Every byte but the two window handles of the saved position (offsets 20 to 27).
    local differ
    differ=$(cmp -l "$WORK/orvel.cnf" "$WORK/expected.cnf" | awk '$1 < 21 || $1 > 28' | head -n 5 | tr '\n' ' ' || true)
    [[ -z "$differ" ]] || fail "ulimit -n $limit: the saved record differs from the one saved without checks: $differ"
    ! grep -q 'n0t-in-any-line' "$WORK/stderr.log" || fail "ulimit -n $limit: the password is on standard error"
}

not_started() { grep -q 'mail check not started: fewer than 8 descriptors free' "$WORK/stderr.log"; }
box_shown() {
    BOX=$(xdotool search --onlyvisible --name '^file error$' 2>/dev/null | head -n 1)
    [[ -n "$BOX" ]]
}

# 16: the bar's own descriptors leave too few for any check; 20: two checks run, the rest wait.
run_limited 16
run_limited 20
note "PASS"

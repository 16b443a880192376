#!/usr/bin/env bash
# Ending as a hostile user would make it: bursts of signals, an X server that dies while the
# settings can't be saved, a FIFO and a file-size limit at the file's name, a hostile record,
# runs as another user and as root. No run hangs, loses or truncates the settings file, or
# leaves a temporary file behind.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
x11_begin ending "${1:-}"

RECORD=$WORK/record

# only_cnf: nothing but orvel.cnf (or nothing) in the working directory besides the logs.
only_cnf() {
    local extra
    extra=$(cd "$WORK" && ls -A | grep -vE '^(orvel\.cnf|orvel\.log|xvfb-.*\.log|record|keep)$' || true)
    [[ -z "$extra" ]] || fail "$1: left behind: $extra"
}

# dismiss_box LABEL: the "file error" box shows; Enter dismisses it.
dismiss_box() {
    wait_until 10 box_shown || fail "$1: no \"file error\" box"
    wait_until 10 press_enter_on_box || fail "$1: the box stays"
}

# Enter on the box, then a while for the bar to close it. A box that closes on the press can
# end xdotool before it releases the key; the key is let go whatever happened, or, held down,
# it would reach the next window that takes the focus: the next box, closed before it is seen.
press_enter_on_box() {
    box_shown || return 0
    xdotool windowfocus "$BOX" key --window "$BOX" Return >/dev/null 2>&1 || true
    xdotool keyup Return >/dev/null 2>&1 || true
    wait_until 3 box_gone
}

box_gone() {
    ! box_shown
}

box_shown() {
    BOX=$(xdotool search --onlyvisible --name '^file error$' 2>/dev/null | head -n 1)
    [[ -n "$BOX" ]]
}

# 1. Bursts of 50 signals, SIGTERM, SIGINT and SIGHUP mixed: one close, one save, status 0.
start_xvfb
xset r off # nor does a key repeat, if one is ever left down
for run in 1 2 3; do
    rm -f "$WORK/orvel.cnf"
    start_orvel
    wait_for_window 20
    for ((k = 0; k < 50; k++)); do
        case $((k % 3)) in
        0) kill -TERM "$ORVEL_PID" 2>/dev/null || true ;;
        1) kill -INT "$ORVEL_PID" 2>/dev/null || true ;;
        2) kill -HUP "$ORVEL_PID" 2>/dev/null || true ;;
        esac
    done
    wait_for_exit "$ORVEL_PID" 15
    [[ "$EXIT_STATUS" == 0 ]] || fail "signal burst $run: exit status $EXIT_STATUS"
    read_cnf "$WORK/orvel.cnf"
    only_cnf "signal burst $run"
done
cp "$WORK/orvel.cnf" "$RECORD" # a record as the bar saves it, for the cases below
note "signal bursts: status 0 and saved, 3 runs"

# 2. A FIFO at the file's name: start-up does not block, the FIFO is never written.
rm -f "$WORK/orvel.cnf"
mkfifo "$WORK/orvel.cnf"
start_orvel
wait_for_window 20
kill -TERM "$ORVEL_PID"
dismiss_box fifo
wait_for_exit "$ORVEL_PID" 15
[[ "$EXIT_STATUS" == 0 ]] || fail "fifo: exit status $EXIT_STATUS"
[[ -p "$WORK/orvel.cnf" ]] || fail "fifo: the FIFO was replaced"
rm -f "$WORK/orvel.cnf"
note "fifo: defaults, box, FIFO kept"

# 3. A file-size limit below the record: the box, a normal end, the old file whole.
cp "$RECORD" "$WORK/orvel.cnf"
(cd "$WORK" && ulimit -f 1 && exec "$ORVEL") >>"$ORVEL_LOG" 2>&1 &
ORVEL_PID=$!
x11_pids+=("$ORVEL_PID")
wait_for_window 20
kill -TERM "$ORVEL_PID"
dismiss_box "ulimit -f 1"
wait_for_exit "$ORVEL_PID" 15
[[ "$EXIT_STATUS" == 0 ]] || fail "ulimit -f 1: exit status $EXIT_STATUS"
cmp -s "$RECORD" "$WORK/orvel.cnf" || fail "ulimit -f 1: the settings file changed"
only_cnf "ulimit -f 1"
note "ulimit -f 1: box, status 0, file whole"

# 4. A hostile record: y = INT_MIN, snap distances INT_MIN, a 19000-point font. The frame is
# no wider than four screens and X's window is the size the bar saves.
rm -f "$WORK/orvel.cnf"
start_orvel
wait_for_window 20
kill -TERM "$ORVEL_PID"
wait_for_exit "$ORVEL_PID" 15
# put_bytes OFFSET PRINTF_FORMAT: overwrites the record's bytes at OFFSET.
put_bytes() { printf "$2" | dd of="$WORK/orvel.cnf" bs=1 seek=$(($1)) conv=notrunc 2>/dev/null; }
put_bytes 0x0C '\x00\x00\x00\x80'                                  # swp.y = INT_MIN
put_bytes 0xB4 '\x00\x00\x00\x80\x00\x00\x00\x80'              # cxSnap, cySnap = INT_MIN
put_bytes 0x70 'DejaVu Sans:size=19000\x00'
start_orvel
wait_for_window 20
frame_geometry "$WID"
((GW <= 4 * SCREEN_W && GH <= 4 * SCREEN_H)) || fail "hostile record: frame ${GW}x$GH"
kill -TERM "$ORVEL_PID"
wait_for_exit "$ORVEL_PID" 15
[[ "$EXIT_STATUS" == 0 ]] || fail "hostile record: exit status $EXIT_STATUS"
read_cnf "$WORK/orvel.cnf"
[[ "$CNF_CX $CNF_CY" == "$GW $GH" ]] || fail "hostile record: saved ${CNF_CX}x$CNF_CY, X has ${GW}x$GH"
note "hostile record: frame ${GW}x$GH, saved as such"
rm -f "$WORK/orvel.cnf"

# 5. As another user, and as root over that user's file: an unreadable file and a read-only
# one are kept, and root leaves the user's file the user's.
if [[ $(id -u) == 0 ]]; then
    chmod 755 "$WORK"
    USERDIR=$WORK/user
    mkdir "$USERDIR"
    chown 65534:65534 "$USERDIR"
    # The other user may be unable to enter the checkout (one in root's home folder): it runs
    # a copy of the bar, with a copy of the font configuration.
    SHARED=$WORK/shared
    mkdir -m 755 "$SHARED"
    install -m 755 "$ORVEL" "$SHARED/orvel"
    user_env=()
    if [[ -n "${FONTCONFIG_FILE:-}" ]]; then
        install -m 644 "$FONTCONFIG_FILE" "$SHARED/fonts.conf"
        user_env=(FONTCONFIG_FILE="$SHARED/fonts.conf")
    fi
    as_user() {
        (cd "$USERDIR" && exec env "${user_env[@]}" setpriv --reuid=65534 --regid=65534 --clear-groups -- "$SHARED/orvel") \
            >>"$ORVEL_LOG" 2>&1 &
    }
    for mode in 000 444; do
        cp "$RECORD" "$USERDIR/orvel.cnf"
        chown 65534:65534 "$USERDIR/orvel.cnf"
        chmod "$mode" "$USERDIR/orvel.cnf"
        as_user
        ORVEL_PID=$!
        x11_pids+=("$ORVEL_PID")
        wait_for_window 20
        kill -TERM "$ORVEL_PID"
        dismiss_box "user, mode $mode"
        wait_for_exit "$ORVEL_PID" 15
        [[ "$EXIT_STATUS" == 0 ]] || fail "user, mode $mode: exit status $EXIT_STATUS"
        cmp -s "$RECORD" "$USERDIR/orvel.cnf" || fail "user, mode $mode: the file changed"
        (($(stat -c '0%a' "$USERDIR/orvel.cnf") == 0$mode)) ||
            fail "user, mode $mode: mode now $(stat -c %a "$USERDIR/orvel.cnf")"
        note "user, mode $mode: box, file kept"
    done
    chmod 644 "$USERDIR/orvel.cnf"
    (cd "$USERDIR" && exec "$ORVEL") >>"$ORVEL_LOG" 2>&1 &
    ORVEL_PID=$!
    x11_pids+=("$ORVEL_PID")
    wait_for_window 20
    kill -TERM "$ORVEL_PID"
    wait_for_exit "$ORVEL_PID" 15
    [[ "$EXIT_STATUS" == 0 ]] || fail "root: exit status $EXIT_STATUS"
    [[ $(stat -c '%u:%g %a' "$USERDIR/orvel.cnf") == "65534:65534 644" ]] ||
        fail "root: the user's file is now $(stat -c '%u:%g %a' "$USERDIR/orvel.cnf")"
    note "root: saved, the file stays the user's"
fi

# 6. The X server dies while the settings can't be saved (a directory at the file's name):
# no box can show, its text goes to stderr, and the bar ends with status 1. Once before the
# close, once while the box shows.
mkdir -p "$WORK/orvel.cnf"
: >"$WORK/orvel.cnf/keep"
for when in running box; do
    : >"$ORVEL_LOG"
    start_xvfb
    start_orvel
    wait_for_window 20
    if [[ $when == box ]]; then
        kill -TERM "$ORVEL_PID"
        wait_until 10 box_shown || fail "lost display ($when): no box"
    fi
    kill -TERM "$XVFB_PID"
    wait_for_exit "$ORVEL_PID" 15
    [[ "$EXIT_STATUS" == 1 ]] || fail "lost display ($when): exit status $EXIT_STATUS"
    grep -q "lost the connection" "$ORVEL_LOG" || fail "lost display ($when): $(cat "$ORVEL_LOG")"
    if [[ $when == running ]]; then
        grep -q "file error: couldn't open file for saving" "$ORVEL_LOG" ||
            fail "lost display ($when): the box's text is not on stderr: $(cat "$ORVEL_LOG")"
    fi
    note "lost display ($when): status 1: $(tr '\n' '|' <"$ORVEL_LOG")"
done
note "PASS"

#!/usr/bin/env bash
# How soon the bar ends after SIGTERM or Close, timed from the signal (or the click) to the
# process's exit: idle, after a plain and a TLS check against a private dovecot, with a mail
# reader it started still running, under a window manager, and with a check that hangs on a
# server that never greets. Each run prints "figure: CASE: N ms"; bench/end_time.sh repeats
# them (ORVEL_END_RUNS) for the figures.
#
#   test_prompt_end.sh <path to orvel> <path to the slow_fsync library>
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/../x11/lib.sh"
source "$here/dovecot.sh"

x11_begin prompt_end "${1:-}"
SLOW_FSYNC=${2:-}
[[ -f "$SLOW_FSYNC" ]] || fail "usage: $0 ORVEL SLOW_FSYNC_LIBRARY"
SLOW_FSYNC=$(cd "$(dirname "$SLOW_FSYNC")" && pwd)/$(basename "$SLOW_FSYNC")
RUNS=${ORVEL_END_RUNS:-1}
# Bounds with room for a busy machine: an end that waits for nothing takes a few ms, and
# one with a check hanging takes the 1-s grace the threads get, counted from the loop's end:
# a save that takes that second (two fsyncs of 500 ms) leaves nothing of it to wait.
PROMPT_MS=600
GRACE_MS=1500
FSYNC_MS=500
# With the slow disk an end that waits the whole grace after the save takes at least 2000 ms;
# one whose grace runs while it saves takes the save's 1000 ms and what a busy machine (or a
# sanitizer build, 1690 ms seen) adds to it.
SLOW_DISK_MS=1900
READER_PIDS=()

frozen=()
dovecot_thaw() {
    ((${#frozen[@]} == 0)) || kill -CONT "${frozen[@]}" 2>/dev/null || true
    frozen=()
}
end_test() {
    dovecot_thaw
    local pid
    for pid in "${READER_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
    dovecot_stop
    x11_cleanup
}
trap end_test EXIT
chmod 711 "$WORK" # the mail user enters it, no more
dovecot_start "$WORK/dovecot" || fail "no dovecot"
export SSL_CERT_FILE=$CA_FILE

# dovecot_freeze: the server and its login processes stop; a connection is still taken by
# the kernel, but no greeting ever comes.
dovecot_freeze() {
    frozen=("$DOVECOT_PID" $(ps -o pid= --ppid "$DOVECOT_PID"))
    kill -STOP "${frozen[@]}"
}

# connected PORT: an established TCP connection to the loopback port.
connected() {
    local hex
    hex=$(printf ':%04X' "$1")
    awk -v p="$hex" 'NR > 1 && substr($3, length($3) - 4) == p && $4 == "01" { found = 1 } END { exit !found }' \
        /proc/net/tcp
}

cnf_text() {
    printf '%s\0' "$3" | dd of="$1" bs=1 seek="$2" conv=notrunc status=none
}
cnf_port() {
    printf "$(printf '\\x%02x\\x%02x' $(($3 & 255)) $((($3 >> 8) & 255)))" |
        dd of="$1" bs=1 seek="$2" conv=notrunc status=none
}

# settings MAIL: the default record, with mail off, or on against the plain or TLS listener;
# the mail reader is a script that notes its pid and waits.
settings() {
    cp "$WORK/defaults.cnf" "$WORK/orvel.cnf"
    cnf_text "$WORK/orvel.cnf" $((0x192)) "$WORK/reader.sh"
    [[ $1 == off ]] && return 0
    cnf_set "$WORK/orvel.cnf" $((0x54)) 1 # fCheckMail
    if [[ $1 == tls ]]; then
        cnf_text "$WORK/orvel.cnf" $((0xC0)) "$TLS_ADDR"
        cnf_port "$WORK/orvel.cnf" $((0x140)) 995
    else
        cnf_text "$WORK/orvel.cnf" $((0xC0)) 127.0.0.1
        cnf_port "$WORK/orvel.cnf" $((0x140)) "$POP_PORT"
    fi
    cnf_text "$WORK/orvel.cnf" $((0x142)) alice
    cnf_text "$WORK/orvel.cnf" $((0x182)) secret1
}

shows_mail() {
    open_menu
    xdotool key c
    wait_until 5 popup_gone || fail "the menu stayed open after Copy"
    BAR_TEXT=$(xclip -o -selection clipboard 2>/dev/null || true)
    [[ "$BAR_TEXT" == *"Mail: 3"* ]]
}

check_pop() {
    open_menu
    click_menu_item 2
    wait_until 5 popup_gone || fail "the menu stayed open after CheckPOP"
}

# end_case LABEL HOW BOUND_MS: ends the bar by SIGTERM or by Close from its menu, times it
# to its exit, and checks the status and the saved record.
end_case() {
    local label=$1 how=$2 bound=$3 t0 t1 status=0 ms clicker=
    rm -f "$WORK/orvel.cnf"
    if [[ $how == close ]]; then
        open_menu
        point_at_menu_item 4
        sleep 0.1
        # The release chooses Close; xdotool lingers after it, so it runs beside the wait.
        # Should the press have chosen it already, the time counts from the press.
        t0=$EPOCHREALTIME
        xdotool mousedown 1
        process_gone "$ORVEL_PID" || t0=$EPOCHREALTIME
        xdotool mouseup 1 &
        clicker=$!
    else
        t0=$EPOCHREALTIME
        kill -TERM "$ORVEL_PID"
    fi
    wait "$ORVEL_PID" || status=$?
    t1=$EPOCHREALTIME
    [[ -z "${clicker:-}" ]] || wait "$clicker" || true
    ms=$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%d", (b - a) * 1000 }')
    note "figure: $label: $ms ms"
    [[ $status == 0 ]] || fail "$label: exit status $status"
    read_cnf "$WORK/orvel.cnf"
    ((ms < bound)) || fail "$label: ended $ms ms after the $how, bound $bound ms"
}

# one_case LABEL WM MAIL EXTRA HOW: a bar with the settings, what EXTRA asks for before the end
# (nothing, a check, a check and the reader, a check that hangs, the same with a slow disk),
# then the timed end.
one_case() {
    local label=$1 mail=$3 extra=$4 how=$5 bound=$PROMPT_MS
    settings "$mail"
    # The kernel channel says what the end waits for.
    local asan_options=${ASAN_OPTIONS-}
    if [[ $extra == hang* ]]; then
        export ORVEL_TRACE=kernel
    fi
    if [[ $extra == hang-slow-disk ]]; then
        # The library comes before the sanitizer's runtime, which then must not object.
        export LD_PRELOAD=$SLOW_FSYNC ORVEL_SLOW_FSYNC_MS=$FSYNC_MS
        export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0
    fi
    start_orvel
    unset ORVEL_TRACE LD_PRELOAD ORVEL_SLOW_FSYNC_MS ASAN_OPTIONS
    if [[ -n $asan_options ]]; then
        export ASAN_OPTIONS=$asan_options
    fi
    wait_for_window 20
    case $extra in
    check | reader)
        check_pop
        wait_until 20 shows_mail || fail "$label: the bar never showed \"Mail: 3\": \"$BAR_TEXT\""
        ;;
    hang | hang-slow-disk)
        dovecot_freeze
        check_pop
        wait_until 10 connected "$POP_PORT" || fail "$label: the check never connected"
        bound=$GRACE_MS
        [[ $extra == hang-slow-disk ]] && bound=$SLOW_DISK_MS
        ;;
    esac
    if [[ $extra == reader ]]; then
        rm -f "$WORK/reader.pid"
        frame_geometry "$WID"
        xdotool mousemove $((GX + GW - 8)) $((GY + GH / 2)) sleep 0.1 click 1
        wait_until 10 test -s "$WORK/reader.pid" || fail "$label: the mail reader did not start"
        READER_PIDS+=("$(<"$WORK/reader.pid")")
    fi
    : >"$ORVEL_LOG"
    end_case "$label" "$how" "$bound"
    if [[ $extra == hang* ]]; then
        grep -q '^\[kernel\] end: threads running: 1,' "$ORVEL_LOG" || fail "$label: no trace of the wait"
        grep -q '^\[kernel\] end: threads left running: 1$' "$ORVEL_LOG" || fail "$label: no trace of the thread left"
    fi
    dovecot_thaw
}

cat >"$WORK/reader.sh" <<EOF
#!/bin/sh
echo \$\$ >"$WORK/reader.pid"
exec sleep 600
EOF
chmod +x "$WORK/reader.sh"

start_xvfb
default_cnf "$WORK/defaults.cnf"

#        label                          wm    mail  before  end
cases=(
    "idle                           no    off   -       term"
    "idle, openbox                  yes   off   -       term"
    "idle, openbox, Close           yes   off   -       close"
    "plain check, openbox           yes   plain check   term"
    "TLS check, openbox             yes   tls   check   term"
    "TLS check, openbox, Close      yes   tls   check   close"
    "reader running, openbox        yes   tls   reader  term"
    "check hanging, openbox         yes   plain hang    term"
    "check hanging, slow disk       yes   plain hang-slow-disk term"
)
for row in "${cases[@]}"; do
    read -r -a words <<<"$row"
    n=${#words[@]}
    label="${words[*]:0:n-4}"
    if [[ ${words[n - 4]} == yes && -z "${OPENBOX_PID:-}" ]]; then
        start_openbox
    fi
    for ((run = 0; run < RUNS; run++)); do
        one_case "$label" "${words[n - 4]}" "${words[n - 3]}" "${words[n - 2]}" "${words[n - 1]}"
    done
done
note "PASS"

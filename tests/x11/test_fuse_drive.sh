#!/usr/bin/env bash
# A drive whose file system stops answering: a FUSE file system of our own, its daemon
# stopped with SIGSTOP. Healthy, it has a drive letter and the bar shows its free space
# exactly (beyond 2^40 bytes). Stopped while it is the shown drive, and stopped while a double
# click steps through the drives, and started with it shown, the bar goes on: the clock keeps
# its seconds, the menu opens, the stopped drive is skipped, and SIGTERM saves the settings and
# ends the bar within 1 s.
# Skips (status 77) only where this machine has no /dev/fuse.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
x11_begin fuse_drive "${1:-}"
DRIVE_TABLE=${2:?usage: $0 <path to orvel> <path to drive_table>}
FS_DAEMON=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/fuse_drive.py

if [[ ! -c /dev/fuse ]] || ! { exec 3<>/dev/fuse; } 2>/dev/null; then
    echo "SKIP: /dev/fuse is not available here"
    exit 77
fi
exec 3>&-
/usr/bin/python3 -c 'import fusepy' 2>/dev/null || fail "python3-fusepy is not installed (scripts/install-deps.sh)"

# The file system's figures (fuse_drive.py): 3000000007 blocks of 4096 bytes free.
FREE_KB=12000000028

# Outside the working directory, which the end of the test removes.
MNT=$(mktemp -d "${TMPDIR:-/tmp}/orvel-fuse.XXXXXX")
FS_PID=

mounted() {
    grep -qF " $MNT " /proc/self/mountinfo
}

# The daemon goes on and the file system goes away before anything else is cleaned up.
fuse_cleanup() {
    if [[ -n "$FS_PID" ]]; then
        kill -CONT "$FS_PID" 2>/dev/null || true
    fi
    if mounted; then
        fusermount -u "$MNT" 2>/dev/null || fusermount -u -z "$MNT" 2>/dev/null || umount -l "$MNT" 2>/dev/null || true
    fi
    if [[ -n "$FS_PID" ]]; then
        kill "$FS_PID" 2>/dev/null || true
        wait "$FS_PID" 2>/dev/null || true
    fi
    rmdir "$MNT" 2>/dev/null || true
    x11_cleanup
}
trap fuse_cleanup EXIT

/usr/bin/python3 "$FS_DAEMON" "$MNT" >"$WORK/fuse.log" 2>&1 &
FS_PID=$!
wait_until 10 mounted || { cat "$WORK/fuse.log" >&2; fail "the FUSE file system did not mount"; }

# The drive table gives the FUSE mount a letter of its own.
"$DRIVE_TABLE" >"$WORK/drives.txt"
cp "$WORK/drives.txt" "$ARTIFACTS/"
LETTER=$(awk -v m="$MNT" '$3 == m && $2 == "fuse.orveltest" { print substr($1, 1, 1) }' "$WORK/drives.txt")
[[ -n "$LETTER" ]] || fail "the FUSE mount has no drive letter: $(tr '\n' ';' <"$WORK/drives.txt")"
DRIVES=$(wc -l <"$WORK/drives.txt")
note "the FUSE mount is $LETTER: (of $DRIVES drives)"

start_xvfb

OFF_REFRESH=$((0x28)) OFF_UNITS=$((0x2C)) OFF_DRIVE=$((0x30)) OFF_TIME=$((0x3C)) OFF_DISK=$((0x50))
OFF_SECONDS=$((0x5C))
default_cnf "$WORK/defaults.cnf"

# settings DRIVE: every second, the time with seconds, KB, the free space of DRIVE.
settings() {
    cp "$WORK/defaults.cnf" "$WORK/orvel.cnf"
    cnf_set "$WORK/orvel.cnf" $OFF_REFRESH 1
    cnf_set "$WORK/orvel.cnf" $OFF_UNITS 1
    cnf_set "$WORK/orvel.cnf" $OFF_DRIVE "$(printf '%d' "'$1")"
    cnf_set "$WORK/orvel.cnf" $OFF_TIME 1
    cnf_set "$WORK/orvel.cnf" $OFF_SECONDS 1
    cnf_set "$WORK/orvel.cnf" $OFF_DISK 1
}

read_clipboard() {
    xclip -o -selection clipboard >"$1" 2>/dev/null && [[ -s "$1" ]]
}

# copy_text LABEL: Copy from the menu; sets TEXT to the bar's line.
copy_text() {
    local file=$WORK/clip-$1
    xclip -selection clipboard -loops 1 </dev/null
    open_menu
    xdotool key c
    wait_until 5 popup_gone || fail "$1: the menu stayed open after the key c"
    wait_until 5 read_clipboard "$file" || fail "$1: nothing on the clipboard"
    TEXT=$(<"$file")
    note "$1: \"$TEXT\""
}

clock_of() {
    grep -oE '[0-9]{2}:[0-9]{2}:[0-9]{2}' <<<"$1" | head -n 1
}

drive_of() {
    grep -oE '[C-Z]: [0-9]+K' <<<"$1" | head -n 1
}

# clock_moves LABEL: two copies a little over a second apart show different times.
clock_moves() {
    copy_text "$1-a"
    local first
    first=$(clock_of "$TEXT")
    [[ -n "$first" ]] || fail "$1: no time with seconds in \"$TEXT\""
    sleep 1.2
    copy_text "$1-b"
    [[ "$(clock_of "$TEXT")" != "$first" ]] || fail "$1: the clock stood still at $first"
}

# term_within_a_second LABEL: SIGTERM saves the settings anew and ends the bar within 1 s.
term_within_a_second() {
    rm -f "$WORK/orvel.cnf"
    local start end
    start=$(date +%s%N)
    kill -TERM "$ORVEL_PID"
    wait_until 5 process_gone "$ORVEL_PID" || fail "$1: the bar still runs 5 s after SIGTERM"
    end=$(date +%s%N)
    wait "$ORVEL_PID" 2>/dev/null || fail "$1: the bar ended with a failure after SIGTERM"
    local ms=$(((end - start) / 1000000))
    note "$1: ended $ms ms after SIGTERM"
    ((ms <= 1000)) || fail "$1: the bar took $ms ms to end after SIGTERM"
    read_cnf "$WORK/orvel.cnf"
}

# LeakSanitizer, where the bar is built with it, stops every thread at the end to look for
# leaks, and a thread that waits on a stopped FUSE daemon cannot be stopped: a bar that
# meets the stopped drive ends without that look.
NO_LEAK_CHECK=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0

# A healthy FUSE drive, shown: its exact figure.
settings "$LETTER"
ASAN_OPTIONS=$NO_LEAK_CHECK start_orvel
wait_for_window 20
copy_text healthy
[[ "$(drive_of "$TEXT")" == "$LETTER: ${FREE_KB}K" ]] || fail "expected $LETTER: ${FREE_KB}K in \"$TEXT\""

# Stopped while shown: the last figure stays, the bar lives on.
kill -STOP "$FS_PID"
clock_moves stopped_shown
[[ "$(drive_of "$TEXT")" == "$LETTER: ${FREE_KB}K" ]] || fail "the stopped drive lost its last figure: \"$TEXT\""
screenshot stopped_shown
term_within_a_second stopped_shown

# Stepping with the drive stopped: from C:, round every drive once; the stopped one is
# skipped, and the bar answers throughout.
settings C
ASAN_OPTIONS=$NO_LEAK_CHECK start_orvel
wait_for_window 20
frame_geometry "$WID"
seen=()
for ((step = 1; step <= DRIVES; step++)); do
    xdotool mousemove $((GX + 10)) $((GY + GH / 2)) sleep 0.1 click --repeat 2 --delay 80 1
    sleep 0.4
    copy_text "step-$step"
    shown=$(drive_of "$TEXT")
    seen+=("${shown%%:*}")
    [[ "${shown%%:*}" != "$LETTER" ]] || fail "step $step showed the stopped drive: \"$TEXT\""
done
note "drives shown while stepping: ${seen[*]}"
clock_moves stopped_stepping
screenshot stopped_stepping
term_within_a_second stopped_stepping

# Started with the stopped drive shown: the bar comes up without a figure for it, and lives.
settings "$LETTER"
ASAN_OPTIONS=$NO_LEAK_CHECK start_orvel
wait_for_window 20
clock_moves started_stopped
[[ "$(drive_of "$TEXT")" == "$LETTER: 0K" ]] || fail "a drive never heard from shows no figure but 0K: \"$TEXT\""
term_within_a_second started_stopped

# Once it answers again, the figure is exact again.
kill -CONT "$FS_PID"
settings "$LETTER"
start_orvel
wait_for_window 20
copy_text continued
[[ "$(drive_of "$TEXT")" == "$LETTER: ${FREE_KB}K" ]] || fail "expected $LETTER: ${FREE_KB}K in \"$TEXT\""
term_within_a_second continued
note "PASS"

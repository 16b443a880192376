#!/usr/bin/env bash
# The command line, with no display and with one that is not there: --help and --version
# print and succeed, anything else gets the usage line on stderr and status 2, and none of
# them starts the bar or writes a settings file.
set -euo pipefail
ORVEL=${1:?usage: test_command_line.sh <path to orvel>}
ORVEL=$(cd "$(dirname "$ORVEL")" && pwd)/$(basename "$ORVEL")
WORK=$(mktemp -d "${TMPDIR:-/tmp}/orvel-command-line.XXXXXX")
trap 'rm -rf "$WORK"' EXIT

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# A display number with no server behind it.
dead=
for ((n = 200; n < 300; n++)); do
    [[ -e /tmp/.X$n-lock || -e /tmp/.X11-unix/X$n ]] || { dead=:$n; break; }
done
[[ -n "$dead" ]] || { echo "FAIL: no unused display number" >&2; exit 1; }

usage='^usage: orvel \[--help \| --version\]$'

# name; arguments, split at spaces ("<empty>" for one empty argument); status; the stream
# that has text; a line that stream must hold (an extended regular expression)
cases=(
    "help;--help;0;out;$usage"
    "help names the file;--help;0;out;orvel\.cnf in the current directory"
    "help names the folder;--help;0;out;XDG_CONFIG_HOME:-~/\.config\}/orvel/"
    "version;--version;0;out;^orvel [0-9]+\.[0-9]+$"
    "unknown option;-x;2;err;$usage"
    "a single dash;-;2;err;$usage"
    "an empty argument;<empty>;2;err;$usage"
    "extra words;extra words;2;err;$usage"
    "help and more;--help extra;2;err;$usage"
    "version twice;--version --version;2;err;$usage"
    "a long option it lacks;--config=orvel.cnf;2;err;$usage"
)

run_case() {
    local display=$1 name=$2 args=$3 status=$4 stream=$5 pattern=$6
    local dir=$WORK/run argv=() rc=0
    rm -rf "$dir" && mkdir "$dir"
    if [[ "$args" == "<empty>" ]]; then argv=(""); else read -ra argv <<<"$args"; fi
    if [[ -z "$display" ]]; then
        (cd "$dir" && exec env -u DISPLAY timeout 20 "$ORVEL" "${argv[@]}") >"$WORK/out" 2>"$WORK/err" || rc=$?
    else
        (cd "$dir" && DISPLAY=$display exec timeout 20 "$ORVEL" "${argv[@]}") >"$WORK/out" 2>"$WORK/err" || rc=$?
    fi
    local other=err
    [[ "$stream" == out ]] || other=out
    local where="$name (DISPLAY=${display:-unset})"
    [[ $rc -eq $status ]] || fail "$where: status $rc, expected $status; stderr: $(head -c 300 "$WORK/err")"
    grep -Eq -- "$pattern" "$WORK/$stream" || fail "$where: std$stream lacks /$pattern/: $(head -c 300 "$WORK/$stream")"
    [[ ! -s "$WORK/$other" ]] || fail "$where: std$other is not empty: $(head -c 300 "$WORK/$other")"
    [[ $stream == out || $(wc -l <"$WORK/err") -eq 1 ]] || fail "$where: more than one line on stderr"
    [[ -z "$(ls -A "$dir")" ]] || fail "$where: left files behind: $(ls -A "$dir")"
}

for display in "" "$dead"; do
    for c in "${cases[@]}"; do
        IFS=';' read -r name args status stream pattern <<<"$c"
        run_case "$display" "$name" "$args" "$status" "$stream" "$pattern"
    done
done

# Help that cannot be written is a failure, said on stderr.
rc=0
(cd "$WORK" && exec env -u DISPLAY "$ORVEL" --help) >/dev/full 2>"$WORK/err" || rc=$?
[[ $rc -eq 1 ]] || fail "help into a full device: status $rc, expected 1"
grep -q "cannot write" "$WORK/err" || fail "help into a full device: stderr says $(cat "$WORK/err")"

if ((failures)); then
    echo "$failures failures" >&2
    exit 1
fi
echo "command line: help, version and refused arguments as expected"

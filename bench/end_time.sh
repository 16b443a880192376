#!/usr/bin/env bash
# How soon the bar ends: every case of tests/pop3/test_prompt_end.sh (idle, after a plain
# and a TLS check, with a mail reader running, under openbox, Close and SIGTERM, a check
# that hangs, on a fast and on a slow disk), each run BENCH_RUNS times; prints the minimum,
# median and maximum of each.
#
#   bench/end_time.sh <path to orvel> <path to the slow_fsync library>   (build/tests/libslow_fsync.so)
#
# Environment: BENCH_RUNS=10.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
ORVEL=${1:?usage: end_time.sh ORVEL SLOW_FSYNC_LIBRARY}
SLOW_FSYNC=${2:?usage: end_time.sh ORVEL SLOW_FSYNC_LIBRARY}
log=$(mktemp "${TMPDIR:-/tmp}/orvel-bench-end.XXXXXX")
trap 'rm -f "$log"' EXIT

ORVEL_END_RUNS=${BENCH_RUNS:-10} bash "$here/../tests/pop3/test_prompt_end.sh" "$ORVEL" "$SLOW_FSYNC" >"$log" 2>&1 ||
    { tail -n 20 "$log" >&2; exit 1; }
printf '%-32s %8s %8s %8s  (ms from SIGTERM or the click to the exit)\n' case min median max
sed -n 's/^figure: \(.*\): \([0-9]*\) ms$/\1\t\2/p' "$log" |
    sort -t $'\t' -k1,1 -k2,2n |
    awk -F'\t' '
        function flush() { if (n) printf "%-32s %8d %8d %8d\n", name, v[1], v[int((n + 1) / 2)], v[n] }
        $1 != name { flush(); name = $1; n = 0 }
        { v[++n] = $2 }
        END { flush() }'

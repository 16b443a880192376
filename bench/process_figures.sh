# What a running process costs the machine, read from /proc, and the arithmetic of the
# benchmarks' tables. Sourced by the whole-process benchmarks.

# voluntary_switches PID: the voluntary context switches of all the process's threads: its
# wake-ups.
voluntary_switches() {
    local total=0 n file
    for file in /proc/"$1"/task/*/status; do
        n=$(awk '/^voluntary_ctxt_switches:/ {print $2}' "$file" 2>/dev/null || echo 0)
        total=$((total + ${n:-0}))
    done
    echo "$total"
}

# cpu_us PID: CPU time of all the process's threads so far, in microseconds.
cpu_us() {
    cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ ns += $1 } END { printf "%d\n", ns / 1000 }'
}

# ms_between A B: B - A microseconds as milliseconds with one decimal.
ms_between() {
    awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", (b - a) / 1000 }'
}

pss_kb() {
    awk '$1 == "Pss:" {print $2}' "/proc/$1/smaps_rollup" 2>/dev/null || echo "?"
}

# private_kb PID: the pages no other process maps, clean and dirty: unlike Pss, the same
# whatever else runs on the machine.
private_kb() {
    awk '$1 ~ /^Private_(Clean|Dirty):$/ { kb += $2 } END { print kb + 0 }' "/proc/$1/smaps_rollup" 2>/dev/null || echo "?"
}

# median: of the numbers on standard input, one a line.
median() {
    sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.1f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# ratio A B: A / B as "0.73 x", or "-" without a B.
ratio() {
    awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f x", a / b; else print "-" }'
}

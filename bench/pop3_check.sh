#!/usr/bin/env bash
# One mailbox check as a whole process against a private local dovecot (3 messages), timed
# from fork to exit: the bar's check driver, `fetchmail --check` and a raw shell dialogue
# over /dev/tcp; then over TLS, the driver against `fetchmail --ssl --check`.
#
#   bench/pop3_check.sh <path to pop_check>
#
# Environment: BENCH_RUNS=50 (timed runs, the median is reported), BENCH_WARMUP=5.
# Installs fetchmail if it is missing (it is needed here only).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/../tests/pop3/dovecot.sh"

CHECK=$(cd "$(dirname "${1:?usage: pop3_check.sh POP_CHECK}")" && pwd)/$(basename "$1")
RUNS=${BENCH_RUNS:-50}
WARMUP=${BENCH_WARMUP:-5}
LC_NUMERIC=C

command -v fetchmail >/dev/null || as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q fetchmail >/dev/null

WORK=$(mktemp -d "${TMPDIR:-/tmp}/orvel-bench-pop3.XXXXXX")
trap 'dovecot_stop; rm -rf "$WORK"' EXIT
chmod 711 "$WORK" # the mail user enters it, no more
dovecot_start "$WORK/dovecot"

export HOME=$WORK # fetchmail keeps its state there
rc=$WORK/fetchmailrc
printf 'poll 127.0.0.1 proto POP3 port %s user "alice" password "secret1" sslproto ""\n' "$POP_PORT" >"$rc"
rc_tls=$WORK/fetchmailrc-tls
printf 'poll %s proto POP3 port 995 user "alice" password "secret1" ssl sslcertck sslcertfile "%s"\n' \
    "$TLS_ADDR" "$CA_FILE" >"$rc_tls"
chmod 600 "$rc" "$rc_tls"

raw_dialogue() {
    bash -c 'exec 3<>/dev/tcp/127.0.0.1/$1 || exit 1
             read -r l <&3; printf "USER alice\r\n" >&3; read -r l <&3
             printf "PASS secret1\r\n" >&3; read -r l <&3
             printf "STAT\r\n" >&3; read -r stat <&3
             printf "QUIT\r\n" >&3; read -r l <&3
             [[ $stat == "+OK 3 "* ]]' _ "$POP_PORT"
}
driver_plain() { [[ $("$CHECK" 127.0.0.1 "$POP_PORT" alice secret1) == 3 ]]; }
driver_tls() { [[ $(SSL_CERT_FILE=$CA_FILE "$CHECK" "$TLS_ADDR" 995 alice secret1) == 3 ]]; }
fetchmail_plain() { fetchmail --check -f "$rc" >/dev/null 2>&1; }
fetchmail_tls() { fetchmail --check -f "$rc_tls" >/dev/null 2>&1; }

# median_ms COMMAND: warm-up runs, then RUNS timed runs; prints the median in ms.
median_ms() {
    local i start end times=()
    for ((i = 0; i < WARMUP; i++)); do "$1" || { echo "$1 failed" >&2; return 1; }; done
    for ((i = 0; i < RUNS; i++)); do
        start=$EPOCHREALTIME
        "$1" || { echo "$1 failed" >&2; return 1; }
        end=$EPOCHREALTIME
        times+=("$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.2f", (b - a) * 1000 }')")
    done
    printf '%s\n' "${times[@]}" | sort -n | awk '{ v[NR] = $1 } END { printf "%.1f", NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

echo "one STAT check of 3 messages, whole process, median of $RUNS (ms):"
printf '  %-38s %s\n' "pop_check, plain" "$(median_ms driver_plain)"
printf '  %-38s %s\n' "fetchmail --check, plain" "$(median_ms fetchmail_plain)"
printf '  %-38s %s\n' "raw shell dialogue over /dev/tcp" "$(median_ms raw_dialogue)"
printf '  %-38s %s\n' "pop_check, TLS (port 995)" "$(median_ms driver_tls)"
printf '  %-38s %s\n' "fetchmail --ssl --check" "$(median_ms fetchmail_tls)"

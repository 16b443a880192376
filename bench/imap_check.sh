#!/usr/bin/env bash
# One IMAPS check as a whole process against a private local dovecot (3 unseen messages),
# timed from fork to exit, in interleaved rounds: the bar's check driver, `fetchmail
# --protocol IMAP --ssl --check`, and a minimal dialogue through `openssl s_client` (LOGIN,
# STATUS, LOGOUT written at once, near the limit of what one TLS check can cost).
#
#   bench/imap_check.sh <path to pop_check>
#
# Environment: BENCH_ROUNDS=50 (each client once a round, the order turned each round; the
# median is reported), BENCH_WARMUP=3. Installs fetchmail if it is missing (needed here only).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/../tests/pop3/dovecot.sh"

CHECK=$(cd "$(dirname "${1:?usage: imap_check.sh POP_CHECK}")" && pwd)/$(basename "$1")
ROUNDS=${BENCH_ROUNDS:-50}
WARMUP=${BENCH_WARMUP:-3}
LC_NUMERIC=C

command -v fetchmail >/dev/null || as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q fetchmail >/dev/null

WORK=$(mktemp -d "${TMPDIR:-/tmp}/orvel-bench-imap.XXXXXX")
trap 'dovecot_stop; rm -rf "$WORK"' EXIT
chmod 711 "$WORK" # the mail user enters it, no more
dovecot_start "$WORK/dovecot"

export HOME=$WORK # fetchmail keeps its state there
rc=$WORK/fetchmailrc
printf 'poll %s proto IMAP port %s user "alice" password "secret1" ssl sslcertck sslcertfile "%s"\n' \
    "$TLS_ADDR" "$IMAPS_PORT" "$CA_FILE" >"$rc"
chmod 600 "$rc"

driver() { [[ $(SSL_CERT_FILE=$CA_FILE "$CHECK" "imaps://$TLS_ADDR:$IMAPS_PORT" 0 alice secret1) == 3 ]]; }
# fetchmail --check exits 0 when there is mail.
fetchmail_check() { fetchmail --protocol IMAP --ssl --check -f "$rc" >/dev/null 2>&1; }
s_client() {
    printf 'a1 LOGIN alice secret1\r\na2 STATUS INBOX (UNSEEN)\r\na3 LOGOUT\r\n' |
        openssl s_client -quiet -verify_return_error -CAfile "$CA_FILE" \
            -connect "$TLS_ADDR:$IMAPS_PORT" 2>/dev/null | grep -q 'UNSEEN 3'
}

clients=(driver fetchmail_check s_client)
declare -A times
for c in "${clients[@]}"; do
    for ((i = 0; i < WARMUP; i++)); do "$c" || { echo "$c failed" >&2; exit 1; }; done
done
for ((round = 0; round < ROUNDS; round++)); do
    for ((k = 0; k < ${#clients[@]}; k++)); do
        c=${clients[$(((round + k) % ${#clients[@]}))]}
        start=$EPOCHREALTIME
        "$c" || { echo "$c failed" >&2; exit 1; }
        end=$EPOCHREALTIME
        times[$c]+="$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.2f", (b - a) * 1000 }') "
    done
done

median() {
    tr ' ' '\n' <<<"$1" | grep . | sort -n |
        awk '{ v[NR] = $1 } END { printf "%.1f", NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
echo "one IMAPS check of 3 unseen messages, whole process, median of $ROUNDS interleaved rounds (ms):"
printf '  %-44s %s\n' "pop_check imaps://" "$(median "${times[driver]}")"
printf '  %-44s %s\n' "fetchmail --protocol IMAP --ssl --check" "$(median "${times[fetchmail_check]}")"
printf '  %-44s %s\n' "openssl s_client, LOGIN/STATUS/LOGOUT" "$(median "${times[s_client]}")"

#!/usr/bin/env bash
# Runs a test program as a user whom file permissions stop: as nobody when started as root,
# as the user it is started as otherwise.
#
# Nobody may be unable to enter the build tree (a checkout in root's home folder), so the
# program runs from a scratch folder of nobody's own, copied there, with its temporary files
# there too.
set -euo pipefail
if [[ $(id -u) != 0 ]]; then
    exec "$@"
fi

as_nobody() {
    setpriv --reuid=65534 --regid=65534 --clear-groups -- "$@"
}

program=$1
shift
scratch=
for base in "${TMPDIR:-/tmp}" /tmp /var/tmp; do
    scratch=$(mktemp -d "$base/orvel-as-user.XXXXXX") || continue
    chown 65534:65534 "$scratch"
    chmod 700 "$scratch"
    # A folder nobody owns may still sit in one it cannot enter.
    as_nobody test -w "$scratch" && break
    rm -rf "$scratch"
    scratch=
done
[[ -n "$scratch" ]] || { echo "as_other_user.sh: no temporary folder that nobody can enter" >&2; exit 1; }
trap 'rm -rf "$scratch"' EXIT

cp "$program" "$scratch/"
chown 65534:65534 "$scratch/${program##*/}"
cd "$scratch"
status=0
TMPDIR=$scratch as_nobody "./${program##*/}" "$@" || status=$?
exit $status

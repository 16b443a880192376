#!/usr/bin/env bash
# Runs a test program as a user whom file permissions stop: as nobody when started as root,
# as the user it is started as otherwise.
set -euo pipefail
if [[ $(id -u) == 0 ]]; then
    exec setpriv --reuid=65534 --regid=65534 --clear-groups -- "$@"
fi
exec "$@"

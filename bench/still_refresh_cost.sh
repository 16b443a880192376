#!/usr/bin/env bash
# bench/refresh_cost.sh with nothing but the clock changing: the bar reads a copy of
# /proc/meminfo taken at the start, and its drives lie on an overlay of the root whose changes
# go to a private tmpfs, so that other work on the machine moves neither a memory figure nor
# the free space of C:. Needs root (a private mount namespace).
#
#   bench/still_refresh_cost.sh <path to orvel> [<folder to keep the callgrind files in>]
#
# The folder, if given, should lie under /dev/shm: the run's /tmp is the overlay's. The
# environment of bench/refresh_cost.sh applies.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
orvel=$(cd "$(dirname "${1:?usage: $0 <path to orvel> [<folder>]}")" && pwd)/$(basename "$1")
keep=${2:-}
[[ $(id -u) == 0 ]] || { echo "$0: needs root for a private mount namespace" >&2; exit 1; }
still=$(mktemp -d /dev/shm/still.XXXXXX)
trap 'rm -rf "$still"' EXIT
cp /proc/meminfo "$still/meminfo"
mkdir "$still/fs"
unshare -m bash -euo pipefail -c '
still=$1 here=$2 orvel=$3 keep=$4
mount --make-rprivate /
mount -t tmpfs tmpfs "$still/fs"
mkdir "$still/fs/upper" "$still/fs/work" "$still/fs/root"
mount -t overlay overlay -o "lowerdir=/,upperdir=$still/fs/upper,workdir=$still/fs/work" "$still/fs/root"
for dir in proc dev sys; do mount --rbind "/$dir" "$still/fs/root/$dir"; done
mount --bind "$still/meminfo" "$still/fs/root/proc/meminfo"
exec chroot "$still/fs/root" "$here/refresh_cost.sh" "$orvel" ${keep:+"$keep"}
' still "$still" "$here" "$orvel" "$keep"

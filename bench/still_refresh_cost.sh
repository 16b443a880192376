#!/usr/bin/env bash
# bench/refresh_cost.sh with nothing but the clock changing: the bar reads a copy of
# /proc/meminfo taken at the start, and its root, where C: lies, is a private tmpfs that
# holds the machine's top-level folders bound in, so that other work on the machine moves
# neither a memory figure nor the free space of C:. Every file system the bar sees is a
# local one, so that its probes take the path they take on a desktop. Needs root (a private
# mount namespace).
#
#   bench/still_refresh_cost.sh <path to orvel> [<folder to keep the callgrind files in>]
#
# The folder, if given, should lie under /dev/shm: the run's /tmp is a tmpfs of its own. The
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
root=$still/fs
for entry in /*; do
    name=${entry#/}
    case $name in
    proc | dev | sys) mkdir "$root/$name" && mount --rbind "$entry" "$root/$name" ;;
    tmp) mkdir -m 1777 "$root/tmp" && mount -t tmpfs tmpfs "$root/tmp" ;;
    *)
        if [[ -L $entry ]]; then cp -P "$entry" "$root/$name"
        elif [[ -d $entry ]]; then mkdir "$root/$name" && mount --rbind "$entry" "$root/$name"
        fi ;;
    esac
done
mount --bind "$still/meminfo" "$root/proc/meminfo"
exec chroot "$root" "$here/refresh_cost.sh" "$orvel" ${keep:+"$keep"}
' still "$still" "$here" "$orvel" "$keep"

#!/usr/bin/env bash
# Every C++ file of the tree is as .clang-format lays it out (tables that keep columns say so
# with clang-format off and on).
set -euo pipefail
top=${1:?usage: check_format.sh SOURCE_DIR}
cd "$top"
command -v clang-format >/dev/null || { echo "clang-format is not installed"; exit 1; }
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -t files < <(git ls-files '*.cpp' '*.h' '*.c')
else
    mapfile -t files < <(find . -path ./build\* -prune -o \( -name '*.cpp' -o -name '*.h' -o -name '*.c' \) -print)
fi
# One run over every file: it names each file that differs, one line each.
if ! report=$(clang-format --dry-run -Werror --ferror-limit=1 "${files[@]}" 2>&1); then
    mapfile -t bad < <(sed -nE 's/^(.+):[0-9]+:[0-9]+: error: code should be clang-formatted.*/\1/p' <<<"$report" | sort -u)
    ((${#bad[@]})) || { echo "$report"; exit 1; }
    printf 'not formatted (run clang-format -i on them):\n'
    printf '  %s\n' "${bad[@]}"
    exit 1
fi
echo "${#files[@]} files formatted"

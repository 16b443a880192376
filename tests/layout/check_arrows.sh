#!/usr/bin/env bash
# The arrows point down: the platform never includes the program, the program sees only the
# platform's public headers, and only the X11 backend includes X headers.
set -euo pipefail
top=${1:-$(cd "$(dirname "$0")/../.." && pwd)}
cd "$top"
fail=0
report() { echo "$1"; fail=1; }

app_dirs="shell status bar mail notebook resources"
while IFS= read -r line; do
  report "platform includes the program: $line"
done < <(grep -rnE '#include "(shell|status|bar|mail|notebook|resources)/' platform || true)

while IFS= read -r line; do
  inc=$(sed -E 's/.*#include [<"]([^">]+)[">].*/\1/' <<<"${line#*:*:}")
  case "$inc" in
    shell/*|status/*|bar/*|mail/*|notebook/*|resources/*) ;;
    */*) [[ -f "platform/include/$inc" ]] || report "program includes a platform internal or system header: $line" ;;
  esac
done < <(grep -rnE '#include "' $app_dirs || true)

while IFS= read -r line; do
  report "X, cairo or fontconfig outside its place: $line"
done < <(grep -rnE '#include <(X11|cairo|fontconfig|ft2build|freetype)' $app_dirs platform/pm platform/controls platform/kernel platform/base 2>/dev/null || true)

while IFS= read -r line; do
  report "X headers outside the X11 backend: $line"
done < <(grep -rnE '#include <X11/' platform --include='*.cpp' --include='*.h' | grep -v '^platform/display/x11/' || true)

[ $fail -eq 0 ] && echo "1 passed, 0 failed: arrows point down"
exit $fail

#!/usr/bin/env bash
# The arrows point down. The program sees only the platform's public headers and the
# standard library (and, in app/mail/, the socket interface); each platform box includes only
# the boxes below it; X, cairo and fontconfig stay in the boxes that own them.
set -euo pipefail
top=$(cd "${1:-$(dirname "$0")/../..}" && pwd)
cd "$top"
fail=0
report() { echo "$1"; fail=1; }

# What each platform box may include besides itself and the public API (platform/include/).
declare -A may_use=(
  [api]=""
  [base]=""
  [gpi]="base"
  [pm]="gpi display kernel base"
  [controls]="pm gpi base"
  [display]="base"
  [display/x11]="display base"
  [display/headless]="display base"
  [display/wayland]="display base"
  [kernel]="kernel/host base"
  [kernel/host]="kernel base"
  [kernel/fake]="kernel base"
  [system]="pm controls gpi display display/x11 display/wayland kernel base"
  [testing]="system pm gpi display display/headless kernel kernel/fake base"
  [tools]="gpi base"
)
# The boxes that may include each library's headers; every other box uses none.
declare -A system_users=(
  [X11]="display/x11"
  [cairo]="gpi display/x11 display/headless display/wayland"
  [wayland]="display/wayland"
  [fontconfig]="gpi"
)

# The box of a path below platform/ ("display/x11/dnd.cpp" -> display/x11).
box_of() {
  case "$1" in
    include/*) echo api ;;
    display/x11/*) echo display/x11 ;;
    display/headless/*) echo display/headless ;;
    display/wayland/*) echo display/wayland ;;
    kernel/host/*) echo kernel/host ;;
    kernel/fake/*) echo kernel/fake ;;
    */*) echo "${1%%/*}" ;;
    *) echo "?" ;;
  esac
}

# The library a system header belongs to, or nothing for the C and C++ libraries and POSIX.
library_of() {
  case "$1" in
    X11/*) echo X11 ;;
    cairo.h|cairo-*.h) echo cairo ;;
    fontconfig/*|ft2build.h|freetype/*) echo fontconfig ;;
    wayland-*.h|xkbcommon/*|*-client.h) echo wayland ;;
  esac
}

included() { sed -E 's/^[^:]*:[0-9]+:[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]([^">]+)[">].*/\1/' <<<"$1"; }
contains() { [[ " $1 " == *" $2 "* ]]; }

# ---- The platform, box by box ---------------------------------------------------------
while IFS= read -r line; do
  file=${line%%:*}
  box=$(box_of "${file#platform/}")
  inc=$(included "$line")
  [ -e "$top/platform/include/$inc" ] && continue
  target=$(box_of "$inc")
  case "$target" in
    shell|status|bar|mail|notebook|resources) report "platform includes the program: $line"; continue ;;
  esac
  if [ "$box" = api ]; then
    report "public header includes a platform internal: $line"
  elif [ -z "${may_use[$box]+set}" ]; then
    report "file in no known box (add it to check_arrows.sh): $line"
  elif [ "$target" != "$box" ] && ! contains "${may_use[$box]}" "$target"; then
    report "$box includes $target: $line"
  fi
done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' platform --include='*.cpp' --include='*.h' || true)

while IFS= read -r line; do
  file=${line%%:*}
  box=$(box_of "${file#platform/}")
  inc=$(included "$line")
  lib=$(library_of "$inc")
  if [ "$box" = api ]; then
    [[ "$inc" == */* || "$inc" == *.* ]] && report "public header includes more than the standard library: $line"
  elif [ -n "$lib" ] && ! contains "${system_users[$lib]}" "$box"; then
    report "$lib header outside its place: $line"
  fi
done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<' platform --include='*.cpp' --include='*.h' || true)

# ---- The program ----------------------------------------------------------------------
# Its folders are under app/, which is also where its includes are found from; a tree
# without app/ has no program to check.
cd "$top/app" 2>/dev/null || { [ $fail -eq 0 ] && echo "1 passed, 0 failed: arrows point down"; exit $fail; }
app_dirs="shell status bar mail notebook resources"
# The BSD socket interface the mail check is written against, and TLS over it.
mail_headers="sys/socket.h sys/types.h netinet/in.h netinet/tcp.h arpa/inet.h netdb.h poll.h unistd.h fcntl.h errno.h dlfcn.h"
mail_libraries="openssl/"

while IFS= read -r line; do
  inc=$(included "$line")
  [ -e "$top/platform/include/$inc" ] && continue
  case "$inc" in
    shell/*|status/*|bar/*|mail/*|notebook/*|resources/*) ;;
    *) report "program includes a platform internal: $line" ;;
  esac
done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' $app_dirs || true)

while IFS= read -r line; do
  file=${line%%:*}
  inc=$(included "$line")
  # The C++ standard library's headers have neither a directory nor a suffix.
  [[ "$inc" != */* && "$inc" != *.* ]] && continue
  [[ "$file" == mail/* ]] && { contains "$mail_headers" "$inc" || [[ "$inc" == $mail_libraries* ]]; } && continue
  report "program includes a system header (reach the system through the platform): $line"
done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<' $app_dirs || true)

# The mail check stands on its own helpers: of the program, it reads only the settings it checks.
while IFS= read -r line; do
  inc=$(included "$line")
  [ -e "$top/platform/include/$inc" ] && continue
  case "$inc" in
    mail/pop3/*|mail/pop_settings.h) ;;
    *) report "mail check includes the program: $line" ;;
  esac
done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' mail/pop3 || true)

# TLS stays inside the one file of the mail check that speaks it.
while IFS= read -r line; do
  report "TLS outside the mail check's connection: $line"
done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<(openssl/|dlfcn\.h)' $app_dirs | grep -v '^mail/pop3/tls_link\.cpp:' || true)

# The time of day comes from the kernel's clock, so tests can run the program on theirs.
while IFS= read -r line; do
  report "program asks the C library for the time: $line"
done < <(grep -rnE '(^|[^A-Za-z0-9_.>])(std::)?(time|localtime|localtime_r|gmtime|gmtime_r|mktime|timegm|clock_gettime)[[:space:]]*\(' \
           $app_dirs --include='*.cpp' --include='*.h' || true)

[ $fail -eq 0 ] && echo "1 passed, 0 failed: arrows point down"
exit $fail

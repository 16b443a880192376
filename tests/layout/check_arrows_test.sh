#!/usr/bin/env bash
# The arrow check itself: each case is one file in an otherwise empty tree, and the check
# must pass or fail on it as the table says.
set -euo pipefail
check=$(cd "$(dirname "$0")" && pwd)/check_arrows.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

#      verdict  file                                   line
cases=(
  "pass  platform/pm/a.cpp                  #include \"gpi/space.h\""
  "pass  platform/pm/a.cpp                  #include \"display/driver.h\""
  "fail  platform/pm/a.cpp                  #include \"display/x11/x11.h\""
  "fail  platform/pm/a.cpp                  #include \"controls/menu.h\""
  "fail  platform/pm/a.cpp                  #include <cairo.h>"
  "pass  platform/controls/a.cpp            #include \"pm/pm.h\""
  "fail  platform/gpi/a.cpp                 #include \"pm/pm.h\""
  "pass  platform/gpi/a.cpp                 #include <fontconfig/fontconfig.h>"
  "fail  platform/display/headless/a.cpp    #include \"pm/pm.h\""
  "fail  platform/display/headless/a.cpp    #include \"system/startup.h\""
  "fail  platform/display/headless/a.cpp    #include \"display/x11/x11.h\""
  "fail  platform/display/headless/a.cpp    #include <X11/Xlib.h>"
  "pass  platform/display/x11/a.cpp         #include <X11/Xlib.h>"
  "pass  platform/display/wayland/a.cpp     #include \"display/dropped_text.h\""
  "fail  platform/display/a.cpp             #include \"display/x11/x11.h\""
  "fail  platform/display/a.cpp             #include <wayland-client.h>"
  "fail  platform/kernel/fake/a.cpp         #include \"kernel/host/host.h\""
  "pass  platform/kernel/host/a.cpp         #include \"kernel/kernel.h\""
  "fail  platform/base/a.cpp                #include \"gpi/space.h\""
  "pass  platform/base/a.cpp                #include \"pm/win.h\""
  "fail  platform/include/pm/b.h            #include \"base/clock.h\""
  "fail  platform/include/pm/b.h            #include <unistd.h>"
  "fail  platform/pm/a.cpp                  #include \"shell/settings.h\""
  "fail  platform/newbox/a.cpp              #include \"pm/pm.h\""
  "pass  platform/testing/a.cpp             #include \"system/startup.h\""
  "pass  app/shell/a.cpp                        #include \"pm/win.h\""
  "pass  app/shell/a.cpp                        #include <cstdio>"
  "fail  app/shell/a.cpp                        #include \"pm/pm.h\""
  "fail  app/shell/a.cpp                        #include <unistd.h>"
  "fail  app/shell/a.cpp                        #include <sys/stat.h>"
  "fail  app/bar/a.cpp                          #include <cairo.h>"
  "pass  app/mail/a.cpp                         #include <sys/socket.h>"
  "fail  app/mail/a.cpp                         #include <dlfcn.h>"
  "fail  app/status/a.cpp                       #include <sys/socket.h>"
  "fail  app/status/a.cpp                       localtime_r(&now, &tm);"
  "fail  app/status/a.cpp                       time_t now = std::time(nullptr);"
  "pass  app/status/a.cpp                       time_t now = DosTime(nullptr);"
)

for row in "${cases[@]}"; do
  read -r verdict file line <<<"$row"
  tree="$work/tree"
  rm -rf "$tree"
  mkdir -p "$tree"/app/{shell,status,bar,mail,notebook,resources} "$tree/platform/include/pm" "$(dirname "$tree/$file")"
  touch "$tree/platform/include/pm/win.h"
  printf '%s\n' "$line" >"$tree/$file"
  if bash "$check" "$tree" >"$work/out" 2>&1; then got=pass; else got=fail; fi
  if [ "$got" != "$verdict" ]; then
    echo "FAIL: $file with '$line': expected $verdict, got $got"
    sed 's/^/    /' "$work/out"
    failures=$((failures + 1))
  fi
done

[ $failures -eq 0 ] && echo "${#cases[@]} cases as expected"
exit $((failures > 0))

#!/usr/bin/env bash
# Installs what building and testing Orvel needs (Debian packages), and the locales the
# tests use. Runs as root, or through sudo.
set -euo pipefail

packages=(
  cmake ninja-build g++ clang clang-format libclang-rt-dev pkg-config git
  libx11-dev libxtst-dev libxrandr-dev libxdamage-dev libcairo2-dev libfontconfig-dev libfreetype-dev fonts-dejavu-core
  libssl-dev ca-certificates
  googletest libgtest-dev libbenchmark-dev
  xvfb xserver-xephyr xdotool xclip x11-utils x11-xserver-utils wmctrl openbox imagemagick valgrind strace
  dpkg-dev desktop-file-utils libglib2.0-bin man-db dex lintian
  dovecot-core dovecot-pop3d dovecot-imapd openssl
  fuse3 python3-fusepy
  sway grim wtype wl-clipboard libwayland-dev wayland-protocols libxkbcommon-dev
  xwayland
  locales
)

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  as_root apt-get update -q
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The locale tests read en_US and de_DE.
need_locales=()
for l in en_US.UTF-8 de_DE.UTF-8; do
  locale -a 2>/dev/null | grep -qi "^${l%%.*}\.utf-\?8$" || need_locales+=("$l")
done
if [ ${#need_locales[@]} -gt 0 ]; then
  for l in "${need_locales[@]}"; do
    as_root sed -i "s/^# *\(${l} UTF-8\)/\1/" /etc/locale.gen
    grep -q "^${l} UTF-8" /etc/locale.gen || echo "${l} UTF-8" | as_root tee -a /etc/locale.gen >/dev/null
  done
  as_root locale-gen >/dev/null
fi

#!/usr/bin/env bash
# Installs the Debian packages the program and its tests need.
set -euo pipefail
pkgs=(build-essential cmake ninja-build pkg-config
      qt6-base-dev qt6-qpa-plugins libgl-dev
      libsodium-dev libfreexl-dev
      libgtest-dev googletest libbenchmark-dev libsqlite3-dev
      fonts-noto-cjk qt6-translations-l10n
      sqlite3)  # the plain SQLite client that tests run beside the program
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"

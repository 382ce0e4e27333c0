#!/usr/bin/env bash
# Installs what the Windows build needs beside betikler/kur.sh (which also
# fetches the SQLite source both platforms build): the mingw-w64 cross
# compiler (posix threads), zlib for mingw and wine to run the tests.
# Safe to run again: what is present is left as it is.
set -euo pipefail
cd "$(dirname "$0")/.."
bash betikler/kur.sh

PAKETLER=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-tools binutils-mingw-w64-x86-64
  libz-mingw-w64-dev libgcrypt-mingw-w64-dev wine wine64 googletest curl)
# shellcheck source=apt_bekle.sh
source betikler/apt_bekle.sh

eksik=()
for p in "${PAKETLER[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    eksik+=("$p")
  fi
done
if [ ${#eksik[@]} -gt 0 ]; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  apt_bekleyerek update
  apt_bekleyerek install -y --no-install-recommends "${eksik[@]}"
fi

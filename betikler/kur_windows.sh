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
# apt-get that waits for the package manager's locks when another install
# (unattended upgrades, a second set-up) holds them, instead of failing at
# once: the dpkg lock through apt's own option, the lock of the package
# lists, which "update" does not wait for, by trying again; ten minutes
# each at most.
apt_bekleyerek() {
  local kayit deneme rc
  kayit=$(mktemp)
  for deneme in $(seq 1 60); do
    if $SUDO apt-get -o DPkg::Lock::Timeout=600 "$@" 2>&1 | tee "$kayit"; then rc=0; else rc=$?; fi
    if [ "$rc" -eq 0 ] || ! grep -q -e "Could not get lock" -e "Unable to lock" -e "Unable to acquire" "$kayit"; then
      rm -f "$kayit"
      return "$rc"
    fi
    echo "Paket yöneticisinin kilidi başka bir kurulumda; 10 saniye sonra yeniden ($deneme/60)." >&2
    sleep 10
  done
  rm -f "$kayit"
  return 1
}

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

#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Polvarine needs.
# Safe to run again: packages already present are left as they are.
set -euo pipefail

PAKETLER=(
  build-essential cmake pkg-config git
  libsqlite3-dev sqlite3
  libboost-dev
  nlohmann-json3-dev
  libicu-dev
  libssl-dev
  zlib1g-dev
  libcli11-dev
  libgtest-dev libgmock-dev googletest
  libbenchmark-dev
  clang libclang-rt-14-dev
  chromium chromium-driver fonts-noto-color-emoji
  # browser tests: chromium's Turkish locale (date fields read day.month.year),
  # fonts for the pages' full-width signs (＋, ％) and the circled i (ⓘ),
  # and pdftotext to read the printed pages
  chromium-l10n fonts-droid-fallback fonts-symbola poppler-utils
  nodejs
  zenity
  libayatana-appindicator3-dev libnotify-dev libnotify-bin
  xvfb xauth dbus-daemon dbus-bin dbus-x11 libglib2.0-bin dunst
  openssl
  python3
)

eksik=()
for p in "${PAKETLER[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    eksik+=("$p")
  fi
done

if [ ${#eksik[@]} -eq 0 ]; then
  echo "Tüm paketler kurulu."
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends "${eksik[@]}"

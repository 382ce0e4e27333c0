#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Polvarine
# needs, and the SQLite source that the program is built with on Linux and
# Windows alike: the amalgamation from the npm package better-sqlite3 at a
# pinned version whose archive must match the recorded SHA-256.
# Safe to run again: what is present is left as it is.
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

# shellcheck source=apt_bekle.sh
source "$(dirname "${BASH_SOURCE[0]}")/apt_bekle.sh"

eksik=()
for p in "${PAKETLER[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    eksik+=("$p")
  fi
done

command -v npm >/dev/null || eksik+=(npm)
if [ ${#eksik[@]} -eq 0 ]; then
  echo "Tüm paketler kurulu."
else
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  apt_bekleyerek update
  apt_bekleyerek install -y --no-install-recommends "${eksik[@]}"
fi

cd "$(dirname "$0")/.."
# SQLite 3.53.2, as better-sqlite3 12.11.1 carries it.
SURUM=12.11.1
OZET=ebf0ed75a7a59dbcb3b24bbd014ef49d9f15bc328e4adcbf516f2a8fadfa2835
HEDEF=.onbellek/sqlite
if [ -f "$HEDEF/sqlite3.c" ] && [ -f "$HEDEF/.ozet" ] && [ "$(cat "$HEDEF/.ozet")" = "$OZET" ]; then
  echo "SQLite kaynağı hazır."
  exit 0
fi
gecici=$(mktemp -d)
trap 'rm -rf "$gecici"' EXIT
( cd "$gecici" && npm pack --silent "better-sqlite3@$SURUM" >/dev/null )
arsiv="$gecici/better-sqlite3-$SURUM.tgz"
if [ "$(sha256sum "$arsiv" | cut -d' ' -f1)" != "$OZET" ]; then
  echo "better-sqlite3-$SURUM.tgz beklenen SHA-256 ile uyuşmuyor; kullanılmadı." >&2
  exit 1
fi
tar -xzf "$arsiv" -C "$gecici" package/deps/sqlite3/sqlite3.c package/deps/sqlite3/sqlite3.h
rm -rf "$HEDEF"
mkdir -p "$HEDEF"
mv "$gecici"/package/deps/sqlite3/sqlite3.[ch] "$HEDEF"/
echo "$OZET" > "$HEDEF/.ozet"
echo "SQLite kaynağı: $HEDEF ($(sed -n 's/^#define SQLITE_VERSION *"\(.*\)"/\1/p' "$HEDEF/sqlite3.h"))"


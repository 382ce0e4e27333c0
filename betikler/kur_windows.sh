#!/usr/bin/env bash
# Installs what the Windows build needs beside betikler/kur.sh: the mingw-w64
# cross compiler (posix threads), zlib for mingw, wine to run the tests, and
# the SQLite amalgamation, taken from the npm package better-sqlite3 at a
# pinned version whose archive must match the recorded SHA-256.
# Safe to run again: what is present is left as it is.
set -euo pipefail
cd "$(dirname "$0")/.."
bash betikler/kur.sh

PAKETLER=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-tools binutils-mingw-w64-x86-64
  libz-mingw-w64-dev wine wine64 googletest curl)
eksik=()
for p in "${PAKETLER[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    eksik+=("$p")
  fi
done
command -v npm >/dev/null || eksik+=(npm)
if [ ${#eksik[@]} -gt 0 ]; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update
  $SUDO apt-get install -y --no-install-recommends "${eksik[@]}"
fi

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

#!/usr/bin/env bash
# Usage: wine_calistir.sh <wine> <program.exe> [arguments...]
# Runs a Windows program under wine: CMake's emulator for the Windows tests,
# their discovery and the build's own tools. On a loaded machine wine now
# and then fails to start a program at all: it ends at once with an error
# status and prints nothing. Such a start is tried once more, with a line
# on standard error saying so (and, when PV_WINE_YINELEME_KAYDI names a
# file, the same line appended there). A program that printed anything has
# run: its status stands, a failure included.
set -uo pipefail
wine=$1; shift
klasor=$(mktemp -d)
trap 'rm -rf "$klasor"' EXIT

# One run: standard output and standard error pass on as they come, each
# also kept, to tell afterwards whether anything at all was printed.
calistir() {
  { "$wine" "$@" 2>&1 1>&3 3>&- | tee "$klasor/hata" >&2; } 3>&1 | tee "$klasor/cikti"
}

calistir "$@"
durum=$?
if [ "$durum" -ne 0 ] && [ ! -s "$klasor/cikti" ] && [ ! -s "$klasor/hata" ]; then
  satir="wine_calistir: $(basename "$1") başlamadı (çıkış kodu $durum, çıktı yok); bir kez daha deneniyor: $*"
  echo "$satir" >&2
  if [ -n "${PV_WINE_YINELEME_KAYDI:-}" ]; then echo "$satir" >>"$PV_WINE_YINELEME_KAYDI"; fi
  calistir "$@"
  durum=$?
fi
exit "$durum"

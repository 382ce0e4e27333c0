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

# One run. Its output goes to files, not pipes: the wine services that the
# first program of a session starts inherit its descriptors and outlive
# it, so a pipe would never reach its end. The files are passed on as they
# grow and kept, to tell afterwards whether anything at all was printed.
calistir() {
  : >"$klasor/cikti"
  : >"$klasor/hata"
  "$wine" "$@" <&3 >"$klasor/cikti" 2>"$klasor/hata" &
  wine_pid=$!
  tail -q -n +1 -s 0.05 -f --pid="$wine_pid" "$klasor/cikti" &
  local t1=$!
  tail -q -n +1 -s 0.05 -f --pid="$wine_pid" "$klasor/hata" >&2 &
  local t2=$!
  wait "$wine_pid"
  local durum=$?
  wine_pid=""
  wait "$t1" "$t2"
  return "$durum"
}
# Stopped from outside (a time-out), the wrapper stops its program too.
wine_pid=""
trap '[ -n "$wine_pid" ] && kill "$wine_pid" 2>/dev/null; exit 143' TERM INT
exec 3<&0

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

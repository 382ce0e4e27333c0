#!/usr/bin/env bash
# Builds the Windows program on Debian: installs the cross compiler, wine and
# the SQLite source (betikler/kur_windows.sh), then cross-builds
# build-win/polvarine.exe, one static program that needs only Windows' own
# DLLs. With "--test" it also builds the Windows test programs and runs
# them under wine.
set -euo pipefail
cd "$(dirname "$0")/.."
bash betikler/kur_windows.sh

IS=$(nproc)
export WINEPREFIX="${WINEPREFIX:-$HOME/.polvarine-wine}" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# The prefix is made once; a persistent wineserver keeps each later start of
# a Windows program short.
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "=== wine ön eki hazırlanıyor: $WINEPREFIX"
  wineboot -i >/dev/null 2>&1 || true
  # No display in CI: wine's null graphics driver still gives windows and
  # their message queues (the tray's hidden window), only nothing is shown.
  wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
  # A crashing program ends at once instead of waiting in wine's debugger.
  wine reg delete 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger /f >/dev/null 2>&1 || true
fi
wineserver -p </dev/null >/dev/null 2>&1 || true
# The persistent server ends with this script, so that no process of it
# outlives the run.
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT

# Release without debug information: the shipped program needs none, and
# with it every test program would take a few hundred MB of disk.
cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64.cmake" -DPV_WERROR=ON \
  -DCMAKE_BUILD_TYPE=Release "-DCMAKE_C_FLAGS_RELEASE=-O2 -DNDEBUG" "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" -DKURULU=OFF -DPV_SANITIZE=OFF -DPV_BENCH=OFF -DPV_FUZZ=OFF \
  -DPV_WEB_PAKET=ON -DPV_TESTLER="$([ "${1:-}" = --test ] && echo ON || echo OFF)"
if [ "${1:-}" != --test ]; then
  cmake --build build-win -j"$IS" --target polvarine
  echo "=== Windows programı: build-win/polvarine.exe"
  exit 0
fi
cmake --build build-win -j"$IS"
sayi=$(ctest --test-dir build-win -N | sed -n 's/^Total Tests: *//p')
if [ -z "$sayi" ] || [ "$sayi" -eq 0 ]; then
  echo "=== build-win: hiç test bulunamadı; derleme ayarlarını denetleyin" >&2
  exit 1
fi
echo "=== build-win: $sayi test (wine altında)"
# The wine wrapper (betikler/wine_calistir.sh) notes here every start that
# wine failed to make and that was tried again; the list is shown at the end.
export PV_WINE_YINELEME_KAYDI="$PWD/build-win/wine_yinelemeler.txt"
rm -f "$PV_WINE_YINELEME_KAYDI"
yinelemeler() {
  if [ -s "$PV_WINE_YINELEME_KAYDI" ]; then
    echo "=== build-win: wine $(wc -l <"$PV_WINE_YINELEME_KAYDI") başlatmayı ilk denemede yapamadı, yeniden denendi:"
    cat "$PV_WINE_YINELEME_KAYDI"
  fi
}
trap 'yinelemeler; wineserver -k >/dev/null 2>&1 || true' EXIT
# The hostile-input and exhaustion tests (Dusmanca*, Tukenme*) run one at a
# time after the others: under wine every file and socket call goes through
# the one wineserver, and several of them at once make SQLite's lock retries
# and the server's deadlines run out; the exhaustion tests also hold
# hundreds of connections, each with a thread of its own. The panel tests
# (PanelWin*) go with them: they write and read the browsers' App Paths key
# of the one registry that every test process of the prefix shares.
ctest --test-dir build-win --output-on-failure -j"$IS" --timeout 600 -E "Dusmanca|Tukenme|PanelWin"
ctest --test-dir build-win --output-on-failure -j1 --timeout 600 -R "Dusmanca|Tukenme|PanelWin"

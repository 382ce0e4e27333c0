#!/usr/bin/env bash
# Sets up the machine, then builds and runs every test twice: a normal build
# and a build with AddressSanitizer and UndefinedBehaviorSanitizer. A build
# with ThreadSanitizer runs the tests of the programs that use threads. A
# fourth build, of the installed program (KURULU=ON), runs only the tests of what
# differs there (log file, tray mode by default, the failure box). A last
# build with clang runs each fuzz target for a short while (libFuzzer). Last,
# the Windows program is cross-built and its tests run under wine.
# Warnings in our own code are errors here.
set -euo pipefail
cd "$(dirname "$0")/.."
bash betikler/kur.sh

IS=$(nproc)
# Every option is set explicitly on each build: a setting left in a build
# folder's cache by an earlier configuration (for example tests switched
# off) must not silently change what this script builds and runs.
ORTAK=(-DPV_WERROR=ON -DPV_TESTLER=ON -DPV_WEB_PAKET=ON -DPV_SQLITE_KAYNAKTAN=ON)
# Line tables only (-g1): enough for the sanitizers' and gdb's stack traces
# with file and line, at a fraction of the disk that full debug information
# takes in every test program (several GB per build folder otherwise).
HATA_BILGISI=(-DCMAKE_C_FLAGS_DEBUG=-g1 -DCMAKE_CXX_FLAGS_DEBUG=-g1
  "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG")
ORTAK+=("${HATA_BILGISI[@]}")

# Runs the tests of a build folder that the remaining arguments select
# (ctest options); fails when they select no test at all, so that a build
# without tests can never pass as a green run.
testler() {
  local dizin=$1; shift
  local sayi
  sayi=$(ctest --test-dir "$dizin" -N "$@" | sed -n 's/^Total Tests: *//p')
  if [ -z "$sayi" ] || [ "$sayi" -eq 0 ]; then
    echo "=== $dizin: hiç test bulunamadı; derleme ayarlarını denetleyin" >&2
    return 1
  fi
  echo "=== $dizin: $sayi test"
  ctest --test-dir "$dizin" --output-on-failure -j"$IS" --timeout 900 "$@"
}

calistir() {
  local dizin=$1; shift
  echo "=== $dizin: derleme"
  cmake -S . -B "$dizin" "${ORTAK[@]}" "$@"
  cmake --build "$dizin" -j"$IS"
  echo "=== $dizin: testler"
  testler "$dizin"
}

calistir build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKURULU=OFF -DPV_SANITIZE=OFF -DPV_TSAN=OFF -DPV_BENCH=ON -DPV_FUZZ=OFF
ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  LSAN_OPTIONS=suppressions="$PWD/tests/lsan.supp" \
  calistir build-asan -DCMAKE_BUILD_TYPE=Debug -DKURULU=OFF -DPV_SANITIZE=ON -DPV_TSAN=OFF -DPV_BENCH=OFF -DPV_FUZZ=OFF
# ThreadSanitizer: the program, and the test programs whose tests run
# threads of their own beside the server's thread per connection. SQLite is
# left uninstrumented (cmake/sqlite.cmake); its mutexes still count.
TSAN_PROGRAMLARI=(test_server test_storage test_trade test_accounts test_desktop)
echo "=== build-tsan: derleme"
cmake -S . -B build-tsan "${ORTAK[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKURULU=OFF -DPV_SANITIZE=OFF -DPV_TSAN=ON \
  -DPV_BENCH=OFF -DPV_FUZZ=OFF "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -g1" "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1"
cmake --build build-tsan -j"$IS" --target polvarine "${TSAN_PROGRAMLARI[@]}"
echo "=== build-tsan: testler"
TSAN_OPTIONS="second_deadlock_stack=1:halt_on_error=0:suppressions=$PWD/tests/tsan.supp" \
  testler build-tsan -L "^($(IFS='|'; echo "${TSAN_PROGRAMLARI[*]}"))\$"
echo "=== build-kurulu: derleme"
cmake -S . -B build-kurulu "${ORTAK[@]}" -DKURULU=ON -DCMAKE_BUILD_TYPE=Debug -DPV_SANITIZE=OFF -DPV_TSAN=OFF -DPV_BENCH=OFF \
  -DPV_FUZZ=OFF
cmake --build build-kurulu -j"$IS" --target polvarine test_server test_desktop
echo "=== build-kurulu: testler"
testler build-kurulu -R '^(KuruluProgram|Kurulum|Panel)\.'
echo "=== build-fuzz: derleme (clang, libFuzzer, ASan+UBSan)"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DPV_TESTLER=ON -DPV_WEB_PAKET=ON -DPV_SQLITE_KAYNAKTAN=ON -DKURULU=OFF -DPV_FUZZ=ON \
  -DPV_SANITIZE=ON -DPV_TSAN=OFF -DCMAKE_BUILD_TYPE=Debug -DPV_BENCH=OFF "${HATA_BILGISI[@]}"
cmake --build build-fuzz -j"$IS" --target fuzz_hepsi
echo "=== build-fuzz: kısa fuzz koşuları"
IS=4 testler build-fuzz -L fuzz
echo "=== build-win: Windows programı (mingw-w64), testleri wine altında"
bash betikler/windows.sh --test
echo "=== Tüm testler geçti."

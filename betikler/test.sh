#!/usr/bin/env bash
# Sets up the machine, then builds and runs every test twice: a normal build
# and a build with AddressSanitizer and UndefinedBehaviorSanitizer. A third
# build, of the installed program (KURULU=ON), runs only the tests of what
# differs there (log file, tray mode by default, the failure box). A last
# build with clang runs each fuzz target for a short while (libFuzzer).
# Warnings in our own code are errors here.
set -euo pipefail
cd "$(dirname "$0")/.."
bash betikler/kur.sh

IS=$(nproc)
calistir() {
  local dizin=$1; shift
  echo "=== $dizin: derleme"
  cmake -S . -B "$dizin" -DPV_WERROR=ON "$@"
  cmake --build "$dizin" -j"$IS"
  echo "=== $dizin: testler"
  ctest --test-dir "$dizin" --output-on-failure -j"$IS" --timeout 900
}

calistir build -DCMAKE_BUILD_TYPE=RelWithDebInfo
ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  LSAN_OPTIONS=suppressions="$PWD/tests/lsan.supp" \
  calistir build-asan -DCMAKE_BUILD_TYPE=Debug -DPV_SANITIZE=ON -DPV_BENCH=OFF
echo "=== build-kurulu: derleme"
cmake -S . -B build-kurulu -DPV_WERROR=ON -DKURULU=ON -DCMAKE_BUILD_TYPE=Debug -DPV_BENCH=OFF
cmake --build build-kurulu -j"$IS" --target polvarine test_server test_desktop
echo "=== build-kurulu: testler"
ctest --test-dir build-kurulu --output-on-failure -j"$IS" --timeout 900 -R '^(KuruluProgram|Kurulum|Panel)\.'
echo "=== build-fuzz: derleme (clang, libFuzzer, ASan+UBSan)"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DPV_FUZZ=ON -DPV_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug -DPV_BENCH=OFF
cmake --build build-fuzz -j"$IS" --target fuzz_hepsi
echo "=== build-fuzz: kısa fuzz koşuları"
ctest --test-dir build-fuzz --output-on-failure -j4 -L fuzz
echo "=== Tüm testler geçti."

#!/usr/bin/env bash
# Sets up the machine, then builds and runs every test twice: a normal build
# and a build with AddressSanitizer and UndefinedBehaviorSanitizer.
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
  calistir build-asan -DCMAKE_BUILD_TYPE=Debug -DPV_SANITIZE=ON -DPV_BENCH=OFF
echo "=== Tüm testler geçti."

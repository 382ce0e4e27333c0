#!/usr/bin/env bash
# Sets up the machine, builds the program and starts it on its default data.
set -euo pipefail
cd "$(dirname "$0")/.."
bash betikler/kur.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPV_TESTLER=OFF -DPV_BENCH=OFF
cmake --build build -j"$(nproc)" --target polvarine
exec ./build/polvarine "$@"

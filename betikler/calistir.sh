#!/usr/bin/env bash
# Sets up the machine, builds the program and starts it on its default data.
# The program is built in its own folder, build-calistir, with every option
# given here, so that this script and betikler/test.sh never change each
# other's build settings.
set -euo pipefail
cd "$(dirname "$0")/.."
bash betikler/kur.sh
cmake -S . -B build-calistir -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPV_TESTLER=OFF -DPV_BENCH=OFF -DKURULU=OFF \
  -DPV_SANITIZE=OFF -DPV_WERROR=OFF -DPV_FUZZ=OFF -DPV_WEB_PAKET=ON
cmake --build build-calistir -j"$(nproc)" --target polvarine
exec ./build-calistir/polvarine "$@"

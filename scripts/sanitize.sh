#!/usr/bin/env bash
# Builds the whole suite with AddressSanitizer and UndefinedBehaviorSanitizer
# into build-asan/ and runs it there, leak detection on. Expects the packages
# of scripts/install-deps.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DENABLE_SANITIZERS=ON -DTAVRINEL_BUILD_BENCH=OFF >/dev/null
cmake --build build-asan --parallel "$(nproc)"
bash scripts/install-readers.sh build-asan
bash scripts/run-suite.sh build-asan

#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the normal build,
# the same suite under the sanitizers, then a bounded run of each fuzzer.
set -euo pipefail
cd "$(dirname "$0")/.."

stage() {
  local started=$SECONDS
  echo "=== $1"
  shift
  "$@"
  echo "=== done in $((SECONDS - started)) s"
}

stage "build" bash scripts/build.sh
stage "lyric readers of other programs, for the tests" bash scripts/install-readers.sh build
stage "tests" bash scripts/run-suite.sh build
stage "tests under AddressSanitizer and UndefinedBehaviorSanitizer" bash scripts/sanitize.sh
stage "fuzzing, about a minute per target" bash scripts/fuzz.sh 60

#!/usr/bin/env bash
# Installs the lyric readers of other programs that the tests read the
# program's files with (tests/readers/package.json) into the build folder
# given, where the reader tests look for them.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
mkdir -p "$build/readers"
cp tests/readers/package.json "$build/readers/"
npm install --prefix "$build/readers" --no-audit --no-fund --silent

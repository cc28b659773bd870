#!/usr/bin/env bash
# Runs the suite in the given build folder. On a failure the failed checks
# are repeated at the very end, so they stay visible after the long output
# of libVLC and ALSA.
set -uo pipefail
cd "$1" || exit 1
ctest --output-on-failure --timeout 900 -j "$(nproc)"
status=$?
if [ "$status" -ne 0 ] && [ -f Testing/Temporary/LastTest.log ]; then
  echo "=== failed checks in $1"
  grep -a -A 2 -E '^(FAIL!|XPASS|QFATAL)' Testing/Temporary/LastTest.log | grep -av '^ALSA lib' || true
fi
exit "$status"

#!/usr/bin/env bash
# Installs what is missing, builds and starts Tavrinel.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: starting Tavrinel under a virtual X server (Xvfb)."
  exec xvfb-run -a -s "-screen 0 1280x900x24" ./build/app/tavrinel "$@"
fi
exec ./build/app/tavrinel "$@"

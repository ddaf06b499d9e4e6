#!/usr/bin/env bash
# Installs what is missing, builds the optimised game and starts it: in a window when a display is present,
# headless otherwise. Extra arguments go to the game (see docs/automation.md).
set -euo pipefail
cd "$(dirname "$0")"
./setup.sh
cmake --preset release >/dev/null
cmake --build --preset release
exec ./build/release/bin/gearmend "$@"

#!/usr/bin/env bash
# Installs what is missing, builds the optimised game and starts it: in a window when a display is present,
# headless otherwise. Extra arguments go to the game (see docs/automation.md).
set -euo pipefail
cd "$(dirname "$0")"
./setup.sh
cmake --preset release >/dev/null
cmake --build --preset release --target gearmend
# Without a display and without arguments the bot plays a car headless, as a person would.
if [ $# -eq 0 ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  set -- --headless --autoplay 1
fi
exec ./build/release/bin/gearmend "$@"

#!/usr/bin/env bash
# Installs what is missing, builds Tug and starts the game. Extra arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build -G Ninja >/dev/null
cmake --build build -j "$(nproc 2>/dev/null || echo 2)" --target tug
exec build/apps/tug/tug "$@"

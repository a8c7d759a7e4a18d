#!/usr/bin/env bash
# Installs what is missing, builds Tug and starts the game. Extra arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
bash scripts/build.sh build -DTUG_BUILD_TESTS=OFF -DTUG_BUILD_BENCH=OFF
exec build/apps/tug/tug "$@"

#!/usr/bin/env bash
# Installs what is missing, builds Tug and runs every test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
werror=OFF
[[ "${CI:-}" == "true" ]] && werror=ON
bash scripts/build.sh build -DTUG_WERROR=$werror "$@"
ctest --test-dir build --output-on-failure -j "$(nproc 2>/dev/null || echo 2)" --timeout 300

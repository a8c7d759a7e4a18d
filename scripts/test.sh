#!/usr/bin/env bash
# Installs what is missing, builds Tug and runs every test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
options=(-DTUG_WERROR=OFF)
if [[ "${CI:-}" == "true" ]]; then
    # Warnings are errors in CI; no debug information, which is most of the compile time there.
    options=(-DTUG_WERROR=ON -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG")
fi
bash scripts/build.sh build "${options[@]}" "$@"
ctest --test-dir build --output-on-failure -j "$(nproc 2>/dev/null || echo 2)" --timeout 300

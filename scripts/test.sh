#!/usr/bin/env bash
# Installs what is missing, builds Tug and runs every test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
options=(-DTUG_WERROR=OFF)
if [[ "${CI:-}" == "true" ]]; then
    # Warnings are errors in CI; no debug information, and -O1: the tests run nearly as quickly
    # as with -O2, and the build takes a fifth less time.
    options=(-DTUG_WERROR=ON -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O1 -DNDEBUG")
fi
bash scripts/build.sh build "${options[@]}" "$@"
ctest --test-dir build --output-on-failure -j "$(nproc 2>/dev/null || echo 2)" --timeout 300

#!/usr/bin/env bash
# The whole suite again under AddressSanitizer and UndefinedBehaviorSanitizer, in build-asan.
# About 11 minutes on two cores, 3 on eleven; CI leaves it out for time (see .ci/run).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
# Built with clang, which compiles this code in half the time gcc takes under the sanitizers (and
# so checks it with a second compiler); line tables are enough for sanitizer reports.
bash scripts/build.sh build-asan -DTUG_SANITIZE=ON -DTUG_WERROR=ON -DTUG_BUILD_BENCH=OFF \
    -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang \
    -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1
# The kill tests make their 500 rounds in the normal run (scripts/test.sh); a fifth is enough here.
# Left out here, which the normal run covers: the runs of the game that play levels for long
# (each level's solution and its idle run, the level pictures, the phone-size window runs, the
# window pictures of every level's drawn pieces, the level-fitting measures, the 200-level soak),
# which take twenty times as long in this build (half a minute of CPU for a level), the occlusion
# journeys over five shapes, and the twenty side-by-side runs of the determinism check.
# The game binary still runs here in the end-to-end suites (start-up, screens, three levels in a
# row, ads, dialogs, the window tests).
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    TUG_KILL_ROUNDS=100 \
    ctest --test-dir build-asan --output-on-failure -j "$(nproc 2>/dev/null || echo 2)" --timeout 600 \
    -E '^(Phones/PhoneWindowTest|Levels/|LevelFittingTest|LevelArtWindowTest|Soak\.|DeterminismTest\.Twenty|Shapes/OcclusionTest)'

#!/usr/bin/env bash
# The page's tests in Debian's headless Chromium, as a phone. Builds the web version first
# (scripts/web.sh --build-only; quick once its libraries are cached) unless --no-build is given.
set -euo pipefail
cd "$(dirname "$0")/../.."
if [[ "${1:-}" != "--no-build" ]]; then
    bash scripts/web.sh --build-only
fi
# Debian's python3, which has python3-websocket (another python3 on PATH may not).
exec /usr/bin/python3 tests/web/test_page.py

#!/usr/bin/env bash
# The browser checks of the web build in headless Chromium (Debian's, driven by playwright-core):
#   tests/web/run.sh [PAGE_DIR] [DESKTOP_PROGRAM]
# PAGE_DIR defaults to build/web (cmake --preset web && cmake --build --preset web), and
# DESKTOP_PROGRAM, whose self-play frame count the browser's must match, to build/release/velvetina.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
page=$(realpath "${1:-$root/build/web}")
desktop=$(realpath "${2:-$root/build/release/velvetina}")
cd "$here"
[ -d node_modules/playwright-core ] || npm ci --no-audit --no-fund --loglevel=error
exec node run.mjs "$page" "$desktop"

#!/usr/bin/env bash
# The browser build's figures in headless Chromium: bench/web.sh [PAGE_DIR] (default build/web).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
page=$(realpath "${1:-$root/build/web}")
[ -d "$root/tests/web/node_modules/playwright-core" ] || (cd "$root/tests/web" && npm ci --no-audit --no-fund --loglevel=error)
exec node "$root/bench/web/measure.mjs" "$page"

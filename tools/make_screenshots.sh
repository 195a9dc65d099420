#!/usr/bin/env bash
# Renders the store screenshots (packaging/screenshots/) with the built game, headless and seeded.
# Usage: tools/make_screenshots.sh [PROGRAM] (default build/release/velvetina).
set -euo pipefail
cd "$(dirname "$0")/.."

program=${1:-build/release/velvetina}
out=packaging/screenshots
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$out"

shoot() {  # NAME SCENE FRAMES [more options]
    local name=$1 scene=$2 frames=$3
    shift 3
    LANG=en_US.UTF-8 "$program" --headless --size 1280x720 --seed 7 --pictures "$scratch/pictures" \
        --prefs "$scratch/prefs.json" --log-level warn --scene "$scene" --frames "$frames" --screenshot "$out/$name.png" "$@" >/dev/null
}
shoot main-menu MainScene 100
shoot level-choice levelSelection 60
shoot spa level0 420 --autoplay || true      # self-play stops at the frame limit, mid-level
shoot face-mask level0 1600 --autoplay || true

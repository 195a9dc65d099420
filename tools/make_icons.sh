#!/usr/bin/env bash
# Renders the game's icon (packaging/icons/com.velvetina.salon.svg) into the PNG sizes of the
# hicolor theme, packaging/icons/SIZE/com.velvetina.salon.png. Needs rsvg-convert (librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")/../packaging/icons"

for size in 16 24 32 48 64 128 256 512; do
    mkdir -p "$size"
    rsvg-convert -w "$size" -h "$size" com.velvetina.salon.svg -o "$size/com.velvetina.salon.png"
done

#!/usr/bin/env bash
# Runs the monkey (velvetina --monkey) in every shipped scene, or in the scenes named, with a given
# build. An address the game opens goes to xdg-open with a browser that fails at once, so the
# opener's thread does its work and no real browser starts.
#   tools/monkey.sh BUILD_DIR SECONDS_PER_SCENE [SEED [SCENE...]]
set -euo pipefail
cd "$(dirname "$0")/.."

build=$1
seconds=$2
seed=${3:-1}
shift $(( $# < 3 ? $# : 3 ))
scenes=("$@")
if [ ${#scenes[@]} -eq 0 ]; then
    for file in assets/scenes/*.json; do scenes+=("$(basename "$file" .json)"); done
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

for scene in "${scenes[@]}"; do
    HOME=$scratch XDG_CONFIG_HOME= XDG_DATA_HOME= XDG_CACHE_HOME= \
        BROWSER=false XDG_CURRENT_DESKTOP= DESKTOP_SESSION= GNOME_DESKTOP_SESSION_ID= KDE_FULL_SESSION= \
        "$build/velvetina" --headless --scene "$scene" \
        --monkey "$seconds" --seed "$seed" --prefs "$scratch/prefs.json" --pictures "$scratch/pictures" \
        --settings "$scratch/settings.json" --log-level error
done

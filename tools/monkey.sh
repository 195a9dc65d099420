#!/usr/bin/env bash
# Runs the monkey (velvetina --monkey) in every shipped scene with a given build.
#   tools/monkey.sh BUILD_DIR SECONDS_PER_SCENE [SEED]
set -euo pipefail
cd "$(dirname "$0")/.."

build=$1
seconds=$2
seed=${3:-1}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

for file in assets/scenes/*.json; do
    scene=$(basename "$file" .json)
    HOME=$scratch XDG_CONFIG_HOME= XDG_DATA_HOME= "$build/velvetina" --headless --scene "$scene" \
        --monkey "$seconds" --seed "$seed" --prefs "$scratch/prefs.json" --pictures "$scratch/pictures" \
        --settings "$scratch/settings.json" --log-level error
done

#!/usr/bin/env bash
# The layer check on small trees: each broken tree fails naming its fault, the clean one passes.
# Usage: check_layers_test.sh PATH-TO-check-layers
set -euo pipefail
check=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# A tree with one file per module, each including the one below it; two station families share
# a part through stations/shared.
clean_tree() {
    local root=$1
    rm -rf "$root"
    mkdir -p "$root"/src/{platform/core,platform/render,shell,level,stations/shared,stations/spa,stations/hair,ads,app}
    echo '#pragma once' > "$root/src/platform/core/engine.hpp"
    echo '#include "platform/core/engine.hpp"' > "$root/src/platform/render/draw.hpp"
    echo '#include "platform/render/draw.hpp"' > "$root/src/shell/menus.cpp"
    echo '#include "shell/menus.hpp"' > "$root/src/level/level.cpp"
    echo '#include "level/level.hpp"' > "$root/src/stations/shared/panels.cpp"
    printf '#include "level/level.hpp"\n#include "stations/shared/panels.hpp"\n' > "$root/src/stations/spa/wash.cpp"
    printf '#include "stations/shared/panels.hpp"\n#include "stations/hair/comb.hpp"\n' > "$root/src/stations/hair/comb.cpp"
    echo '#include "level/level.hpp"' > "$root/src/ads/ads.cpp"
    printf '#include "stations/spa/wash.hpp"\n#include "stations/hair/comb.hpp"\n#include "ads/ads.hpp"\n' \
        > "$root/src/app/program.cpp"
}

failures=0
expect() {  # expect pass|fail NAME EXPECTED-TEXT
    local want=$1 name=$2 text=$3 out status=0
    out=$("$check" "$scratch/tree" 2>&1) || status=$?
    if { [ "$want" = pass ] && [ $status -ne 0 ]; } || { [ "$want" = fail ] && [ $status -eq 0 ]; } ||
       ! grep -qF -- "$text" <<<"$out"; then
        echo "FAILED: $name (status $status, wanted $want and \"$text\"):"
        echo "$out" | sed 's/^/    /'
        failures=$((failures + 1))
    fi
}

clean_tree "$scratch/tree"
expect pass "a clean tree" "layers: ok"

clean_tree "$scratch/tree"
printf '// comment\n#include "app/program.hpp"\n' >> "$scratch/tree/src/level/level.cpp"
expect fail "the level including the program" "src/level/level.cpp:3: level includes app/program.hpp, which is above it"

clean_tree "$scratch/tree"
echo '#include "shell/menus.hpp"' >> "$scratch/tree/src/platform/render/draw.hpp"
expect fail "the engine including the shell" "platform/render includes shell/menus.hpp"

clean_tree "$scratch/tree"
echo '#include "platform/render/draw.hpp"' >> "$scratch/tree/src/platform/core/engine.hpp"
expect fail "two engine modules in a loop" "  platform/core"

clean_tree "$scratch/tree"
echo 'constexpr const char* kTitle = "Velvetina";' >> "$scratch/tree/src/platform/render/draw.hpp"
expect fail "the engine naming the game" "names the game"

clean_tree "$scratch/tree"
echo '#include "stations/hair/comb.hpp"' >> "$scratch/tree/src/stations/spa/wash.cpp"
expect fail "one station family including another" \
    "src/stations/spa/wash.cpp:3: station family stations/spa includes stations/hair/comb.hpp of family stations/hair"

clean_tree "$scratch/tree"
echo '#include "stations/hair/comb.hpp"' >> "$scratch/tree/src/stations/spa/wash.cpp"
echo '#include "stations/spa/wash.hpp"' >> "$scratch/tree/src/stations/hair/comb.cpp"
expect fail "two station families including each other" "stations/hair includes stations/spa/wash.hpp of family stations/spa"

clean_tree "$scratch/tree"
echo '#include "stations/spa/wash.hpp"' >> "$scratch/tree/src/stations/shared/panels.cpp"
expect fail "the shared station part including a family" "stations/shared includes stations/spa/wash.hpp, which is above it"

clean_tree "$scratch/tree"
echo '#include "stations/spa/wash.hpp"' >> "$scratch/tree/src/ads/ads.cpp"
expect fail "the ads including a station" "ads includes stations/spa/wash.hpp: ads and stations never include each other"

clean_tree "$scratch/tree"
echo '#include "ads/ads.hpp"' >> "$scratch/tree/src/stations/shared/panels.cpp"
expect fail "a station including the ads" "stations/shared includes ads/ads.hpp: ads and stations never include each other"

[ $failures -eq 0 ] && echo "check-layers: all cases behave"
exit $((failures > 0))

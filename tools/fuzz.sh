#!/usr/bin/env bash
# Runs each fuzz target (built with `cmake --preset fuzz && cmake --build --preset fuzz`) for a
# bounded time, seeded with the shipped files. A crash leaves its input in build/fuzz/findings/;
# copy it to tests/fuzz-cases/<target>/ so the tests replay it.
#   tools/fuzz.sh [SECONDS_PER_TARGET] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(scene preferences settings clip ogg)

build=build/fuzz
findings=$build/findings
mkdir -p "$findings"

seeds_of() {
    case "$1" in
        scene) echo assets/scenes/*.json assets/prefabs/*.json tests/fuzz-cases/scene/* ;;
        preferences) echo fuzz/seeds/preferences/* tests/fuzz-cases/preferences/* ;;
        settings) echo assets/settings.json tests/fuzz-cases/settings/* ;;
        clip) echo assets/animations/*.json tests/fuzz-cases/clip/* ;;
        ogg) echo assets/audio/*.ogg tests/fuzz-cases/ogg/* ;;
    esac
}

for target in "${targets[@]}"; do
    corpus=$build/corpus/$target
    mkdir -p "$corpus"
    # shellcheck disable=SC2046
    cp $(seeds_of "$target") "$corpus"/
    echo "fuzz: $target for ${seconds} s"
    log=$build/$target.log
    status=0
    ASAN_OPTIONS=detect_leaks=0 "$build/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2560 \
        -max_len=65536 -print_final_stats=1 -artifact_prefix="$findings/$target-" "$corpus" >"$log" 2>&1 || status=$?
    grep -E '^(#[0-9]+ +DONE|stat::number_of_executed_units|stat::peak_rss_mb)' "$log" || true
    if [ "$status" -ne 0 ]; then
        tail -n 60 "$log" >&2
        echo "fuzz: $target failed (status $status); its input is in $findings" >&2
        exit 1
    fi
done

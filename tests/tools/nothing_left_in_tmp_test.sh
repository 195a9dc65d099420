#!/usr/bin/env bash
# Runs some of the tests with a temporary folder of their own and fails when they leave anything
# in it. Usage: nothing_left_in_tmp_test.sh PATH-TO-velvetina_tests GTEST-FILTER
set -euo pipefail
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
TMPDIR=$scratch "$1" --gtest_filter="$2" >"$scratch.log" 2>&1 || { cat "$scratch.log"; rm -f "$scratch.log"; exit 1; }
rm -f "$scratch.log"
left=$(ls -A "$scratch")
if [ -n "$left" ]; then
    echo "left in the temporary folder: $left"
    exit 1
fi
echo "nothing left behind"

#!/bin/sh
# Launch-command expansion: 9 000 function calls against 1 000 in the same run, each
# expansion checked. Target: at most 10x (linear, with room for the machine's noise).
# Usage: benchmarks/expansion/run.sh [BUILD_DIR]
set -eu
build=$(cd "${1:-build}" && pwd)
echo "expansion of 9000 function calls against 1000:"
"$build/bin/expansion_bench" "${QG_EXPANSION_MAX_RATIO:-10}"

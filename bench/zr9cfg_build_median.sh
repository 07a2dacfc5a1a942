#!/usr/bin/env bash
# Median wall time of `zr9cfg build` on the largest configuration, over N runs (default 200).
# Usage: bench/zr9cfg_build_median.sh BUILD_DIR [N]
set -euo pipefail
build=${1:-build}
runs=${2:-200}
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
"$build/bench/make_largest_project" "$folder"
"$build/workspace/zr9cfg" build "$folder" >/dev/null
for _ in $(seq "$runs"); do
    start=$(date +%s%N)
    "$build/workspace/zr9cfg" build "$folder" >/dev/null
    end=$(date +%s%N)
    echo $(((end - start) / 1000))
done | sort -n | awk '{ t[NR] = $1 } END {
    printf "zr9cfg build, largest configuration, %d runs: median %.2f ms, min %.2f ms, max %.2f ms\n",
           NR, t[int((NR + 1) / 2)] / 1000, t[1] / 1000, t[NR] / 1000 }'

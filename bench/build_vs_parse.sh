#!/usr/bin/env bash
# The image build of the largest configuration, in process, next to pugixml's own parse of the
# same four files: medians of interleaved repetitions, so that a busy moment of the machine
# falls on both alike. The last line is "ratio N", the build's time over the parse's.
# Usage: bench/build_vs_parse.sh BUILD_DIR [REPETITIONS]
set -euo pipefail
build=${1:?usage: build_vs_parse.sh BUILD_DIR [REPETITIONS]}
repetitions=${2:-25}
program="$build/bench/bench_build_image"
[ -x "$program" ] || { echo "no $program (build the target bench_build_image)" >&2; exit 1; }

"$program" --benchmark_filter='^BM_(Build_Image|Pugixml_Load_Files)$' \
    --benchmark_repetitions="$repetitions" --benchmark_enable_random_interleaving=true \
    --benchmark_min_time=0.05 --benchmark_report_aggregates_only=true \
    --benchmark_format=csv 2>/dev/null |
    awk -F, '
    $1 ~ /_median"?$/ {
        name = $1; gsub(/"/, "", name); sub(/_median$/, "", name)
        # CPU time in microseconds: on a shared machine the wall clock also counts the waits
        time[name] = $4
    }
    END {
        build = time["BM_Build_Image"]; parse = time["BM_Pugixml_Load_Files"]
        if (build == "" || parse == "") { print "the benchmark gave no medians" > "/dev/stderr"; exit 1 }
        printf "image build of the largest configuration:   %8.1f us (median CPU time)\n", build
        printf "pugixml load_file of the same four files:   %8.1f us (median CPU time)\n", parse
        printf "ratio %.2f\n", build / parse
    }'

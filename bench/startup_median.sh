#!/usr/bin/env bash
# Median wall time of whole Quillon starts next to a minimal Qt program that shows an empty
# window of the main window's size; N runs of each, interleaved (default 40). Offscreen, so it
# needs no display.
# Usage: bench/startup_median.sh BUILD_DIR [N]
#
# Quillon runs from a workspace of its own with the example configuration remembered, so the
# start includes the settings file and the restored configuration. ZR9_QUIT_WHEN_SHOWN=1 ends
# it once its main window is painted (what the user waits for); ZR9_QUIT_WHEN_SHOWN=ready once
# the other windows, created right after that paint, exist as well.
set -euo pipefail
build=${1:-build}
runs=${2:-40}
export QT_QPA_PLATFORM=offscreen
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
workspace="$folder/workspace"
mkdir -p "$workspace/PROJECTS" "$workspace/MASTER" "$workspace/LANGUAGE"
cp "$build/workspace/Quillon" "$workspace/"
cp -r "$(dirname "$0")/../examples/Demo_Truck" "$workspace/PROJECTS/"
echo "<Conf_Settings><lastproj><projectname>Demo_Truck</projectname></lastproj></Conf_Settings>" \
    >"$workspace/Quillon.xml"
minimal="$build/bench/minimal_window"

time_us() {
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s%N)
    echo $(((end - start) / 1000))
}
shown() { ZR9_QUIT_WHEN_SHOWN=1 "$workspace/Quillon"; }
ready() { ZR9_QUIT_WHEN_SHOWN=ready "$workspace/Quillon"; }

# One warm-up each, so that all find the libraries in the page cache.
for program in "$minimal" shown ready; do time_us "$program" >/dev/null; done
for _ in $(seq "$runs"); do
    time_us "$minimal" >>"$folder/minimal"
    time_us shown >>"$folder/shown"
    time_us ready >>"$folder/ready"
done
median() { sort -n "$1" | awk '{ t[NR] = $1 } END { print t[int((NR + 1) / 2)] }'; }
awk -v m="$(median "$folder/minimal")" -v s="$(median "$folder/shown")" \
    -v r="$(median "$folder/ready")" -v n="$runs" 'BEGIN {
    printf "Whole-process start-up, offscreen, median of %d runs each:\n", n
    printf "  minimal Qt window, shown:           %6.1f ms\n", m / 1000
    printf "  Quillon, main window shown:         %6.1f ms (%.2f x minimal; target at most 1.4 x)\n", s / 1000, s / m
    printf "  Quillon, every window created too:  %6.1f ms (%.2f x minimal)\n", r / 1000, r / m }'

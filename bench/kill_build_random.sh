#!/usr/bin/env bash
# Kills `zr9cfg build` with SIGKILL at a random moment, N times (default 1000), alternating
# between two configurations whose banks both differ, and counts what each kill left in bin/:
# pairs on disk that mix the two builds, and how many of those `zr9cfg dump` (which checks
# banks.crc the way the updater does) would take. The second count must be 0. After the last
# trial one whole build must leave no temporary file behind.
# Usage: bench/kill_build_random.sh BUILD_DIR [N]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
trials=${2:-1000}
zr9cfg=$build/workspace/zr9cfg
examples=$(cd "$(dirname "$0")/../examples" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A: the largest configuration; B: the same with the example's settings and variables.
"$build/bench/make_largest_project" "$work/A" > /dev/null
cp -r "$work/A" "$work/B"
cp "$examples/Demo_Truck/ParGen.xml" "$examples/Demo_Truck/OPC_UA_Server.xml" "$work/B/"
for config in A B; do
    "$zr9cfg" build "$work/$config" > /dev/null
    cp "$work/$config/bin/bank1.bin" "$work/$config.bank1"
    cp "$work/$config/bin/bank2.bin" "$work/$config.bank2"
done
mkdir -p "$work/P"
cp "$work/A/"*.xml "$work/P/"
"$zr9cfg" build "$work/P" > /dev/null

# The kill falls anywhere from the start of the process to a little past a whole build.
start=$(date +%s%N)
for _ in 1 2 3 4 5; do "$zr9cfg" build "$work/P" > /dev/null; done
build_us=$((($(date +%s%N) - start) / 5000))

which_build() { # which_build BANK: A, B or ?
    if cmp -s "$work/P/bin/$1.bin" "$work/A.$1"; then echo A
    elif cmp -s "$work/P/bin/$1.bin" "$work/B.$1"; then echo B
    else echo '?'; fi
}

mixed=0 mixed_taken=0 whole_taken=0 refused=0 stale=0
for trial in $(seq "$trials"); do
    config=$([ $((trial % 2)) -eq 0 ] && echo A || echo B)
    cp "$work/$config/"*.xml "$work/P/"
    delay_us=$((RANDOM * 32768 + RANDOM))
    delay_us=$((delay_us % (build_us * 12 / 10 + 1)))
    "$zr9cfg" build "$work/P" > /dev/null 2>&1 &
    pid=$!
    sleep "$(printf '0.%06d' "$delay_us")"
    kill -KILL "$pid" 2> /dev/null || true
    wait "$pid" 2> /dev/null || true

    pair="$(which_build bank1)$(which_build bank2)"
    taken=0
    "$zr9cfg" dump "$work/P/bin/bank1.bin" "$work/P/bin/bank2.bin" > /dev/null 2>&1 && taken=1
    if [ "$pair" != AA ] && [ "$pair" != BB ]; then
        mixed=$((mixed + 1))
        mixed_taken=$((mixed_taken + taken))
    fi
    if [ $taken -eq 1 ]; then whole_taken=$((whole_taken + 1)); else refused=$((refused + 1)); fi
    stale=$((stale + $(find "$work/P/bin" -name '.*.tmp-*' | wc -l)))
done

"$zr9cfg" build "$work/P" > /dev/null
left=$(find "$work/P/bin" -name '.*.tmp-*' | wc -l)
echo "kill at random, $trials trials (one build ${build_us} us): $mixed mixed pairs on disk," \
     "$mixed_taken of them taken; $whole_taken pairs taken, $refused refused (build again);" \
     "temporary files seen after kills: $stale, after the next build: $left"
[ "$mixed_taken" -eq 0 ] && [ "$left" -eq 0 ]

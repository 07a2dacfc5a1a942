#!/usr/bin/env bash
# Wall times of whole updates over loopback: zr9sim on 127.0.0.1 with free ports and
# Ethernet_Update --headless, process start included.
#   1. configuration only (bank 1 and bank 2 of Demo_Truck, about 35 KB), median of N runs;
#      from the second run on the device runs its application first and restarts into its
#      boot loader (50 ms in zr9sim), as a real one would
#   2. a 4 MB firmware without read-back: throughput
#   3. the same with 10% of the datagrams lost in each direction, median of 5 seeds
#   4. the 4 MB firmware with read-back
# Usage: bench/update_transfer.sh BUILD_DIR [N]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
runs=${2:-20}
# shellcheck source=bench/sim_workspace.sh
. "$(dirname "$0")/sim_workspace.sh"
trap 'stop_sim; rm -rf "$folder"' EXIT

throughput() { # microseconds -> "T s, R MB/s"
    awk -v us="$1" -v bytes=$((4 * 1024 * 1024)) \
        'BEGIN { printf "%.2f s, %.1f MB/s", us / 1e6, bytes / 1048576 / (us / 1e6) }'
}

start_sim --firmware "$folder/MASTER/SimZR9.sim"
write_job 2
for _ in $(seq "$runs"); do time_update; done | sort -n | awk '{ t[NR] = $1 } END {
    printf "configuration only (bank 1 + bank 2, read back), %d runs: median %.1f ms, min %.1f ms, max %.1f ms\n",
           NR, t[int((NR + 1) / 2)] / 1000, t[1] / 1000, t[NR] / 1000 }'
echo "  $(tail -1 "$folder/update.out")"

start_sim
write_job 1 --no-read-back
us=$(time_update)
echo "4 MB firmware, no loss: $(throughput "$us")"
echo "  $(tail -1 "$folder/update.out")"

# The loss falls differently with every seed; a lost first contact costs the whole initial
# time-out (200 ms), since no round trip has been measured yet.
: >"$folder/loss.txt"
for seed in 1 2 3 4 5; do
    start_sim --loss 0.1 --seed "$seed"
    write_job 1 --no-read-back
    time_update >>"$folder/loss.txt"
    tail -1 "$folder/update.out" >>"$folder/loss.log"
done
read -r median fastest slowest < <(sort -n "$folder/loss.txt" |
    awk '{ t[NR] = $1 } END { print t[3], t[1], t[5] }')
sed "s/^/  /" "$folder/loss.log"
echo "4 MB firmware, 10% loss each way, 5 seeds: median $(throughput "$median");" \
     "fastest $(throughput "$fastest"), slowest $(throughput "$slowest")"

start_sim
write_job 1
us=$(time_update)
echo "4 MB firmware with read-back, no loss: $(throughput "$us") (file size over total time)"

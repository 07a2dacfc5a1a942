#!/usr/bin/env bash
# The updater against TFTP, side by side on loopback: a 4 MiB firmware written into zr9sim by
# Ethernet_Update --headless (no read-back: TFTP has none), and the same file put to Debian's
# atftpd by atftp with blksize 1428 and windowsize 32 (RFC 7440; 1428 bytes fit a 1500-byte
# MTU), process starts included, best of N runs each. atftpd is started here on 127.0.0.1 on a
# free port. Then the configuration-only update of a device that runs its application, against
# the device's restart time.
#   --loss P  P of the datagrams dropped each way: zr9sim's own fault option for ours; for
#             atftp an nft rule in a network namespace of this script's own (skipped with a
#             message where namespaces cannot be made)
# Usage: bench/update_vs_tftp.sh BUILD_DIR [--loss P] [--runs N]
# The last line is "ratio N": our time over atftp's.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
shift || true
loss=0
runs=5
while (($#)); do
    case $1 in
    --loss) loss=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
    esac
done
restart_ms=50

# The TFTP programs, from Debian, only for this comparison.
needed=(atftpd atftp)
[ "$loss" = 0 ] || needed+=(nftables)
missing=()
for package in "${needed[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
        missing+=("$package")
done
if ((${#missing[@]})); then
    if [ "$(id -u)" -ne 0 ]; then
        echo "Please install ${missing[*]} (apt-get needs root)" >&2
        exit 1
    fi
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
        "${missing[@]}" >/dev/null
fi

# shellcheck source=bench/sim_workspace.sh
. "$(dirname "$0")/sim_workspace.sh"
trap 'stop_sim; rm -rf "$folder"' EXIT

best() { sort -n | head -n 1; }
ms() { awk -v us="$1" 'BEGIN { printf "%.1f ms", us / 1000 }'; }
rate() { awk -v us="$1" 'BEGIN { printf "%.1f MB/s", 4 / (us / 1e6) }'; }

: >"$folder/ours.txt"
for run in $(seq "$runs"); do
    if [ "$loss" = 0 ]; then start_sim --restart-time "$restart_ms"; else start_sim --restart-time "$restart_ms" --loss "$loss" --seed "$run"; fi
    write_job 1 --no-read-back
    time_update >>"$folder/ours.txt"
done
ours=$(best <"$folder/ours.txt")
echo "ours:  4 MiB firmware, loss $loss each way, best of $runs: $(ms "$ours"), $(rate "$ours")"
echo "       $(tail -n 1 "$folder/update.out")"

# --- atftp -----------------------------------------------------------------------------------
mkdir -p "$folder/tftp"
chmod 777 "$folder/tftp"
cp "$folder/MASTER/SimZR9.sim" "$folder/firmware.bin"
# One put, timed: prints microseconds, or "failed".
cat >"$folder/tftp_runs.sh" <<'RUNS'
#!/usr/bin/env bash
# tftp_runs.sh FOLDER RUNS LOSS: atftpd on a free port of 127.0.0.1, then RUNS timed puts.
set -u
folder=$1 runs=$2 loss=$3 bound=$4
if [ "$loss" != 0 ]; then
    ip link set lo up
    percent=$(awk -v p="$loss" 'BEGIN { printf "%d", p * 100 }')
    # Each datagram passes the output hook once on loopback: both directions lose P.
    nft -f - <<RULES || exit 3
table inet lossy {
    chain out {
        type filter hook output priority 0;
        meta l4proto udp numgen random mod 100 < $percent drop
    }
}
RULES
fi
port=$(python3 -c 'import socket; s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
atftpd --daemon --no-fork --user root --group root --port "$port" --bind-address 127.0.0.1 \
    --logfile /dev/null "$folder/tftp" &
server=$!
sleep 0.3
for run in $(seq "$runs"); do
    rm -f "$folder/tftp/firmware.bin"
    start=$(($(date +%s%N) / 1000))
    if timeout "$bound" atftp --option "blksize 1428" --option "windowsize 32" \
        -p -l "$folder/firmware.bin" -r firmware.bin 127.0.0.1 "$port" >/dev/null 2>&1 &&
        cmp -s "$folder/firmware.bin" "$folder/tftp/firmware.bin"; then
        echo $(($(date +%s%N) / 1000 - start))
    else
        echo failed
    fi
done
kill "$server"; wait "$server" 2>/dev/null
RUNS
chmod +x "$folder/tftp_runs.sh"
tftp_runs=$runs
bound=60 # seconds for one put; a put still running then counts as failed
if [ "$loss" = 0 ]; then
    "$folder/tftp_runs.sh" "$folder" "$tftp_runs" 0 "$bound" >"$folder/tftp.txt"
else
    tftp_runs=$(( runs < 3 ? runs : 3 )) # each run takes seconds under loss
    if ! unshare --net "$folder/tftp_runs.sh" "$folder" "$tftp_runs" "$loss" "$bound" \
        >"$folder/tftp.txt" 2>"$folder/tftp.err"; then
        echo "atftp: no figure with loss: no network namespace with an nft rule could be made" \
             "here ($(head -n 1 "$folder/tftp.err"))"
        echo "ratio n/a"
        exit 0
    fi
fi
failed=$(grep -c failed "$folder/tftp.txt" || true)
grep -v failed "$folder/tftp.txt" >"$folder/tftp_ok.txt" || true
if [ ! -s "$folder/tftp_ok.txt" ]; then
    # No time of atftp's to divide by: its bound stands in for it, so that the ratio is an
    # upper bound of ours over atftp's.
    echo "atftp: 4 MiB put, loss $loss each way: none of $tftp_runs puts finished within" \
         "$bound s (atftp gives up, or hangs until the bound); the ratio below is over the bound"
    awk -v a="$ours" -v b="$bound" 'BEGIN { printf "ratio %.4f\n", a / (b * 1e6) }'
    exit 0
fi
tftp=$(best <"$folder/tftp_ok.txt")
echo "atftp: 4 MiB put, blksize 1428, windowsize 32, loss $loss each way, best of $tftp_runs" \
     "($failed failed): $(ms "$tftp"), $(rate "$tftp")"

# --- configuration only, against the restart -------------------------------------------------
if [ "$loss" = 0 ]; then
    start_sim --restart-time "$restart_ms" --firmware "$folder/MASTER/SimZR9.sim"
    write_job 2
    time_update >/dev/null # the device ends in its application from here on
    : >"$folder/config.txt"
    for _ in $(seq "$runs"); do time_update >>"$folder/config.txt"; done
    config=$(best <"$folder/config.txt")
    echo "configuration only (bank 1 + bank 2, read back), device in its application, best of" \
         "$runs: $(ms "$config"); the device restarts in $restart_ms ms:" \
         "$(awk -v us="$config" -v r="$restart_ms" 'BEGIN { printf "%.1f ms", us / 1000 - r }') over it"
    echo "       $(grep "boot loader answers" "$folder/update.out")"
fi

awk -v a="$ours" -v b="$tftp" 'BEGIN { printf "ratio %.2f\n", a / b }'

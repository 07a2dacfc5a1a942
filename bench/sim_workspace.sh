# Sourced by the update benchmarks. A workspace in a temporary folder: the example
# configuration built, a 4 MiB firmware in MASTER, zr9sim on free ports of 127.0.0.1, and the
# job the configurator writes aimed at those ports.
# Needs: $build, the build folder. Sets: $bin, $folder, $sim_pid, and after start_sim the
# simulator's $boot, $secondary and $application ports. The caller's EXIT trap calls stop_sim
# and removes $folder.
bin="$build/workspace"
folder=$(mktemp -d)
chmod 755 "$folder"
sim_pid=

mkdir -p "$folder/MASTER" "$folder/PROJECTS"
cp -r "$(dirname "${BASH_SOURCE[0]}")/../examples/Demo_Truck" "$folder/PROJECTS/"
"$bin/zr9cfg" build "$folder/PROJECTS/Demo_Truck" >/dev/null
"$build/src/zr9_sample_firmware" "$folder/MASTER/SimZR9.sim" $((4 * 1024 * 1024))

stop_sim() {
    if [ -n "$sim_pid" ]; then kill "$sim_pid" 2>/dev/null || true; wait "$sim_pid" 2>/dev/null || true; fi
    sim_pid=
}
# Starts zr9sim afresh with the given options.
start_sim() {
    stop_sim
    # The background start truncates the file only when it gets to it; an old line must not
    # be read meanwhile.
    rm -f "$folder/sim.out"
    "$bin/zr9sim" --quiet --boot-port 0 --sec-port 0 --app-port 0 "$@" >"$folder/sim.out" &
    sim_pid=$!
    for _ in $(seq 100); do [ -s "$folder/sim.out" ] && break; sleep 0.05; done
    read -r _ _ _ _ _ boot _ secondary _ application <"$folder/sim.out"
}
write_job() { # option, extra zr9cfg job options
    "$bin/zr9cfg" job --workspace "$folder" --project "$folder/PROJECTS/Demo_Truck" \
        --ip 127.0.0.1 --option "$@" >/dev/null
    sed -i -e "s/>2008</>$boot</g" -e "s/>2007</>$secondary</g" \
        -e "s/>10000</>$application</g" "$folder/Ethernet_Update.xml"
}
# One headless update of the job; prints its wall time in microseconds, process start included.
time_update() {
    local start end
    start=$(date +%s%N)
    "$bin/Ethernet_Update" --headless --job "$folder/Ethernet_Update.xml" "$@" >"$folder/update.out" ||
        { cat "$folder/update.out" >&2; exit 1; }
    end=$(date +%s%N)
    echo $(((end - start) / 1000))
}

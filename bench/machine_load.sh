# Sourced by the game's benchmark scripts: `machine_load` prints how busy the machine was, to stand
# beside a figure: the load average over the last minute and the number of cores, and when the
# load is above the cores (other processes were waiting for a core), that the figure was taken on
# a busy machine and is not the program's own.
machine_load() {
    local load cores
    load=$(cut -d' ' -f1 /proc/loadavg)
    cores=$(nproc)
    if awk -v l="$load" -v c="$cores" 'BEGIN { exit !(l > c) }'; then
        echo "load $load on $cores cores: a BUSY machine, the figure is not the program's own"
    else
        echo "load $load on $cores cores"
    fi
}

#!/usr/bin/env bash
# Measures the game's start-up in a window on a virtual X server, with the sample game's data that
# the build puts beside the executable, from starting the executable to three moments a player
# sees: its first picture on the screen, the first frame of the title menu (which fades in after
# the title call's logos and voices), and the title menu in full. Not a test: it prints each run,
# then each moment's median and range over the runs, beside the machine's load.
#
# bench/startup_watch (built with the benchmarks, beside the game's build) starts the game and
# grabs the screen in a loop, pausing GAME_STARTUP_PERIOD ms (2 by default) between grabs of a
# third of a millisecond, until the screen has rested on one picture (the title menu) for
# GAME_STARTUP_REST ms (3000 by default); a grab the server refuses is retried, never taken for a
# frame. The virtual screen is a little larger than the window (a desktop of the window's size
# would ask to go full screen) with a black root, so the first picture is the first change of the
# screen. Needs Xvfb (xvfb-run).
#
#   bench/game_startup.sh [GAME_EXECUTABLE] [RUNS]   (default: build-bench/game/tvqe, else build/game/tvqe; 5 runs)
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
runs="${2:-5}"
source "$here/bench/game_executable.sh" "${1:-}"
source "$here/bench/machine_load.sh"
watch="$(cd "$(dirname "$game")/.." && pwd)/bench/startup_watch"
if [ -z "${GAME_STARTUP_UNDER_X:-}" ]; then
    command -v xvfb-run >/dev/null || { echo "xvfb-run is not installed" >&2; exit 1; }
    [ -x "$watch" ] || { echo "no $watch: build the target startup_watch" >&2; exit 1; }
    export GAME_STARTUP_UNDER_X=1
    exec xvfb-run -a -s "-screen 0 800x600x24 -br -nolisten tcp" "$0" "$game" "$runs"
fi

export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
rest_ms="${GAME_STARTUP_REST:-3000}"
period_ms="${GAME_STARTUP_PERIOD:-2}"
limit_ms=60000

# The program folder is the executable's: each run gets a fresh copy with the game's data (the packs
# and data folders made by samplegen), so every run starts as the first one would.
folder="$(mktemp -d)"
trap 'rm -rf "$folder"' EXIT
cp "$game" "$folder/tvqe"
for data in "$(dirname "$game")"/*.pak "$(dirname "$game")"/{BGM,Movie,Song,Voice}; do
    [ -e "$data" ] && cp -r "$data" "$folder/"
done

# The value of `name=` in the watcher's line.
field() { sed -n "s/.*\b$1=\([0-9.]*\).*/\1/p" <<<"$2"; }

results="$folder/results"
for run in $(seq "$runs"); do
    rm -f "$folder/Tvqe.ini" "$folder"/*.sav "$folder"/*.dat
    line=$("$watch" --rest "$rest_ms" --limit "$limit_ms" --period "$period_ms" "$folder/tvqe" -window) || { echo "run $run: no start-up measured" >&2; exit 1; }
    first=$(field first_frame "$line") title=$(field rest_first "$line") shown=$(field rest_shown "$line")
    echo "run $run: first frame $first ms, title's first frame $title ms, title in full $shown ms" \
         "($(field failed_grabs "$line") failed grabs retried, a grab $(field grab_ms "$line") ms," \
         "longest wait between grabs $(field longest_gap "$line") ms; $(machine_load))"
    echo "$first $title $shown" >>"$results"
done
# Each moment's median (the middle run, or the mean of the middle two) and range, and the range's
# width against the median, which tells how steady the runs were (the goal: within 20 % on a quiet
# machine).
names=("first frame" "title's first frame" "title in full")
for column in 1 2 3; do
    cut -d' ' -f"$column" "$results" | sort -n | awk -v name="${names[column - 1]}" '
        { t[NR] = $1 }
        END {
            median = NR % 2 ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2
            printf "%-20s median %7.1f ms over %d runs, range %.1f-%.1f ms (%.0f%% of the median)\n", name ":", median, NR, t[1], t[NR], 100 * (t[NR] - t[1]) / median
        }'
done
echo "taken at $(machine_load)"

#!/usr/bin/env bash
# Measures how quickly the game's close question comes on the screen, in a window on a virtual X
# server with the sample game's data: from the close request (WM_DELETE_WINDOW, as a window
# manager's close button sends it) to the map of the question's box, over RUNS requests to one
# game, each answered with Escape. Beside it, the yardstick: bench/sdl_box, the smallest program
# that shows the same question through SDL alone, started fresh for each box, timed from its start
# to its box's map. Not a test: it prints each run, both medians and their ratio (the goal: the
# game's at most twice the yardstick's, better below it), beside the machine's load.
#
# bench/box_watch and bench/sdl_box are built with the benchmarks: beside the game's build, else
# in build-bench/. The game settles for GAME_BOX_SETTLE ms (8000 by default: its title call) before
# the first request. Needs Xvfb (xvfb-run).
#
#   bench/game_box.sh [GAME_EXECUTABLE] [RUNS]   (default: build-bench/game/tvqe, else build/game/tvqe; 10 runs)
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
runs="${2:-10}"
source "$here/bench/game_executable.sh" "${1:-}"
source "$here/bench/machine_load.sh"
tools=""
for candidate in "$(cd "$(dirname "$game")/.." && pwd)/bench" "$here/build-bench/bench"; do
    [ -x "$candidate/box_watch" ] && [ -x "$candidate/sdl_box" ] && { tools="$candidate"; break; }
done
[ -n "$tools" ] || { echo "no bench/box_watch and bench/sdl_box: build them (./bench.sh builds them)" >&2; exit 1; }
if [ -z "${GAME_BOX_UNDER_X:-}" ]; then
    command -v xvfb-run >/dev/null || { echo "xvfb-run is not installed" >&2; exit 1; }
    export GAME_BOX_UNDER_X=1
    exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "$0" "$game" "$runs"
fi

export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
settle_ms="${GAME_BOX_SETTLE:-8000}"

# The program folder is the executable's: a fresh copy with the game's data and its box helper.
folder="$(mktemp -d)"
trap 'rm -rf "$folder"' EXIT
cp "$game" "$folder/tvqe"
[ -x "$(dirname "$game")/tvqe-box" ] && cp "$(dirname "$game")/tvqe-box" "$folder/"
for data in "$(dirname "$game")"/*.pak "$(dirname "$game")"/{BGM,Movie,Song,Voice}; do
    [ -e "$data" ] && cp -r "$data" "$folder/"
done

echo "== the game's close question ($game)"
game_median=$("$tools/box_watch" game "$runs" "$settle_ms" "$folder/tvqe" -window | tee /dev/stderr | sed -n 's/^median=//p')
echo "== the yardstick: $tools/sdl_box started for each box"
sdl_median=$("$tools/box_watch" spawn "$runs" "$tools/sdl_box" | tee /dev/stderr | sed -n 's/^median=//p')
awk -v g="$game_median" -v s="$sdl_median" -v n="$runs" 'BEGIN {
    printf "close request to box: median %.1f ms over %d runs\n", g, n
    printf "sdl_box start to box: median %.1f ms over %d runs\n", s, n
    printf "ratio game / sdl_box: %.2f (goal: at most 2, better below 1)\n", g / s
}'
echo "taken at $(machine_load)"

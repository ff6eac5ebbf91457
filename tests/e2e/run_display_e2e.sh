#!/bin/sh
# Runs an end-to-end test program on a virtual X server (Xvfb) with SDL's X11 driver, so a real
# window is presented and captured; further arguments go to the program. Exits 77 (skipped) when
# the X tools are not installed.
set -eu
program="$1"
shift
for tool in Xvfb xwd; do
  command -v "$tool" >/dev/null 2>&1 || { echo "skipped: $tool is not installed"; exit 77; }
done
# The X and D-Bus libraries that SDL loads keep a few allocations past their unloading, where no
# suppression can name them; leak checking of our own code is the unit tests' job.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
# The virtual server has no sound card: programs that open one get SDL's silent driver.
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"

# The server picks a free display itself and writes its number once it listens, so tests started
# at the same time, by this run or another, never share a server. It keeps running when its last
# client goes: a server that resets then refuses the next test's connection while it does.
work=$(mktemp -d)
xvfb=""
cleanup() {
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 143' TERM INT
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
tries=0
until grep -q '^[0-9][0-9]*$' "$work/display" 2>/dev/null; do
  tries=$((tries + 1))
  if [ "$tries" -gt 300 ] || ! kill -0 "$xvfb" 2>/dev/null; then
    echo "Xvfb did not start:"; cat "$work/xvfb.log"; exit 1
  fi
  sleep 0.1
done
status=0
DISPLAY=":$(cat "$work/display")" SDL_VIDEODRIVER=x11 "$program" "$@" || status=$?
exit "$status"

#!/usr/bin/env bash
# The built game, headless, on copies of the sample game with one file damaged at a time: the data
# pack cut short or with bits flipped, the scene table, a script, a song's chart and picture made
# garbage, and, with the data unpacked into the folder "Game_Pak" as a game's maker keeps it, the
# title's wipe mask and the cursor cut in half. Each copy either ends by itself
# with a message on stderr and a non-zero status, or plays on until a stop signal ends it normally;
# none ends silently with status 0, crashes, trips a sanitizer or hangs. The copies with a picture
# the game can do without must play on, and name that picture once on stderr.
set -uo pipefail
game=$1 xepack=$2 sample=$3
# How long a copy may take to fail on a busy machine (all copies run at once), and to stop.
limit=${DAMAGED_GAME_LIMIT:-60}
work=$(mktemp -d)
trap 'kill -KILL $(jobs -p) 2>/dev/null; rm -rf "$work"' EXIT

copy() {
    mkdir -p "$work/$1"
    cp -r "$sample"/{BGM,EvBG.pak,EvCG.pak,EvSE.pak,Game.pak,Movie,Script.pak,Song,Voice} "$work/$1/"
    cp "$game" "$work/$1/tvqe"
}
truncated() { copy "$1"; truncate -s "$2" "$work/$1/Game.pak"; }
# 16 bits of the data pack flipped at places drawn from the seed.
flipped() {
    copy "$1"
    perl -e 'srand($ARGV[1]); open(F, "+<", $ARGV[0]) or die; binmode F; my $n = -s F;
        for (1 .. 16) { my $at = int(rand($n)); seek(F, $at, 0); read(F, my $b, 1);
            seek(F, $at, 0); print F chr(ord($b) ^ (1 << int(rand(8)))); } close F' "$work/$1/Game.pak" "$2"
}
# A member of a pack replaced by `text`.
member() {
    local name=$1 pack=$2 file=$3 text=$4
    copy "$name"
    local inside="$work/$name.x"
    "$xepack" extract "$work/$name/$pack" "$inside" >/dev/null || exit 1
    printf '%s' "$text" > "$inside/$file"
    rm "$work/$name/$pack"
    "$xepack" create "$work/$name/$pack" "$inside" >/dev/null || exit 1
    rm -rf "$inside"
}
# The data pack unpacked into the folder "Game_Pak", with `file` in it cut in half.
halved() {
    local name=$1 file=$2
    copy "$name"
    "$xepack" extract "$work/$name/Game.pak" "$work/$name/Game_Pak" >/dev/null || exit 1
    rm "$work/$name/Game.pak"
    truncate -s $(($(stat -c %s "$work/$name/Game_Pak/$file") / 2)) "$work/$name/Game_Pak/$file"
}
# What the copies that must play on say on stderr, once.
declare -A named
named[mask]='tvqe: the transition mask "FadeMask16_Noise.bmp" in "Game_Pak" is damaged (not an 8-bit BMP picture it can read)'
named[cursor]='tvqe: the picture "Cursor.png" in "Game_Pak" is damaged (not a PNG picture it can read)'
halved mask FadeMask16_Noise.bmp
halved cursor Cursor.png

size=$(stat -c %s "$sample/Game.pak")
for cut in 0 64 100 4096 $((size / 3)) $((size / 2)) $((size - 7)); do truncated "cut$cut" "$cut"; done
for seed in 1 2 3 4 5 6; do flipped "flip$seed" "$seed"; done
member scenetable Script.pak Scene.tbl 'not a scene table at all'
member script Script.pak scr00001.dvo ''
member chart Song/TV07/song.pak Song.txt $'#TITLE\n#BPM -2147483648\n99999999999,garbage\n'
member picture Song/TV07/song.pak StageBG01.png 'PNG? no'
member stage Song/TV07/song.pak Anime.txt $'[Load]\n[Init]\n0,POS00,-2147483648,2147483647,2147483647\n[Before]\n[Perform]\n[After]\n'

declare -A pids
for folder in "$work"/*/; do
    name=$(basename "$folder")
    (cd "$folder" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy XDG_RUNTIME_DIR="$folder" exec ./tvqe 2> stderr.txt) &
    pids[$name]=$!
done

failed=0
deadline=$((SECONDS + limit))
for name in "${!pids[@]}"; do
    pid=${pids[$name]}
    while kill -0 "$pid" 2>/dev/null && [ $SECONDS -lt $deadline ]; do sleep 0.5; done
    stopped=0
    if kill -0 "$pid" 2>/dev/null; then
        # Still playing: a stop signal must end it normally.
        kill -TERM "$pid"
        stopped=1
        for _ in $(seq 1 60); do kill -0 "$pid" 2>/dev/null || break; sleep 0.5; done
        if kill -0 "$pid" 2>/dev/null; then
            echo "$name: hangs after the stop signal"; kill -KILL "$pid"; failed=1; continue
        fi
    fi
    wait "$pid"; status=$?
    err="$work/$name/stderr.txt"
    if [ -n "${named[$name]:-}" ] && { [ $stopped = 0 ] || [ "$(grep -cxF "${named[$name]}" "$err")" != 1 ]; }; then
        echo "$name: does not play on naming its picture once (${named[$name]})"; cat "$err"; failed=1
    elif grep -qE 'runtime error|AddressSanitizer|LeakSanitizer' "$err"; then
        echo "$name: sanitizer report"; cat "$err"; failed=1
    elif [ $status -gt 128 ]; then
        echo "$name: ended by signal $((status - 128))"; cat "$err"; failed=1
    elif [ $stopped = 1 ]; then
        [ $status = 0 ] || { echo "$name: status $status after the stop signal"; cat "$err"; failed=1; }
        echo "$name: plays on"
    elif [ $status = 0 ]; then
        echo "$name: ended silently with status 0"; cat "$err"; failed=1
    elif ! [ -s "$err" ]; then
        echo "$name: status $status without a message"; failed=1
    else
        echo "$name: status $status: $(grep -v '^ *$' "$err" | grep -vE 'Suppressions|count +bytes|libfontconfig|^-+$' | tail -n 1)"
    fi
done
exit $failed

#!/usr/bin/env bash
# Levels 1, 2 and 3 won in the real window: the sdl2 back end under Xvfb,
# the clicks and keys of each level's playthrough (tests/playthroughs/
# levelN-win: its input.script and test.ini) sent as real X input. The game
# runs in lock step: a headless run of the same input (the script, and the
# pointer's moves a real mouse makes) keeps the screen each input met; in
# the window the game stands at the frame each input is due before, shows
# the same screen there and takes the input before its next frame
# (replay_window.py), so it plays the same game as the headless run however
# busy the machine is. Where the script closes the window the test checks
# the statistics window of the level and closes the window through the
# window manager's close request. Passes when each game exits with 0, its
# game log shows the level started, played and every task done (event 6),
# never the time over (event 9), and equals the headless run's line by
# line, and the error log holds no error. Exits 77 (skipped) when Xvfb,
# xdotool, xwd or python3 is missing.
#   levels_window_test.sh <waystone binary> <built game folder>
set -u
source "$(dirname "$(realpath "$0")")/e2e_common.sh"
source "$here/x_common.sh"
playthroughs=$(realpath "$here/../playthroughs")

# play_level N: one game start with level N's test.ini, its script replayed.
play_level() {
    local level=$1 src="$playthroughs/level$1-win" dir="$work/level$1"
    echo "level $level"
    mkdir -p "$dir/ref/home" "$dir/home"
    cp -r "$game" "$dir/ref/game"
    cp -r "$game" "$dir/game"
    # The scripts' own screenshots (the results) go where the playthroughs keep them.
    mkdir -p "$dir/ref/game/screens" "$dir/game/screens"
    cp "$src/test.ini" "$dir/ref/game/data/test.ini"
    cp "$src/test.ini" "$dir/game/data/test.ini"
    # The window's game stands before its first frame while the input of a
    # headless run is written: the same input, the pointer's first moves
    # too. That run keeps the screens the inputs met and its game log.
    cd "$dir/game" || exit 1
    export HOME="$dir/home" XDG_DATA_HOME="$dir/home"
    steps="$dir/steps"
    start_game
    python3 "$here/replay_window.py" refs "$src/input.script" "$dir/refs.script" "$dir/ref-" \
        "$steps/taken"
    # It runs beside the window's game, which waits for each screen it needs
    # and for "ref-done" (the headless run's exit code) at the end.
    (cd "$dir/ref/game" && HOME="$dir/ref/home" XDG_DATA_HOME="$dir/ref/home" timeout 1200 \
        "$waystone" --backend=headless --seed=1 --script="$dir/refs.script" > "$dir/ref.out" 2>&1
        echo $? > "$dir/ref-done.new" && mv "$dir/ref-done.new" "$dir/ref-done") &

    if ! python3 "$here/replay_window.py" play "$window" "$src/input.script" "$dir/ref-" \
        "$steps" "$game_pid"; then
        echo "level $level: the replay stopped"; cat run.out "$dir/ref.out"; exit 1
    fi
    wait_real "the end of the headless run of level $level" 1200 test -s "$dir/ref-done"
    if [ "$(cat "$dir/ref-done")" != 0 ]; then
        echo "the headless run of level $level failed"; cat "$dir/ref.out"; exit 1
    fi
    wait_real "the statistics window of level $level where the script closes" 30 \
        shows is_level_results
    close_game
    expect "level $level started, played and won in the game log" \
        "log_in_order '[Event] 1' '[Event] 107' '[Event] 6'"
    expect "level $level not lost on time" "[ \"\$(log_count '[Event] 9')\" = 0 ]"
    if ! diff -u "$dir/ref/game/log.txt" log.txt > "$dir/log.diff"; then
        echo "level $level: the game log differs from the headless run's:"
        head -n 40 "$dir/log.diff"; fail=1
    fi
    check_error_log "level $level"
    cd "$work" || exit 1
}

for level in ${E2E_LEVELS:-1 2 3}; do
    play_level "$level"
done
exit $fail

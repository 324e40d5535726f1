#!/usr/bin/env bash
# Levels 1, 2 and 3 won in the real window: the sdl2 back end under Xvfb,
# the clicks and keys of each level's playthrough (tests/playthroughs/
# levelN-win: its input.script and test.ini) sent as real X input. Real time
# is not the headless clock: a headless run of the same script first keeps
# the screen each input met, and in the window each input waits until the
# window shows the same there (replay_window.py). After the last input the
# test waits for the statistics window of level and closes the
# window through the window manager's close request. Passes when each game
# exits with 0, its game log shows the level started, played and every task
# done (event 6) and never the time over (event 9), and the error log is
# empty. Exits 77 (skipped) when Xvfb, xdotool, xwd or python3 is missing.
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
    cp "$src/test.ini" "$dir/ref/game/data/test.ini"
    cp "$src/test.ini" "$dir/game/data/test.ini"
    # The screens the inputs met, from a headless run of the same script.
    python3 "$here/replay_window.py" refs "$src/input.script" "$dir/refs.script" "$dir/ref-"
    (cd "$dir/ref/game" && HOME="$dir/ref/home" XDG_DATA_HOME="$dir/ref/home" timeout 300 \
        "$waystone" --backend=headless --seed=1 --script="$dir/refs.script" > "$dir/ref.out" 2>&1) ||
        { echo "the headless run of level $level failed"; cat "$dir/ref.out"; exit 1; }

    cd "$dir/game" || exit 1
    export HOME="$dir/home" XDG_DATA_HOME="$dir/home"
    start_game
    if ! python3 "$here/replay_window.py" play "$window" "$src/input.script" "$dir/ref-"; then
        echo "level $level: the replay stopped"; fail=1
    fi
    wait_for "the statistics window of level $level" 240 shows is_level_results
    close_game
    expect "level $level started, played and won in the game log" \
        "log_in_order '[Event] 1' '[Event] 107' '[Event] 6'"
    expect "level $level not lost on time" "[ \"\$(log_count '[Event] 9')\" = 0 ]"
    if [ -s gerr.log ]; then
        echo "level $level: gerr.log is not empty:"; cat gerr.log; fail=1
    fi
    cd "$work" || exit 1
}

for level in ${E2E_LEVELS:-1 2 3}; do
    play_level "$level"
done
exit $fail

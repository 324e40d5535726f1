#!/usr/bin/env bash
# The start-up path in the real window: the sdl2 back end on an X server of
# its own (Xvfb), input sent as real X events with xdotool, the window
# closed by the close request a window manager sends (WM_DELETE_WINDOW).
# Passes when each screen showed, the game exits with 0 after the close, and
# the profile was written with an empty error log. Exits 77 (skipped) when
# Xvfb, xdotool, xwd or python3 is missing.
#   window_test.sh <waystone binary> <built game folder>
set -u
for tool in Xvfb xdotool xwd python3; do
    if ! command -v "$tool" > /dev/null; then
        echo "skipped: $tool is missing"
        exit 77
    fi
done
source "$(dirname "$(realpath "$0")")/e2e_common.sh"

# An X server on the first free display; it tells the number on a pipe.
mkfifo "$work/displayfd"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3> "$work/displayfd" > "$work/xvfb.log" 2>&1 &
xvfb=$!
read -r -t 30 number < "$work/displayfd" || number=""
if [ -z "$number" ]; then
    echo "skipped: Xvfb did not start"; cat "$work/xvfb.log"; kill "$xvfb" 2> /dev/null
    exit 77
fi
export DISPLAY=":$number"
game_pid=""
stop_all() {
    [ -n "$game_pid" ] && kill "$game_pid" 2> /dev/null
    kill "$xvfb" 2> /dev/null
    wait 2> /dev/null
    [ -z "${E2E_KEEP:-}" ] && rm -rf "$work"
}
trap stop_all EXIT

# In a sanitizer build: what the system libraries keep is theirs (stacks
# lost inside the sanitizer runtimes are theirs too).
export LSAN_OPTIONS="suppressions=$here/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
SDL_AUDIODRIVER=dummy "$waystone" --backend=sdl2 --seed=1 > run.out 2>&1 &
game_pid=$!

# wait_for WHAT TRIES COMMAND...: runs the command every 0.2 s until it
# succeeds; a failure after TRIES tries ends the test.
wait_for() {
    local what=$1 tries=$2 i
    shift 2
    for ((i = 0; i < tries; i++)); do
        if "$@"; then return 0; fi
        if ! kill -0 "$game_pid" 2> /dev/null; then
            echo "the game ended while waiting for $what"; cat run.out; exit 1
        fi
        sleep 0.2
    done
    echo "not reached: $what"
    exit 1
}
find_window() { window=$(xdotool search --onlyvisible --name Waystone 2> /dev/null | head -n1); [ -n "$window" ]; }
shot() { xwd -silent -id "$window" > "$work/shot.xwd" 2> /dev/null; }
at() { xdotool mousemove --window "$window" "$1" "$2"; }
click_at() { at "$1" "$2" && xdotool click 1; }

wait_for "the game window" 300 find_window
xdotool windowfocus --sync "$window" 2> /dev/null || true
# The logos and the loading are passed by clicks until the name entry shows.
pass_logos() { click_at 512 384; shot && is_name_entry "$work/shot.xwd"; }
wait_for "the name entry at start-up" 300 pass_logos
xdotool type --delay 20 Alice
xdotool key Return
wait_for "the main menu greeting the new player" 150 eval 'shot && is_main_menu "$work/shot.xwd"'
at 802 258
click_at 802 258
wait_for "the game mode dialog after Play" 150 eval 'shot && is_game_mode "$work/shot.xwd"'
click_at 304 333
click_at 422 548
wait_for "the comics after the game mode" 150 eval 'shot && is_comics "$work/shot.xwd"'

# The window manager's close request; the game ends on its own.
python3 "$here/x_close.py" "$window"
ended() { ! kill -0 "$game_pid" 2> /dev/null; }
wait_for "the end of the game after the close request" 300 ended
wait "$game_pid"
rc=$?
game_pid=""
if [ $rc -ne 0 ]; then
    echo "waystone exited with $rc"; cat run.out; fail=1
fi
check_run_files
exit $fail

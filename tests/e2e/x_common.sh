# Shared by the real-window tests, sourced after e2e_common.sh: an X server
# of its own (Xvfb), the game started on the sdl2 back end, waits on the
# window's pixels, real X input through xdotool and the close request a
# window manager sends (WM_DELETE_WINDOW). Exits 77 (skipped) when Xvfb,
# xdotool, xwd or python3 is missing or Xvfb does not start.
for tool in Xvfb xdotool xwd python3; do
    if ! command -v "$tool" > /dev/null; then
        echo "skipped: $tool is missing"
        exit 77
    fi
done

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

# start_game: the game in the current folder on the sdl2 back end, its
# output in run.out; waits for its window ($window).
start_game() {
    SDL_AUDIODRIVER=dummy "$waystone" --backend=sdl2 --seed=1 > run.out 2>&1 &
    game_pid=$!
    wait_for "the game window" 60 find_window
    xdotool windowfocus --sync "$window" 2> /dev/null || true
}

# wait_for WHAT LIMIT COMMAND...: runs the command every 0.2 s until it
# succeeds; still failing after LIMIT seconds ends the test.
wait_for() {
    local what=$1 limit=$2 end=$((SECONDS + $2))
    shift 2
    while ((SECONDS <= end)); do
        if "$@"; then return 0; fi
        if ! kill -0 "$game_pid" 2> /dev/null; then
            echo "the game ended while waiting for $what"; cat run.out; exit 1
        fi
        sleep 0.2
    done
    echo "not reached within $limit s: $what"
    exit 1
}
find_window() { window=$(xdotool search --onlyvisible --name Waystone 2> /dev/null | head -n1); [ -n "$window" ]; }
shot() { xwd -silent -id "$window" > "$work/shot.xwd" 2> /dev/null; }
# shows CHECK: the window's picture passes the check of e2e_common.sh.
shows() { shot && "$1" "$work/shot.xwd"; }
at() { xdotool mousemove --window "$window" "$1" "$2"; }
click_at() { at "$1" "$2" && xdotool click 1; }

# close_game: the window manager's close request; the game ends on its own
# with exit code 0 and has written its game log.
close_game() {
    python3 "$here/x_close.py" "$window"
    wait_for "the end of the game after the close request" 60 ended
    wait "$game_pid"
    local rc=$?
    game_pid=""
    if [ $rc -ne 0 ]; then
        echo "waystone exited with $rc"; cat run.out; fail=1
    fi
}
ended() { ! kill -0 "$game_pid" 2> /dev/null; }

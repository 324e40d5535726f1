# Shared by the real-window tests, sourced after e2e_common.sh: an X server
# of its own (Xvfb), the game started on the sdl2 back end in lock step,
# waits on the window's pixels, real X input through xdotool and the close
# request a window manager sends (WM_DELETE_WINDOW). Exits 77 (skipped)
# when Xvfb, xdotool, xwd or python3 is missing or Xvfb does not start.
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

# The game runs in lock step (README, "Lock step"): it passes only the frames
# the test lets it pass, 25 ms of game time each, and every input is sent
# while it stands and taken before its next frame (lockstep.py). The test
# sees the same game however busy the machine is. $steps is the folder of
# the lock step.
steps="$work/steps"
lockstep() { python3 "$here/lockstep.py" "$steps" "$game_pid" "$@"; }

# start_game: the game in the current folder on the sdl2 back end, its
# output in run.out, standing before its first frame; finds its window
# ($window) and gives it the focus, taken before the first frame.
start_game() {
    rm -rf "$steps"
    mkdir -p "$steps"
    echo 0 > "$steps/go"
    SDL_AUDIODRIVER=dummy "$waystone" --backend=sdl2 --seed=1 --lockstep="$steps" > run.out 2>&1 &
    game_pid=$!
    lockstep advance 0 || { cat run.out; exit 1; }
    wait_real "the game window" 60 find_window
    # The focus taken, so is the pointer's entry when the window opened
    # under it (events of a window come in order).
    lockstep focus "$window" || { cat run.out; exit 1; }
}

# wait_for WHAT LIMIT COMMAND...: runs the command, then lets the game pass
# ten frames, until it succeeds; still failing after LIMIT seconds of game
# time ends the test.
wait_for() {
    local what=$1 limit=$2 frames=0
    shift 2
    until "$@"; do
        if ((frames >= limit * 40)); then
            echo "not reached within $limit s of game time: $what"
            exit 1
        fi
        lockstep advance 10 || { echo "while waiting for $what"; cat run.out; exit 1; }
        frames=$((frames + 10))
    done
}
# wait_real WHAT LIMIT COMMAND...: runs the command every 0.2 s while the
# game stands (the window's picture may reach the X server a little late);
# still failing after LIMIT seconds ends the test.
wait_real() {
    local what=$1 limit=$2 end=$((SECONDS + $2))
    shift 2
    until "$@"; do
        if ! kill -0 "$game_pid" 2> /dev/null; then
            echo "the game ended while waiting for $what"; cat run.out; exit 1
        fi
        if ((SECONDS > end)); then
            echo "not reached within $limit s: $what"
            exit 1
        fi
        sleep 0.2
    done
}
find_window() { window=$(xdotool search --onlyvisible --name Waystone 2> /dev/null | head -n1); [ -n "$window" ]; }
shot() { xwd -silent -id "$window" > "$work/shot.xwd" 2> /dev/null; }
# shows CHECK: the window's picture passes the check of e2e_common.sh.
shows() { shot && "$1" "$work/shot.xwd"; }
# send EVENT...: one input event in the words of an input script ("click
# left X Y", "move X Y", "key ESCAPE", "text Alice"), sent as real X input
# and taken by the game before its next frame; then the game passes four
# frames (0.1 s), as a person's inputs come apart.
send() {
    lockstep input "$window" "$@" && lockstep advance 4 || { cat run.out; exit 1; }
}
at() { send move "$1" "$2"; }
click_at() { send click left "$1" "$2"; }

# close_game: the window manager's close request, taken by the game, which
# then runs free and ends on its own with exit code 0, its game log written.
close_game() {
    lockstep close "$window" || { cat run.out; exit 1; }
    wait_real "the end of the game after the close request" 120 ended
    wait "$game_pid"
    local rc=$?
    game_pid=""
    if [ $rc -ne 0 ]; then
        echo "waystone exited with $rc"; cat run.out; fail=1
    fi
}
ended() { ! kill -0 "$game_pid" 2> /dev/null; }

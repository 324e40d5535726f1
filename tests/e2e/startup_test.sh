#!/usr/bin/env bash
# Starts the built game from a fresh copy of its folder on the headless back
# end and plays a new user's way from start-up: the logos are passed, the
# loading runs, a first player's name is typed and confirmed, "Play" is
# pressed, the game mode chosen and the comics reached. Passes when the run
# ends cleanly, each screen showed, the game log was written, the players
# file and the profile are in the profile folder and the error log is empty.
#   startup_test.sh <waystone binary> <built game folder>
set -u
source "$(dirname "$(realpath "$0")")/e2e_common.sh"

cat > input.script <<'SCRIPT'
# logos and loading: a click and Escape pass each logo
1000ms  click left 512 384
2000ms  key ESCAPE
3000ms  click left 512 384
4000ms  key ESCAPE
# the name entry of the first player
8500ms  screenshot name-entry.png
9000ms  text Alice
9500ms  key RETURN
10500ms screenshot main-menu.png
# the main menu: "Play"
11000ms move 802 258
11500ms click left 802 258
14000ms screenshot game-mode.png
# the game mode asked for at the first "Play": "Normal" is chosen, "OK"
15000ms move 304 333
15500ms click left 304 333
16000ms move 422 548
16500ms click left 422 548
20000ms screenshot comics.png
SCRIPT

"$waystone" --backend=headless --seed=1 --script=input.script --frames=1400 > run.out 2>&1
rc=$?
if [ $rc -ne 0 ]; then
    echo "waystone exited with $rc"; cat run.out; fail=1
fi
# The game log traces no menu: the screens are told by their pixels.
expect "the name entry at start-up" "is_name_entry name-entry.png"
expect "the main menu greeting the new player" "is_main_menu main-menu.png"
expect "the game mode dialog after Play" "is_game_mode game-mode.png"
expect "the comics after the game mode" "is_comics comics.png"
check_run_files
exit $fail

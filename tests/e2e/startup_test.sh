#!/usr/bin/env bash
# Starts the built game from a fresh copy of its folder on the headless back
# end and plays a new user's way from start-up: the logos are passed, the
# loading runs, a first player's name is typed and confirmed, "Play" is
# pressed, the game mode chosen and the comics reached. Skipping the comics
# loads level 1; past its loading screen the level runs and is won with two
# clicks on its trees, the statistics window leads to the global map, and
# level 2 opens from its totem. Passes when the run ends cleanly, each screen
# showed, the game log holds both levels' starts and the win, the players
# file and the profile (level 2 reached) are in the profile folder and the
# error log holds no error.
#   startup_test.sh <waystone binary> <built game folder>
set -u
source "$(dirname "$(realpath "$0")")/e2e_common.sh"
use_two_tree_level1

cat > input.script <<'SCRIPT'
# logos and loading: a click and Escape pass each logo
1000ms  click left 512 384
2000ms  key ESCAPE
3000ms  click left 512 384
4000ms  key ESCAPE
# the name entry of the first player
10500ms  screenshot name-entry.png
11000ms  text Alice
11500ms  key RETURN
12500ms screenshot main-menu.png
# the main menu: "Play"
13000ms move 802 258
13500ms click left 802 258
16000ms screenshot game-mode.png
# the game mode asked for at the first "Play": "Normal" is chosen, "OK"
17000ms move 304 333
17500ms click left 304 333
18000ms move 422 548
18500ms click left 422 548
22000ms screenshot comics.png
# Escape skips the comics: level 1 loads; a key leaves its loading screen
22500ms key ESCAPE
29000ms screenshot loading.png
29500ms key SPACE
32000ms screenshot level.png
# the level: a key starts the clock, a click on each tree orders it felled
32500ms key SPACE
33000ms click left 520 340
33500ms click left 690 520
# won: the statistics window, "OK" to the global map
58000ms screenshot results.png
58500ms move 402 621
59000ms click left 402 621
62000ms screenshot map.png
# a double click on the totem of level 2 opens it
62500ms move 135 275
63000ms click left 135 275
63150ms click left 135 275
69000ms screenshot loading2.png
69500ms key SPACE
# level 2 opens with the boatman's quest: its X closes it
71000ms move 780 155
71200ms click left 780 155
72000ms screenshot level2.png
SCRIPT

"$waystone" --backend=headless --seed=1 --script=input.script --frames=2980 > run.out 2>&1
rc=$?
if [ $rc -ne 0 ]; then
    echo "waystone exited with $rc"; cat run.out; fail=1
fi
# The game log traces no menu: the screens are told by their pixels.
expect "the name entry at start-up" "is_name_entry name-entry.png"
expect "the main menu greeting the new player" "is_main_menu main-menu.png"
expect "the game mode dialog after Play" "is_game_mode game-mode.png"
expect "the comics after the game mode" "is_comics comics.png"
expect "the loading screen of level 1 after the comics" "is_level_loading loading.png"
expect "level 1 after its loading screen" "is_level_view level.png"
expect "the statistics window of the won level 1" "is_level_results results.png"
expect "the global map after the statistics window" "is_global_map map.png"
expect "the loading screen of level 2 from its totem" "is_level_loading loading2.png"
expect "level 2 after its loading screen" "is_level_view level2.png"
# In the game log: level 1 started, played, a worker sent, a resource
# taken and every task done, then level 2 started.
expect "level 1 started, played and won in the game log" \
    "log_in_order '[Event] 1' '[Event] 107' '[Event] 104' '[Event] 112' '[Event] 6' '[Event] 1'"
expect "no level lost on time" "[ \"\$(log_count '[Event] 9')\" = 0 ]"
expect "level 2 reached in the profile" \
    "grep -q '^Alice_Normal_levelMax=2.\\?$' '$work/data/Waystone/profile.ini'"
check_run_files
exit $fail

#!/usr/bin/env bash
# The start-up path in the real window: the sdl2 back end on an X server of
# its own (Xvfb) in lock step (the game's time passes with the frames the
# test lets it run, whatever the machine's load), input sent as real X
# events with xdotool, from the logos
# through the name entry, "Play", the game mode and the comics into level 1,
# which is played with clicks on its trees until the first Wood comes home;
# then the window is closed by the close request a window manager sends
# (WM_DELETE_WINDOW). Passes when each screen showed, the game exits with 0
# after the close, its game log holds the level's start, a worker sent and a
# resource taken, and the profile was written with no error in the error
# log. Exits 77 (skipped) when Xvfb, xdotool, xwd or python3 is missing.
#   window_test.sh <waystone binary> <built game folder>
set -u
source "$(dirname "$(realpath "$0")")/e2e_common.sh"
use_two_tree_level1
source "$here/x_common.sh"

start_game
# The logos and the loading are passed by clicks until the name entry shows.
pass_logos() { click_at 512 384; shows is_name_entry; }
wait_for "the name entry at start-up" 60 pass_logos
send text Alice
send key RETURN
wait_for "the main menu greeting the new player" 60 shows is_main_menu
at 802 258
click_at 802 258
wait_for "the game mode dialog after Play" 60 shows is_game_mode
click_at 304 333
click_at 422 548
wait_for "the comics after the game mode" 60 shows is_comics

# Escape skips the comics (once the page is shown: it is sent again while
# the comics stay) and level 1 loads; a key leaves its loading screen.
skip_comics() {
    if shows is_comics; then send key ESCAPE; fi
    shows is_level_loading
}
wait_for "the loading screen of level 1 after the comics" 60 skip_comics
send key SPACE
wait_for "level 1 after its loading screen" 60 shows is_level_view
# A key starts the clock, a click on each tree orders it felled; the Wood
# counter of the resource panel changes when the first Wood comes home.
wood=(545 724 580 748)
shot
start_wood=$("${pixel[@]}" "$work/shot.xwd" --digest "${wood[@]}")
send key SPACE
click_at 520 340
click_at 690 520
wood_changed() {
    shot && [ "$("${pixel[@]}" "$work/shot.xwd" --digest "${wood[@]}")" != "$start_wood" ]
}
wait_for "the first Wood at home" 120 wood_changed

close_game
# The game log is written whole at the end.
expect "level 1 started and played in the game log" "log_in_order '[Event] 1' '[Event] 107'"
# A worker sent out of the barn (104), then a heap taken (112) and a
# resource added to the store (109), in either order.
expect "a worker sent out and a heap taken in the game log" \
    "log_in_order '[Event] 107' '[Event] 104' '[Event] 112'"
expect "a worker sent out and a resource stored in the game log" \
    "log_in_order '[Event] 107' '[Event] 104' '[Event] 109'"
check_run_files
exit $fail

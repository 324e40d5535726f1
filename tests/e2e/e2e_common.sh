# Shared by the end-to-end tests, sourced with the waystone binary and the
# built game folder as $1 and $2: a fresh copy of the game folder with a
# home and a profile folder of its own, the game log switched on, and the
# checks on screens, the error log and the profile.
here=$(dirname "$(realpath "${BASH_SOURCE[0]}")")
waystone=$(realpath "$1")
game=$(realpath "$2")

work=$(mktemp -d)
if [ -n "${E2E_KEEP:-}" ]; then
    echo "kept in $work"
else
    trap 'rm -rf "$work"' EXIT
fi
cp -r "$game" "$work/game"
mkdir -p "$work/home" "$work/data"
cd "$work/game" || exit 1
export HOME="$work/home" XDG_DATA_HOME="$work/data"

# use_two_tree_level1: level 1 becomes the short one of two trees that the
# scripts of the start-up tests win with two clicks (the campaign's first
# level teaches more than that): its files replace level 1's and the pack is
# built again.
use_two_tree_level1() {
    local fixture="$here/level1_two_trees" tools
    tools=$(dirname "$waystone")
    cp "$fixture"/{map.ini,balance.ini,task.ini,sounds.ini} data/maps/1/
    "$tools/mapc" build data/maps/1/map.ini "$fixture/grid.png" "$fixture/fog.png" \
        data/maps/1/map.bin --game . > /dev/null || exit 1
    if [ -f data.pak ]; then
        "$tools/pack" build data data.pak --prefix data/ > /dev/null || exit 1
    fi
}

# The game log on; nothing that skips a menu.
printf '\xef\xbb\xbf[main]\nGame_Log_On_Playback=1\n' > data/test.ini

fail=0
pixel=(python3 "$here/png_pixel.py")
bright() { # FILE X0 Y0 X1 Y1: white pixels in the box, 0 without the file
    [ -s "$1" ] && "${pixel[@]}" "$1" --bright "$2" "$3" "$4" "$5" 2>/dev/null || echo 0
}
expect() { # WHAT CONDITION
    if ! eval "$2"; then echo "not reached: $1"; fail=1; fi
}

# Boxes of the screens, in client pixels.
welcome=(200 40 380 70) # "Welcome, <name>" of the main menu
mode=(300 200 724 236)  # the title of the game mode dialog
entry=(420 290 600 316) # "Enter your name:" of the name entry
is_name_entry() { [ "$(bright "$1" "${entry[@]}")" -ge 50 ] && [ "$(bright "$1" "${welcome[@]}")" -lt 20 ]; }
is_main_menu() {
    [ "$(bright "$1" "${welcome[@]}")" -ge 50 ] && [ "$(bright "$1" "${entry[@]}")" -lt 20 ] &&
        [ "$(bright "$1" "${mode[@]}")" -lt 20 ]
}
is_game_mode() { [ "$(bright "$1" "${mode[@]}")" -ge 500 ]; }
# The first comics page: the sky at the top, the meadow at the bottom.
is_comics() {
    local sr sg sb gr gg gb
    read -r sr sg sb < <("${pixel[@]}" "$1" 900 30 2>/dev/null || echo 0 0 0)
    read -r gr gg gb < <("${pixel[@]}" "$1" 100 700 2>/dev/null || echo 0 0 0)
    [ "$sb" -gt $((sr + 60)) ] && [ "$gg" -gt $((gr + 40)) ]
}

# check_error_log [WHO]: the error log holds no error. Its header and the
# engine's diagnostics are none: an ini file that is not there (a new
# player's profile, the scores of a level not played before) and the
# pictures still held at exit.
check_error_log() {
    local errors
    errors=$(grep -v -e '^Quorvane error log, build of ' -e '^-* Run data: .* -*$' \
        -e ' -> Cannot load ini from file (.*)$' -e ' -> CBaseCounterManager: ' \
        gerr.log 2> /dev/null)
    if [ -n "$errors" ]; then
        echo "${1:+$1: }errors in gerr.log:"; echo "$errors"; fail=1
    fi
}

# The error log, the game log, the players file and the new player's profile.
check_run_files() {
    check_error_log
    expect "the game log log.txt written" "[ -s log.txt ]"
    local profile="$work/data/Waystone"
    expect "the players file naming Alice" "grep -q '^player1=Alice' '$profile/profgame.ini' 2>/dev/null"
    expect "the players file with one player" "grep -q '^amount=1' '$profile/profgame.ini' 2>/dev/null"
    expect "the profile of Alice" "grep -qF '[Alice]' '$profile/profile.ini' 2>/dev/null"
}

# The way on from the comics: the level loading screen, the level view, the
# statistics window of a won level and the global map, in client pixels.
press=(390 684 640 708)    # "Press any key to continue" of the loading screen
caption=(480 8 545 30)     # "Level N" over the level view
menu_button=(935 15 985 35) # "Menu" of the level view
results=(390 125 635 165)  # "Level results" of the statistics window
results_ok=(380 610 425 634)      # its "OK"
results_again=(570 610 675 634)   # its "Play again"
map_play=(470 712 556 750) # "Play" of the global map
rgb() { "${pixel[@]}" "$1" "$2" "$3" 2> /dev/null || echo 0 0 0; }
is_level_loading() {
    local r g b
    read -r r g b < <(rgb "$1" 512 384)
    [ "$(bright "$1" "${press[@]}")" -ge 300 ] && [ $((r + g + b)) -lt 60 ]
}
is_level_view() {
    [ "$(bright "$1" "${caption[@]}")" -ge 50 ] &&
        [ "$(bright "$1" "${menu_button[@]}")" -ge 50 ] &&
        [ "$(bright "$1" "${results[@]}")" -lt 500 ]
}
# The statistics window: its title and its two buttons' words.
is_level_results() {
    [ "$(bright "$1" "${results[@]}")" -ge 1500 ] &&
        [ "$(bright "$1" "${results_ok[@]}")" -ge 50 ] &&
        [ "$(bright "$1" "${results_again[@]}")" -ge 150 ]
}
# The map of the four lands under its "Play".
is_global_map() {
    local r g b
    # The east's green valley in the south-west of the map, clear of its
    # road and totems.
    read -r r g b < <(rgb "$1" 120 430)
    [ "$(bright "$1" "${map_play[@]}")" -ge 400 ] && [ "$g" -gt $((r + 25)) ] &&
        [ "$g" -gt $((b + 60)) ] && [ "$(bright "$1" "${results[@]}")" -lt 100 ]
}

# The game log, written whole when the game ends: how often a line stands in
# it, and whether the lines of a list follow one another in that order.
log_count() { grep -cxF -- "$1" log.txt 2> /dev/null || true; }
log_in_order() {
    awk -v list="$(printf '%s\n' "$@")" 'BEGIN { n = split(list, want, "\n"); i = 1 }
        i <= n && $0 == want[i] { i++ } END { exit i <= n }' log.txt 2> /dev/null
}

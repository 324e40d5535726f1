#!/usr/bin/env bash
# Replays scripted playthroughs headless and compares each game log with the
# golden log beside its script.
#
#   run.sh WAYSTONE GAMEDIR NAME...     replay and compare (a diff on failure)
#   PLAYTHROUGH_RECORD=1 run.sh ...     write each game log as the new golden.log
#
# Every playthrough runs in a fresh copy of the built game folder with its own
# HOME and XDG_DATA_HOME, so no profile of an earlier run leaks in (a
# playthrough's own "home" folder, when it has one, is copied there). The game
# log holds only game state (object ids, events, actions, random draws): it is
# compared whole, line by line.
#
# A script's `screenshot screens/FILE.png` lines write into a "screens" folder
# of the run; when the playthrough keeps reference pictures in its own
# "screens" folder, every screenshot must match its reference pixel for pixel
# (size, format and pixel hash as imgcheck, beside WAYSTONE, reads them), and
# neither side may hold a picture the other lacks. Recording replaces the
# references with the run's screenshots.
set -euo pipefail

if [ $# -lt 3 ]; then
  echo "usage: $0 WAYSTONE GAMEDIR NAME..." >&2
  exit 2
fi
waystone=$(realpath "$1")
gamedir=$(realpath "$2")
shift 2
here=$(cd "$(dirname "$0")" && pwd)
imgcheck="$(dirname "$waystone")/imgcheck"

# compare_screens SRC RUN: the run's screenshots against the references; one
# line per difference on standard error, exit status 1 on any.
compare_screens() {
  local ref="$1/screens" got="$2/screens" bad=0 name
  local names
  names=$( (cd "$ref" 2>/dev/null && ls -- *.png 2>/dev/null; cd "$got" 2>/dev/null && ls -- *.png 2>/dev/null) | sort -u)
  [ -n "$names" ] || return 0
  if [ ! -x "$imgcheck" ]; then
    echo "  no imgcheck at $imgcheck to compare the screenshots" >&2
    return 1
  fi
  for name in $names; do
    if [ ! -f "$ref/$name" ]; then
      echo "  screens/$name: taken by the run but has no reference" >&2
      bad=1
    elif [ ! -f "$got/$name" ]; then
      echo "  screens/$name: has a reference but the run did not take it" >&2
      bad=1
    else
      local want have
      want=$("$imgcheck" "$ref/$name" | cut -d' ' -f2-)
      have=$("$imgcheck" "$got/$name" | cut -d' ' -f2-)
      if [ -z "$want" ] || [ -z "$have" ]; then
        echo "  screens/$name: imgcheck cannot read the reference or the screenshot" >&2
        bad=1
      elif [ "$want" != "$have" ]; then
        echo "  screens/$name: the pixels differ (reference $want, run $have)" >&2
        bad=1
      fi
    fi
  done
  return $bad
}

failed=0
passed=0
recorded=0
for name in "$@"; do
  src="$here/$name"
  if [ ! -f "$src/input.script" ]; then
    echo "$name: no input.script in $src" >&2
    failed=$((failed + 1))
    continue
  fi
  work=$(mktemp -d "${TMPDIR:-/tmp}/playthrough-$name.XXXXXX")
  cp -r "$gamedir" "$work/game"
  mkdir -p "$work/home" "$work/game/data" "$work/game/screens"
  if [ -f "$src/test.ini" ]; then
    cp "$src/test.ini" "$work/game/data/test.ini"
  fi
  # A playthrough that starts from a saved player keeps the player's files
  # (the profile and the player list as the game writes them) in "home".
  if [ -d "$src/home" ]; then
    cp -r "$src/home/." "$work/home/"
  fi
  rc=0
  # The time limit only guards against a hang: a dark level draws its dark
  # over the whole screen every frame, which the sanitizer tree does slowly.
  (cd "$work/game" && HOME="$work/home" XDG_DATA_HOME="$work/home" \
    XDG_RUNTIME_DIR="$work/home" timeout 1100 "$waystone" --backend=headless \
    --seed=1 --script="$src/input.script" >"$work/stdout" 2>"$work/stderr") || rc=$?
  if [ $rc -ne 0 ] || [ ! -f "$work/game/log.txt" ]; then
    echo "$name: FAILED, the game exited with $rc (run folder $work)" >&2
    cat "$work/stderr" >&2
    failed=$((failed + 1))
    continue
  fi
  if [ "${PLAYTHROUGH_RECORD:-0}" = 1 ]; then
    cp "$work/game/log.txt" "$src/golden.log"
    shots=$(find "$work/game/screens" -maxdepth 1 -name '*.png' | wc -l)
    if [ "$shots" -gt 0 ] || [ -d "$src/screens" ]; then
      rm -rf "$src/screens"
      if [ "$shots" -gt 0 ]; then
        cp -r "$work/game/screens" "$src/screens"
      fi
    fi
    echo "$name: recorded $(wc -l <"$src/golden.log") lines, $shots screenshots"
    recorded=$((recorded + 1))
    rm -rf "$work"
    continue
  fi
  if [ ! -f "$src/golden.log" ]; then
    echo "$name: FAILED, no golden.log (record it with PLAYTHROUGH_RECORD=1)" >&2
    failed=$((failed + 1))
    continue
  fi
  ok=1
  if ! diff -u "$src/golden.log" "$work/game/log.txt" >"$work/log.diff"; then
    echo "$name: FAILED, the game log differs from golden.log (run folder $work):" >&2
    head -60 "$work/log.diff" >&2
    ok=0
  fi
  if ! compare_screens "$src" "$work/game" 2>"$work/screens.diff"; then
    echo "$name: FAILED, the screenshots differ from the references (run folder $work):" >&2
    cat "$work/screens.diff" >&2
    ok=0
  fi
  if [ $ok = 1 ]; then
    echo "$name: passed"
    passed=$((passed + 1))
    rm -rf "$work"
  else
    failed=$((failed + 1))
  fi
done
if [ "${PLAYTHROUGH_RECORD:-0}" = 1 ]; then
  echo "$recorded recorded, $failed not"
else
  echo "$passed passed, $failed failed"
fi
[ $failed -eq 0 ]

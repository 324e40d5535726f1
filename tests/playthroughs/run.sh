#!/usr/bin/env bash
# Replays scripted playthroughs headless and compares each game log with the
# golden log beside its script.
#
#   run.sh WAYSTONE GAMEDIR NAME...     replay and compare (a diff on failure)
#   PLAYTHROUGH_RECORD=1 run.sh ...     write each game log as the new golden.log
#
# Every playthrough runs in a fresh copy of the built game folder with its own
# HOME and XDG_DATA_HOME, so no profile of an earlier run leaks in. The game
# log holds only game state (object ids, events, actions, random draws): it is
# compared whole, line by line.
set -euo pipefail

if [ $# -lt 3 ]; then
  echo "usage: $0 WAYSTONE GAMEDIR NAME..." >&2
  exit 2
fi
waystone=$(realpath "$1")
gamedir=$(realpath "$2")
shift 2
here=$(cd "$(dirname "$0")" && pwd)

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
  mkdir -p "$work/home" "$work/game/data"
  if [ -f "$src/test.ini" ]; then
    cp "$src/test.ini" "$work/game/data/test.ini"
  fi
  rc=0
  (cd "$work/game" && HOME="$work/home" XDG_DATA_HOME="$work/home" \
    XDG_RUNTIME_DIR="$work/home" timeout 300 "$waystone" --backend=headless \
    --seed=1 --script="$src/input.script" >"$work/stdout" 2>"$work/stderr") || rc=$?
  if [ $rc -ne 0 ] || [ ! -f "$work/game/log.txt" ]; then
    echo "$name: FAILED, the game exited with $rc (run folder $work)" >&2
    cat "$work/stderr" >&2
    failed=$((failed + 1))
    continue
  fi
  if [ "${PLAYTHROUGH_RECORD:-0}" = 1 ]; then
    cp "$work/game/log.txt" "$src/golden.log"
    echo "$name: recorded $(wc -l <"$src/golden.log") lines"
    recorded=$((recorded + 1))
    rm -rf "$work"
    continue
  fi
  if [ ! -f "$src/golden.log" ]; then
    echo "$name: FAILED, no golden.log (record it with PLAYTHROUGH_RECORD=1)" >&2
    failed=$((failed + 1))
    continue
  fi
  if diff -u "$src/golden.log" "$work/game/log.txt" >"$work/log.diff"; then
    echo "$name: passed"
    passed=$((passed + 1))
    rm -rf "$work"
  else
    echo "$name: FAILED, the game log differs from golden.log (run folder $work):" >&2
    head -60 "$work/log.diff" >&2
    failed=$((failed + 1))
  fi
done
if [ "${PLAYTHROUGH_RECORD:-0}" = 1 ]; then
  echo "$recorded recorded, $failed not"
else
  echo "$passed passed, $failed failed"
fi
[ $failed -eq 0 ]

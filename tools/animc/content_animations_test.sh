#!/usr/bin/env bash
# Checks the animation table of the content build: it dumps, holds the
# animations of the "always" group, and every picture (and alpha picture) it
# names exists in the game folder.
set -euo pipefail
animc=$1
game=$2
table="$game/data/animations.bin"
test -f "$table" || { echo "no $table: build the content first"; exit 1; }
dump=$("$animc" dump "$table")
grep -q '^group=always$' <<<"$dump"
missing=0
while IFS= read -r line; do
  case "$line" in
    path=*|alpha=?*)
      file="$game/${line#*=}"
      if [[ ! -f "$file" ]]; then echo "missing picture: ${line#*=}"; missing=1; fi
      ;;
  esac
done <<<"$dump"
exit $missing

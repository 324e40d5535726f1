#!/usr/bin/env bash
# Checks the content build's pack against the game folder it was made from:
# `pack list` must give every file under data/ with its size, nothing more.
set -euo pipefail
pack=$1
game=$2
pak=$3
[[ -f "$game/$pak" ]] || { echo "no pack $game/$pak: build the content target"; exit 1; }
expected=$(cd "$game" && find data -type f -printf '%p %s\n' | LC_ALL=C sort)
got=$("$pack" list "$game/$pak" | LC_ALL=C sort)
if [[ "$got" != "$expected" ]]; then
  echo "pack lists:"; echo "$got"; echo "data/ holds:"; echo "$expected"; exit 1
fi
echo "content pack: $(wc -l <<<"$got") entries, ok"

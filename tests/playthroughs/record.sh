#!/usr/bin/env bash
# Re-records the golden logs (and the reference screenshots in "screens/") of
# the named playthroughs (all of them without a name) from the game built in
# BUILD (default build/).
#   tests/playthroughs/record.sh [--build=DIR] [NAME...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build="$here/../../build"
if [ $# -gt 0 ] && [[ "$1" == --build=* ]]; then
  build="${1#--build=}"
  shift
fi
if [ $# -eq 0 ]; then
  set -- $(cd "$here" && for d in */input.script; do dirname "$d"; done)
fi
PLAYTHROUGH_RECORD=1 exec bash "$here/run.sh" "$build/bin/waystone" "$build/game" "$@"

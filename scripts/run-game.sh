#!/usr/bin/env bash
# Builds the game and its content (build/) and starts it from the game folder
# of the build, build/game/. Arguments are passed to the game.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$root/scripts/setup.sh"

cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build" -j "$(nproc 2>/dev/null || echo 4)"

game="$root/build/bin/waystone"
cd "$root/build/game"
exec "$game" "$@"

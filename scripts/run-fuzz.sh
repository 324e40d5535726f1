#!/usr/bin/env bash
# Runs every fuzz target of a fuzz tree for a bounded time, in parallel, each
# from its seed corpus in tests/fuzz/corpus/<name>. Fails when any target
# finds a crash; prints one line per target and the failing output.
set -uo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
dir=$(cd "$1" && pwd)
seconds=${2:-30}
jobs=$(nproc 2>/dev/null || echo 4)

shopt -s nullglob
targets=("$dir"/bin/fuzz_*)
if [[ ${#targets[@]} -eq 0 ]]; then
  echo "fuzz: no fuzz targets built yet"
  exit 0
fi

work="$dir/fuzz-run"
rm -rf "$work"
mkdir -p "$work"

run_one() {
  local exe=$1 name corpus out
  name=$(basename "$exe")
  name=${name#fuzz_}
  corpus="$work/$name-corpus"
  mkdir -p "$corpus"
  if [[ -d "$root/tests/fuzz/corpus/$name" ]]; then
    cp -r "$root/tests/fuzz/corpus/$name/." "$corpus/"
  fi
  out="$work/$name.log"
  # Each target runs in its own folder, so files it writes stay there.
  mkdir -p "$work/$name-cwd"
  if (cd "$work/$name-cwd" && XDG_DATA_HOME="$work/$name-cwd" TMPDIR="$work/$name-cwd" \
      "$exe" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -artifact_prefix="$work/$name-" "$corpus") >"$out" 2>&1; then
    echo "fuzz $name: clean ($(grep -c . "$corpus"/* 2>/dev/null | wc -l) inputs in corpus)"
    return 0
  fi
  echo "fuzz $name: FAILED"
  tail -n 60 "$out"
  return 1
}
export -f run_one
export root work seconds

printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one "$@"' _ {}

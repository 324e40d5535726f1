#!/usr/bin/env bash
# Runs every fuzz target of a fuzz tree (bin/fuzz_*), one process per target
# and several targets at a time, each from its corpus in
# tests/fuzz/corpus/<name>/ (a target without one starts from nothing).
#
#   run-fuzz.sh FUZZTREE                 the fixed run of the test command
#   run-fuzz.sh FUZZTREE --runs=N        the fixed run with N new inputs
#   run-fuzz.sh FUZZTREE --time=SECONDS  exploration by hand for that long
#
# The fixed run replays the whole corpus of each target, then tries a fixed
# number of new inputs from a fixed seed, so the same commit gives the same
# answer on every run. An exploration run has no such promise: it is for
# finding new faults. Either way a target fails on a crash, a leak, a hang,
# any sanitizer report (undefined behaviour included) or an input that takes
# more memory than the limits below; the script prints
# the failing output and where the input was kept, and exits 1.
set -uo pipefail

usage() {
  echo "usage: run-fuzz.sh FUZZTREE [--runs=N | --time=SECONDS]" >&2
  exit 2
}

[[ $# -ge 1 ]] || usage
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
dir=$(cd "$1" 2>/dev/null && pwd) || { echo "fuzz: no folder $1" >&2; exit 2; }
shift
runs=${QV_FUZZ_RUNS:-8000}
seconds=
for arg in "$@"; do
  case $arg in
    --runs=*) runs=${arg#--runs=} ;;
    --time=*) seconds=${arg#--time=} ;;
    *) usage ;;
  esac
done
[[ $runs =~ ^[0-9]+$ ]] || usage
[[ -z $seconds || $seconds =~ ^[0-9]+$ ]] || usage

# Memory limits: one allocation may not exceed malloc_limit (a decoder's
# largest legitimate picture is 256 MB), the whole process not rss_limit
# (AddressSanitizer's own overhead included).
limits=(-rss_limit_mb=1536 -malloc_limit_mb=512 -timeout=60 -print_final_stats=1)
if [[ -n $seconds ]]; then
  mode=(-max_total_time="$seconds")
  what="exploring for ${seconds} s"
else
  mode=(-runs="$runs" -seed=1 -reload=0)
  what="corpus and ${runs} new inputs, seed 1"
fi

shopt -s nullglob
targets=("$dir"/bin/fuzz_*)
if [[ ${#targets[@]} -eq 0 ]]; then
  echo "fuzz: no fuzz targets built yet"
  exit 0
fi

# Without address randomisation the compared values that steer the
# mutations (pointers among them) are the same on every run.
fixed_addresses=()
if setarch "$(uname -m)" -R true 2>/dev/null; then
  fixed_addresses=(setarch "$(uname -m)" -R)
fi

jobs=$(nproc 2>/dev/null || echo 4)
[[ $jobs -gt 8 ]] && jobs=8
work="$dir/fuzz-run"
rm -rf "$work"
mkdir -p "$work"

# A target whose every input builds a whole screen of the game runs 2000
# inputs where the others run 8000, so that it does not hold up the step.
declare -A slow_share=([screens]=4)

run_one() {
  local exe=$1 name corpus out inputs what_here=$what
  name=$(basename "$exe")
  name=${name#fuzz_}
  if [[ -n ${slow_share[$name]:-} && ${mode[0]} == -runs=* ]]; then
    mode[0]=-runs=$(( ${mode[0]#-runs=} / ${slow_share[$name]} ))
    what_here="corpus and ${mode[0]#-runs=} new inputs, seed 1"
  fi
  # New inputs go into a copy; the corpus of the tree is only read.
  corpus="$work/$name-corpus"
  mkdir -p "$corpus"
  if [[ -d "$root/tests/fuzz/corpus/$name" ]]; then
    cp -r "$root/tests/fuzz/corpus/$name/." "$corpus/"
  fi
  inputs=$(find "$corpus" -type f | wc -l)
  out="$work/$name.log"
  # Each target runs in its own folder, so files it writes stay there.
  mkdir -p "$work/$name-cwd"
  # Any sanitizer report fails the target, even one that let the process
  # exit 0 (a library built without the fatal flags).
  if (cd "$work/$name-cwd" && XDG_DATA_HOME="$work/$name-cwd" TMPDIR="$work/$name-cwd" \
      UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
      "${fixed_addresses[@]}" "$exe" "${mode[@]}" "${limits[@]}" -artifact_prefix="$work/$name-" "$corpus") \
      >"$out" 2>&1 && ! grep -q -E 'runtime error:|ERROR: (Address|Leak|UndefinedBehavior)Sanitizer' "$out"; then
    echo "fuzz $name: clean ($inputs corpus inputs, $what_here)"
    return 0
  fi
  echo "fuzz $name: FAILED ($what_here)"
  tail -n 60 "$out"
  local kept
  for kept in "$work/$name-"crash-* "$work/$name-"leak-* "$work/$name-"timeout-* \
      "$work/$name-"oom-* "$work/$name-"slow-unit-*; do
    [[ -f $kept ]] || continue
    echo "fuzz $name: the input is $kept; once the fault is fixed, add it to" \
      "tests/fuzz/corpus/$name/ so that every later run replays it"
  done
  return 1
}
export -f run_one
export root work what
export slow_share_text="$(declare -p slow_share)"
export mode_text="${mode[*]}" limits_text="${limits[*]}" fixed_text="${fixed_addresses[*]}"

# The arrays do not cross into the sub-shells; pass them as words.
run_with_words() {
  local -a mode limits fixed_addresses
  read -r -a mode <<<"$mode_text"
  read -r -a limits <<<"$limits_text"
  read -r -a fixed_addresses <<<"$fixed_text"
  eval "$slow_share_text"
  run_one "$1"
}
export -f run_with_words

if ! printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run_with_words "$@"' _ {}; then
  exit 1
fi

#!/usr/bin/env bash
# Builds and runs every test: a normal tree (build/, RelWithDebInfo) and an
# AddressSanitizer + UndefinedBehaviorSanitizer tree (build-asan/), the sound
# thread's stress test under ThreadSanitizer (build-tsan/), then the fuzz
# targets in a clang tree (build-fuzz/) when clang is there: each replays its
# corpus and tries a fixed number of new inputs from a fixed seed, so the same
# commit gives the same answer on every run.
# Exits non-zero on any failure.
set -uo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$root/scripts/setup.sh" || exit 1

jobs=$(nproc 2>/dev/null || echo 4)
status=0

configure_and_build() {
  local dir=$1 target=$2
  shift 2
  mkdir -p "$dir"
  cmake -S "$root" -B "$dir" -G Ninja -DQV_WERROR=ON "$@" >"$dir/configure.log" 2>&1 ||
    { cat "$dir/configure.log"; return 1; }
  cmake --build "$dir" -j "$jobs" --target "$target"
}

run_ctest() {
  local dir=$1
  echo "== ctest in ${dir#$root/}"
  ctest --test-dir "$dir" -j "$jobs" --output-on-failure --timeout 600
}

mkdir -p "$root/build" "$root/build-asan"

echo "== build: normal tree (RelWithDebInfo)"
if configure_and_build "$root/build" all -DCMAKE_BUILD_TYPE=RelWithDebInfo; then
  run_ctest "$root/build" || status=1
else
  echo "test: the normal tree did not build" >&2
  status=1
fi

echo "== build: sanitizer tree (AddressSanitizer + UndefinedBehaviorSanitizer)"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
if configure_and_build "$root/build-asan" all -DCMAKE_BUILD_TYPE=Debug -DQV_SANITIZE=ON \
    -DQV_BUILD_BENCH=OFF; then
  run_ctest "$root/build-asan" || status=1
else
  echo "test: the sanitizer tree did not build" >&2
  status=1
fi

echo "== ThreadSanitizer: the sound thread against the main thread"
bash "$root/scripts/run-tsan.sh" "$root/build-tsan" || status=1

if command -v clang++ >/dev/null 2>&1; then
  echo "== fuzz targets (corpus and fixed new inputs, clang with AddressSanitizer)"
  mkdir -p "$root/build-fuzz"
  if configure_and_build "$root/build-fuzz" fuzz_targets -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_FUZZ=ON \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++; then
    bash "$root/scripts/run-fuzz.sh" "$root/build-fuzz" || status=1
  else
    echo "test: the fuzz tree did not build" >&2
    status=1
  fi
else
  echo "== fuzz targets skipped: clang is not installed"
fi

if [[ $status -ne 0 ]]; then
  echo "test: FAILED" >&2
else
  echo "test: all passed"
fi
exit $status

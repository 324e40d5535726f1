#!/usr/bin/env bash
# Runs the sound thread stress test under ThreadSanitizer: a small tree
# (default build-tsan/, or the folder given) built with -fsanitize=thread for
# the sound library's test program only, then that one test. Fails on any
# race report or test failure.
set -uo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
dir=${1:-$root/build-tsan}
jobs=${QV_JOBS:-$(nproc 2>/dev/null || echo 4)}
mkdir -p "$dir"

cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_WERROR=ON \
  -DQV_BUILD_BENCH=OFF \
  "-DCMAKE_C_FLAGS=-fsanitize=thread -fno-omit-frame-pointer" \
  "-DCMAKE_CXX_FLAGS=-fsanitize=thread -fno-omit-frame-pointer" \
  "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread" >"$dir/tsan.configure.log" 2>&1 ||
  { cat "$dir/tsan.configure.log"; exit 1; }
cmake --build "$dir" -j "$jobs" --target test_engine_sound || exit 1

export TSAN_OPTIONS="halt_on_error=1 exitcode=66 second_deadlock_stack=1 ${TSAN_OPTIONS:-}"
# ThreadSanitizer needs a fixed memory layout; some kernels randomise too much.
runner=()
if command -v setarch >/dev/null 2>&1 && setarch "$(uname -m)" -R true 2>/dev/null; then
  runner=(setarch "$(uname -m)" -R)
fi
"${runner[@]}" "$dir/bin/test_engine_sound" --gtest_filter='SoundThreadStress.*'
status=$?
if [[ $status -ne 0 ]]; then
  echo "tsan: sound thread stress test failed ($status)"
  exit 1
fi
echo "tsan: sound thread stress test passed"

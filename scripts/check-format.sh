#!/usr/bin/env bash
# Fails when a C++ source of the project does not follow .clang-format.
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
fmt=$(command -v clang-format || true)
if [[ -z "$fmt" ]]; then
  echo "check-format: clang-format is not installed; skipped"
  exit 0
fi
mapfile -t files < <(git ls-files -co --exclude-standard -- '*.cpp' '*.h' 2>/dev/null ||
  find engine game tools tests bench -name '*.cpp' -o -name '*.h')
[[ ${#files[@]} -eq 0 ]] && exit 0
"$fmt" --dry-run --Werror "${files[@]}"

#!/usr/bin/env bash
# Checks the pack tool: a folder packed in both versions lists back with the
# names and sizes it holds, and a damaged pack makes the listing fail.
set -euo pipefail
pack=$1
dir=$2
rm -rf "$dir"
mkdir -p "$dir/in/Menu/sub" "$dir/out"
cd "$dir"
printf 'abc' >in/a.ini
printf '' >in/empty.bin
printf '0123456789' >in/Menu/sub/Deep.TXT
expected=$'data/Menu/sub/Deep.TXT 10\ndata/a.ini 3\ndata/empty.bin 0'
for version in 1 2; do
  "$pack" build in "out/v$version.pak" --version "$version" --prefix data/
  got=$("$pack" list "out/v$version.pak")
  if [[ "$got" != "$expected" ]]; then
    echo "version $version lists:"; echo "$got"; exit 1
  fi
done
# Version 2 pads the odd offset after "data/a.ini"'s zero: the packs differ.
if cmp -s out/v1.pak out/v2.pak; then echo "version 2 wrote no pad bytes"; exit 1; fi
# The default is version 2.
"$pack" build in out/default.pak --prefix data/
cmp out/default.pak out/v2.pak
# A truncated pack lists what comes before the damage and fails.
head -c 20 out/v2.pak >out/cut.pak
if "$pack" list out/cut.pak >out/cut.txt 2>out/cut.err; then echo "a damaged pack listed as sound"; exit 1; fi
grep -q "damaged" out/cut.err
# Wrong use and missing files fail.
if "$pack" list out/missing.pak 2>/dev/null; then exit 1; fi
if "$pack" build in out/x.pak --version 3 2>/dev/null; then exit 1; fi
if "$pack" build missing out/x.pak 2>/dev/null; then exit 1; fi
echo "pack tool: ok"

#!/usr/bin/env bash
# Checks the zfile tool: pack and unpack give back the bytes; a broken file
# makes unpack fail with a message.
set -euo pipefail
zfile=$1
dir=$2
rm -rf "$dir"
mkdir -p "$dir"
cd "$dir"
head -c 100000 /dev/urandom >in.bin
printf '' >empty.bin
for f in in.bin empty.bin; do
  "$zfile" pack "$f" "$f.z"
  "$zfile" unpack "$f.z" >"$f.back"
  cmp "$f" "$f.back"
done
# Bytes 8 to 15 state the size in decimal digits.
[[ "$(head -c 16 in.bin.z | tail -c 8)" == "00100000" ]]
head -c 1000 in.bin.z >cut.z
if "$zfile" unpack cut.z >/dev/null 2>err.txt; then echo "a cut file unpacked"; exit 1; fi
grep -q "broken" err.txt
printf 'short' >short.z
if "$zfile" unpack short.z >/dev/null 2>/dev/null; then exit 1; fi
if "$zfile" unpack missing.z 2>/dev/null; then exit 1; fi
echo "zfile tool: ok"

#!/usr/bin/env bash
# Checks mapc: a source builds, dumps to a source and pictures that build to
# the same bytes and dump to the same text; the empty map has its size;
# faulty sources and cut maps are refused with file, section and key, and
# leave nothing written.
set -euo pipefail
mapc=$1
data=$2
dir=$3
animc=$(dirname "$mapc")/animc
rm -rf "$dir"
mkdir -p "$dir"
cd "$dir"
"$animc" compile "$data/../../../content/animations.ini" anims.bin >/dev/null
A=(--anims anims.bin)

"$mapc" build "$data/map.ini" "$data/grid.png" "$data/fog.png" first.bin "${A[@]}" >/dev/null
"$mapc" dump first.bin first.ini grid.png fog.png "${A[@]}" >/dev/null
"$mapc" build first.ini grid.png fog.png second.bin "${A[@]}" >/dev/null
cmp first.bin second.bin
"$mapc" dump second.bin second.ini grid2.png fog2.png "${A[@]}" >/dev/null
cmp first.ini second.ini
cmp grid.png grid2.png
cmp fog.png fog2.png
tr -d '\r' <first.ini >first.txt
grep -q '^anim3=ui_spinner$' first.txt
grep -q '^childScript=data/buildings/icons.ini$' first.txt
grep -q '^isObstacle=1$' first.txt

"$mapc" empty empty.bin >/dev/null
test "$(stat -c %s empty.bin)" -eq 96624

# A refused source names file, section and key and writes nothing, also
# over an existing output.
refuse() { # name, expected text, source text
  printf '%b' "$3" >"$1.ini"
  cp empty.bin "$1.bin"
  if "$mapc" build "$1.ini" grid.png fog.png "$1.bin" "${A[@]}" 2>"$1.err"; then
    echo "$1: a faulty source was compiled"; exit 1
  fi
  grep -q -- "$2" "$1.err" || { echo "$1: unexpected message:"; cat "$1.err"; exit 1; }
  cmp empty.bin "$1.bin"
  test ! -e "$1.bin.part"
}
refuse unbuilt '\[Crab1\] type: the class Map::cCrab' '[Crab1]\ntype=creature\nsubType=crab\n'
refuse badint '\[A\] x: not a whole number' '[A]\ntype=simple\nx=12a\n'
refuse range '\[A\] level: not a whole number in -128..127' '[A]\ntype=simple\nlevel=200\n'
refuse badfloat '\[A\] angle: not a plain decimal' '[A]\ntype=simple\nangle=1e3\n'
refuse anim '\[A\] anim2: animation id missing' '[A]\ntype=simple\nanim2=no_such_anim\n'
refuse twice '\[a\] (section name): names a second object' '[A]\ntype=simple\n[a]\ntype=simple\n'
grep -q "badint.ini" badint.err

# Wrong pictures and cut maps are refused.
if "$mapc" build "$data/map.ini" fog.png fog.png bad.bin "${A[@]}" 2>pic.err; then
  echo "a fog picture was taken for a grid"; exit 1
fi
grep -q "not 103 x 77" pic.err
test ! -e bad.bin
size=$(stat -c %s first.bin)
head -c $((size - 7)) first.bin >cut.bin
if "$mapc" dump cut.bin cut.ini "${A[@]}" 2>cut.err; then echo "a cut map dumped"; exit 1; fi
test ! -e cut.ini
if "$mapc" frobnicate x 2>/dev/null; then echo "a wrong command ran"; exit 1; fi
echo ok

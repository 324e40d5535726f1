#!/usr/bin/env bash
# Checks mapc: a source builds, dumps to a source and pictures that build to
# the same bytes and dump to the same text, for the test map, a map of every
# class bound by another library (icons, flying message) and every shipped
# map; the empty map has its size; faulty sources, cut maps, a game folder
# without a definition file and an output that is an input are refused and
# leave nothing written; a full disk keeps the old map and fails.
set -euo pipefail
mapc=$1
data=$2
dir=$3
content=$4
animc=$(dirname "$mapc")/animc
rm -rf "$dir"
mkdir -p "$dir"
cd "$dir"
# A game folder with the definition files mapc reads.
mkdir -p game/data
# The animation table as the content build joins it: the main file and the
# families' fragments (each without its UTF-8 signature).
cp "$content/animations.ini" animations.ini
for fragment in "$content"/anim/*.ini; do
  [ -f "$fragment" ] || continue
  printf '\n' >>animations.ini
  sed '1s/^\xEF\xBB\xBF//' "$fragment" >>animations.ini
done
"$animc" compile animations.ini game/data/animations.bin >/dev/null
cp -r "$content/data/buildings" "$content/data/person" "$content/data/obstacles" game/data/
G=(--game game)

# build -> dump -> build gives the same bytes, dump -> build -> dump the same text.
round_trip() { # name, source, grid, fog
  "$mapc" build "$2" "$3" "$4" "$1.bin" "${G[@]}" >/dev/null
  "$mapc" dump "$1.bin" "$1.ini" "$1.grid.png" "$1.fog.png" "${G[@]}" >/dev/null
  "$mapc" build "$1.ini" "$1.grid.png" "$1.fog.png" "$1.again.bin" "${G[@]}" >/dev/null
  cmp "$1.bin" "$1.again.bin"
  "$mapc" dump "$1.again.bin" "$1.again.ini" "$1.grid2.png" "$1.fog2.png" "${G[@]}" >/dev/null
  cmp "$1.ini" "$1.again.ini"
  cmp "$1.grid.png" "$1.grid2.png"
  cmp "$1.fog.png" "$1.fog2.png"
}
round_trip first "$data/map.ini" "$data/grid.png" "$data/fog.png"
tr -d '\r' <first.ini >first.txt
grep -q '^anim3=ui_spinner$' first.txt
grep -q '^childScript=data/buildings/icons.ini$' first.txt
grep -q '^isObstacle=1$' first.txt
for map in "$content"/maps/*/; do
  n=$(basename "$map")
  round_trip "shipped$n" "$map/map.ini" "$map/grid.png" "$map/fog.png"
done

# The classes of the overlay and effect libraries compile as the game reads them.
printf '%b' '[Plain]\ntype=icon\nx=5\n[Bar]\ntype=icon\nsubType=bar\n[Op]\ntype=icon\nsubType=operation\n' \
  '[Arrow]\ntype=icon\nsubType=objectHintMarker\n[Level]\ntype=icon\nsubType=upgradeLevel\n' \
  '[Hint]\ntype=icon\nsubType=hint\n[Focus]\ntype=icon\nsubType=focusMarker\n' \
  '[Up]\ntype=icon\nsubType=upgradeHint\n[Msg]\ntype=fx\nsubType=flyingMessage\ny=7\n' >others.ini
round_trip others others.ini first.grid.png first.fog.png
test "$(grep -c '^type=' others.ini)" -eq 9

"$mapc" empty empty.bin >/dev/null
test "$(stat -c %s empty.bin)" -eq 96624

# A refused source names file, section and key and writes nothing, also
# over an existing output.
refuse() { # name, expected text, source text
  printf '%b' "$3" >"$1.ini"
  cp empty.bin "$1.bin"
  if "$mapc" build "$1.ini" first.grid.png first.fog.png "$1.bin" "${G[@]}" 2>"$1.err"; then
    echo "$1: a faulty source was compiled"; exit 1
  fi
  grep -q -- "$2" "$1.err" || { echo "$1: unexpected message:"; cat "$1.err"; exit 1; }
  cmp empty.bin "$1.bin"
  test -z "$(ls "$1".bin.* 2>/dev/null)"
}
refuse badint '\[A\] x: not a whole number' '[A]\ntype=simple\nx=12a\n'
refuse range '\[A\] level: not a whole number in -128..127' '[A]\ntype=simple\nlevel=200\n'
refuse badfloat '\[A\] angle: not a plain decimal' '[A]\ntype=simple\nangle=1e3\n'
refuse anim '\[A\] anim2: animation id missing' '[A]\ntype=simple\nanim2=no_such_anim\n'
refuse twice '\[a\] (section name): names a second object' '[A]\ntype=simple\n[a]\ntype=simple\n'
grep -q "badint.ini" badint.err

# Wrong pictures and cut maps are refused.
if "$mapc" build "$data/map.ini" first.fog.png first.fog.png bad.bin "${G[@]}" 2>pic.err; then
  echo "a fog picture was taken for a grid"; exit 1
fi
grep -q "not 103 x 77" pic.err
test ! -e bad.bin
size=$(stat -c %s first.bin)
head -c $((size - 7)) first.bin >cut.bin
if "$mapc" dump cut.bin cut.ini "${G[@]}" 2>cut.err; then echo "a cut map dumped"; exit 1; fi
test ! -e cut.ini

# Every definition file comes from the game folder: one missing is an error,
# not another map.
for gone in data/animations.bin data/buildings/buildings.ini data/person/persons.ini \
    data/obstacles/sounds.ini; do
  rm -rf lacking && cp -r game lacking && rm "lacking/$gone"
  cp first.bin kept.bin
  if "$mapc" build "$data/map.ini" first.grid.png first.fog.png kept.bin --game lacking \
      2>lacking.err; then
    echo "built without $gone"; exit 1
  fi
  grep -qF "lacking/$gone: missing from the game folder" lacking.err ||
    { echo "without $gone:"; cat lacking.err; exit 1; }
  cmp first.bin kept.bin
done
# The current folder is the game folder by default.
(cd game && "$mapc" build "$data/map.ini" ../first.grid.png ../first.fog.png ../here.bin >/dev/null)
cmp first.bin here.bin
if (cd "$dir" && "$mapc" build "$data/map.ini" first.grid.png first.fog.png x.bin 2>nogame.err); then
  echo "built outside a game folder"; exit 1
fi
grep -q "data/animations.bin: missing from the game folder" nogame.err
if "$mapc" build "$data/map.ini" first.grid.png first.fog.png x.bin --game nowhere 2>/dev/null; then
  echo "built with a game folder that does not exist"; exit 1
fi

# An output that is one of the inputs, however it is spelled, is refused.
cp first.ini self.ini
ln -sf self.ini self-link.ini
for out in self.ini ./self.ini "../$(basename "$dir")/self.ini" self-link.ini; do
  if "$mapc" build self.ini first.grid.png first.fog.png "$out" "${G[@]}" 2>self.err; then
    echo "the source was overwritten through $out"; exit 1
  fi
  grep -q "the output is the input" self.err
  cmp first.ini self.ini
done
cp first.grid.png self.png
if "$mapc" build self.ini self.png first.fog.png self.png "${G[@]}" 2>/dev/null; then
  echo "the grid was overwritten"; exit 1
fi
cmp first.grid.png self.png
cp first.bin self.bin
if "$mapc" dump self.bin self.bin "${G[@]}" 2>/dev/null; then echo "the map was overwritten"; exit 1; fi
cmp first.bin self.bin
if "$mapc" build self.ini first.grid.png first.fog.png game/data/animations.bin "${G[@]}" \
    2>/dev/null; then
  echo "the animation table was overwritten"; exit 1
fi

# A full disk (here: a file size limit below the map's size, with the
# signal ignored so that the write fails) keeps the old map and fails.
full() { ( ulimit -f 40; trap '' XFSZ; exec "$@" ); }
cp first.bin full.bin
if full "$mapc" empty full.bin 2>full.err; then echo "a cut empty map replaced a good one"; exit 1; fi
grep -q "full.bin: cannot be written" full.err
cmp first.bin full.bin
cp empty.bin full.bin
if full "$mapc" build "$data/map.ini" first.grid.png first.fog.png full.bin "${G[@]}" 2>/dev/null
then echo "a cut map replaced a good one"; exit 1; fi
cmp empty.bin full.bin
test -z "$(ls full.bin.* 2>/dev/null)"
# A dump on a full disk fails too and keeps the old files.
cp first.ini full.ini
cp first.grid.png full.png
if (ulimit -f 1; trap '' XFSZ; exec "$mapc" dump first.bin full.ini full.png full2.png "${G[@]}") \
    2>/dev/null; then
  echo "a dump wrote on a full disk"; exit 1
fi
cmp first.ini full.ini
cmp first.grid.png full.png

if "$mapc" frobnicate x 2>/dev/null; then echo "a wrong command ran"; exit 1; fi
if "$mapc" build a b c d --anims x 2>/dev/null; then echo "an unknown switch ran"; exit 1; fi
echo ok

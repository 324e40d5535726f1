#!/usr/bin/env bash
# Checks artgen: the content's recipes draw the same bytes on every run, the
# files listed are the files written, every picture loads through the
# engine's loaders at its size (frames as bands one under another, JPEG where
# named); faulty sources fail with file, section and key.
set -euo pipefail
artgen=$1
imgcheck=$2
sources=$3
dir=$4
rm -rf "$dir"
mkdir -p "$dir"
cd "$dir"

"$artgen" build "$sources" one
"$artgen" build "$sources" two
diff -r one two
"$artgen" list "$sources" | sort >listed.txt
(cd one && find . -type f | sed 's|^\./||' | sort) >written.txt
diff listed.txt written.txt
test "$(wc -l <listed.txt)" -gt 40
# Everything loads; strips are bands of their frames; the border is a JPEG.
(cd one && "$imgcheck" $(cat ../listed.txt)) >loaded.txt
grep -q '^data/art/worker/walk_sw.png 56 576 A8R8G8B8 ' loaded.txt
grep -q '^data/art/worker/work_n.png 72 432 A8R8G8B8 ' loaded.txt
grep -q '^data/interface/board_outborder.jpg 1024 768 X8R8G8B8 ' loaded.txt
grep -q '^data/menu/button_press.png 240 56 A8R8G8B8 ' loaded.txt
test "$(head -c 3 one/data/interface/board_outborder.jpg | od -An -tx1 | tr -d ' ')" = "ffd8ff"
# The four button states differ from each other.
test "$(grep '^data/menu/button_' loaded.txt | awk '{print $5}' | sort -u | wc -l)" -eq 4

# A small source folder: variants with their own SVG settings.
mkdir -p src/svg
printf '[palette]\noutline=#000000\nred=#ff0000\n' >src/palette.ini
printf '<svg xmlns="http://www.w3.org/2000/svg" width="8" height="8"><rect width="8" height="8" fill="${fill}"/></svg>\n' >src/svg/box.svg
printf '[box]\nrecipe=svg\nsource=svg/box.svg\nwidth=8\nheight=8\nout=b_%%s.png\nvariants=a b\nset.fill=red\nset.b.fill=#00ff00\n' >src/a.ini
"$artgen" build src out
(cd out && "$imgcheck" b_a.png b_b.png) >boxes.txt
test "$(awk '{print $5}' boxes.txt | sort -u | wc -l)" -eq 2

fault() {
    local recipe=$1 expected=$2
    rm -rf bad && mkdir -p bad/svg
    cp src/palette.ini src/svg/box.svg bad/
    cp src/svg/box.svg bad/svg/
    printf "$recipe" >bad/a.ini
    if "$artgen" build bad badout 2>bad.err; then echo "built: $recipe"; exit 1; fi
    grep -qF "$expected" bad.err || { echo "message for '$recipe':"; cat bad.err; exit 1; }
}
fault '[x]\nrecipe=spiral\nout=x.png\n' 'a.ini: [x] recipe: unknown recipe "spiral"'
fault '[x]\nrecipe=dot\n' 'a.ini: [x] out: no output file'
fault '[x]\nrecipe=svg\nsource=svg/box.svg\nout=x.png\n' 'a.ini: [x] width: the picture needs a size'
fault '[x]\nrecipe=svg\nsource=svg/none.svg\nwidth=8\nheight=8\nout=x.png\n' 'a.ini: [x] source: cannot read'
fault '[x]\nrecipe=svg\nsource=svg/box.svg\nwidth=8\nheight=8\nout=x.png\n' 'nothing sets ${fill}'
fault '[x]\nrecipe=tree\nout=x.png\n' 'no palette colour "bark"'
printf '[palette]\noutline=black\n' >bad/palette.ini
if "$artgen" build bad badout 2>bad.err; then exit 1; fi
grep -qF 'palette.ini: [palette] outline: not a colour #rrggbb' bad.err
echo "artgen: all checks passed"

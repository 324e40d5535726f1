#!/usr/bin/env bash
# Checks partc: every particle source of the content builds, dumps to a
# source that builds to the same bytes and dumps to the same text; faulty
# sources fail with file and line and write nothing; the sheet is the same
# from run to run; an output that is the source is refused, and a full disk
# keeps the old files and fails.
set -euo pipefail
partc=$1
sources=$2
dir=$3
rm -rf "$dir"
mkdir -p "$dir"
cd "$dir"
count=0
for src in "$sources"/*.ini; do
    name=$(basename "$src" .ini)
    "$partc" build "$src" "$name.bin"
    test "$(stat -c %s "$name.bin")" -eq 128
    "$partc" dump "$name.bin" >"$name.dump.ini"
    "$partc" build "$name.dump.ini" "$name.again.bin"
    cmp "$name.bin" "$name.again.bin"
    "$partc" dump "$name.again.bin" | cmp - "$name.dump.ini"
    count=$((count + 1))
done
test "$count" -gt 0
# Fields at their offsets: emission at 4 (int32), lifetime -1 at 8, relative at 28.
printf 'emission = 258\nlifetime = -1\nrelative = 1\ncolourEndA = 0.5\n' >fields.ini
"$partc" build fields.ini fields.bin
test "$(od -An -tx1 -j4 -N4 fields.bin | tr -d ' ')" = "02010000"
test "$(od -An -tx1 -j8 -N4 fields.bin | tr -d ' ')" = "000080bf"
test "$(od -An -tx1 -j28 -N4 fields.bin | tr -d ' ')" = "01000000"
test "$(od -An -tx1 -j116 -N4 fields.bin | tr -d ' ')" = "0000003f"
# Faults: file and line, nothing written.
fault() {
    local text=$1 expected=$2
    printf "$text" >bad.ini
    rm -f bad.bin
    if "$partc" build bad.ini bad.bin 2>bad.err; then echo "built: $text"; exit 1; fi
    grep -qF "$expected" bad.err || { echo "message for '$text':"; cat bad.err; exit 1; }
    test ! -e bad.bin
}
fault '; comment\nemission = 5\nspeed = 3\n' "bad.ini:3: unknown field 'speed'"
fault 'emission = 5.5\n' "bad.ini:1: 'emission' needs a whole number"
fault 'relative = 256\n' "bad.ini:1: 'relative' needs a whole number from 0 to 255"
fault '\n\nlifetime = fast\n' "bad.ini:3: 'lifetime' needs a finite number"
fault 'spread = 1e60\n' "bad.ini:1: 'spread' needs a finite number"
fault 'emission = 1\nemission = 2\n' "bad.ini:2: field 'emission' given twice"
fault '[section]\n' "bad.ini:1: expected 'field = value'"
fault 'Emission = 3\n' "unknown field 'Emission'"
# A block of another size does not dump.
head -c 127 fields.bin >short.bin
if "$partc" dump short.bin >/dev/null 2>short.err; then echo "a short block dumped"; exit 1; fi
grep -q "127 bytes" short.err
# The sheet.
"$partc" sheet a.png
"$partc" sheet b.png
cmp a.png b.png
# The source as its own output, however it is spelled, is refused.
cp fields.ini self.ini
ln -sf self.ini self-link.ini
for out in self.ini ./self.ini self-link.ini; do
    if "$partc" build self.ini "$out" 2>self.err; then echo "the source became $out"; exit 1; fi
    grep -q "the output is the source" self.err
    cmp fields.ini self.ini
done
# A full disk (a file size limit, with the signal ignored so that the write
# fails) keeps the old block and the old sheet, and fails; so does a dump
# that cannot be written.
full() { ( ulimit -f "$1"; trap '' XFSZ; shift; exec "$@" ); }
cp fields.bin kept.bin
if full 0 "$partc" build fields.ini kept.bin 2>&1 | cat >full.err; then
    echo "built on a full disk"; exit 1
fi
grep -q "kept.bin cannot be written" full.err
cmp fields.bin kept.bin
cp a.png kept.png
if full 1 "$partc" sheet kept.png 2>full.err; then echo "a cut sheet was written"; exit 1; fi
grep -q "kept.png cannot be written" full.err
cmp a.png kept.png
test -z "$(ls kept.* | grep -v '^kept\.\(bin\|png\)$')"
if "$partc" dump fields.bin >/dev/full 2>full.err; then echo "a lost dump succeeded"; exit 1; fi
grep -q "cannot be written" full.err
if "$partc" frobnicate x 2>/dev/null; then echo "a wrong command ran"; exit 1; fi
echo ok

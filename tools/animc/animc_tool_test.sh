#!/usr/bin/env bash
# Checks animc on the game's animation source: the table dumps to a source
# that compiles to the same bytes and dumps to the same text; a faulty source
# and a cut table fail with a message and write nothing.
set -euo pipefail
animc=$1
source=$2
dir=$3
rm -rf "$dir"
mkdir -p "$dir"
cd "$dir"
"$animc" compile "$source" first.bin >/dev/null
"$animc" dump first.bin first.ini
"$animc" compile first.ini second.bin >/dev/null
cmp first.bin second.bin
"$animc" dump second.bin >second.ini
cmp first.ini second.ini
# The game's "always" group is there.
grep -q '^group=always$' first.ini
# Faults.
printf '[a]\ngroup=g\n' >bad.ini
if "$animc" compile bad.ini bad.bin 2>bad.err; then echo "a source without a path compiled"; exit 1; fi
grep -q "has no path" bad.err
test ! -e bad.bin
size=$(stat -c %s first.bin)
head -c $((size - 5)) first.bin >cut.bin
if "$animc" dump cut.bin >cut.ini 2>cut.err; then echo "a cut table dumped"; exit 1; fi
grep -q "ends inside record" cut.err
head -c 30 first.bin >short.bin
if "$animc" dump short.bin >/dev/null 2>short.err; then echo "a lying count dumped"; exit 1; fi
grep -q "cannot be in a table" short.err
if "$animc" frobnicate x 2>/dev/null; then echo "a wrong command ran"; exit 1; fi
echo ok

#!/usr/bin/env bash
# Checks datalint on a small game folder that keeps every rule, then on
# copies of it broken one way each: every rule reports its fault with file,
# section and key, and the exit status is 1.
set -euo pipefail
datalint=$1
dir=$2
rm -rf "$dir"
mkdir -p "$dir"
cd "$dir"

bom=$'\xef\xbb\xbf'
ini() { # ini FILE LINES...: an ini file with its signature
    local file=$1
    shift
    mkdir -p "$(dirname "$file")"
    { printf '%s' "$bom"; printf '%s\n' "$@"; } >"$file"
}
png() { # png FILE WIDTH HEIGHT: the head of a PNG, enough for the header
    mkdir -p "$(dirname "$1")"
    printf '\x89PNG\r\n\x1a\n\x00\x00\x00\x0dIHDR' >"$1"
    printf "\\x$(printf %02x $(($2 >> 24 & 255)))\\x$(printf %02x $(($2 >> 16 & 255)))\\x$(printf %02x $(($2 >> 8 & 255)))\\x$(printf %02x $(($2 & 255)))" >>"$1"
    printf "\\x$(printf %02x $(($3 >> 24 & 255)))\\x$(printf %02x $(($3 >> 16 & 255)))\\x$(printf %02x $(($3 >> 8 & 255)))\\x$(printf %02x $(($3 & 255)))" >>"$1"
    printf '\x08\x06\x00\x00\x00' >>"$1"
}
str() { # a table string: signed length byte, characters, a zero byte after any
    if [[ -z $1 ]]; then printf '\x00'; else printf "\\x$(printf %02x ${#1})%s\\x00" "$1"; fi
}
# The names the game's code looks up, by kind: the good folder holds them all.
names=$("$datalint" --names)
looked_up() { awk -v k="$1" '$1 == k { print $2 }' <<<"$names"; }
anims() { # anims COUNT PATH FRAMES [dup | only | -ID]: a0.. and the looked-up ids
    local count=$1 path=$2 frames=$3 i
    local ids=()
    for ((i = 0; i < count; i++)); do ids+=("a$i"); done
    [[ ${4:-} == dup ]] && ids[1]=a0
    [[ ${4:-} == only ]] || for i in $(looked_up animation) Wood_Flying Stone_Flying; do
        [[ ${4:-} == "-$i" ]] || ids+=("$i")
    done
    printf "\\x$(printf %02x "${#ids[@]}")\\x00\\x00\\x00"
    for i in "${ids[@]}"; do
        str "$i"; str always; str "$path"; str ""
        printf "\\xe8\\x03\\x00\\x00\\x$(printf %02x "$frames")\\x00\\x00\\x01\\x00\\x01\\x00\\x00"
    done
}
sections() { # sections KIND KEY=VALUE: a section per looked-up name of the kind
    local n
    for n in $(looked_up "$1"); do printf '[%s]\n%s\n' "$n" "$2"; done
}
empty_map() { head -c 96624 /dev/zero; } # no objects, a free grid and clear fog

make_good() {
    rm -rf good && mkdir good && cd good
    ini game.ini '[main]' 'name=Test' 'pack=data.pak' 'xs=1024' 'ys=768'
    ini data/translation.ini '[texts]' '#HELLO=Hello' $(looked_up text | sed 's/$/=x/')
    png data/a.png 8 64
    anims 10 data/a.png 2 >data/animations.bin
    png data/fonts/f.png 64 16
    printf '64 16 1\n65 0 0 8\n' >data/fonts/f.fh
    ini data/fonts/fonts.ini '[FlyingFont]' 'name=data/fonts/f.png' 'font=1'
    mkdir -p data/snd
    printf 'RIFF' >data/snd/click.wav
    printf 'OggS' >data/snd/m.ogg
    ini data/snd/sounds.ini '[main]' 'maxvolume=1' 'defaultSoundVolume=0.8' \
        'defaultMusicVolume=0.6' '[click]' 'sound=data/snd/click.wav' '[pick]' 'name0=click' \
        "$(sections menu-sound sound=data/snd/click.wav)"
    ini data/snd/music.ini '[main]' 'maxvolume=1' 'mode=1' "$(sections music music=data/snd/m.ogg)"
    ini data/snd/gameSounds.ini '[main]' 'maxvolume=1' \
        "$(sections level-sound sound=data/snd/click.wav)"
    ini data/menu/UIMainMenu.ini '[Main]' 'xs=1024' '[Play]' 'type=ieButton' 'stage=1' \
        'normal=data/a.png' 'leftnormal=data/a' 'sndNormalActive=click' 'name=#HELLO' \
        'font=FlyingFont' 'effect=Pop' '[Pop]' 'type=1' '[Tab]' 'type=table' 'rows=1' \
        '[Spin]' 'type=anim' 'anim=a3' '[Box]' 'type=frame' 'corner=data/a.png'
    ini data/menu/applicationLoading.ini '[Main]' '[Text]' 'type=text' 'font=data/fonts/f.png'
    png data/logo/l00.png 4 4
    png data/logo/l01.png 4 4
    ini data/logo/logo.ini '[Logo]' 'name=data/logo/l%02d.png' 'lenght=2'
    mkdir -p data/fx/particles
    head -c 128 /dev/zero >data/fx/particles/p.bin
    ini data/fx/effects.ini '[shamanBridge]' 'fxCount=2' '[shamanBridgeFx0]' 'delay=-1' \
        'path=data/fx/particles/p.bin' '[shamanBridgeFx1]' 'actor=data/a.png' \
        '[Gates]' 'fxCount=2' '[GatesFx0]' '[GatesFx1]' \
        '[totemFire]' 'fxCount=6' '[totemFireFx4]' 'delay=0.1' '[totemFireFx5]' \
        "$(sections effect type=0 | grep -vxE '\[(shamanBridge|Gates|totemFire)\]|type=0')"
    ini data/buildings/buildings.ini '[barn]' 'type=building' 'subType=barn' \
        'childScript=data/buildings/icons.ini' 'anim0=a1'
    ini data/buildings/icons.ini '[barn]' 'isList=1' '1=BarnIcon' '[BarnIcon]' 'type=icon'
    ini data/buildings/sounds.ini '[Build]' 'sound0=LevelStart'
    ini data/maps/1/balance.ini '[Main]' 'tBonusTime3=300000' '[ResourceHarvest]' 'Wood=1' \
        'Stone=1'
    ini data/maps/1/map.ini '[Include]' '0=data/maps/1/more.ini' '[Lake]' 'type=fx' \
        'subType=caustic' 'alpha=100' '[Ruin]' 'type=restoratableObject' 'stageMax=2' \
        '[Helper]' 'type=bonus' 'resource=Worker'
    ini data/maps/1/more.ini '[Hill]' 'type=simple' '[Wood1]' 'type=bonus' 'subType=resource' \
        'resource=Wood' 'resourceValue=3'
    ini data/maps/1/task.ini '[CollectStone]' 'type=collectResource' 'resource=Stone' \
        'resourceValue=5'
    empty_map >data/maps/1/map.bin
    mkdir -p data/maps/50
    empty_map >data/maps/50/map.bin # a menu map: no tasks
    ini data/interface/taskInterface.ini '[TaskCompletedColor]' 'a=255'
    # The pack: version 2; {size, name, pad to even, data}.
    { printf '\x02\x04\x00\x00\x00data/maps/1/map.bin\x00\x00MAPS'; } >data.pak
    cd ..
}
make_good
"$datalint" good >good.out || { echo "the good folder has faults:"; cat good.out; exit 1; }
test ! -s good.out

count=0
base=good
case_() { # case_ 'CHANGE' 'EXPECTED LINE': the change breaks a copy of the good folder
    local change=$1 expected=$2
    rm -rf bad && cp -r "$base" bad
    (cd bad && eval "$change")
    if "$datalint" bad >bad.out 2>/dev/null; then echo "no fault after: $change"; exit 1; fi
    if [[ $expected == *'*' ]]; then
        grep -qF -- "${expected%'*'}" bad.out
    else
        grep -qxF -- "$expected" bad.out
    fi || {
        echo "after: $change"; echo "expected: $expected"; echo "got:"; cat bad.out; exit 1; }
    count=$((count + 1))
}

# Files: signature, text, settings.
case_ 'tail -c +4 data/menu/UIMainMenu.ini >x && mv x data/menu/UIMainMenu.ini' \
    'data/menu/UIMainMenu.ini: no UTF-8 signature (EF BB BF): read as Windows-1251 with a warning'
case_ 'printf "x=\xff\xfe\n" >>data/snd/music.ini' \
    'data/snd/music.ini: holds bytes that are not valid text (read as U+FFFD)'
case_ 'rm game.ini' 'game.ini: missing: the game folder needs its settings'
case_ 'sed -i "/^ys=/d" game.ini' 'game.ini: [main] ys: not set: the window size defaults to 0'
case_ 'sed -i "s/^name=Test/name=/" game.ini' 'game.ini: [main] name: empty: the game opens no window'
# Translation keys.
case_ 'sed -i "s/#HELLO$/#NOPE/" data/menu/UIMainMenu.ini' \
    'data/menu/UIMainMenu.ini: [Play] name: "#NOPE" is not in data/translation.ini'
case_ 'sed -i "/#UNK/d" data/translation.ini' \
    'data/translation.ini: [] #UNK: missing (the text of every key that is not found)'
# The animation table.
case_ 'anims 9 data/a.png 2 only >data/animations.bin' \
    'data/animations.bin: holds 9 animations: with fewer than 10 no loading stage reads the table'
case_ 'anims 10 data/a.png 3 >data/animations.bin' \
    'data/animations.bin: [a0] frames: 3 frames do not divide the height 64 of data/a.png'
case_ 'anims 10 data/gone.png 2 >data/animations.bin' \
    'data/animations.bin: [a0] path: picture "data/gone.png" not found'
case_ 'anims 10 data/a.png 2 dup >data/animations.bin' \
    'data/animations.bin: [a0] id: the id is in the table twice'
# The names the code looks up: one of each kind missing.
case_ 'anims 10 data/a.png 2 -Cursor_Normal >data/animations.bin' \
    'data/animations.bin: [Cursor_Normal] id: missing (the game cursor)'
case_ 'anims 10 data/a.png 2 -Diamond3 >data/animations.bin' \
    'data/animations.bin: [Diamond3] id: missing (the diamonds page)'
case_ 'sed -i "s/^\[menu_click\]/[menu_clack]/" data/snd/sounds.ini' \
    'data/snd/sounds.ini: [menu_click] sound: missing (the loading screens, global map, comics and book)'
case_ 'sed -i "s/^\[BookTurnPage\]/[BookTurn]/" data/snd/sounds.ini; printf "[BookTurnPage]\nsound=data/snd/click.wav\n" >>data/snd/gameSounds.ini' \
    'data/snd/sounds.ini: [BookTurnPage] sound: only in gameSounds.ini, which menus do not load (the book)'
case_ 'sed -i "s/^\[WorkerJoy\]/[WorkerSad]/" data/snd/gameSounds.ini' \
    'data/snd/gameSounds.ini: [WorkerJoy] sound: missing (every building)'
case_ 'sed -i "s/^\[music16\]/[music17]/" data/snd/music.ini' \
    'data/snd/music.ini: [music16] music: missing (the level playlist)'
case_ 'sed -i "/^#OBJECT_HINT_FROZEN=/d" data/translation.ini' \
    'data/translation.ini: [] #OBJECT_HINT_FROZEN: missing (the object hints)'
case_ 'sed -i "/^#BONUS_NAME_Sword_CASE=/d" data/translation.ini' \
    'data/translation.ini: [] #BONUS_NAME_Sword_CASE: missing (the resource captions in task lines)'
case_ 'sed -i "s/^\[bonusAppear\]/[bonusAppears]/" data/fx/effects.ini' \
    'data/fx/effects.ini: [bonusAppear] section: missing (the effect manager)'
case_ 'head -c 60 data/animations.bin >x && mv x data/animations.bin' \
    'data/animations.bin: cut short or broken after 1 records'
# Fonts.
case_ 'rm data/fonts/f.fh' \
    'data/fonts/fonts.ini: [FlyingFont] name: font "data/fonts/f.png" has no metrics file (.fh)'
case_ 'ini data/fonts/fonts.ini "[Menu]" "name=data/fonts/f.png" "font=1"' \
    'data/fonts/fonts.ini: [FlyingFont] name: missing: the font of the flying messages'
# Layouts.
case_ 'sed -i "s|^normal=.*|normal=data/b.png|" data/menu/UIMainMenu.ini' \
    'data/menu/UIMainMenu.ini: [Play] normal: picture "data/b.png" not found'
case_ 'sed -i "s|^leftnormal=.*|leftnormal=data/b|" data/menu/UIMainMenu.ini' \
    'data/menu/UIMainMenu.ini: [Play] leftnormal: picture "data/b" not found'
case_ 'sed -i "s|^corner=.*|corner=data/b.png|" data/menu/UIMainMenu.ini' \
    'data/menu/UIMainMenu.ini: [Box] corner: picture "data/b.png" not found'
case_ 'sed -i "s/^stage=1/stage=0/" data/menu/UIMainMenu.ini' \
    'data/menu/UIMainMenu.ini: [Play] stage: a button needs stage=1 (0 is inert)'
case_ 'sed -i "s/^rows=1/rows=0/" data/menu/UIMainMenu.ini' \
    'data/menu/UIMainMenu.ini: [Tab] rows: a table needs at least one row'
case_ 'sed -i "s/^anim=a3/anim=Spin/" data/menu/UIMainMenu.ini' \
    'data/menu/UIMainMenu.ini: [Spin] anim: animation "Spin" is not in the table'
case_ 'sed -i "s/^font=FlyingFont/font=Big/" data/menu/UIMainMenu.ini' \
    'data/menu/UIMainMenu.ini: [Play] font: font "Big" is neither in fonts.ini nor a font file with .fh'
case_ 'sed -i "s|^font=.*|font=FlyingFont|" data/menu/applicationLoading.ini; rm data/fonts/f.fh' \
    'data/menu/applicationLoading.ini: [Text] font: "FlyingFont" is a font list name, which is not loaded yet here: name the font file'
case_ 'sed -i "s/^sndNormalActive=click/sndNormalActive=boom/" data/menu/UIMainMenu.ini' \
    'data/menu/UIMainMenu.ini: [Play] sndNormalActive: sound "boom" is in no sound script'
case_ 'sed -i "s/^sndNormalActive=click/sndNormalActive=LevelStart/" data/menu/UIMainMenu.ini' \
    'data/menu/UIMainMenu.ini: [Play] sndNormalActive: sound "LevelStart" is only in gameSounds.ini, which menus do not load'
case_ 'sed -i "s/^sndNormalActive=click/sndNormalActive=click_sixteen_ch/" data/menu/UIMainMenu.ini' \
    'data/menu/UIMainMenu.ini: [Play] sndNormalActive: longer than 15 characters'
case_ 'sed -i "s/^effect=Pop/effect=Zoom/" data/menu/UIMainMenu.ini' \
    'data/menu/UIMainMenu.ini: [Play] effect: effect section "Zoom" is not in the file'
case_ 'rm data/logo/l01.png' 'data/logo/logo.ini: [Logo] name: frame picture "data/logo/l01.png" not found'
# Sound scripts.
case_ 'sed -i "/^maxvolume/d" data/snd/sounds.ini' \
    'data/snd/sounds.ini: [click] maxvolume: not set here nor in [main]: plays silent'
case_ 'sed -i "/^defaultMusicVolume/d" data/snd/sounds.ini' \
    'data/snd/sounds.ini: [main] defaultMusicVolume: not set: the game starts silent'
case_ 'sed -i "s/^mode=1/mode=0/" data/snd/music.ini' 'data/snd/music.ini: [menu] mode: music needs mode=1'
case_ 'rm data/snd/m.ogg' \
    'data/snd/music.ini: [menu] music: sound file "data/snd/m.ogg" not found on the disk (sounds are never read from the pack)'
case_ 'sed -i "s/^name0=click/name0=clack/" data/snd/sounds.ini' \
    'data/snd/sounds.ini: [pick] name0: section "clack" is not in the file'
case_ 'sed -i "s/^sound0=.*/sound0=Hammer/" data/buildings/sounds.ini' \
    'data/buildings/sounds.ini: [Build] sound0: sound "Hammer" is in no sound script'
# Map-object sections.
case_ 'sed -i "s/^anim0=a1/anim0=BarnIdle/" data/buildings/buildings.ini' \
    'data/buildings/buildings.ini: [barn] anim0: animation "BarnIdle" is not in the table'
case_ 'rm data/buildings/icons.ini' \
    'data/buildings/buildings.ini: [barn] childScript: child script "data/buildings/icons.ini" not found'
case_ 'sed -i "s/\[barn\]/[shed]/" data/buildings/icons.ini' \
    'data/buildings/buildings.ini: [barn] subType: group "barn" is not in data/buildings/icons.ini'
case_ 'sed -i "s/^1=BarnIcon/1=ShedIcon/" data/buildings/icons.ini' \
    'data/buildings/icons.ini: [barn] 1: prototype "ShedIcon" is not in the file'
case_ 'sed -i "s/^alpha=100/alpha=0/" data/maps/1/map.ini' \
    'data/maps/1/map.ini: [Lake] alpha: a caustic with alpha 0 draws nothing'
case_ 'sed -i "s/^stageMax=2/stageMax=0/" data/maps/1/map.ini' \
    'data/maps/1/map.ini: [Ruin] stageMax: must be 1..4 (0 never completes)'
case_ 'printf "[Volcano]\ntype=cVolcanoBonus\n" >>data/maps/1/map.ini' \
    'data/maps/1/map.ini: [Volcano] scaleAttackAnim: must be above 0'
# Effects, levels, includes, the pack.
case_ 'sed -i "/^delay=/d" data/fx/effects.ini' \
    'data/fx/effects.ini: [shamanBridgeFx0] delay: missing: the cascade stops here'
case_ 'sed -i "/^delay=0.1/d" data/fx/effects.ini' \
    'data/fx/effects.ini: [totemFireFx4] delay: missing: the cascade stops here'
case_ 'rm data/fx/particles/p.bin' \
    'data/fx/effects.ini: [shamanBridgeFx0] path: particle file "data/fx/particles/p.bin" not on the disk (read without the pack)'
case_ 'sed -i "s|^actor=.*|actor=data/spark.png|" data/fx/effects.ini' \
    'data/fx/effects.ini: [shamanBridgeFx1] actor: picture "data/spark.png" not found'
case_ 'sed -i "s/^tBonusTime3=.*/tBonusTime3=0/" data/maps/1/balance.ini' \
    'data/maps/1/balance.ini: [Main] tBonusTime3: must be above 0: the level clock has no end'
# Harvest: a kind that a bonus gives (here through an included file) or a
# task asks for must be enabled, and have its flying "+n"; a missing balance
# file disables them all.
case_ 'sed -i "/^Wood=1/d" data/maps/1/balance.ini' \
    'data/maps/1/balance.ini: [ResourceHarvest] Wood: 0 or missing: the kind is disabled, but data/maps/1/more.ini [Wood1] gives it'
case_ 'sed -i "s/^Stone=1/Stone=0/" data/maps/1/balance.ini' \
    'data/maps/1/balance.ini: [ResourceHarvest] Stone: 0 or missing: the kind is disabled, but data/maps/1/task.ini [CollectStone] asks for it'
case_ 'sed -i "s/^resource=Stone/resource=Grain/" data/maps/1/task.ini' \
    'data/animations.bin: [Grain_Flying] id: missing (the flying "+n" of the kind that data/maps/1/task.ini [CollectStone] asks for)'
case_ 'rm data/maps/1/balance.ini' \
    'data/maps/1/balance.ini: [ResourceHarvest] Wood: 0 or missing: the kind is disabled, but data/maps/1/more.ini [Wood1] gives it'
case_ 'sed -i "s/^a=255/r=255/" data/interface/taskInterface.ini' \
    'data/interface/taskInterface.ini: [TaskCompletedColor] a: must be above 0: completed task texts vanish'
case_ 'rm data/maps/1/more.ini' \
    'data/maps/1/map.ini: [Include] 0: included file "data/maps/1/more.ini" not found'
case_ 'rm data/maps/1/map.bin' 'data/maps/1/map.bin: only in the pack, but the game reads it from the disk'
# Level maps: read whole by the game's record readers; a level needs tasks.
case_ 'head -c 96000 data/maps/1/map.bin >x && mv x data/maps/1/map.bin' \
    'data/maps/1/map.bin: not a map (the object count does not fit the file)'
case_ 'rm data/maps/1/task.ini' 'data/maps/1/task.ini: missing: the level has no task, so it is never won'
case_ 'head -c 12 data.pak >x && mv x data.pak' 'game.ini: [main] pack: the pack "data.pak" is cut short'

# A copy of the built game folder (when given) with its level 1 map cut
# short by ten bytes: its records no longer end where the grid begins.
if [[ -n ${3:-} ]]; then
    rm -rf shipped && cp -r "$3" shipped
    base=shipped
    case_ 'head -c -10 data/maps/1/map.bin >x && mv x data/maps/1/map.bin' \
        'data/maps/1/map.bin: the objects end at byte *'
    base=good
fi

# A picture found through the lookup's other extensions is no fault.
rm -rf alt && cp -r good alt
sed -i 's|^normal=.*|normal=data/a.tga|' alt/data/menu/UIMainMenu.ini
"$datalint" alt >alt.out || { cat alt.out; exit 1; }
echo "datalint: the good folder passes, $count broken copies fail as they should"

// The names the game's code looks up by name in the data: animation ids,
// sound and music names, translation keys and effect sections. The game goes
// on without one (an empty player, silence, the "#UNK" text, an effect that
// shows nothing), so only the linter tells that one is missing.
#pragma once

#include <string>
#include <vector>

enum class eLookedUp {
    Animation,  // an id of "data/animations.bin"
    MenuSound,  // a section of "data/snd/sounds.ini" (menus load no other script)
    LevelSound, // a section of "data/snd/sounds.ini" or "data/snd/gameSounds.ini"
    Music,      // a section of "data/snd/music.ini"
    Text,       // a key of "data/translation.ini"
    Effect,     // a section of "data/fx/effects.ini"
};

struct sLookedUpName {
    eLookedUp kind;
    std::string name;
    const char *by; // who looks it up, for the fault's reason
};

// Every name of the table, each family ("%s" in a name) spelled out, in the
// table's order.
std::vector<sLookedUpName> lintLookedUpNames();

// The kind's word in "datalint --names".
const char *lintLookedUpKindName(eLookedUp kind);

// The linter's checks of sounds, object sections, effects, levels, the names
// the code looks up and the maps.

#include "tools/datalint/data_lint.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/data/files.h"
#include "engine/data/ini_file.h"
#include "game/core/animation_calls.h"
#include "game/level/map_compiler.h"
#include "tools/datalint/data_lint_internal.h"
#include "tools/datalint/looked_up_names.h"
#include "tools/map_classes.h"

namespace fs = std::filesystem;

// Walks the sound scripts of kSoundScripts one by one and skips a script that Ini() does not give.
// For each section but [main] it checks the volume, then the variants, then the sound file itself.
// [main] holds defaults for the other sections and is never checked as a sound.
void CDataLint::CheckSoundScripts() {
    for (const char *rel : kSoundScripts) {
        const sLintIni *ini = Ini(rel);
        if (!ini) {
            continue;
        }
        const sLintSection *main = ini->Find("main");
        const bool music = EqualNoCase(rel, "data/snd/music.ini");
        if (EqualNoCase(rel, "data/snd/sounds.ini")) {
            for (const char *key : {"defaultSoundVolume", "defaultMusicVolume"}) {
                // Float() gives 0 for a null or empty value, so a missing [main], a missing key,
                // an empty key and a plain 0 all end in the same fault.
                if (Float(main ? main->Find(key) : nullptr, 0) <= 0) {
                    Fault(ini->rel, "main", key, "not set: the game starts silent");
                }
            }
        }
        // The section's own key wins over [main] as soon as it exists, even when its value is
        // empty. An empty "maxvolume" in a section therefore counts as 0 and is a fault, although
        // [main] may set 80.
        auto withMain = [&](const sLintSection &s, const char *key) {
            const std::string *v = s.Find(key);
            return v ? v : (main ? main->Find(key) : nullptr);
        };
        for (const sLintSection &s : ini->sections) {
            if (EqualNoCase(s.name, "main")) {
                continue;
            }
            if (Float(withMain(s, "maxvolume"), 0) <= 0) {
                Fault(ini->rel, s.name, "maxvolume", "not set here nor in [main]: plays silent");
            }
            if (music && Int(withMain(s, "mode"), 0) != 1) {
                Fault(ini->rel, s.name, "mode", "music needs mode=1");
            }
            bool variants = false;
            // Tries name0 to name7 and event0 to event7. A gap does not end the search: with name0
            // and name3 set, both are checked. Each value names another section of the same
            // script, not a file.
            for (const char *base : {"name", "event"}) {
                for (int i = 0; i < 8; ++i) {
                    const std::string key = base + std::to_string(i);
                    if (const std::string *v = s.Find(key); v && !v->empty()) {
                        // Set before the target is looked up, so a variant with a bad target gives
                        // one fault and not a second one about a missing sound file.
                        variants = true;
                        if (!ini->Find(*v)) {
                            Fault(ini->rel, s.name, key,
                                  "section \"" + *v + "\" is not in the file");
                        }
                    }
                }
            }
            const char *fileKey = nullptr;
            // The first filled key of "music", "sound" and "name", in this order, is the one
            // checked. With "sound" and "name" both set, "name" is ignored. The plain "name" is a
            // file here, unlike the numbered name0 to name7 above.
            for (const char *key : {"music", "sound", "name"}) {
                if (!fileKey && s.Find(key) && !s.Find(key)->empty()) {
                    fileKey = key;
                }
            }
            // A section made only of variants needs no file of its own; without either it can play
            // nothing.
            if (!fileKey) {
                if (!variants) {
                    Fault(ini->rel, s.name, "sound", "names no sound file");
                }
                continue;
            }
            // Safe to dereference: fileKey is set only for a key that was found with a value that
            // is not empty.
            const std::string &file = *s.Find(fileKey);
            // The extension is judged first, so a name of the wrong kind gives one fault and is
            // not looked for on the disk as well.
            if (!EndsWithNoCase(file, ".wav") && !EndsWithNoCase(file, ".ogg")) {
                Fault(ini->rel, s.name, fileKey, "\"" + file + "\" is neither WAV nor Ogg");
            } else if (!OnDisk(file)) {
                Fault(ini->rel, s.name, fileKey,
                      "sound file \"" + file +
                          "\" not found on the disk (sounds are never read "
                          "from the pack)");
            }
        }
    }
}

// Hands sound0 to sound9 of each object section to CheckSoundName(), with menu false as these are
// sounds of the level. All ten numbers are tried, so a gap hides nothing behind it.
void CDataLint::CheckObjectSounds() {
    for (const char *rel : kObjectSoundScripts) {
        const sLintIni *ini = Ini(rel);
        if (!ini) {
            continue;
        }
        for (const sLintSection &s : ini->sections) {
            for (int i = 0; i < 10; ++i) {
                const std::string key = "sound" + std::to_string(i);
                if (const std::string *v = s.Find(key)) {
                    CheckSoundName(*ini, s, key, *v, false);
                }
            }
        }
    }
}

// Gathers the fixed object files and the "map.ini" of each folder under data/maps/, then puts all
// their sections through the same rules. Most rules depend on the section's "type" or "subType",
// which are compared with regard to case.
void CDataLint::CheckObjectSections() {
    std::vector<std::string> files(std::begin(kObjectFiles), std::end(kObjectFiles));
    for (const std::string &rel : iniFiles_) {
        // StartsWith() minds case, so the name is lowered for it; EndsWithNoCase() does that by
        // itself.
        if (StartsWith(Lower(rel), "data/maps/") && EndsWithNoCase(rel, "/map.ini")) {
            files.push_back(rel);
        }
    }
    for (const std::string &rel : files) {
        const sLintIni *ini = Ini(rel);
        if (!ini) {
            continue;
        }
        for (const sLintSection &s : ini->sections) {
            const std::string type = s.Find("type") ? *s.Find("type") : "";
            const std::string sub = s.Find("subType") ? *s.Find("subType") : "";
            if (haveAnims_) {
                // One loop covers two kinds of key: 0 to 14 give anim0 to anim14, and 15 stands
                // for "currentAnimation". An empty value or "null" means no animation and passes;
                // other ids must match the table exactly, case included.
                for (int i = 0; i <= 15; ++i) {
                    const std::string key =
                        i == 15 ? "currentAnimation" : "anim" + std::to_string(i);
                    const std::string *id = s.Find(key);
                    if (id && !IsNone(*id) && !animIds_.count(*id)) {
                        Fault(rel, s.name, key, "animation \"" + *id + "\" is not in the table");
                    }
                }
            }
            if (const std::string *script = s.Find("childScript"); script && !script->empty()) {
                const sLintIni *child = Ini(*script);
                const std::string *key = s.Find("childsKey");
                // "childsKey" names the group in the child script; when it is missing or empty,
                // the object's own "subType" does.
                const std::string group = key && !key->empty() ? *key : sub;
                if (!child) {
                    Fault(rel, s.name, "childScript", "child script \"" + *script + "\" not found");
                } else if (const sLintSection *g = child->Find(group); !g) {
                    Fault(rel, s.name, key ? "childsKey" : "subType",
                          "group \"" + group + "\" is not in " + *script);
                } else {
                    // Prototypes are numbered from 1 and the list ends at the first missing or
                    // empty number, at 30 at the latest. With 1, 2 and 4 set, only 1 and 2 are
                    // checked. The fault names the child script, as the wrong key stands there.
                    for (int i = 1; i <= 30; ++i) {
                        const std::string *proto = g->Find(std::to_string(i));
                        if (!proto || proto->empty()) {
                            break;
                        }
                        if (!child->Find(*proto)) {
                            Fault(child->rel, g->name, std::to_string(i),
                                  "prototype \"" + *proto + "\" is not in the file");
                        }
                    }
                }
            }
            // A missing "alpha" reads as 0, so leaving the key out is a fault too.
            if (sub == "caustic" && Int(s.Find("alpha"), 0) <= 0) {
                Fault(rel, s.name, "alpha", "a caustic with alpha 0 draws nothing");
            }
            if (type == "cVolcanoBonus" && Float(s.Find("scaleAttackAnim"), 0) <= 0) {
                Fault(rel, s.name, "scaleAttackAnim", "must be above 0");
            }
            if (type == "restoratableObject") {
                // A missing "stageMax" reads as 0 and falls below the range; 4 still passes and 5
                // does not.
                const int stages = Int(s.Find("stageMax"), 0);
                if (stages < 1 || stages > 4) {
                    Fault(rel, s.name, "stageMax", "must be 1..4 (0 never completes)");
                }
            }
        }
    }
}

// Checks the particle file and the actor picture of each effect, then the delays that move chained
// sub-effects on.
void CDataLint::CheckEffects() {
    const sLintIni *ini = Ini("data/fx/effects.ini");
    if (!ini) {
        return;
    }
    for (const sLintSection &s : ini->sections) {
        if (const std::string *path = s.Find("path"); path && !path->empty() && !OnDisk(*path)) {
            Fault(ini->rel, s.name, "path",
                  "particle file \"" + *path + "\" not on the disk (read without the pack)");
        }
        if (const std::string *actor = s.Find("actor")) {
            CheckPicture(*ini, s, "actor", *actor);
        }
    }
    // Cascades move on by "delay"; without it the cascade stays on that
    // sub-effect. Fire levels of "totemFire": sub-effect 4 must end.
    auto needDelay = [&](const std::string &family, int i) {
        // Sub-effects count from 0, as in "shamanBridgeFx0". One without a section is passed over
        // here; only an existing section can lack its delay.
        const std::string name = family + "Fx" + std::to_string(i);
        const sLintSection *sub = ini->Find(name);
        if (sub && !sub->Find("delay")) {
            Fault(ini->rel, name, "delay", "missing: the cascade stops here");
        }
    };
    for (const char *family : kCascades) {
        const int count = Int(ini->Find(family, "fxCount"), 0);
        // The last sub-effect has nothing after it and needs no delay: with fxCount=3 only Fx0 and
        // Fx1 are checked. An fxCount of 0 or 1, or a missing one, checks nothing.
        for (int i = 0; i + 1 < count; ++i) {
            needDelay(family, i);
        }
    }
    // With fxCount=6 the sub-effects are Fx0 to Fx5, so Fx4 has one after it.
    if (Int(ini->Find("totemFire", "fxCount"), 0) >= 6) {
        needDelay("totemFire", 4);
    }
}

// Checks the level clock in each "balance.ini", then the harvest values, then the colour of
// completed tasks. A folder without a "balance.ini" gets no clock fault, as only files found on
// the disk are visited.
void CDataLint::CheckLevelFiles() {
    for (const std::string &rel : iniFiles_) {
        const std::string low = Lower(rel);
        if (!StartsWith(low, "data/maps/") && !StartsWith(low, "datatest/maps/")) {
            continue;
        }
        if (EndsWithNoCase(rel, "/balance.ini")) {
            // Ini() has to yield a file for each name taken from iniFiles_, since the result is
            // used at once.
            const sLintIni *ini = Ini(rel);
            if (Int(ini->Find("Main", "tBonusTime3"), 0) <= 0) {
                Fault(rel, "Main", "tBonusTime3", "must be above 0: the level clock has no end");
            }
        }
    }
    CheckHarvest();
    if (const sLintIni *ini = Ini("data/interface/taskInterface.ini")) {
        if (Int(ini->Find("TaskCompletedColor", "a"), 0) <= 0) {
            Fault(ini->rel, "TaskCompletedColor", "a",
                  "must be above 0: completed task texts vanish");
        }
    }
}

// Every kind a level's bonuses give and its "collectResource" tasks ask for
// needs a [ResourceHarvest] value above 0 in the level's "balance.ini": a
// missing key is 0, which disables the kind, so its bonuses cannot be
// collected and the task cannot be won. Workers are not harvested. Each of
// those kinds needs its "<kind>_Flying" animation too.
void CDataLint::CheckHarvest() {
    // Works in two passes. The first groups the files of each level folder, the second compares
    // the kinds they use with that folder's balance. The map keeps the folders sorted, so the
    // faults come in a fixed order.
    std::map<std::string, std::vector<const sLintIni *>> levels; // folder -> its files
    std::set<std::string> flyingReported;
    for (const std::string &rel : iniFiles_) {
        const std::string low = Lower(rel);
        if (!StartsWith(low, "data/maps/") && !StartsWith(low, "datatest/maps/")) {
            continue;
        }
        // Keeps the final slash: "data/maps/7/map.ini" gives "data/maps/7/", to which
        // "balance.ini" is simply added below.
        const std::string folder = rel.substr(0, rel.rfind('/') + 1);
        const bool map = EndsWithNoCase(rel, "/map.ini");
        if (!map && !EndsWithNoCase(rel, "/task.ini")) {
            continue;
        }
        const sLintIni *ini = Ini(rel);
        std::vector<const sLintIni *> &files = levels[folder];
        files.push_back(ini);
        // Bonuses may also stand in files the map includes, so those join the level's list. Only
        // the includes of "map.ini" itself are followed, one level deep; an included file's own
        // [Include] is not read here.
        const sLintSection *include = map ? ini->Find("Include") : nullptr;
        for (int i = 0; include != nullptr && i < 9; ++i) {
            const std::string *file = include->Find(std::to_string(i));
            // An include that cannot be read is skipped without a fault, as CheckIncludes()
            // reports missing ones.
            if (const sLintIni *more = file && !file->empty() ? Ini(*file) : nullptr) {
                files.push_back(more);
            }
        }
    }
    for (const auto &[folder, files] : levels) {
        const std::string balance = folder + "balance.ini";
        // Null when the level has no balance file; each kind then counts as 0 and is reported
        // under the name the file would have.
        const sLintIni *ini = Ini(balance);
        // Starts anew for each level, as each has its own balance. flyingReported lives across all
        // levels instead, because they share one animation table.
        std::set<std::string> reported;
        for (const sLintIni *file : files) {
            // The file's own name decides what is looked for: "collectResource" sections in a
            // "task.ini", "bonus" sections in any other file, included ones too.
            const bool tasks = EndsWithNoCase(file->rel, "/task.ini");
            for (const sLintSection &s : file->sections) {
                const std::string *type = s.Find("type");
                const std::string *kind = s.Find("resource");
                if (!type || !kind || kind->empty() || EqualNoCase(*kind, "Worker") ||
                    *type != (tasks ? "collectResource" : "bonus")) {
                    continue;
                }
                // The "+n" flying over a worker who brings the kind home.
                const std::string flying = *kind + "_Flying";
                // The insert stands last, so a name is remembered only once it is known to be
                // missing, and a kind used in ten levels gives one fault.
                if (haveAnims_ && !animIds_.count(flying) && flyingReported.insert(flying).second) {
                    Fault("data/animations.bin", flying, "id",
                          "missing (the flying \"+n\" of the kind that " + file->rel + " [" +
                              s.name + "] " + (tasks ? "asks for" : "gives") + ")");
                }
                // A kind with a value above 0 leaves before the insert. The others are remembered
                // in lower case, as ini keys ignore case: "Gold" in the map and "gold" in the
                // tasks give one fault.
                if (Int(ini ? ini->Find("ResourceHarvest", *kind) : nullptr, 0) > 0 ||
                    !reported.insert(Lower(*kind)).second) {
                    continue;
                }
                Fault(ini ? ini->rel : balance, "ResourceHarvest", *kind,
                      "0 or missing: the kind is disabled, but " + file->rel + " [" + s.name +
                          "] " + (tasks ? "asks for it" : "gives it"));
            }
        }
    }
}

// Follows the keys 0 to 8 of [Include] in every ini on the disk. The included file may lie on the
// disk or in the pack, and a gap in the numbers does not end the list.
void CDataLint::CheckIncludes() {
    for (const std::string &rel : iniFiles_) {
        const sLintIni *ini = Ini(rel);
        const sLintSection *include = ini->Find("Include");
        if (!include) {
            continue;
        }
        for (int i = 0; i < 9; ++i) {
            const std::string *file = include->Find(std::to_string(i));
            if (file && !file->empty() && !Exists(*file)) {
                Fault(rel, include->name, std::to_string(i),
                      "included file \"" + *file + "\" not found");
            }
        }
    }
}

// The names of lintLookedUpNames(): the game goes on without one, so only
// here does a missing one show.
void CDataLint::CheckLookedUpNames() {
    // Each of these is null when the file is not there; the names that depend on it are then
    // passed over instead of all being reported.
    const sLintIni *texts = Ini("data/translation.ini");
    const sLintIni *effects = Ini("data/fx/effects.ini");
    const sLintIni *sounds = Ini("data/snd/sounds.ini");
    const sLintIni *levelSounds = Ini("data/snd/gameSounds.ini");
    const sLintIni *music = Ini("data/snd/music.ini");
    // A text counts as present when any section holds its key, which is why the fault for a text
    // below names no section.
    auto hasKey = [](const sLintIni &ini, const std::string &key) {
        return std::any_of(ini.sections.begin(), ini.sections.end(),
                           [&](const sLintSection &s) { return s.Find(key) != nullptr; });
    };
    for (const sLookedUpName &n : lintLookedUpNames()) {
        const std::string missing = std::string("missing (") + n.by + ")";
        switch (n.kind) {
        case eLookedUp::Animation:
            if (haveAnims_ && !animIds_.count(n.name)) {
                Fault("data/animations.bin", n.name, "id", missing);
            }
            break;
        case eLookedUp::MenuSound:
            if (sounds && !sounds->Find(n.name)) {
                // A sound that exists only in the level script gets its own reason, since the
                // entry has to be in the other file rather than be written anew.
                Fault(sounds->rel, n.name, "sound",
                      levelSounds && levelSounds->Find(n.name)
                          ? "only in gameSounds.ini, which menus do not load (" +
                                std::string(n.by) + ")"
                          : missing);
            }
            break;
        case eLookedUp::LevelSound:
            // Either script will do for a level sound, so it is missing only when no loaded script
            // has it. The first test also makes sure that one of the two pointers below is valid
            // for the fault.
            if ((sounds || levelSounds) && !(sounds && sounds->Find(n.name)) &&
                !(levelSounds && levelSounds->Find(n.name))) {
                Fault(levelSounds ? levelSounds->rel : sounds->rel, n.name, "sound", missing);
            }
            break;
        case eLookedUp::Music:
            if (music && !music->Find(n.name)) {
                Fault(music->rel, n.name, "music", missing);
            }
            break;
        case eLookedUp::Text:
            if (texts && !hasKey(*texts, n.name)) {
                Fault(texts->rel, "", n.name, missing);
            }
            break;
        case eLookedUp::Effect:
            if (effects && !effects->Find(n.name)) {
                Fault(effects->rel, n.name, "section", missing);
            }
            break;
        }
    }
}

// Every "map.bin" is read whole by the game's own record readers: a file cut
// short, or one whose records do not end where the grid begins, loads
// without its objects or with broken ones. A level folder (every one but the
// menu maps 50 and 51) needs its tasks, or the level can never be won.
void CDataLint::CheckMaps() {
    // Runs once, at the first call, as the bindings are shared by the whole program. The sprite
    // loader always returns null, so reading a map's objects through it loads no pictures.
    static const bool bound = [] {
        sAnimEngineCalls calls;
        calls.loadSprite = [](const char *, const char *) -> CBaseSprite * { return nullptr; };
        animSetEngineCalls(calls);
        toolBindMapClasses();
        return true;
    }();
    (void)bound;
    for (const std::string &rel : mapFiles_) {
        const std::string path = dir_ + "/" + rel;
        Map::sMapTail tail;
        Map::tMapError error;
        // A negative result means the file could not be read through. The task check below still
        // runs, so one level can give both faults.
        if (Map::DumpMapBin(path.c_str(), nullptr, tail, error) < 0) {
            std::string why = error.c_str();
            // The reader puts the full path in front of its message, while a fault already starts
            // with the relative name. The path and the two characters ": " are cut so that the
            // name is not given twice.
            if (StartsWith(why, path + ": ")) {
                why.erase(0, path.size() + 2);
            }
            FileFault(rel, why);
        }
        // Cuts the seven characters of the file name by length, so its case does not matter:
        // "data/maps/7/map.bin" leaves "data/maps/7/".
        const std::string folder = rel.substr(0, rel.size() - std::strlen("map.bin"));
        const std::string low = Lower(folder);
        const bool menuMap = low == "data/maps/50/" || low == "data/maps/51/";
        // The tasks may come from the pack, so Exists() is asked and not OnDisk().
        if (!menuMap && (StartsWith(low, "data/maps/") || StartsWith(low, "datatest/maps/")) &&
            !Exists(folder + "task.ini")) {
            FileFault(folder + "task.ini", "missing: the level has no task, so it is never won");
        }
    }
}

// Looks for pack entries of the kinds that are read from the disk and reports those with no copy
// there. An entry that is in both places passes.
void CDataLint::CheckDiskOnly() {
    for (const std::string &entry : pack_) {
        // The names in pack_ are already in lower case, so the plain comparison and StartsWith()
        // need no lowering here.
        const bool diskOnly = entry == "data/animations.bin" || EndsWithNoCase(entry, "/map.bin") ||
                              EndsWithNoCase(entry, ".wav") || EndsWithNoCase(entry, ".ogg") ||
                              StartsWith(entry, "data/fx/particles/");
        if (diskOnly && !OnDisk(entry)) {
            FileFault(entry, "only in the pack, but the game reads it from the disk");
        }
    }
}

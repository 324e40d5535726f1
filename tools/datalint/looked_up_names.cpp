/*
 * Turns a compact table into the flat list of names the linter checks and prints. A row holds
 * either one finished name or a pattern with a list of words, and the expander makes one entry per
 * word, copying the row's kind and its user into each. The included .inc files sit inside the
 * table's braces, so they must hold rows of the same shape, and their place there sets where their
 * names come in the result. Nothing is cached: a call walks the table again and returns a new
 * list.
 */
#include "tools/datalint/looked_up_names.h"

#include <sstream>

namespace {

// One row: a name, or a family whose "%s" takes each word of "words".
struct sRow {
    eLookedUp kind;
    // Only the first "%s" is replaced, so a pattern must not hold two: the second would stay in
    // the name as plain text.
    const char *name;
    // The pointer itself is handed on in the result, so the text must outlive it. String literals
    // do.
    const char *by;
    // Rows for single names leave this out and get null, which marks the name as finished. A
    // family whose words are forgotten would come out with its "%s" unexpanded.
    const char *words = nullptr;
};

// Word lists are plain text split at white space, so numbers need no form of their own:
// "Diamond%s" with this list gives Diamond1 to Diamond4.
const char *const kOneToFour = "1 2 3 4";
// The compiler joins neighbouring literals with nothing between them, so each line but the last
// must end in a space. Without it "Diamond" and "Seed" would become the one word "DiamondSeed".
// Two text families share this list, so a word added here adds two keys, such as #BONUS_NAME_Wood
// and #BONUS_NAME_Wood_CASE.
const char *const kResourceKinds =
    "Worker Water Wood Stone Grain Cotton CowMilk Honey MagicCrystals Clothes Fur Fish Diamond "
    "Seed Meat Bondages Apples Ore Weapons Scrolls Key WhitePowder RedPowder GreyPowder Sword";
// Words go into the key with their case unchanged, as in #BUILDING_sawMill.
const char *const kProductionBuildings =
    "sawMill waterTower beeGarden cottonFarm grainFarm cowFarm "
    "goatFarm sheepFarm quarry weavery fisherman appleGarden";

// The names the built game looks up, grouped by who looks them up.
const sRow kRows[] = {
    // Animations.
    {eLookedUp::Animation, "Cursor_Normal", "the game cursor"},
    {eLookedUp::Animation, "Medal_%s", "the default medal pads", "Bronze Silver Gold"},
    {eLookedUp::Animation, "OperationBar", "the hint window's progress bar"},
    {eLookedUp::Animation, "OperationBar_Full", "the hint window's progress bar"},
    {eLookedUp::Animation, "OperationBarGreen_Full", "the hint window's progress bar"},
    {eLookedUp::Animation, "Object_Sign_%s", "every subject object's click sign", "Yes No"},
    {eLookedUp::Animation, "ObjectHint_Arrow", "the tips arrow and the hint marker"},
    {eLookedUp::Animation, "Dust", "every worker"},
    {eLookedUp::Animation, "Building_Frozen%s", "every building's frost overlay", "1 2"},
    {eLookedUp::Animation, "Building_Meteor", "every building's meteor overlay"},
    {eLookedUp::Animation, "Book_page_next", "the book's page turn"},
    {eLookedUp::Animation, "Rune%s_Big_Glow", "the book's big runes", kOneToFour},
    {eLookedUp::Animation, "Diamond%s", "the diamonds page", kOneToFour},
    // Sounds of the menus and of windows that also open outside a level.
    {eLookedUp::MenuSound, "menu_click", "the loading screens, global map, comics and book"},
    {eLookedUp::MenuSound, "WrongClick", "the book"},
    {eLookedUp::MenuSound, "BookTurnPage", "the book"},
    {eLookedUp::MenuSound, "ComicsTeleport", "the comics"},
    {eLookedUp::MenuSound, "FireWorksBoom", "the fireworks of a won level and of the comics"},
    // Sounds of the level's windows and objects.
    {eLookedUp::LevelSound, "ShowQuest", "the quest window"},
    {eLookedUp::LevelSound, "GameTimeBarFill", "the time panel"},
    {eLookedUp::LevelSound, "Statistics%s", "the statistics window", "Count Seal"},
    {eLookedUp::LevelSound, "Horn", "the diamonds page"},
    {eLookedUp::LevelSound, "Explorer%s", "the artefact panel", "Appeared Sad ArtefactFound"},
    {eLookedUp::LevelSound, "RuneFound", "the runes panel"},
    {eLookedUp::LevelSound, "%s", "the level's sounds controller",
     "TaskCompleted AllTasksCompleted LevelClock GameOver PutOutFire ObjectPlanUpgrade "
     "ObjectUpgraded ObjectBroken TotemRepaired FireFired BonusPlacedInBonusPlace Lightning "
     "MeteorStart MeteorHit BuildingFire MedicRunOut WorkerWarm WorkerOut LevelStart PickBonus "
     "ShopBuild"},
    {eLookedUp::LevelSound, "WorkerJoy", "every building"},
    {eLookedUp::LevelSound, "WorkerThrowRope", "a worker throwing a rope"},
    {eLookedUp::LevelSound, "WorkerInsideBoat", "a boat without a sound of its own"},
    // Music.
    {eLookedUp::Music, "menu", "the menus"},
    {eLookedUp::Music, "music%s", "the level playlist", "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16"},
    {eLookedUp::Music, "OnLevelDone", "the end of a level"},
    {eLookedUp::Music, "OnGameWin", "the end of the game"},
    // Translation keys.
    {eLookedUp::Text, "#UNK", "the text of every key that is not found"},
    {eLookedUp::Text, "#GAMEMODE_%s", "the game mode captions", "Hard Normal Easy NoTime"},
    {eLookedUp::Text, "#%s", "the level captions", "LEVEL BONUS_LEVEL"},
    {eLookedUp::Text, "#%s", "the main menu's greeting", "MENU_HELLO MODE"},
    {eLookedUp::Text, "#MEDAL_%s", "the medal names", "BRONZE SILVER GOLD"},
    {eLookedUp::Text, "#ARTEFACT_GROUP%s", "the book's artefact pages", "1 2 3 4 5 6 7 8"},
    {eLookedUp::Text, "#INTERFACE_YOUWIN", "the won level's letters"},
    {eLookedUp::Text, "#BONUS_NAME_%s", "the resource captions", kResourceKinds},
    {eLookedUp::Text, "#BONUS_NAME_%s_CASE", "the resource captions in task lines", kResourceKinds},
    {eLookedUp::Text, "#BUILDING_%s", "the building captions", kProductionBuildings},
    {eLookedUp::Text, "#FLYING_MESSAGE_%s", "the flying messages",
     "BOULDER_ROLLED OBJECT_REPAIRED OBJECT_PUT_OUT_FIRE OBJECT_UPGRADED OBJECT_BUILD WARMED "
     "FIRE_FOR_SHIP_FIRED MAMMOTH_WARMING MAMMOTH_WARMED CARGOSHIP_LOADED RESTORATED "
     "TREASURE_FOUND PLANT_GRONWUP PICK_ARTEFACT EMPTY O_o WTF OBSTACLE_REMOVED CREATURE_SAVED"},
    {eLookedUp::Text, "#OBJECT_HINT_%s", "the object hints",
     "NOFREEWORKER NOPATH YOUNEEDFREEWORKERS YOUNEEDFREEWORKERS3 CANT_HARVERST HARVEST BROKEN "
     "FIRE FROZEN NEED_COW BUILDING UPGRADING REPAIR EXTINQUISHING_FIRE WARMING UPGRADE"},
    // Effect sections: the effect manager loads every one at start.
    {eLookedUp::Effect, "%s", "the effect manager",
     "totemFire totemWalkingFire buildingCreated buildDust buildingWarmed bonusAppear "
     "bonusDisappear comicsFireworks fireWorks taskCompleted snow Gates meteorFall meteorBoom "
     "lightning shamanBridge bookEffect medalFly TimeBar_Appear TimeBar_ExpertFailed "
     "TimeBar_AllFailed Waterfall Waterfall2 Volcano Cave StatisticsSeal ArtefactFound "
     "FlowerOpened Dam RabbitUncharmed EvilShamanAttack EvilShamanShield ComicsShaman "
     "ComicsShaman2 ComicsShamanCast ComicsRabbit DiamondsHorn DiamondsHornFin"},
    {eLookedUp::Effect, "rocket", "the fireworks' rockets"},
// The names of each family of map objects.
#include "tools/datalint/names_animals.inc"
#include "tools/datalint/names_creatures.inc"
#include "tools/datalint/names_deliveries.inc"
#include "tools/datalint/names_finale.inc"
#include "tools/datalint/names_fire.inc"
#include "tools/datalint/names_scenery.inc"
#include "tools/datalint/names_ways.inc"
#include "tools/datalint/names_weather.inc"
};

} // namespace

// Entries are neither sorted nor merged: if two rows yield the same name, both stay, each with its
// own user.
std::vector<sLookedUpName> lintLookedUpNames() {
    std::vector<sLookedUpName> names;
    for (const sRow &row : kRows) {
        const std::string pattern = row.name;
        const size_t at = pattern.find("%s");
        // Both tests are needed. A row with words but no "%s" gives its name once, not once per
        // word, and the splice below never sees npos, where at + 2 would wrap round to 1.
        if (row.words == nullptr || at == std::string::npos) {
            names.push_back({row.kind, pattern, row.by});
            continue;
        }
        // Extraction skips runs of white space, so doubled or trailing spaces add no empty names,
        // and an empty word list adds no names at all.
        std::istringstream words(row.words);
        for (std::string word; words >> word;) {
            // For "Rune%s_Big_Glow" the marker is at 4, so the word 3 gives "Rune" + "3" + the
            // text from 6 on, "Rune3_Big_Glow". When the marker ends the pattern, at + 2 equals
            // its length and substr returns an empty tail, which is valid.
            names.push_back(
                {row.kind, pattern.substr(0, at) + word + pattern.substr(at + 2), row.by});
        }
    }
    return names;
}

// The words hold no spaces, so the first space in a printed "kind name" line ends the kind. The
// switch has no default, which lets a compiler that checks enum switches warn when a new kind gets
// no word here.
const char *lintLookedUpKindName(eLookedUp kind) {
    switch (kind) {
    case eLookedUp::Animation:
        return "animation";
    case eLookedUp::MenuSound:
        return "menu-sound";
    case eLookedUp::LevelSound:
        return "level-sound";
    case eLookedUp::Music:
        return "music";
    case eLookedUp::Text:
        return "text";
    case eLookedUp::Effect:
        return "effect";
    }
    // Reached only for a value that is none of the enumerators.
    return "";
}

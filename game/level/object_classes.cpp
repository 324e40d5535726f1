// The object type names of the factory and the classes built for them. This
// is the one place where classes are bound to their names: an issue that
// builds a class adds its line to kBuiltClasses below.

#include <cstring>

#include "engine/util/containers.h"
#include "game/level/boats.h"
#include "game/level/bonus_places.h"
#include "game/level/bonuses.h"
#include "game/level/menu_map_walker.h"
#include "game/level/object_factory.h"
#include "game/level/person.h"
#include "game/level/scripted_objects.h"

namespace Map {

namespace {

// Type, sub-type (null: any; "": the fallback of the type), class, memory and
// the variant handed to the class. Rows of a type are matched in order.
constexpr sObjectClassRow kRows[] = {
    {"person", nullptr, "Map::cPerson", eObjectMemory::Arena, 0},
    {"menuPerson", nullptr, "Map::cPersonForMenuMap", eObjectMemory::Heap, 0},
    {"cGlobalMapTelescope", nullptr, "Map::cGlobalMapTelescope", eObjectMemory::Heap, 0},
    {"cEvilShaman", nullptr, "Map::cEvilShaman", eObjectMemory::Arena, 0},
    {"cVolcano", nullptr, "Map::cVolcano", eObjectMemory::Arena, 0},
    {"cGoodShaman", nullptr, "Map::cGoodShaman", eObjectMemory::Arena, 0},
    {"cCrystalSlot", nullptr, "Map::cCrystalSlot", eObjectMemory::Heap, 0},
    {"cEvilRod", nullptr, "Map::cEvilRod", eObjectMemory::Heap, 0},
    {"cSpider", nullptr, "Map::cSpider", eObjectMemory::Heap, 0},
    {"cPrincessInCage", nullptr, "Map::cPrincessInCage", eObjectMemory::Heap, 0},
    {"frozenPerson", nullptr, "Map::cFrozenPerson", eObjectMemory::Heap, 0},
    {"cCow", nullptr, "Map::cCow", eObjectMemory::Heap, 0},
    {"cGateButton", nullptr, "Map::cGateButton", eObjectMemory::Arena, 0},
    {"cGate", nullptr, "Map::cGate", eObjectMemory::Arena, 0},
    {"growingPlant", nullptr, "Map::cGrowingPlant", eObjectMemory::Arena, 0},
    {"cClouds", nullptr, "Map::cClouds", eObjectMemory::Arena, 0},
    {"cMammoth", nullptr, "Map::cMammoth", eObjectMemory::Arena, 0},
    {"crocodile", nullptr, "Map::cCrocodile", eObjectMemory::Arena, 0},
    {"boat", nullptr, "Map::cBoat", eObjectMemory::Arena, 0},
    {"door", "CrocodileBridge", "Map::cDoor", eObjectMemory::Arena, 1},
    {"door", "listener", "Map::cDoor", eObjectMemory::Arena, 2},
    {"door", nullptr, "Map::cDoor", eObjectMemory::Arena, 0},
    {"boatMoorage", nullptr, "Map::cBoatMoorage", eObjectMemory::Arena, 0},
    {"swamp", nullptr, "Map::cSwamp", eObjectMemory::Arena, 0},
    {"creatureToCatch", nullptr, "Map::cCreatureToCatch", eObjectMemory::Heap, 0},
    {"bewitchedWorker", nullptr, "Map::cWorkerBewitchedToRabbit", eObjectMemory::Heap, 0},
    {"rope", nullptr, "Map::cRope", eObjectMemory::Arena, 0},
    {"cGlobalMapGate", nullptr, "Map::cGlobalMapGate", eObjectMemory::Arena, 0},
    {"cCargoBaloon", nullptr, "Map::cCargoBaloon", eObjectMemory::Arena, 0},
    {"simple", "simpleObject", "Map::cSimpleObject", eObjectMemory::Arena, 0},
    {"simple", "back", "Map::cBack", eObjectMemory::Arena, 0},
    {"simple", "tree", "Map::cTree", eObjectMemory::Arena, 0},
    {"simple", "flower", "Map::cFlower", eObjectMemory::Arena, 0},
    {"simple", "water", "Map::cWater", eObjectMemory::Arena, 0},
    {"simple", "wave", "Map::cWave", eObjectMemory::Arena, 0},
    {"simple", "", nullptr, eObjectMemory::Heap, 0},
    {"fish", nullptr, "Map::cFish", eObjectMemory::Arena, 0},
    {"cCocoon", nullptr, "Map::cCocoon", eObjectMemory::Arena, 0},
    {"cave", nullptr, "Map::cCave", eObjectMemory::Arena, 0},
    {"fire", nullptr, "Map::cFire", eObjectMemory::Heap, 0},
    {"fireForDark", nullptr, "Map::cFireForDark", eObjectMemory::Arena, 0},
    {"fireForShip", nullptr, "Map::cFireForShip", eObjectMemory::Arena, 0},
    {"totem", nullptr, "Map::cTotem", eObjectMemory::Arena, 0},
    {"altar", nullptr, "Map::cAltarWell", eObjectMemory::Arena, 0},
    {"ship", nullptr, "Map::cShip", eObjectMemory::Arena, 0},
    {"globalTotem", nullptr, "Map::cTotemForWorldMap", eObjectMemory::Heap, 0},
    {"cargoShip", nullptr, "Map::cCargoShip", eObjectMemory::Heap, 0},
    {"cRune", nullptr, "Map::cRune", eObjectMemory::Heap, 0},
    {"buildingPlace", nullptr, "Map::cBuildingPlace", eObjectMemory::Heap, 0},
    {"creature", "simple", "Map::cSimpleCreature", eObjectMemory::Arena, 0},
    {"creature", "crab", "Map::cCrab", eObjectMemory::Arena, 0},
    {"creature", "moving", "Map::cMovingCreature", eObjectMemory::Arena, 0},
    {"creature", "slidingPenguin", "Map::cSlidingPenguin", eObjectMemory::Arena, 0},
    {"creature", "wasps", "Map::cWaspFlock", eObjectMemory::Heap, 0},
    {"creature", "", nullptr, eObjectMemory::Heap, 0},
    {"brokenPath", nullptr, "Map::cBrokenPathPatch", eObjectMemory::Heap, 0},
    {"lava", nullptr, "Map::cLavaBlob", eObjectMemory::Heap, 0},
    {"cYety", nullptr, "Map::cYety", eObjectMemory::Heap, 0},
    {"cAnimObject", nullptr, "Map::cAnimObject", eObjectMemory::Heap, 0},
    {"cAlphaObject", nullptr, "Map::cAlphaObject", eObjectMemory::Heap, 0},
    {"cCaravan", nullptr, "Map::cCaravan", eObjectMemory::Heap, 0},
    {"cCaravan2", nullptr, "Map::cCaravan2", eObjectMemory::Heap, 0},
    {"cBomberGrandpa", nullptr, "Map::cBomberGrandpa", eObjectMemory::Heap, 0},
    {"cDragonChain", nullptr, "Map::cDragonChain", eObjectMemory::Heap, 0},
    {"cChinaDragon", nullptr, "Map::cChinaDragon", eObjectMemory::Heap, 0},
    {"cVolcanoBonus", nullptr, "Map::cVolcanoBonus", eObjectMemory::Heap, 0},
    {"bonusPlace", nullptr, "Map::cBonusPlace", eObjectMemory::Heap, 0},
    {"bonus", "creature", "Map::cObstacleCreature", eObjectMemory::Heap, 0},
    {"bonus", "boar", "Map::cObstacleCreature", eObjectMemory::Heap, 0},
    {"bonus", "goat", "Map::cObstacleCreature", eObjectMemory::Heap, 0},
    {"bonus", "bear", "Map::cObstacleCreature", eObjectMemory::Heap, 0},
    {"bonus", "snowLeopard", "Map::cObstacleCreature", eObjectMemory::Heap, 0},
    {"bonus", "buffalo", "Map::cObstacleCreature", eObjectMemory::Heap, 0},
    {"bonus", "pocupine", "Map::cObstacleCreature", eObjectMemory::Heap, 0},
    {"bonus", "mummy", "Map::cObstacleCreature", eObjectMemory::Heap, 0},
    {"bonus", "cobra", "Map::cObstacleCreature", eObjectMemory::Heap, 0},
    {"bonus", "obstacleCrocodile", "Map::cObstacleCreature", eObjectMemory::Heap, 0},
    {"bonus", "obstacleViking", "Map::cObstacleCreature", eObjectMemory::Heap, 0},
    {"bonus", "obstacleWolf", "Map::cObstacleCreature", eObjectMemory::Heap, 0},
    {"bonus", "obstacleMonk", "Map::cObstacleCreature", eObjectMemory::Heap, 0},
    {"bonus", "obstacleMonkey", "Map::cObstacleCreature", eObjectMemory::Heap, 0},
    {"bonus", "shaman", "Map::cShaman", eObjectMemory::Heap, 0},
    {"bonus", "cShamanSwitchman", "Map::cShamanSwitchman", eObjectMemory::Heap, 0},
    {"bonus", "ledge", "Map::cLedge", eObjectMemory::Heap, 0},
    {"bonus", "powder", "Map::cLedge", eObjectMemory::Heap, 0},
    {"bonus", "cDragonBattle", "Map::cDragonBattle", eObjectMemory::Arena, 0},
    {"bonus", "treasure", "Map::cTreasure", eObjectMemory::Heap, 0},
    {"bonus", "cVolcanoBonusPlace", "Map::cVolcanoBonusPlace", eObjectMemory::Heap, 0},
    {"bonus", "bonusChest", "Map::cBonusChest", eObjectMemory::Heap, 0},
    {"bonus", "chest", "Map::cChest", eObjectMemory::Arena, 0},
    {"bonus", "", "Map::cBonus", eObjectMemory::Heap, 0},
    {"artefact", nullptr, "Map::cArtefact", eObjectMemory::Heap, 0},
    {"building", "barn", "Map::cBarn", eObjectMemory::Arena, 0},
    {"building", "factory", "Map::cPlant", eObjectMemory::Arena, 0},
    {"building", "boatStation", "Map::cBoatStation", eObjectMemory::Arena, 0},
    {"building", "railStation", "Map::cBoatStation", eObjectMemory::Arena, 0},
    {"building", "sawMill", "Map::cResourceBuilding", eObjectMemory::Arena, 0},
    {"building", "waterTower", "Map::cResourceBuilding", eObjectMemory::Arena, 0},
    {"building", "quarry", "Map::cResourceBuilding", eObjectMemory::Arena, 0},
    {"building", "beeGarden", "Map::cResourceBuilding", eObjectMemory::Arena, 0},
    {"building", "cottonFarm", "Map::cResourceBuilding", eObjectMemory::Arena, 0},
    {"building", "grainFarm", "Map::cResourceBuilding", eObjectMemory::Arena, 0},
    {"building", "appleGarden", "Map::cResourceBuilding", eObjectMemory::Arena, 0},
    {"building", "cowFarm", "Map::cResourceBuilding", eObjectMemory::Arena, 0},
    {"building", "sheepFarm", "Map::cResourceBuilding", eObjectMemory::Arena, 0},
    {"building", "weavery", "Map::cResourceBuilding", eObjectMemory::Arena, 0},
    {"building", "fisherman", "Map::cResourceBuilding", eObjectMemory::Arena, 0},
    {"building", "chikenFarm", "Map::cResourceBuilding", eObjectMemory::Arena, 0},
    {"building", "", nullptr, eObjectMemory::Heap, 0},
    {"buildingFire", nullptr, "Map::cBuildingFire", eObjectMemory::Heap, 0},
    {"buildingTable", nullptr, "Map::cBuildingTable", eObjectMemory::Arena, 0},
    {"moneyChanger", nullptr, "Map::cMoneyChanger", eObjectMemory::Arena, 0},
    {"cEagleNest", nullptr, "Map::cEagleNest", eObjectMemory::Arena, 0},
    {"cEagleEgg", nullptr, "Map::cEagleEgg", eObjectMemory::Arena, 0},
    {"icon", "bar", "Icon::cBar", eObjectMemory::Heap, 0},
    {"icon", "operation", "Icon::cOperationBar", eObjectMemory::Heap, 0},
    {"icon", "objectHintMarker", "Icon::cObjectHintMarker", eObjectMemory::Arena, 0},
    {"icon", "upgradeLevel", "Icon::cUpgradeLevel", eObjectMemory::Arena, 0},
    {"icon", "hint", "Icon::cObjectInfo", eObjectMemory::Heap, 0},
    {"icon", "focusMarker", "Icon::cFocusMarker", eObjectMemory::Heap, 0},
    {"icon", "upgradeHint", "Icon::cUpgradeInfo", eObjectMemory::Arena, 0},
    {"icon", "", "Map::cIcon", eObjectMemory::Heap, 0},
    {"fx", "flyingMessage", "Fx::cFlyingMessage", eObjectMemory::Heap, 0},
    {"fx", "flies", "Fx::cFlies", eObjectMemory::Arena, 0},
    {"fx", "birds", "Fx::cBirds", eObjectMemory::Arena, 0},
    {"fx", "rain", "Fx::cRain", eObjectMemory::Arena, 0},
    {"fx", "rainDrop", "Fx::cRainDropArea", eObjectMemory::Arena, 0},
    {"fx", "snow", "Fx::cSnow", eObjectMemory::Arena, 0},
    {"fx", "caustic", "Fx::cCaustic", eObjectMemory::Arena, 0},
    {"fx", "particle", "Fx::cParticleFx", eObjectMemory::Arena, 0},
    {"fx", "rainbow", "Fx::cRainbow", eObjectMemory::Arena, 0},
    {"fx", "", nullptr, eObjectMemory::Heap, 0},
    {"restoratableObject", "dam", "Map::cDam", eObjectMemory::Arena, 0},
    {"restoratableObject", "cRestoratableCrane", "Map::cRestoratableCrane", eObjectMemory::Arena,
     0},
    {"restoratableObject", "", "Map::cRestoratableObject", eObjectMemory::Arena, 0},
    {"boulder", nullptr, "Map::cBoulder", eObjectMemory::Arena, 0},
    {"thunder", nullptr, "Fx::cThunder", eObjectMemory::Heap, 0},
    {"meteor", nullptr, "Fx::cMeteor", eObjectMemory::Heap, 0},
    {"volcanoEruption", nullptr, "Fx::cVolcanoEruption", eObjectMemory::Heap, 0},
    {"menuBuilding", nullptr, "Map::cBuildingForMenuMap", eObjectMemory::Heap, 0},
    {"boatDecor", nullptr, "Map::cDecorBoat", eObjectMemory::Arena, 0},
    {"oasisGrass", nullptr, "Map::cOasisGrass", eObjectMemory::Arena, 0},
    {"itemReceiver", nullptr, "Map::cItemReceiver", eObjectMemory::Arena, 0},
    {"cCustomItemReciever", nullptr, "Map::cCustomItemReceiver", eObjectMemory::Arena, 0},
    {"listener", nullptr, "Map::cListener", eObjectMemory::Arena, 0},
    {"touchItem", nullptr, "Map::cTouchItem", eObjectMemory::Arena, 0},
};

// Ties a class name, spelled exactly as in the class column of kRows, to what is needed to build
// that class. A row of kRows alone builds nothing: "Map::cBoat" has an entry in kBuiltClasses,
// while "Map::cBarn" has a row but no entry, so it can only come from a binding made at run time.
// The reverse also occurs: "Map::cObject" has an entry but no row, so it is found by class name
// and not through an object type.
struct sBuiltClass {
    const char *className;
    // Held by value in a constant array, so its address can be handed out and stays good until the
    // program ends.
    sObjectClass cls;
};

// The classes that exist, by class name. Later issues append their classes
// here, e.g. {"Map::cBarn", MakeObjectClass<cBarn>()}.
const sBuiltClass kBuiltClasses[] = {
    {"Map::cObject", MakeObjectClass<cObject>()},
    {"Map::cPerson", MakeObjectClass<cPerson>()},
    {"Map::cPersonForMenuMap", MakeObjectClass<cPersonForMenuMap>()},
    {"Map::cBoat", MakeObjectClass<cBoat>()},
    {"Map::cBoatMoorage", MakeObjectClass<cBoatMoorage>()},
    {"Map::cBonus", MakeObjectClass<cBonus>()},
    {"Map::cBonusChest", MakeObjectClass<cBonusChest>()},
    {"Map::cBonusPlace", MakeObjectClass<cBonusPlace>()},
    {"Map::cAnimObject", MakeObjectClass<cAnimObject>()},
    {"Map::cAlphaObject", MakeObjectClass<cAlphaObject>()},
};

} // namespace

// Gives callers the whole table, and the order of its rows is part of the result. For "door" the
// rows "CrocodileBridge" (variant 1) and "listener" (variant 2) stand before the row that takes
// any sub-type (variant 0). Were that general row moved up, a search in order would stop there and
// variants 1 and 2 would never be handed out.
const sObjectClassRow *GetObjectClassRows(int *count) {
    // The count is optional, but the table has no end marker, so a caller that walks the rows
    // needs it. It is worked out from the array's size and follows along when rows are added or
    // removed.
    if (count != nullptr) {
        *count = static_cast<int>(sizeof(kRows) / sizeof(kRows[0]));
    }
    // Points at static constant data: the caller neither frees nor changes it, and may keep the
    // pointer.
    return kRows;
}

namespace {

// The run-time counterpart of sBuiltClass, for classes bound while the program runs. Only the
// pointer to the name is stored, not its text, so the string given to BindObjectClass has to
// outlive the binding; a string literal does. The class description itself is copied.
struct sBoundClass {
    const char *className;
    sObjectClass cls;
};

// Holds the one list shared by BindObjectClass, which changes it, and FindBuiltClass, which
// searches it. Being a static inside a function, it is created on the first call, so a binding
// made from another source file's static initialiser finds a ready list whatever the start-up
// order. Nothing here takes a lock, so binding and lookup must not run at the same time.
gArray<sBoundClass> &BoundClasses() {
    static gArray<sBoundClass> bound;
    return bound;
}

} // namespace

// Adds, replaces or removes the run-time binding of a class name. Binding "Map::cBarn" twice
// leaves one entry, the second, because the old one is taken out before the new one is added. The
// name must not be null, as it goes straight into strcmp. Since cls is read after the removal, it
// must not refer to the listed entry being replaced. A pointer that FindBuiltClass returned
// earlier for a bound class should not be kept across this call, because its entry may be removed
// or moved.
void BindObjectClass(const char *className, const sObjectClass &cls) {
    gArray<sBoundClass> &bound = BoundClasses();
    for (int i = 0; i < bound.Count(); ++i) {
        // Compares the text and not the pointers, since equal literals from different source files
        // may have different addresses.
        if (std::strcmp(bound[i].className, className) == 0) {
            // Stopping right after the removal is enough, because a name is added only once its
            // old entry is gone and so is listed at most once. It also keeps the loop from going
            // on with an index that the removal has shifted.
            bound.RemoveAt(i);
            break;
        }
    }
    // A null construct means unbind: the old entry is already gone and nothing replaces it. Lookup
    // then falls back to kBuiltClasses, so "Map::cBoat" gets its built-in class again, while
    // "Map::cBarn", which has no entry there, is no longer found.
    if (cls.construct != nullptr) {
        bound.PushBack(sBoundClass{className, cls});
    }
}

// Looks a class name up among the run-time bindings first and the fixed table second, so a binding
// overrides a built-in class of the same name without any change to the table. The match is exact,
// including case and the namespace prefix: "cBoat" does not find "Map::cBoat". The caller does not
// own the result.
const sObjectClass *FindBuiltClass(const char *className) {
    // Some rows of kRows, such as the last one of "simple", have a null class name. Passing that
    // on gives null here instead of reaching strcmp.
    if (className == nullptr) {
        return nullptr;
    }
    // The loop variable has to be a reference: the address returned below must be that of the
    // list's own entry, not of a copy that ends with the loop.
    for (const sBoundClass &b : BoundClasses()) {
        if (std::strcmp(b.className, className) == 0) {
            // Good only until the next BindObjectClass call, which may remove or move the entry;
            // look the name up again after binding.
            return &b.cls;
        }
    }
    // Reached only when no binding has the name. Entries are tried from the top, so if a name were
    // listed twice the first would win and the second would have no effect.
    for (const sBuiltClass &built : kBuiltClasses) {
        if (std::strcmp(built.className, className) == 0) {
            return &built.cls;
        }
    }
    // Not an error in itself: many classes named in kRows, "Map::cGate" for one, have no entry in
    // kBuiltClasses and give null unless bound at run time. Callers have to check for it before
    // using the result.
    return nullptr;
}

} // namespace Map

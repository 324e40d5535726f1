/*
 * Ties each finale class to the name under which the object factory can create it.
 */
#include "game/objects/finale/finale_classes.h"

#include "game/level/object_factory.h"
#include "game/objects/finale/dragon_battle.h"
#include "game/objects/finale/dragon_chains.h"
#include "game/objects/finale/end_scene.h"
#include "game/objects/finale/evil_shaman.h"

namespace Map {

// A new finale class needs its header above and its own binding here. The names carry the Map::
// prefix, unlike the bare class name that the evil shaman uses in his object query for the rods.
void RegisterFinaleClasses() {
    BindObjectClass("Map::cDragonChain", MakeObjectClass<cDragonChain>());
    BindObjectClass("Map::cBomberGrandpa", MakeObjectClass<cBomberGrandpa>());
    BindObjectClass("Map::cChinaDragon", MakeObjectClass<cChinaDragon>());
    BindObjectClass("Map::cEvilShaman", MakeObjectClass<cEvilShaman>());
    BindObjectClass("Map::cEvilRod", MakeObjectClass<cEvilRod>());
    BindObjectClass("Map::cCrystalSlot", MakeObjectClass<cCrystalSlot>());
    BindObjectClass("Map::cGoodShaman", MakeObjectClass<cGoodShaman>());
    BindObjectClass("Map::cPrincessInCage", MakeObjectClass<cPrincessInCage>());
    BindObjectClass("Map::cDragonBattle", MakeObjectClass<cDragonBattle>());
}

} // namespace Map

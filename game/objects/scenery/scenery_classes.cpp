/*
 * Connects textual class names to makers for the scenery objects, so that code holding just a name
 * can have the right type built.
 */
#include "game/objects/scenery/scenery_classes.h"

#include "game/level/object_factory.h"
#include "game/objects/scenery/ambient_fx.h"
#include "game/objects/scenery/caravans.h"
#include "game/objects/scenery/caustic.h"
#include "game/objects/scenery/decorations.h"
#include "game/objects/scenery/water_animals.h"

namespace Map {

// Each string is the lookup key and is independent of the C++ identifier beside it: renaming a
// class leaves its key alone, while changing a key changes which name finds the class. Keys carry
// the namespace, Fx or Map, even where the template argument omits it.
void RegisterSceneryClasses() {
    BindObjectClass("Fx::cParticleFx", MakeObjectClass<Fx::cParticleFx>());
    BindObjectClass("Fx::cCaustic", MakeObjectClass<Fx::cCaustic>());
    BindObjectClass("Fx::cBirds", MakeObjectClass<Fx::cBirds>());
    BindObjectClass("Fx::cFlies", MakeObjectClass<Fx::cFlies>());
    BindObjectClass("Map::cFish", MakeObjectClass<cFish>());
    BindObjectClass("Map::cCrab", MakeObjectClass<cCrab>());
    BindObjectClass("Map::cCaravan", MakeObjectClass<cCaravan>());
    BindObjectClass("Map::cCaravan2", MakeObjectClass<cCaravan2>());
    BindObjectClass("Map::cSimpleObject", MakeObjectClass<cSimpleObject>());
    BindObjectClass("Map::cTree", MakeObjectClass<cTree>());
    BindObjectClass("Map::cFlower", MakeObjectClass<cFlower>());
    BindObjectClass("Map::cWater", MakeObjectClass<cWater>());
    BindObjectClass("Map::cWave", MakeObjectClass<cWave>());
    BindObjectClass("Map::cClouds", MakeObjectClass<cClouds>());
}

} // namespace Map

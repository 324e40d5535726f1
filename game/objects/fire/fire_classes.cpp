/*
 * Connects the class names of the fire family with their C++ types in the object factory, one
 * binding per concrete class, and then installs the totem directory that the walking fire relies
 * on.
 */
#include "game/objects/fire/fire_classes.h"

#include "game/level/object_factory.h"
#include "game/objects/fire/fire.h"
#include "game/objects/fire/lava_blob.h"
#include "game/objects/fire/plant.h"
#include "game/objects/fire/signal_fires.h"
#include "game/objects/fire/totem.h"
#include "game/objects/fire/vehicles.h"

namespace Map {

void RegisterFireClasses() {
    // The strings are lookup keys, so their spelling has to stay as it is, "cCargoBaloon"
    // included, even if a C++ class is renamed.
    BindObjectClass("Map::cFire", MakeObjectClass<cFire>());
    BindObjectClass("Map::cFireForShip", MakeObjectClass<cFireForShip>());
    BindObjectClass("Map::cFireForDark", MakeObjectClass<cFireForDark>());
    BindObjectClass("Map::cLavaBlob", MakeObjectClass<cLavaBlob>());
    BindObjectClass("Map::cTotem", MakeObjectClass<cTotem>());
    BindObjectClass("Map::cPlant", MakeObjectClass<cPlant>());
    BindObjectClass("Map::cShip", MakeObjectClass<cShip>());
    BindObjectClass("Map::cCargoShip", MakeObjectClass<cCargoShip>());
    BindObjectClass("Map::cCargoBaloon", MakeObjectClass<cCargoBaloon>());
    // The totem walking fire reaches the level's totems through this.
    InstallTotemDirectory();
}

} // namespace Map

/*
 * Binds the building classes to the text names under which the object factory creates them.
 */
#include "game/objects/buildings/building_classes.h"

#include "game/level/object_factory.h"
#include "game/objects/buildings/barn.h"
#include "game/objects/buildings/building_extras.h"
#include "game/objects/buildings/building_place.h"
#include "game/objects/buildings/resource_building.h"

namespace Map {

void RegisterBuildingClasses() {
    // The text is a key of its own, separate from the C++ type. Renaming the class does not change
    // it, and data that uses the old text would not match a new one.
    BindObjectClass("Map::cBarn", MakeObjectClass<cBarn>());
    BindObjectClass("Map::cBuildingPlace", MakeObjectClass<cBuildingPlace>());
    BindObjectClass("Map::cResourceBuilding", MakeObjectClass<cResourceBuilding>());
    BindObjectClass("Map::cBoatStation", MakeObjectClass<cBoatStation>());
    BindObjectClass("Map::cBuildingFire", MakeObjectClass<cBuildingFire>());
    BindObjectClass("Map::cBuildingTable", MakeObjectClass<cBuildingTable>());
    BindObjectClass("Map::cBuildingForMenuMap", MakeObjectClass<cBuildingForMenuMap>());
}

} // namespace Map

/*
 * Connects class names with the code that creates the item, plant, treasure, well and cave
 * objects, so that the object factory can make them from a name. It holds no state of its own, and
 * the work is a plain list of bindings.
 */
#include "game/objects/deliveries/deliveries_classes.h"

#include "game/level/object_factory.h"
#include "game/objects/deliveries/item_receivers.h"
#include "game/objects/deliveries/money_changer.h"
#include "game/objects/deliveries/plants.h"
#include "game/objects/deliveries/runes.h"
#include "game/objects/deliveries/treasures.h"
#include "game/objects/deliveries/wells.h"

namespace Map {

// Each name must match the text by which a map asks for the class. The compiler cannot compare the
// string with the type beside it, so a renamed or added class needs both changed by hand, and a
// class left out cannot be made by name through these bindings.
void RegisterDeliveryClasses() {
    BindObjectClass("Map::cItemReceiver", MakeObjectClass<cItemReceiver>());
    BindObjectClass("Map::cCustomItemReceiver", MakeObjectClass<cCustomItemReceiver>());
    BindObjectClass("Map::cTouchItem", MakeObjectClass<cTouchItem>());
    BindObjectClass("Map::cRune", MakeObjectClass<cRune>());
    BindObjectClass("Map::cArtefact", MakeObjectClass<cArtefact>());
    BindObjectClass("Map::cMoneyChanger", MakeObjectClass<cMoneyChanger>());
    BindObjectClass("Map::cGrowingPlant", MakeObjectClass<cGrowingPlant>());
    BindObjectClass("Map::cOasisGrass", MakeObjectClass<cOasisGrass>());
    BindObjectClass("Map::cTreasure", MakeObjectClass<cTreasure>());
    BindObjectClass("Map::cChest", MakeObjectClass<cChest>());
    BindObjectClass("Map::cLedge", MakeObjectClass<cLedge>());
    BindObjectClass("Map::cAltarWell", MakeObjectClass<cAltarWell>());
    BindObjectClass("Map::cListener", MakeObjectClass<cListener>());
    BindObjectClass("Map::cCave", MakeObjectClass<cCave>());
}

} // namespace Map

/*
 * Ties class names to constructors in the object factory, so that objects of these kinds can be
 * made by name.
 */
#include "game/objects/animals/animals_classes.h"

#include "game/level/object_factory.h"
#include "game/objects/animals/captives.h"
#include "game/objects/animals/cow.h"
#include "game/objects/animals/crocodile.h"
#include "game/objects/animals/eagle.h"
#include "game/objects/animals/mammoth.h"
#include "game/objects/animals/spider.h"
#include "game/objects/animals/yeti.h"

namespace Map {

void RegisterQuestAnimalClasses() {
    // The strings are lookup keys and must match the names used in the map data exactly, "cYety"
    // included. Renaming a C++ class must leave its string as it is, and a new class needs its own
    // line here.
    BindObjectClass("Map::cMammoth", MakeObjectClass<cMammoth>());
    BindObjectClass("Map::cCrocodile", MakeObjectClass<cCrocodile>());
    BindObjectClass("Map::cCow", MakeObjectClass<cCow>());
    BindObjectClass("Map::cSpider", MakeObjectClass<cSpider>());
    BindObjectClass("Map::cYety", MakeObjectClass<cYety>());
    BindObjectClass("Map::cEagleNest", MakeObjectClass<cEagleNest>());
    BindObjectClass("Map::cEagleEgg", MakeObjectClass<cEagleEgg>());
    BindObjectClass("Map::cFrozenPerson", MakeObjectClass<cFrozenPerson>());
    BindObjectClass("Map::cWorkerBewitchedToRabbit", MakeObjectClass<cWorkerBewitchedToRabbit>());
    BindObjectClass("Map::cCocoon", MakeObjectClass<cCocoon>());
}

} // namespace Map

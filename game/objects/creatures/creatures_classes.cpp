/*
 * Ties the class names of the creatures to factories that can create them, one binding per class.
 */
#include "game/objects/creatures/creatures_classes.h"

#include "game/level/object_factory.h"
#include "game/objects/creatures/moving_creature.h"
#include "game/objects/creatures/obstacle_creature.h"
#include "game/objects/creatures/shaman.h"
#include "game/objects/creatures/simple_creature.h"

namespace Map {

// Each name is a hand-written string that the compiler does not compare with the template argument
// beside it, so renaming a class or adding one means editing both halves of its line.
void RegisterCreatureClasses() {
    BindObjectClass("Map::cSimpleCreature", MakeObjectClass<cSimpleCreature>());
    BindObjectClass("Map::cSlidingPenguin", MakeObjectClass<cSlidingPenguin>());
    BindObjectClass("Map::cObstacleCreature", MakeObjectClass<cObstacleCreature>());
    BindObjectClass("Map::cWaspFlock", MakeObjectClass<cWaspFlock>());
    BindObjectClass("Map::cShaman", MakeObjectClass<cShaman>());
    BindObjectClass("Map::cShamanSwitchman", MakeObjectClass<cShamanSwitchman>());
    BindObjectClass("Map::cMovingCreature", MakeObjectClass<cMovingCreature>());
    BindObjectClass("Map::cCreatureToCatch", MakeObjectClass<cCreatureToCatch>());
}

} // namespace Map

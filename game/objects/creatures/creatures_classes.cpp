#include "game/objects/creatures/creatures_classes.h"

#include "game/level/object_factory.h"

namespace Map {

void RegisterCreatureClasses() {}

} // namespace Map

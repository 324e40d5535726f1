#include "game/objects/ways/ways_classes.h"

#include "game/level/object_factory.h"

namespace Map {

void RegisterWayClasses() {}

} // namespace Map

#include "game/objects/scenery/scenery_classes.h"

#include "game/level/object_factory.h"

namespace Map {

void RegisterSceneryClasses() {}

} // namespace Map

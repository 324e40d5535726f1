#include "game/objects/fire/fire_classes.h"

#include "game/level/object_factory.h"

namespace Map {

void RegisterFireClasses() {}

} // namespace Map

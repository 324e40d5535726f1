#include "game/objects/finale/finale_classes.h"

#include "game/level/object_factory.h"

namespace Map {

void RegisterFinaleClasses() {}

} // namespace Map

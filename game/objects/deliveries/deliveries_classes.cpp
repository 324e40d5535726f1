#include "game/objects/deliveries/deliveries_classes.h"

#include "game/level/object_factory.h"

namespace Map {

void RegisterDeliveryClasses() {}

} // namespace Map

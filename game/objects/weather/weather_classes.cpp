#include "game/objects/weather/weather_classes.h"

#include "game/level/object_factory.h"

namespace Map {

void RegisterWeatherClasses() {}

} // namespace Map

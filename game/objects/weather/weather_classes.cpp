/*
 * Ties class names to makers, so that the object factory can build these objects from a name
 * alone. The names are plain strings that the compiler does not check against the classes.
 */
#include "game/objects/weather/weather_classes.h"

#include "game/level/object_factory.h"
#include "game/objects/weather/rain_snow.h"
#include "game/objects/weather/strikes.h"
#include "game/objects/weather/volcano.h"

namespace Map {

void RegisterWeatherClasses() {
    BindObjectClass("Fx::cRain", MakeObjectClass<Fx::cRain>());
    BindObjectClass("Fx::cRainDropArea", MakeObjectClass<Fx::cRainDropArea>());
    BindObjectClass("Fx::cSnow", MakeObjectClass<Fx::cSnow>());
    BindObjectClass("Fx::cRainbow", MakeObjectClass<Fx::cRainbow>());
    // CreateStrike casts what the factory makes to one of these three, so each name has to stay
    // bound to its class.
    BindObjectClass("Fx::cThunder", MakeObjectClass<Fx::cThunder>());
    BindObjectClass("Fx::cMeteor", MakeObjectClass<Fx::cMeteor>());
    BindObjectClass("Fx::cVolcanoEruption", MakeObjectClass<Fx::cVolcanoEruption>());
    BindObjectClass("Map::cVolcano", MakeObjectClass<cVolcano>());
    BindObjectClass("Map::cVolcanoBonus", MakeObjectClass<cVolcanoBonus>());
    BindObjectClass("Map::cVolcanoBonusPlace", MakeObjectClass<cVolcanoBonusPlace>());
}

} // namespace Map

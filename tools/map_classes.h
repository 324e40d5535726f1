// Every library of map-object classes, bound as the game binds them, so that
// the tools that read or write "map.bin" (the map compiler, the content
// linter) take every record the game takes.
#pragma once

#include "game/objects/animals/animals_classes.h"
#include "game/objects/buildings/building_classes.h"
#include "game/objects/creatures/creatures_classes.h"
#include "game/objects/deliveries/deliveries_classes.h"
#include "game/objects/effect_objects.h"
#include "game/objects/finale/finale_classes.h"
#include "game/objects/fire/fire_classes.h"
#include "game/objects/scenery/scenery_classes.h"
#include "game/objects/ways/ways_classes.h"
#include "game/objects/weather/weather_classes.h"
#include "game/objects/worldmap/worldmap_objects.h"
#include "game/ui/overlays/overlays.h"

inline void toolBindMapClasses() {
    Map::RegisterBuildingClasses();
    Map::RegisterWorldMapClasses();
    Map::RegisterEffectClasses();
    Map::RegisterFireClasses();
    Map::RegisterWayClasses();
    Map::RegisterCreatureClasses();
    Map::RegisterQuestAnimalClasses();
    Map::RegisterDeliveryClasses();
    Map::RegisterFinaleClasses();
    Map::RegisterWeatherClasses();
    Map::RegisterSceneryClasses();
    RegisterOverlayClasses();
}

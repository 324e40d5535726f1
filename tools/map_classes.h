// Every library of map-object classes, bound as the game binds them, so that
// the tools that read or write "map.bin" (the map compiler, the content
// linter) take every record the game takes.
#pragma once

#include "game/objects/buildings/building_classes.h"
#include "game/objects/effect_objects.h"
#include "game/objects/worldmap/worldmap_objects.h"
#include "game/ui/overlays/overlays.h"

inline void toolBindMapClasses() {
    Map::RegisterBuildingClasses();
    Map::RegisterWorldMapClasses();
    Map::RegisterEffectClasses();
    RegisterOverlayClasses();
}

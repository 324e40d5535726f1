#pragma once

#include <cstdint>

namespace Game {
struct sLevelHooks;
}

namespace Map {

class cObject;

// The calls the level model and its controllers make into the buildings.
// The level set-up fills them into its hooks (FillBuildingHooks).

// The place of that id builds the building of the name hash; the id that
// joins the operations queue, or -1.
int BuildBuildingOnPlace(int placeId, int32_t nameHash);
// The level end: every building stops its work.
void StopAllBuildings();
// The level end's celebration: every idle building reloads its scripts for
// the celebration skin and plays its joy for good.
void PlayJoyOnIdleBuildings();
// The object is a building that can be upgraded and paid now.
bool CanUpgradeBuilding(cObject *building);

void FillBuildingHooks(Game::sLevelHooks &hooks);

} // namespace Map

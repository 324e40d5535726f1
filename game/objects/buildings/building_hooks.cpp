#include "game/objects/buildings/building_hooks.h"

#include "game/level/level_parts.h"
#include "game/level/object_manager.h"
#include "game/objects/buildings/building.h"
#include "game/objects/buildings/building_place.h"

namespace Map {

namespace {

constexpr int kCelebrationJoyMs = 1000000;

template <class F> void ForEachBuilding(F visit) {
    cObjectManager *manager = GetObjectManager();
    if (manager == nullptr) {
        return;
    }
    for (int i = 0; i < manager->GetCount(); ++i) {
        if (auto *building = dynamic_cast<cBuilding *>(manager->GetAt(i))) {
            if (!building->IsDead()) {
                visit(*building);
            }
        }
    }
}

} // namespace

int BuildBuildingOnPlace(int placeId, int32_t nameHash) {
    cObjectManager *manager = GetObjectManager();
    auto *place =
        manager != nullptr ? dynamic_cast<cBuildingPlace *>(manager->FindById(placeId)) : nullptr;
    return place != nullptr ? place->BuildBuilding(static_cast<uint32_t>(nameHash)) : -1;
}

void StopAllBuildings() {
    ForEachBuilding([](cBuilding &b) { b.StopWork(); });
}

void PlayJoyOnIdleBuildings() {
    ForEachBuilding([](cBuilding &b) {
        if (b.IsIdle()) {
            b.LoadAnimScripts(true);
            b.PlayJoy(kCelebrationJoyMs, true);
        }
    });
}

bool CanUpgradeBuilding(cObject *object) {
    auto *building = dynamic_cast<cBuilding *>(object);
    return building != nullptr && building->CanUpgrade(true);
}

void FillBuildingHooks(Game::sLevelHooks &hooks) {
    hooks.buildBuilding = BuildBuildingOnPlace;
    hooks.stopAllBuildings = StopAllBuildings;
    hooks.playJoyOnIdleBuildings = PlayJoyOnIdleBuildings;
    hooks.canUpgradeBuilding = CanUpgradeBuilding;
}

} // namespace Map

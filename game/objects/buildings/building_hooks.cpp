/*
 * Gives the level model a table of plain functions through which it can act on buildings without
 * knowing their classes. FillBuildingHooks puts the functions into the hooks record; each one
 * takes an id or a cObject pointer and finds out by a dynamic cast whether it deals with a fitting
 * building. A null or unfitting object therefore leads to a plain negative answer (false, -1 or no
 * action). The two level-end calls instead walk the object manager's whole list through
 * ForEachBuilding.
 */
#include "game/objects/buildings/building_hooks.h"

#include "game/level/bonuses.h"
#include "game/level/level_parts.h"
#include "game/level/object_manager.h"
#include "game/level/object_queries.h"
#include "game/objects/buildings/building.h"
#include "game/objects/buildings/building_place.h"
#include "game/objects/buildings/resource_building.h"

namespace Map {

namespace {

// A million milliseconds is about 16 minutes 40 seconds, so the joy is very long but does end.
constexpr int kCelebrationJoyMs = 1000000;

// The count is read again on each pass, so objects appended by a visit are visited too. Null
// entries and other kinds of object drop out at the cast.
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
    // An unknown id and an id of some other object end alike in -1. The cast to unsigned keeps the
    // hash's bits, so a negative value still matches.
    return place != nullptr ? place->BuildBuilding(static_cast<uint32_t>(nameHash)) : -1;
}

void StopAllBuildings() {
    ForEachBuilding([](cBuilding &b) { b.StopWork(); });
}

void PlayJoyOnIdleBuildings() {
    ForEachBuilding([](cBuilding &b) {
        if (b.IsIdle()) {
            // With true as its second argument, PlayJoy also stops the work, marks the building as
            // celebrating and leaves out the joy sound.
            b.LoadAnimScripts(true);
            b.PlayJoy(kCelebrationJoyMs, true);
        }
    });
}

bool CanUpgradeBuilding(cObject *object) {
    auto *building = dynamic_cast<cBuilding *>(object);
    // True asks the strict question that cBuilding::OnCommand also asks before it starts an
    // upgrade.
    return building != nullptr && building->CanUpgrade(true);
}

namespace {

// The person operation of an upgrade.
constexpr int kUpgradeOperation = 4;

// A production building: a resource building of a subtype that produces.
cResourceBuilding *AsProducer(cObject *object) {
    auto *building = dynamic_cast<cResourceBuilding *>(object);
    return building != nullptr && !building->IsDead() && IsProductionBuilding(building) ? building
                                                                                        : nullptr;
}

bool CanBuildingBreak(cObject *object) {
    auto *building = dynamic_cast<cBuilding *>(object);
    return building != nullptr && !building->IsDead() && building->CanBreak(false);
}

void BreakBuilding(cObject *object, bool fire, bool byMeteor) {
    if (auto *building = dynamic_cast<cBuilding *>(object)) {
        if (byMeteor) {
            building->BreakByMeteor(fire);
        } else {
            building->Break(fire);
        }
    }
}

void SetBuildingTargeted(cObject *object) {
    if (auto *building = dynamic_cast<cBuilding *>(object)) {
        building->SetTargeted(true);
    }
}

int ProductionKind(cObject *object) {
    cResourceBuilding *building = AsProducer(object);
    // Only a building in its normal state counts here, while SupplierKind below does not look at
    // the state.
    return building != nullptr && building->GetState() == kBuildingNormal
               ? building->GetResourceKind()
               : -1;
}

// A production building whose own bonus lies on the map waits for that
// bonus to be collected: it supplies nothing more until then.
int SupplierKind(cObject *object) {
    cResourceBuilding *building = AsProducer(object);
    cObjectManager *manager = GetObjectManager();
    if (building == nullptr || manager == nullptr) {
        return -1;
    }
    for (int i = 0; i < manager->GetCount(); ++i) {
        const auto *bonus = dynamic_cast<const cBonus *>(manager->GetAt(i));
        if (bonus != nullptr && !bonus->IsDead() && bonus->sourceId == building->id) {
            return -1;
        }
    }
    return building->GetResourceKind();
}

bool FillUpgradeCost(cObject *object, sResourceAmounts &cost) {
    auto *building = dynamic_cast<cBuilding *>(object);
    if (building == nullptr) {
        return false;
    }
    // When the object is no building, the caller's cost stays untouched and false tells it so.
    building->FillOperationCost(kUpgradeOperation, cost, true);
    return true;
}

} // namespace

void FillBuildingHooks(Game::sLevelHooks &hooks) {
    hooks.buildBuilding = BuildBuildingOnPlace;
    hooks.stopAllBuildings = StopAllBuildings;
    hooks.playJoyOnIdleBuildings = PlayJoyOnIdleBuildings;
    hooks.canUpgradeBuilding = CanUpgradeBuilding;
    hooks.canBuildingBreak = CanBuildingBreak;
    hooks.breakBuilding = BreakBuilding;
    hooks.setBuildingTargeted = SetBuildingTargeted;
    hooks.productionKind = ProductionKind;
    hooks.supplierKind = SupplierKind;
    hooks.fillUpgradeCost = FillUpgradeCost;
}

} // namespace Map

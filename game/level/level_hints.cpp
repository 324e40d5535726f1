// The help that points the player at what blocks an order: the obstacle on
// the way, or the suppliers of the resources an order lacks.

#include <algorithm>
#include <vector>

#include "game/core/name_hash.h"
#include "game/level/bonuses.h"
#include "game/level/level_model.h"
#include "game/level/level_parts.h"
#include "game/level/map_object.h"
#include "game/level/object_manager.h"
#include "game/level/path/path_finder.h"
#include "game/level/subject_object.h"

namespace Game {

namespace {

int32_t Hash(const char *text) {
    return int32_t(HashString(text));
}

// Ids below zero and a registry that does not exist yet both give null, so callers need only one
// check for a missing object.
Map::cObject *FindObject(int id) {
    Map::cObjectManager *registry = Map::GetObjectManager();
    return registry != nullptr && id >= 0 ? registry->FindById(id) : nullptr;
}

Map::cObject *FindBarn() {
    Map::cObjectManager *registry = Map::GetObjectManager();
    return registry != nullptr ? registry->FindByType("barn", "building") : nullptr;
}

// Keeps the length beside the object so that sorting needs no further path queries. The pointer is
// borrowed from the registry.
struct sMeasured {
    Map::cObject *object;
    int length;
};

// The objects to which a path with mask 3 leads from the point, shortest
// path first (the list order on equal lengths).
std::vector<sMeasured> ByPathLength(Map::cPathFinder &finder, sPoint from,
                                    const std::vector<Map::cObject *> &objects) {
    std::vector<sMeasured> reachable;
    for (Map::cObject *o : objects) {
        tPointPath path;
        finder.FindPath(path, from, o->GetPositionInt(), 3);
        // An empty path means the object cannot be reached, or at least yields no route, so it
        // drops out instead of sorting as the nearest with length 0.
        if (path.Count() > 0) {
            reachable.push_back(sMeasured{o, finder.GetPathLength(o->GetPositionInt(), from, 3)});
        }
    }
    std::stable_sort(reachable.begin(), reachable.end(),
                     [](const sMeasured &a, const sMeasured &b) { return a.length < b.length; });
    return reachable;
}

// The list must hold the producers first and the bonuses after them; the count marks the border
// and must not exceed the list's size. The nearest reachable producer gets the marker, and a bonus
// gets it only when no producer could be marked. With 5 suppliers and a count of 2, indices 0 and
// 1 are producers and 2 to 4 are bonuses.
void HintNearestSupplier(sPoint from, const std::vector<Map::cObject *> &suppliers,
                         size_t producers) {
    Map::cObjectManager *registry = Map::GetObjectManager();
    Map::cPathFinder *finder = registry != nullptr ? registry->GetPathFinder() : nullptr;
    if (finder == nullptr) {
        return;
    }
    const std::vector<Map::cObject *> makers(suppliers.begin(),
                                             suppliers.begin() + long(producers));
    const std::vector<sMeasured> nearMakers = ByPathLength(*finder, from, makers);
    // Stays false also when the nearest producer exists but the marker could not be placed on it;
    // the next nearest producer is not tried, and the bonuses take over.
    const bool producerHinted =
        !nearMakers.empty() && ShowHintOnObject(nearMakers.front().object->id, false);
    std::vector<Map::cObject *> bonuses;
    const int ore = FindResourceKind(&GetResourceKinds(), "Ore");
    for (size_t i = producers; i < suppliers.size(); ++i) {
        Map::cObject *o = suppliers[i];
        const auto *bonus = dynamic_cast<const Map::cBonus *>(o);
        // Such a place counts as a supplier only in operation state 2; in other states it keeps
        // its highlight from the caller but gets no marker.
        if (o->subTypeHash == Hash("cVolcanoBonusPlace") && o->GetOperationState() != 2) {
            continue;
        }
        // Ore bonuses are each hinted with the flag set, whether or not a producer was hinted and
        // without a path check. They therefore never compete for the single fallback marker below.
        if (bonus != nullptr && bonus->resource.kind == ore) {
            ShowHintOnObject(o->id, true);
            continue;
        }
        bonuses.push_back(o);
    }
    const std::vector<sMeasured> nearBonuses = ByPathLength(*finder, from, bonuses);
    if (!producerHinted && !nearBonuses.empty()) {
        ShowHintOnObject(nearBonuses.front().object->id, false);
    }
}

} // namespace

// Returns true only if the hook accepted the marker. Callers rely on this to fall back to another
// object, so a hidden object, an absent marker or an unset hook must all report false.
bool ShowHintOnObject(int objectId, bool flag) {
    Map::cObject *object = FindObject(objectId);
    if (object == nullptr || IsHiddenByFogOrDark(object->GetPositionInt())) {
        return false;
    }
    Map::cObjectManager *registry = Map::GetObjectManager();
    Map::cObject *marker = registry->FindByType("objectHintMarker", "icon");
    return marker != nullptr && LevelHooks().pointHintMarker != nullptr &&
           LevelHooks().pointHintMarker(marker, objectId, flag);
}

// Picks the blocker with the shortest detour from the barn through it to the target. For blockers
// at 4 + 9 = 13 and 6 + 5 = 11, the second wins although it is farther from the barn.
void HintBlockingObstacle(int targetId) {
    Map::cObjectManager *registry = Map::GetObjectManager();
    Map::cPathFinder *finder = registry != nullptr ? registry->GetPathFinder() : nullptr;
    Map::cObject *target = FindObject(targetId);
    if (finder == nullptr || target == nullptr) {
        return;
    }
    // For this subtype the way is hinted only when operation 1 can be paid.
    if (target->subTypeHash == Hash("cShamanSwitchman")) {
        const auto *subject = dynamic_cast<const Map::cSubjectObject *>(target);
        if (subject == nullptr || !subject->CanPayOperation(1)) {
            return;
        }
    }
    Map::cObject *barn = FindBarn();
    if (barn == nullptr) {
        return;
    }
    tIdList blockers;
    finder->CollectBlockingObjects(barn, target, blockers);
    Map::cObject *best = nullptr;
    int bestLength = 0;
    for (int i = 0; i < blockers.Count(); ++i) {
        Map::cObject *blocker = registry->FindById(blockers[i]);
        if (blocker == nullptr) {
            continue;
        }
        const int length = finder->GetPersonPathLength(barn, blocker, 1) +
                           finder->GetPersonPathLength(blocker, target, 1);
        // The null test lets the first blocker in whatever its length, so the initial 0 is never
        // compared. The strict comparison keeps the earlier blocker on a tie.
        if (best == nullptr || length < bestLength) {
            best = blocker;
            bestLength = length;
        }
    }
    if (best == nullptr) {
        return;
    }
    // The blocker may share its spot with another object; if the one found there is an obstacle,
    // it takes the highlight and the marker instead.
    Map::cObject *hit = registry->ObjectAtPoint(3, best->GetPositionInt());
    if (hit != nullptr && hit->IsObstacle()) {
        best = hit;
    }
    best->SetHighlight(true);
    ShowHintOnObject(best->id, false);
}

// Works on the whole cost passed in and does not compare it with the stock. Suppliers of all the
// needed kinds are pooled, so one nearest producer is marked for the whole order, not one per
// kind.
void HintMissingResources(const sResourceAmounts &cost) {
    Map::cObjectManager *registry = Map::GetObjectManager();
    if (registry == nullptr) {
        return;
    }
    const sLevelHooks &h = LevelHooks();
    std::vector<Map::cObject *> producers;
    std::vector<Map::cObject *> bonuses;
    const int32_t bonusType = Hash("bonus");
    for (int kind = 1; kind < kResourceKinds; ++kind) {
        if (cost[kind] <= 0) {
            continue;
        }
        for (int i = 0; i < registry->GetCount(); ++i) {
            Map::cObject *o = registry->GetAt(i);
            if (IsHiddenByFogOrDark(o->GetPositionInt())) {
                continue;
            }
            const auto *bonus =
                o->typeHash == bonusType ? dynamic_cast<const Map::cBonus *>(o) : nullptr;
            // A bonus of another kind is not rejected here: it still goes to the hook test below.
            if (bonus != nullptr && bonus->resource.kind == kind) {
                bonuses.push_back(o);
            } else if (h.supplierKind != nullptr && h.supplierKind(o) == kind) {
                producers.push_back(o);
            }
        }
        // Posted once for each kind with a positive cost, even when no supplier of it was found.
        sEventData e(111);
        e.resourceKind = kind;
        PostEvent(e);
    }
    // Producers must come first, since their count is passed on as the border between the two
    // groups.
    std::vector<Map::cObject *> suppliers = producers;
    suppliers.insert(suppliers.end(), bonuses.begin(), bonuses.end());
    for (Map::cObject *o : suppliers) {
        o->SetHighlight(true);
    }
    // Paths start at the barn's support point, which is an offset from its position: (10, 4) with
    // support (0, 2) gives (10, 6). Without a barn the suppliers stay highlighted but no marker is
    // placed.
    if (const Map::cObject *barn = FindBarn()) {
        const sPoint at = barn->GetPositionInt();
        const sPoint support = barn->GetSupportPoint(0);
        HintNearestSupplier(sPoint{at.x + support.x, at.y + support.y}, suppliers,
                            producers.size());
    }
}

void HintOperationCost(int objectId) {
    auto *subject = dynamic_cast<Map::cSubjectObject *>(FindObject(objectId));
    // The cast gives null both for an unknown id and for an object of another class.
    if (subject == nullptr) {
        return;
    }
    sResourceAmounts gain;
    sResourceAmounts cost;
    subject->GetOperationOffer(&gain, &cost);
    HintMissingResources(cost);
}

void HintUpgradeCost(int objectId) {
    Map::cObject *object = FindObject(objectId);
    sResourceAmounts cost;
    // The cost is used only when the hook reports success; otherwise nothing is hinted.
    if (object != nullptr && LevelHooks().fillUpgradeCost != nullptr &&
        LevelHooks().fillUpgradeCost(object, cost)) {
        HintMissingResources(cost);
    }
}

} // namespace Game

// The path finder's queries on map objects: access points, paths to objects,
// blocking obstacles and the buildings the workers' home cannot reach yet.

#include "game/core/test_switches.h"
#include "game/level/map_object.h"
#include "game/level/object_manager.h"
#include "game/level/path/path_finder.h"

namespace Map {

namespace {

// Gives m_recheck a plain function to point at; SetBarn installs it.
void RecheckThunk(cPathFinder &finder) {
    finder.RecheckUnreachedBuildings();
}

int WalkMask() {
    return GetTestSwitch(Came_Map_Ignore_Path_Obstacles) != 0 ? kPathMaskTerrain : kPathMaskWalk;
}

} // namespace

void cPathFinder::SetBarn(cObject *barn) {
    m_barn = barn;
    m_recheck = &RecheckThunk;
}

// Returns the index of the target's support point with the shortest path, or -1 when an object is
// null or no point can be reached. On equal lengths the lower index wins: lengths 40, -1, 25, 25
// give index 2.
int cPathFinder::FindNearestAccessPoint(int mask, const cObject *from, const cObject *target) {
    if (from == nullptr || target == nullptr) {
        return -1;
    }
    if (GetTestSwitch(Came_Map_Ignore_Path_Obstacles) != 0) {
        mask = kPathMaskTerrain;
    }
    const sPoint start = from->GetSupportPointWorld(0);
    int best = -1;
    int bestLength = 0;
    for (int i = 0; i < target->supportsAmount; ++i) {
        const int length = GetPathLength(target->GetSupportPointWorld(i), start, mask);
        if (length != -1 && (best < 0 || length < bestLength)) {
            best = i;
            bestLength = length;
        }
    }
    return best;
}

tPointPath &cPathFinder::FindPathToObject(int index, const cObject *from, tPointPath &out,
                                          const cObject *target) {
    out.Clear();
    if (from == nullptr || target == nullptr) {
        return out;
    }
    const int mask = WalkMask();
    // An index of -1 asks for the nearest access point. If that search also ends with -1, the
    // caller gets the path emptied above, which is how "no way" is reported.
    if (index == -1) {
        index = FindNearestAccessPoint(mask, from, target);
    }
    if (index == -1) {
        return out;
    }
    return FindPath(out, from->GetSupportPointWorld(0), target->GetSupportPointWorld(index), mask);
}

// Returns 0 both for a null object and for a target without a reachable point. The access point is
// chosen from the person's support point 0, but the length is measured from the person's position.
int cPathFinder::GetPersonPathLength(const cObject *person, const cObject *target, int mask) {
    if (person == nullptr || target == nullptr) {
        return 0;
    }
    const int index = FindNearestAccessPoint(mask, person, target);
    if (index == -1) {
        return 0;
    }
    return GetPathLength(target->GetSupportPointWorld(index), person->GetPositionInt(), mask);
}

// Runs one search per access point and passes the same id list to each. The list is not cleared
// here, and the paths themselves are thrown away.
void cPathFinder::CollectBlockingObjects(const cObject *from, const cObject *target,
                                         tIdList &outIds) {
    if (from == nullptr || target == nullptr) {
        return;
    }
    const sPoint start = from->GetSupportPointWorld(0);
    tPointPath path;
    for (int i = 0; i < target->supportsAmount; ++i) {
        FindPath(path, start, target->GetSupportPointWorld(i), kPathMaskWalk, &outIds);
    }
}

void cPathFinder::AddUnreachedBuilding(cObject *building) {
    if (building == nullptr) {
        return;
    }
    // The id is kept next to the pointer so that ResolveUnreached can look the building up again
    // before the pointer is used.
    const sUnreached entry{building->id, building};
    if (m_unreached.Find(entry) < 0) {
        m_unreached.PushBack(entry);
    }
}

cObject *cPathFinder::ResolveUnreached(const sUnreached &entry) const {
    cObjectManager *registry = m_registry;
    if (registry == nullptr) {
        cObjectManager *current = GetObjectManager();
        // The current object manager serves as registry only if this path finder belongs to it;
        // otherwise ids could be looked up in another map's objects.
        if (current != nullptr && current->GetPathFinder() == this) {
            registry = current;
        }
    }
    if (registry == nullptr) {
        return entry.object;
    }
    // A building removed since it was listed no longer resolves.
    cObject *object = registry->FindById(entry.id);
    // Comparing the pointers also rejects an id that now belongs to a different object, without
    // touching the old one.
    return object == entry.object ? object : nullptr;
}

void cPathFinder::RecheckUnreachedBuildings() {
    if (m_barn == nullptr) {
        return;
    }
    tPointPath path;
    int i = 0;
    while (i < m_unreached.Count()) {
        cObject *building = ResolveUnreached(m_unreached[i]);
        if (building == nullptr) {
            // The index stays put after a removal, because slot i then holds an entry not yet
            // looked at.
            m_unreached.RemoveAt(i);
            continue;
        }
        FindPathToObject(-1, m_barn, path, building);
        if (path.Empty()) {
            i += 1;
            continue;
        }
        // Off the list before it is told, so that what OnReachable sets off
        // (events, obstacle changes) sees the list without it.
        m_unreached.RemoveAt(i);
        building->OnReachable();
    }
}

} // namespace Map

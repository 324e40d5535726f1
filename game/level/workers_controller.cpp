/*
 * Creates the level's workers, picks and dispatches them to targets, brings them home to the barn
 * and makes them rejoice when the level ends. The worker lists hold ids, not pointers, so a worker
 * that is no longer found is skipped. An order runs from target lookup through a path search to
 * cPerson::Walk, and an empty path means the target cannot be reached. Subscribed events drive
 * arrivals, re-routing and the walk home, while Update reveals fog and collects idle workers.
 * CelebrateLevelEnd sets m_levelEnded, after which no worker is sent home again.
 */
#include "game/level/workers_controller.h"

#include <initializer_list>

#include "engine/data/ini_file.h"
#include "game/core/name_hash.h"
#include "game/core/random_streams.h"
#include "game/level/boats.h"
#include "game/level/level_context.h"
#include "game/level/object_factory.h"
#include "game/level/object_manager.h"
#include "game/level/person.h"
#include "game/level/resources.h"

using Map::cObject;
using Map::cPerson;

namespace Game {

namespace {

constexpr int kFogRadius = 75;
// On this level number CreateWorker makes every worker a man, even when a woman is asked for.
constexpr int kAllMen = 34;

Map::cObjectManager *Registry() {
    return Map::GetObjectManager();
}

// An id of -1 stands for no object and is answered without a search, so callers need only test the
// result for null.
cObject *FindObject(int id) {
    Map::cObjectManager *registry = Registry();
    return registry != nullptr && id != -1 ? registry->FindById(id) : nullptr;
}

// Where a worker stands at the barn: its access point.
sPoint BarnAccessPoint(const cObject &barn) {
    return barn.GetSupportPointWorld(0);
}

// A draw of 51 or more picks kActHappy2, a lower one kActHappy. The worker is unhidden as well,
// because one created for the barn starts hidden.
void RejoiceByDraw(cPerson &person) {
    person.state = Map::kPersonRejoicing;
    person.action = Random::get(100) >= 51 ? Map::kActHappy2 : Map::kActHappy;
    person.PlayAction(0, person.direction, person.action, 0);
    person.SetHidden(false);
}

} // namespace

cWorkersController::cWorkersController() {
    // Drawn once per controller: it decides whether the alternation of men and women in
    // CreateWorker begins with a man or a woman.
    m_genderBit = Random::get(2);
}

// Null without a registry, so each caller tests the result before it searches for a path.
Map::cPathFinder *cWorkersController::Finder() const {
    Map::cObjectManager *registry = Registry();
    return registry != nullptr ? registry->GetPathFinder() : nullptr;
}

void cWorkersController::SubscribeEvents(cEventDispatcher *hub) {
    if (hub == nullptr) {
        return;
    }
    // 73 and 92 report arrivals, 79 triggers the re-routing of blocked workers and 99 sends a
    // greeting worker home; OnEvent handles exactly these four.
    for (int event : {73, 79, 92, 99}) {
        hub->Subscribe(event, this);
    }
}

// ---------------------------------------------------------------------------
// Lookups
// ---------------------------------------------------------------------------

cPerson *cWorkersController::GetWorker(int index) const {
    if (index < 0 || index >= m_workers.Count()) {
        return nullptr;
    }
    // Even a valid index can give null, when the stored id no longer belongs to a person.
    return Map::FindPerson(m_workers[index]);
}

int cWorkersController::GetWorkerId(int index) const {
    return index >= 0 && index < m_workers.Count() ? m_workers[index] : -1;
}

// The barn is looked up on each call and not kept, so callers must handle a level that has none.
cObject *cWorkersController::GetBarn() const {
    Map::cObjectManager *registry = Registry();
    return registry != nullptr ? registry->FindByType("barn", "building") : nullptr;
}

int cWorkersController::CountIdleWorkers(bool atHome) const {
    // After the level end, or while disabled, the count is zero whatever the workers are doing.
    if (m_levelEnded != 0 || m_disabled != 0) {
        return 0;
    }
    int n = 0;
    for (int i = 0; i < m_workers.Count(); ++i) {
        const cPerson *person = Map::FindPerson(m_workers[i]);
        if (person == nullptr) {
            continue;
        }
        // The two questions use different tests: at home needs the idle state plus the atHome
        // flag, otherwise cPerson::IsIdle decides alone.
        if (atHome ? (person->state == Map::kPersonIdle && person->atHome != 0)
                   : person->IsIdle()) {
            n += 1;
        }
    }
    return n;
}

// ---------------------------------------------------------------------------
// Reachability
// ---------------------------------------------------------------------------

bool cWorkersController::CanReach(const cObject *target, const cObject *from,
                                  bool boatCheck) const {
    Map::cPathFinder *finder = Finder();
    if (finder == nullptr || target == nullptr || from == nullptr) {
        return false;
    }
    tPointPath path;
    // Access point -1 leaves the choice of the target's access point to the finder.
    finder->FindPathToObject(-1, from, path, target);
    if (path.Count() == 0) {
        return false;
    }
    // The boat test needs a found path to look at, so it comes last, and only when the caller asks
    // for it.
    return !boatCheck || Map::CanUseBoats(from, path);
}

// Takes any person, also one outside m_workers. The idle test stands before the path search so
// that a busy worker costs no search.
bool cWorkersController::CanIdleWorkerReach(int targetId, const cPerson *person) const {
    const cObject *target = FindObject(targetId);
    return target != nullptr && person != nullptr && person->IsIdle() &&
           CanReach(target, person, true);
}

bool cWorkersController::IsTargetReachable(int targetId, bool fromBarn, bool boatCheck,
                                           bool idleOnly) const {
    const cObject *target = FindObject(targetId);
    if (target == nullptr) {
        return false;
    }
    // From the barn the answer depends on the barn alone: idleOnly has no effect and the level may
    // have no workers at all.
    if (fromBarn) {
        return CanReach(target, GetBarn(), boatCheck);
    }
    // One worker that gets through is enough, so the search stops at the first success.
    for (int i = 0; i < m_workers.Count(); ++i) {
        const cPerson *person = Map::FindPerson(m_workers[i]);
        if (person == nullptr || (idleOnly && !person->IsIdle())) {
            continue;
        }
        if (CanReach(target, person, boatCheck)) {
            return true;
        }
    }
    return false;
}

// True means the object may stand as an obstacle: each worker found still reaches the barn, and
// each walking one its target. False means somebody would be cut off, or the object does not
// exist. The object is made an obstacle for the trial and put back afterwards.
bool cWorkersController::WouldBlockWorkers(int objectId) const {
    Map::cObjectManager *registry = Registry();
    Map::cPathFinder *finder = Finder();
    cObject *object = FindObject(objectId);
    if (registry == nullptr || object == nullptr) {
        return false;
    }
    if (finder == nullptr) {
        return true; // no paths, none to cut
    }
    // An object that is already an obstacle is tested as it stands and must keep its mark, so only
    // a mark set here is removed at the end.
    const bool wasObstacle = object->IsObstacle();
    if (!wasObstacle) {
        object->SetFlag(Map::kObjObstacle, true);
        registry->SetObstacleOnGrid(objectId, true);
    }
    // Paths cached before the trial obstacle was placed would still lead through it, so the cache
    // is off during the test and its earlier setting is restored afterwards.
    const bool cacheWasOff = finder->IsCacheOff();
    finder->SetCacheOff(true);
    bool ok = true;
    const cObject *barn = GetBarn();
    for (int i = 0; i < m_workers.Count() && ok; ++i) {
        const cPerson *person = Map::FindPerson(m_workers[i]);
        if (person == nullptr) {
            continue;
        }
        tPointPath path;
        // Without a barn this half of the test is skipped and only the targets of walking workers
        // count.
        if (barn != nullptr) {
            finder->FindPathToObject(-1, person, path, barn);
            if (path.Count() == 0) {
                ok = false;
                break;
            }
        }
        const cObject *target = FindObject(person->targetId);
        // Only a walking worker has a way to lose; the target id of one that stands still is not
        // tested.
        if (person->state == Map::kPersonWalking && target != nullptr) {
            finder->FindPathToObject(-1, person, path, target);
            if (path.Count() == 0) {
                ok = false;
            }
        }
    }
    // The loop has no return inside it, so a trial that fails also passes here and leaves neither
    // the grid mark nor the flag behind.
    if (!wasObstacle) {
        registry->SetObstacleOnGrid(objectId, false);
        object->SetFlag(Map::kObjObstacle, false);
    }
    finder->SetCacheOff(cacheWasOff);
    return ok;
}

// ---------------------------------------------------------------------------
// Orders
// ---------------------------------------------------------------------------

int cWorkersController::ChooseAndSendWorker(cObject *target, int action, bool atHomeOnly,
                                            int accessPoint) {
    // The result is the id of the worker sent, or -1 when there is no target, no suitable idle
    // worker can reach it, or SendWorker refuses.
    if (target == nullptr) {
        return -1;
    }
    gSmallArray<cPerson *, 10> candidates;
    for (int i = 0; i < m_workers.Count(); ++i) {
        cPerson *person = Map::FindPerson(m_workers[i]);
        if (person == nullptr || !person->IsIdle() || (atHomeOnly && person->atHome == 0)) {
            continue;
        }
        if (CanReach(target, person, true)) {
            candidates.PushBack(person);
        }
    }
    if (candidates.Count() == 0) {
        return -1;
    }
    // The first candidate is the choice when it is the only one, or when no path length can be
    // had.
    cPerson *chosen = candidates[0];
    if (candidates.Count() > 1) {
        Map::cPathFinder *finder = Finder();
        int best = -1;
        for (int i = 0; i < candidates.Count() && finder != nullptr; ++i) {
            const int length = finder->GetPersonPathLength(candidates[i], target, 3);
            // A length of -1 means none was found and is passed over. With lengths 120, -1 and 80
            // the third worker goes; on a tie the earlier one stays chosen, because the comparison
            // is strict.
            if (length != -1 && (best == -1 || length < best)) {
                best = length;
                chosen = candidates[i];
            }
        }
    }
    // SendWorker searches again, now with the caller's access point, so it can still fail although
    // the candidates were checked with -1.
    return SendWorker(chosen->id, target->id, action, accessPoint, 0.0f) ? chosen->id : -1;
}

bool cWorkersController::SendWorker(int personId, int targetId, int action, int accessPoint,
                                    float speed) {
    cPerson *person = Map::FindPerson(personId);
    cObject *target = FindObject(targetId);
    Map::cPathFinder *finder = Finder();
    // Up to the path check nothing in the worker is changed, so a refused order leaves the worker
    // with the previous one.
    if (person == nullptr || target == nullptr || finder == nullptr) {
        return false;
    }
    tPointPath path;
    finder->FindPathToObject(accessPoint, person, path, target);
    if (path.Count() == 0) {
        return false;
    }
    Map::PlanBoatTrip(target, person, path);
    // Both values are read before atHome is cleared below, because event 104 reports how the
    // worker was before leaving.
    const bool wasHome = person->atHome != 0;
    const bool stayedLong = wasHome && person->HasStayedHome();
    person->SetHidden(false);
    person->atHome = 0;
    person->action = action;
    // A new order ends the mark that an earlier walk home may have set.
    person->freeWhileGoingHome = 0;
    person->Walk(targetId, path, false, speed);
    // Event 104 is posted only when the worker leaves the barn, not when one already outside gets
    // a new target. It carries the barn's position, and value0 is 1 after a long stay.
    if (wasHome) {
        sEventData e(104);
        if (const cObject *barn = GetBarn()) {
            const sPoint at = barn->GetPositionInt();
            e.x = at.x;
            e.y = at.y;
        }
        e.value0 = stayedLong ? 1 : 0;
        PostEvent(e);
    }
    return true;
}

// True only when the worker really sets off. False covers a missing worker, finder or barn, but
// also a worker who rejoices after the level end or is put straight into the barn.
bool cWorkersController::SendWorkerHome(int personId, int action, bool freeFlag) {
    Map::cPathFinder *finder = Finder();
    cPerson *person = Map::FindPerson(personId);
    if (finder == nullptr || person == nullptr) {
        return false;
    }
    // After the level end nobody goes home: the worker rejoices on the spot, before the barn is
    // even looked up.
    if (m_levelEnded != 0) {
        RejoiceByDraw(*person);
        return false;
    }
    cObject *barn = GetBarn();
    if (barn == nullptr) {
        return false;
    }
    const sPoint door = BarnAccessPoint(*barn);
    tPointPath path;
    finder->FindPath(path, person->GetPositionInt(), door, 3);
    if (path.Count() > 0) {
        Map::PlanBoatTrip(barn, person, path);
        person->freeWhileGoingHome = freeFlag ? 1 : 0;
        person->action = action;
        person->Walk(barn->id, path, true, 0.0f);
        // Event 93 tells who starts home, from where and with which cargo. It is posted only for a
        // real walk, not when the worker is placed in the barn directly.
        sEventData e(93);
        e.objectId = person->id;
        const sPoint at = person->GetPositionInt();
        e.x = at.x;
        e.y = at.y;
        e.resourceKind = person->cargo.kind;
        e.amount = person->cargo.amount;
        PostEvent(e);
        return true;
    }
    // No way home: the worker is put into the barn at once.
    person->SetPositionInt(door);
    // Position and target are set before Arrive, so that it finds the worker standing at the barn;
    // atHome and the home timer follow it.
    person->targetId = barn->id;
    person->Arrive();
    person->atHome = 1;
    person->RestartHomeTimer();
    return false;
}

// Idleness is not asked for, so busy workers are redirected too. A worker without a path to the
// target is left alone.
void cWorkersController::SendAllWorkers(int targetId, bool spread) {
    cObject *target = FindObject(targetId);
    Map::cPathFinder *finder = Finder();
    if (target == nullptr || finder == nullptr) {
        return;
    }
    int k = 0;
    for (int i = 0; i < m_workers.Count(); ++i) {
        cPerson *person = Map::FindPerson(m_workers[i]);
        if (person == nullptr) {
            continue;
        }
        tPointPath path;
        finder->FindPathToObject(-1, person, path, target);
        if (path.Count() == 0) {
            continue;
        }
        sEventData e(94);
        e.objectId = person->id;
        PostEvent(e);
        // The starting point is shifted by a draw on each axis, so workers who leave from the same
        // place do not walk exactly on top of each other.
        path[0].x += Random::get(20);
        path[0].y += Random::get(20);
        if (spread) {
            // The path's end is replaced by the support points in turn. With three of them, four
            // workers get 0, 1, 2 and 0 again; a worker skipped for lack of a path uses up none.
            path[path.Count() - 1] = target->GetSupportPointWorld(k);
            k += 1;
            if (k >= target->supportsAmount) {
                k = 0;
            }
        }
        person->action = Map::kActMove;
        person->Walk(targetId, path, false, 0.0f);
        person->SetHidden(false);
    }
}

int cWorkersController::GetExtraWorker(Map::cSubjectObject *subject, int action) {
    if (subject == nullptr) {
        return -1;
    }
    // The first pass looks for an idle extra worker. If there is none, one is created and the
    // second pass picks it up, so a new worker goes through the same code as a reused one.
    for (int attempt = 0; attempt < 2; ++attempt) {
        for (int i = 0; i < m_extra.Count(); ++i) {
            cPerson *person = Map::FindPerson(m_extra[i]);
            if (person == nullptr || person->state != Map::kPersonIdle) {
                continue;
            }
            // The worker is put at the subject before the order, so the path search starts there
            // and not where the last job ended.
            person->SetPositionInt(subject->GetPositionInt());
            SendWorker(person->id, subject->id, action, -1, 0.0f);
            return person->id;
        }
        // Without joining the worker stays out of m_workers and so out of the worker count, and
        // kWorkerAnyKind then gives a man.
        cPerson *created = CreateWorker(kWorkerAnyKind, sPoint{0, 0}, false);
        if (created == nullptr) {
            return -1;
        }
        m_extra.PushBack(created->id);
    }
    return -1;
}

void cWorkersController::RerouteBlockedWorkers() {
    Map::cPathFinder *finder = Finder();
    if (finder == nullptr) {
        return;
    }
    for (int i = 0; i < m_workers.Count(); ++i) {
        cPerson *person = Map::FindPerson(m_workers[i]);
        if (person == nullptr || person->state != Map::kPersonWalking) {
            continue;
        }
        const cObject *target = FindObject(person->targetId);
        if (target == nullptr) {
            continue;
        }
        tPointPath path;
        finder->FindPathToObject(-1, person, path, target);
        // A worker who still has a path keeps walking and is not disturbed.
        if (path.Count() > 0) {
            continue;
        }
        // Kept before the call, because SendWorkerHome makes the barn the target, while event 106
        // must name the target that was given up.
        const int targetId = person->targetId;
        SendWorkerHome(person->id, Map::kActMove, true);
        sEventData e(106);
        e.objectId = person->id;
        e.objectId2 = targetId;
        PostEvent(e);
    }
}

// ---------------------------------------------------------------------------
// Creation
// ---------------------------------------------------------------------------

cPerson *cWorkersController::CreateWorker(int kind, sPoint point, bool joining) {
    Map::cObjectFactory *factory = Map::GetObjectFactory();
    Map::cObjectManager *registry = Registry();
    if (factory == nullptr || registry == nullptr) {
        return nullptr;
    }
    bool woman = kind == kWorkerWoman;
    // The level rule comes first and overrides even an explicit kWorkerWoman.
    if (m_levelNumber == kAllMen) {
        woman = false;
    } else if (kind == kWorkerAnyKind) {
        // Men and women alternate among joining workers. With m_genderBit 1 and no workers yet, (0
        // + 1) % 2 is 1 and the first is a woman; the next gives (1 + 1) % 2 = 0, a man. The count
        // must therefore be read before the new id is added.
        woman = joining && ((m_workers.Count() + m_genderBit) % 2) != 0;
    }
    gFixedStr<32> section;
    // The kind and the skin together name the section: a woman with skin 2 is read from "Woman2".
    section.Format("%s%d", woman ? "Woman" : "Worker", m_skin);
    gArray<cObject *> created;
    factory->CreateFromIni(Map::kPersonsIni, section.c_str(), created, -1, sPoint{0, 0});
    if (created.Count() == 0) {
        return nullptr;
    }
    // The section's first object has to be the person; further objects are registered after it.
    auto *person = dynamic_cast<cPerson *>(created[0]);
    if (person == nullptr) {
        // Not a worker kind: nothing joins; the objects go back.
        for (cObject *object : created) {
            factory->DestroyObject(object);
        }
        return nullptr;
    }
    person->SetPositionInt(point);
    // A new worker starts hidden and becomes visible through an order, rejoicing or ShowAtDoor.
    person->SetHidden(true);
    registry->AddObject(person);
    person->OnLoaded();
    for (int i = 1; i < created.Count(); ++i) {
        registry->AddObject(created[i]);
        created[i]->OnLoaded();
    }
    person->isWoman = woman ? 1 : 0;
    // Only a joining worker enters m_workers, counts as being at home, adds to the player's store
    // and is announced by event 105. Others are just registered, and their creator has to keep the
    // id.
    if (joining) {
        m_workers.PushBack(person->id);
        person->atHome = 1;
        person->RestartHomeTimer();
        person->LoadLevelActionAnimations(m_levelNumber, section.c_str());
        if (sResourceStore *store = Map::GetPlayerStore()) {
            AddResource(*store, 0, 1, 1, sPoint{0, 0});
        }
        sEventData e(105);
        e.objectId = person->id;
        PostEvent(e);
    }
    return person;
}

cPerson *cWorkersController::CreateWorkerInBarn(bool atDoor, int kind) {
    const cObject *barn = GetBarn();
    if (barn == nullptr) {
        return nullptr;
    }
    // The worker always joins. Without atDoor it simply stays hidden at the barn's access point.
    cPerson *person = CreateWorker(kind, BarnAccessPoint(*barn), true);
    if (person != nullptr && atDoor) {
        if (const auto *home = dynamic_cast<const Map::IWorkersHome *>(barn)) {
            const sPoint offset = home->GetWorkerOffset();
            // An offset of (0, 0) keeps the access point. Otherwise the offset counts from the
            // barn's position: a barn at (400, 300) with offset (-20, 35) puts the worker at (380,
            // 335).
            if (offset.x != 0 || offset.y != 0) {
                const sPoint at = barn->GetPositionInt();
                person->SetPositionInt(sPoint{at.x + offset.x, at.y + offset.y});
            }
        }
        person->ShowAtDoor();
    }
    return person;
}

void cWorkersController::ReskinWorker(int personId) {
    // The skin is switched before the lookup, so workers created later use it even when this
    // person is not found.
    m_skin = 2;
    cPerson *person = Map::FindPerson(personId);
    if (person == nullptr) {
        return;
    }
    gFixedStr<32> section;
    section.Format("Worker%d", m_skin);
    person->ReadAnimsIni(Map::kPersonsIni, section.c_str());
    section.Format("Woman%d", m_skin);
    person->ReadAnimsIni(Map::kPersonsIni, section.c_str());
}

// ---------------------------------------------------------------------------
// Events and the step
// ---------------------------------------------------------------------------

void cWorkersController::OnEvent(const sEventData *event) {
    cObserver::OnEvent(event);
    switch (event->id) {
    case 73:
        // Event 73 carries the worker in objectId3, unlike 92 and 99, which use objectId.
        OnWorkerArrived(event->objectId3);
        break;
    case 79:
        RerouteBlockedWorkers();
        break;
    case 92:
        OnWorkerArrived(event->objectId);
        break;
    case 99:
        SendWorkerHome(event->objectId, Map::kActMove, false);
        break;
    default:
        break;
    }
}

// Ordinary arrivals are ignored; only workers noted in m_celebrants begin to rejoice when they
// arrive.
void cWorkersController::OnWorkerArrived(int personId) {
    if (m_celebrants.Find(personId) < 0) {
        return;
    }
    if (cPerson *person = Map::FindPerson(personId)) {
        RejoiceByDraw(*person);
    }
}

void cWorkersController::Update(int) {
    for (int i = 0; i < m_workers.Count(); ++i) {
        if (const cPerson *person = Map::FindPerson(m_workers[i])) {
            Map::RevealFog(person->GetPositionInt(), kFogRadius);
        }
    }
    // Fog is revealed above in any case; switching auto-home off stops only the collecting of idle
    // workers.
    if (m_autoHome == 0) {
        return;
    }
    for (int i = 0; i < m_workers.Count(); ++i) {
        cPerson *person = Map::FindPerson(m_workers[i]);
        // The worker must be idle, away from home and have its arrivalTimer stopped. After the
        // level end SendWorkerHome makes it rejoice instead, which ends the idle state, so this
        // does not repeat at each step.
        if (person != nullptr && person->state == Map::kPersonIdle && person->atHome == 0 &&
            person->arrivalTimer.IsStopped()) {
            SendWorkerHome(person->id, Map::kActMove, true);
        }
    }
}

// ---------------------------------------------------------------------------
// Level end
// ---------------------------------------------------------------------------

sPoint cWorkersController::FindSpotNearBarn() const {
    const cObject *barn = GetBarn();
    Map::cPathFinder *finder = Finder();
    if (barn == nullptr || finder == nullptr) {
        // (0, 0) reports that no spot could be looked for; SendToCelebrate tests for exactly this
        // value.
        return sPoint{0, 0};
    }
    const sPoint at = barn->GetPositionInt();
    const sPoint door = BarnAccessPoint(*barn);
    for (int attempt = 0; attempt < 10; ++attempt) {
        // The spot lies at least 40 below the barn's position and up to 100 to either side. For a
        // barn at (500, 300), draws of 10 and 150 give (550, 350).
        const int y = at.y + 40 + Random::get(30);
        const int x = at.x - 100 + Random::getPeriod(0, 200);
        tPointPath path;
        finder->FindPath(path, door, sPoint{x, y}, 3);
        if (path.Count() > 0) {
            return sPoint{x, y};
        }
    }
    // After ten spots without a path from the door, the door itself has to do.
    return door;
}

void cWorkersController::SendToCelebrate(int personId) {
    cPerson *person = Map::FindPerson(personId);
    const cObject *barn = GetBarn();
    Map::cPathFinder *finder = Finder();
    // Only a worker idle in the barn is walked out; CelebrateLevelEnd deals with all others
    // itself.
    if (person == nullptr || barn == nullptr || finder == nullptr ||
        person->state != Map::kPersonIdle || person->atHome == 0) {
        return;
    }
    person->SetHidden(false);
    const sPoint spot = FindSpotNearBarn();
    tPointPath path;
    if (spot.x != 0 || spot.y != 0) {
        finder->FindPath(path, BarnAccessPoint(*barn), spot, 3);
    }
    if (path.Count() > 0) {
        person->action = Map::kActMove;
        // The walk leads to a bare point, so there is no target object and the id is -1. The
        // worker is noted in m_celebrants so that OnWorkerArrived can start the rejoicing at the
        // end of the walk.
        person->Walk(-1, path, false, 0.0f);
        m_celebrants.PushBack(person->id);
    } else {
        RejoiceByDraw(*person);
    }
}

void cWorkersController::CelebrateLevelEnd() {
    Map::cObjectManager *registry = Registry();
    if (registry != nullptr) {
        const int32_t personType = int32_t(HashString("person"));
        // The ids are gathered first and looked up again one by one, so the orders given below do
        // not run inside the walk over the registry. All persons are taken, not just those in
        // m_workers.
        gArray<int32_t> ids;
        for (int i = 0; i < registry->GetCount(); ++i) {
            const cObject *object = registry->GetAt(i);
            if (object->typeHash == personType) {
                ids.PushBack(object->id);
            }
        }
        for (int32_t id : ids) {
            cPerson *person = Map::FindPerson(id);
            if (person == nullptr) {
                continue;
            }
            if (person->state == Map::kPersonIdle && person->atHome != 0) {
                SendToCelebrate(id);
            } else if (person->inBoat != 0) {
                // Somebody in a boat cannot rejoice yet and is only noted, so that the arrival
                // starts it.
                m_celebrants.PushBack(id);
            } else if (person->state != Map::kPersonActing && !IsExtraWorker(id)) {
                // A person in the middle of an action is left to finish it, and extra workers do
                // not take part.
                RejoiceByDraw(*person);
            }
        }
    }
    // Set even without a registry. From here on CountIdleWorkers gives zero and SendWorkerHome no
    // longer sends anybody.
    m_levelEnded = 1;
}

} // namespace Game

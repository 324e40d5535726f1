/*
 * Runs the parts of a level that react to events and timers: sounds, the end sequence, snow
 * drifts, score bonuses and thunder. The controllers subscribe to numbered events, change their
 * state in OnEvent and do their timed work in Update, which takes the elapsed milliseconds; the
 * score bonus spawner runs on its timer alone. They reach the level through global getters and the
 * LevelHooks calls, which may be null. Drifts and strikes pick from a shuffled list of registry
 * objects and remember the ids already taken, so that one place or building is not chosen twice in
 * the same snowfall or series.
 */
#include "game/level/level_controllers.h"

#include <climits>
#include <cstdio>

#include "engine/data/ini_file.h"
#include "game/core/binary_stream.h"
#include "game/core/name_hash.h"
#include "game/core/random_streams.h"
#include "game/core/test_switches.h"
#include "game/level/bonuses.h"
#include "game/level/fog.h"
#include "game/level/level_context.h"
#include "game/level/level_model.h"
#include "game/level/level_parts.h"
#include "game/level/map_object.h"
#include "game/level/object_factory.h"
#include "game/level/object_manager.h"
#include "game/level/operations_queue.h"
#include "game/level/path/path_finder.h"
#include "game/level/person.h"
#include "game/level/workers_controller.h"

namespace Game {

namespace {

// Draws a new length for every wait, so that an ambient sound does not repeat at a fixed beat.
void RandomPeriod(cSoundsController::sAmbientSound &a) {
    a.timer.period = Random::getPeriod(a.periodMin, a.periodMax, 1);
    a.timer.Start(0);
}

void Play(const char *sound) {
    Map::PlayLevelSound(sound, Map::kNoSoundPosition, 1.0f);
}

void PlayAt(const char *sound, int x) {
    Map::PlayLevelSound(sound, x, 1.0f);
}

// Gives the signed form in which the objects' typeHash and subTypeHash are compared.
int32_t Hash(const char *text) {
    return int32_t(HashString(text));
}

} // namespace

// ---- sounds ----

void cSoundsController::LoadAmbientSounds(const char *path) {
    cIniSectionList sections;
    sections.Load(path);
    for (int i = 0; i < sections.GetCount(); ++i) {
        sAmbientSound a;
        const char *section = sections.GetName(i);
        a.section.FromText(section);
        a.sound.FromText(iniGetString(path, section, "sound", ""));
        a.periodMin = iniGetInt(path, section, "periodMin", 0);
        a.periodMax = iniGetInt(path, section, "periodMax", 0);
        // Started before the entry is copied into the list, so the first play comes after a random
        // wait and not at load. The entries are appended: a second load adds to the first.
        RandomPeriod(a);
        m_ambient.PushBack(a);
    }
}

void cSoundsController::Update(int ms) {
    for (int i = 0; i < m_ambient.Count(); ++i) {
        sAmbientSound &a = m_ambient[i];
        if (a.timer.Update(ms)) {
            Play(a.sound.text);
            RandomPeriod(a);
        }
    }
}

void cSoundsController::Subscribe(cEventDispatcher *hub) {
    if (hub == nullptr) {
        return;
    }
    // Must hold the same ids as the cases of OnEvent: an id missing here never arrives from the
    // hub.
    static const int kEvents[] = {112, 113, 23, 19, 20, 2, 4,   47, 107, 7,  8,  17, 104,
                                  100, 116, 49, 50, 6,  9, 115, 31, 39,  34, 35, 36, 81};
    for (int id : kEvents) {
        hub->Subscribe(id, this);
    }
}

// Sounds of something in the level play at the event's screen position, while those about the
// level as a whole play without one.
void cSoundsController::OnEvent(const sEventData *event) {
    if (event == nullptr) {
        return;
    }
    const sEventData &e = *event;
    switch (e.id) {
    case 2:
    case 4:
    case 115:
        Play("TaskCompleted");
        break;
    case 6:
        Play("AllTasksCompleted");
        break;
    case 7:
    case 8:
        Play("LevelClock");
        break;
    case 9:
        Play("GameOver");
        break;
    case 17:
        PlayAt("PutOutFire", e.x);
        break;
    case 19:
        PlayAt("ObjectPlanUpgrade", e.x);
        break;
    case 20:
        // A non-zero value0 keeps the upgrade silent; the break event 23 follows the same rule.
        if (e.value0 == 0) {
            PlayAt("ObjectUpgraded", e.x);
        }
        break;
    case 23:
        if (e.value0 == 0) {
            PlayAt("ObjectBroken", e.x);
        }
        break;
    case 31:
        PlayAt("TotemRepaired", e.x);
        break;
    case 34:
    case 35:
    case 36:
        PlayAt("FireFired", e.x);
        break;
    case 39:
        PlayAt("BonusPlacedInBonusPlace", e.x);
        break;
    case 47:
        PlayAt("Lightning", e.x);
        break;
    case 49:
        // The start is heard at x2, unlike the other positioned sounds here, which use x.
        PlayAt("MeteorStart", e.x2);
        break;
    case 50:
        PlayAt("MeteorHit", e.x);
        // A hit that sets the building on fire plays a second sound. The thunder controller hands
        // the same value0 to breakBuilding.
        if (e.value0 != 0) {
            PlayAt("BuildingFire", e.x);
        }
        break;
    case 81:
        PlayAt("MedicRunOut", e.x);
        break;
    case 100:
        PlayAt("WorkerWarm", e.x);
        break;
    case 104:
        // The reverse of events 20 and 23: here the sound needs a non-zero value0.
        if (e.value0 != 0) {
            PlayAt("WorkerOut", e.x);
        }
        break;
    case 107:
        Play("LevelStart");
        break;
    case 112:
    case 113:
        PlayAt("PickBonus", e.x);
        break;
    case 116:
        Play("ShopBuild");
        break;
    default:
        break;
    }
}

// ---- the end sequence ----

cAllTaskCompletedController::cAllTaskCompletedController() {
    // Nothing is timed until Begin starts the timer.
    m_timer.flags = sTimer::kStopped;
}

void cAllTaskCompletedController::Subscribe(cEventDispatcher *hub) {
    if (hub == nullptr) {
        return;
    }
    static const int kEvents[] = {2, 6, 9, 51, 55, 53, 54, 70, 98, 78, 72, 89, 90};
    for (int id : kEvents) {
        hub->Subscribe(id, this);
    }
}

// Event 6 starts the sequence, while the others choose which ending it will be. A choosing event
// therefore has to come before event 6, or Begin runs with the mode set until then.
void cAllTaskCompletedController::OnEvent(const sEventData *event) {
    if (event == nullptr) {
        return;
    }
    switch (event->id) {
    case 51:
    case 53:
        // The workers are sent off at once, without waiting for event 6, and m_target is not set.
        // If it is 0 when Begin calls EndAtTarget again, no second order goes out.
        EndAtTarget(Hash("factory"), false);
        m_mode = kEndAtTarget;
        m_duration = event->id == 51 ? 10000 : 2000;
        break;
    case 55:
        // Only noted here; the workers leave when Begin runs.
        m_target = Hash("Factory");
        m_mode = kEndAtTarget;
        m_duration = m_level == 21 ? 10000 : 12000;
        break;
    case 78:
        m_target = Hash("CaveExit");
        m_mode = kEndCaveExit;
        m_duration = 5000;
        break;
    case 89:
        // With value0 at 0 the ending chosen so far stays.
        if (event->value0 != 0) {
            m_target = Hash("EvilShaman");
            m_mode = kEndEvilShaman;
            m_duration = 10000;
        }
        break;
    case 90:
        // The stage that IsDone waits for in the shaman ending; EvilShamanStep itself goes no
        // further than 2.
        m_stage = 3;
        break;
    case 6:
        Begin();
        break;
    default:
        break;
    }
}

void cAllTaskCompletedController::Begin() {
    // The limit that lets the cave exit ending finish even if a worker never gets there.
    m_timer.period = kSequenceTimeout;
    m_timer.Start(0);
    switch (m_mode) {
    case kEndCelebrate:
        if (cWorkersController *workers = GetWorkersController()) {
            workers->CelebrateLevelEnd();
        }
        break;
    case kEndAtTarget:
    case kEndCaveExit:
        EndAtTarget(m_target, false);
        break;
    case kEndEvilShaman:
        // The only ending that passes true on to SendAllWorkers.
        EndAtTarget(m_target, true);
        break;
    default:
        break;
    }
    if (cOperationsQueue *queue = GetOperationsQueue()) {
        // Needed for the celebration, which does not go through EndAtTarget and its own clearing
        // of the queue.
        queue->Clear();
    }
    // Set last: from here on Update does its work.
    m_active = 1;
}

// Shuts down normal play and sends the workers to the object with this name. The steps do not
// depend on each other: if the target is missing, the buildings are still stopped and the input is
// still switched off.
void cAllTaskCompletedController::EndAtTarget(int32_t nameHash, bool flag) {
    if (cOperationsQueue *queue = GetOperationsQueue()) {
        queue->Clear();
    }
    Map::cObjectManager *registry = Map::GetObjectManager();
    cWorkersController *workers = GetWorkersController();
    // A target of 0 names nothing: the look-up of 0 would find the first
    // object without a name and send every worker there.
    Map::cObject *target =
        nameHash != 0 && registry != nullptr ? registry->FindByNameHash(nameHash) : nullptr;
    if (target != nullptr && workers != nullptr) {
        // The order goes out before the controller is disabled. Without a target neither happens.
        workers->SendAllWorkers(target->id, flag);
        workers->SetDisabled(true);
    }
    if (workers != nullptr) {
        if (Map::cObject *barn = workers->GetBarn()) {
            if (Map::cObject *inside = barn->FindChild("barnWorkers")) {
                inside->SetHidden(true);
            }
        }
    }
    if (LevelHooks().stopAllBuildings != nullptr) {
        LevelHooks().stopAllBuildings();
    }
    if (cGameModel *model = GetGameModel()) {
        model->SetInputEnabled(false);
    }
}

// Moves through the stages one call at a time: 0 starts the princess's finish, 1 waits for the
// workers to come to rest, and 2 waits for event 90 to set 3. A null hook is skipped but the stage
// still advances, so the sequence cannot stick there.
void cAllTaskCompletedController::EvilShamanStep() {
    const sLevelHooks &h = LevelHooks();
    if (m_stage == 0) {
        if (h.startPrincessFinish != nullptr) {
            h.startPrincessFinish();
        }
        m_stage = 1;
        return;
    }
    if (m_stage != 1) {
        return;
    }
    cWorkersController *workers = GetWorkersController();
    // Stays true when there is no controller or no worker, and the sequence then goes straight on.
    bool allStill = true;
    for (int i = 0; workers != nullptr && i < workers->GetWorkerCount(); ++i) {
        Map::cPerson *person = workers->GetWorker(i);
        if (person == nullptr) {
            continue;
        }
        // An idle worker is made to wait practically without end, so that it stays put while the
        // others finish. One that is still busy is caught by a later call, once it is idle.
        if (person->state == Map::kPersonIdle) {
            person->Wait(INT_MAX, false, false);
        }
        // The state is read again because Wait may just have changed it.
        if (person->state != Map::kPersonIdle && person->state != Map::kPersonWaiting) {
            allStill = false;
        }
    }
    if (allStill) {
        if (h.startGoodShamanTeleport != nullptr) {
            h.startGoodShamanTeleport();
        }
        m_stage = 2;
    }
}

void cAllTaskCompletedController::Update(int ms) {
    if (m_active == 0) {
        return;
    }
    if (m_mode == kEndCelebrate && LevelHooks().playJoyOnIdleBuildings != nullptr) {
        LevelHooks().playJoyOnIdleBuildings();
    } else if (m_mode == kEndEvilShaman) {
        EvilShamanStep();
    }
    m_timer.Update(ms);
}

// Answers by mode alone: the cave exit waits for every worker or the time limit, the shaman ending
// waits for stage 3 with no limit, and the others are done at once.
bool cAllTaskCompletedController::IsDone() const {
    switch (m_mode) {
    case kEndCaveExit: {
        Map::cObjectManager *registry = Map::GetObjectManager();
        cWorkersController *workers = GetWorkersController();
        Map::cObject *exit = registry != nullptr ? registry->FindByNameHash(m_target) : nullptr;
        // Without an exit or workers to watch, there is nothing to wait for, and the level end
        // must not hang.
        if (workers == nullptr || exit == nullptr) {
            return true;
        }
        bool inside = true;
        for (int i = 0; i < workers->GetWorkerCount(); ++i) {
            const Map::cPerson *person = workers->GetWorker(i);
            if (person != nullptr && !exit->IsPointInBound(person->GetPositionInt(), false)) {
                inside = false;
            }
        }
        return inside || m_timer.IsStopped();
    }
    case kEndEvilShaman:
        return m_stage == 3;
    default:
        return true;
    }
}

// ---- snow drifts ----

namespace {

constexpr const char *kBonusFile = "data/bonus/bonuses.ini";

// The list of candidate places, one for the whole run.
gSmallArray<int32_t, 10> g_candidates;

// Lists ids rather than pointers, so that an object removed in the meantime shows up as a null
// from FindById.
void CollectPlaces(const char *subType, gSmallArray<int32_t, 10> &out) {
    out.Clear();
    Map::cObjectManager *registry = Map::GetObjectManager();
    const int32_t simple = Hash("simple");
    const int32_t kind = Hash(subType);
    for (int i = 0; registry != nullptr && i < registry->GetCount(); ++i) {
        const Map::cObject *o = registry->GetAt(i);
        if (o != nullptr && o->typeHash == simple && o->subTypeHash == kind) {
            out.PushBack(o->id);
        }
    }
}

} // namespace

cSnowDriftController::cSnowDriftController() {
    m_timer.flags = sTimer::kStopped;
}

void cSnowDriftController::Subscribe(cEventDispatcher *hub) {
    if (hub != nullptr) {
        hub->Subscribe(45, this);
        hub->Subscribe(46, this);
    }
}

void cSnowDriftController::Configure(int maxDrifts) {
    m_maxDrifts = maxDrifts;
    // Keeps Update idle until the next snowfall starts.
    m_running = 0;
}

void cSnowDriftController::OnEvent(const sEventData *event) {
    cObserver::OnEvent(event);
    if (event == nullptr) {
        return;
    }
    if (event->id == 45) {
        // The event's value0 is the length of the snowfall in milliseconds.
        StartSnowfall(event->value0);
    } else if (event->id == 46) {
        // Flips the bit rather than setting it: one event 46 halts a running timer and another
        // lets it go on.
        m_timer.flags ^= sTimer::kStopped;
    }
}

// Fills g_candidates with the places that are not yet used in this snowfall and have no object on
// them, in random order. The list is shared, so each call replaces the previous result.
void cSnowDriftController::CollectFreePlaces() {
    gSmallArray<int32_t, 10> all;
    CollectPlaces("snowDriftPlace", all);
    g_candidates.Clear();
    Map::cObjectManager *registry = Map::GetObjectManager();
    Map::cPathFinder *finder = registry != nullptr ? registry->GetPathFinder() : nullptr;
    for (int i = 0; i < all.Count(); ++i) {
        // The registry needs no test here: without one the list is empty and the loop does not
        // run.
        const Map::cObject *place = registry->FindById(all[i]);
        bool used = false;
        for (int k = 0; k < m_used.Count(); ++k) {
            used = used || m_used[k] == all[i];
        }
        if (place == nullptr || used) {
            continue;
        }
        // The centre of the place's bound in level coordinates. The extents reach out to both
        // sides: centre (200, 100) with extents 30 and 20 gives the corners (230, 120) and (170,
        // 80).
        const sPoint c =
            sPoint::FromFloats(place->x + float(place->boundX), place->y + float(place->boundY));
        const sPoint bottomRight{c.x + place->boundXS, c.y + place->boundYS};
        const sPoint topLeft{c.x - place->boundXS, c.y - place->boundYS};
        if (finder == nullptr || finder->IsRectFreeOfObjects(bottomRight, topLeft)) {
            g_candidates.PushBack(all[i]);
        }
    }
    // Also keeps an empty list from being indexed at 0.
    if (g_candidates.Count() > 1) {
        Random::Shuffle(&g_candidates[0], g_candidates.Count(), 0);
    }
}

void cSnowDriftController::StartSnowfall(int durationMs) {
    if (m_maxDrifts <= 0) {
        return;
    }
    // Must come before the search, which skips the used places. Those of the last snowfall can be
    // taken again unless something still stands on them.
    m_used.Clear();
    CollectFreePlaces();
    if (g_candidates.Count() == 0) {
        return;
    }
    // No more drifts are planned than there are free places now.
    const int n = m_maxDrifts < g_candidates.Count() ? m_maxDrifts : g_candidates.Count();
    // One more interval than drifts spreads them inside the snowfall: 30000 ms with 3 drifts gives
    // 30000 / 4 = 7500, so they fall due at 7500, 15000 and 22500.
    m_timer.period = durationMs / (n + 1);
    m_timer.Start(0);
    m_running = 1;
}

void cSnowDriftController::Update(int ms) {
    if (m_running == 0) {
        return;
    }
    if (m_timer.Update(ms)) {
        PlaceDrift();
        // Restarted whether or not a drift was placed, so a blocked moment costs one turn and not
        // the rest of the snowfall.
        m_timer.Start(0);
    }
}

void cSnowDriftController::PlaceDrift() {
    // Searched again for every drift, since objects may have come or gone since the snowfall
    // began.
    CollectFreePlaces();
    Map::cObjectManager *registry = Map::GetObjectManager();
    Map::cObjectFactory *factory = Map::GetObjectFactory();
    cWorkersController *workers = GetWorkersController();
    if (registry == nullptr || factory == nullptr) {
        return;
    }
    for (int i = 0; i < g_candidates.Count(); ++i) {
        Map::cObject *place = registry->FindById(g_candidates[i]);
        // WouldBlockWorkers answers true when every worker still has its
        // paths with the place blocked: only such a place takes the drift.
        if (place == nullptr || (workers != nullptr && !workers->WouldBlockWorkers(place->id))) {
            continue;
        }
        // A place with a worker on it is passed over, as the drift would become an obstacle around
        // that worker.
        bool standing = false;
        for (int w = 0; workers != nullptr && w < workers->GetWorkerCount(); ++w) {
            const Map::cPerson *person = workers->GetWorker(w);
            standing = standing || (person != nullptr &&
                                    place->IsPointInBound(person->GetPositionInt(), false));
        }
        if (standing) {
            continue;
        }
        char section[32];
        // Random::get(2) gives 0 or 1, so the section is SnowDrift2 or SnowDrift3.
        snprintf(section, sizeof(section), "SnowDrift%d", Random::get(2) + 2);
        gArray<Map::cObject *> created;
        factory->CreateFromIni(kBonusFile, section, created, -1, place->GetPositionInt());
        Map::cObject *drift = Map::TakeSpawnedBonus(created, section);
        if (drift == nullptr) {
            return;
        }
        // The drift takes over the position, layer, support points and obstacle rectangle of the
        // place, so that it blocks the ground for which WouldBlockWorkers was asked.
        drift->SetPosition(place->GetPosition());
        drift->layer = place->layer;
        for (int k = 0; k < Map::kObjectSupportPoints; ++k) {
            drift->supports[k] = place->supports[k];
        }
        drift->obstacleX = place->obstacleX;
        drift->obstacleY = place->obstacleY;
        drift->obstacleXS = place->obstacleXS;
        drift->obstacleYS = place->obstacleYS;
        drift->SetFlag(Map::kObjObstacle, true);
        for (int k = 0; k < created.Count(); ++k) {
            registry->AddObject(created[k]);
        }
        // Addressed by id, so the drift has to be in the registry first.
        registry->SetObstacleOnGrid(drift->id, true);
        // A loop of its own: OnLoaded runs when all the created objects are registered and the
        // grid already shows the obstacle.
        for (int k = 0; k < created.Count(); ++k) {
            created[k]->OnLoaded();
        }
        // Keeps later drifts of this snowfall off the place, even if this one is cleared away.
        m_used.PushBack(place->id);
        PostEvent(sEventData(79));
        // One drift per turn: the later candidates serve only when the earlier ones were rejected.
        return;
    }
}

// ---- score bonuses ----

void sScoreBonusSpawner::Restart() {
    // Both periods at 0 switch the bonuses off: the timer is not started.
    if (periodMin == 0 && periodMax == 0) {
        return;
    }
    timer.period = Random::getPeriod(periodMin, periodMax, 0);
    timer.Start(0);
}

void sScoreBonusSpawner::Update(int ms) {
    if (!timer.Update(ms)) {
        return;
    }
    gSmallArray<int32_t, 10> places;
    CollectPlaces("bonusScorePlace", places);
    if (places.Count() > 0) {
        Random::Shuffle(&places[0], places.Count(), 0);
        static const char *const kSections[] = {"Diamond1",      "Diamond2",      "Diamond3",
                                                "Diamond4",      "DiamondSmall2", "DiamondSmall3",
                                                "DiamondSmall4", "BonusChest"};
        // The draw of 0 to 7 must match the number of sections in the table.
        const char *section = kSections[Random::get(8)];
        Map::cObjectManager *registry = Map::GetObjectManager();
        Map::cObject *place = registry != nullptr ? registry->FindById(places[0]) : nullptr;
        if (place != nullptr) {
            Map::SpawnBonus(place->GetPositionInt(), section, place, 20000);
        }
    }
    // Starts the next wait even when no place was found, so the bonuses go on once there is one.
    Restart();
}

} // namespace Game

// ---- thunder ----

namespace Game {

namespace {

constexpr int kWater = 1;
constexpr int kWood = 2;

// A building that may be struck, with the kind of damage chosen for it: 1 burns it, 0 breaks it.
struct sCandidate {
    Map::cObject *building;
    uint8_t fire;
};

sNameTrie &ProductionTrie() {
    static sNameTrie trie;
    // Filled on the first call; a root means that the rows are already in. The numbers are
    // resource kinds, as kWater and kWood show with 1 for the water tower and 2 for the sawmill.
    if (trie.root == nullptr) {
        static const struct {
            const char *name;
            int kind;
        } kRows[] = {{"sawMill", 2},   {"waterTower", 1}, {"beeGarden", 7},  {"cottonFarm", 5},
                     {"grainFarm", 4}, {"cowFarm", 6},    {"goatFarm", 6},   {"sheepFarm", 10},
                     {"quarry", 3},    {"weavery", 9},    {"fisherman", 11}, {"appleGarden", 16}};
        for (const auto &row : kRows) {
            trie.Insert(row.name, row.kind);
        }
    }
    return trie;
}

// Without a fog object nothing counts as fogged.
bool Fogged(const Map::cObject &o) {
    const Map::cFog *fog = Map::GetFog();
    return fog != nullptr && fog->IsFogged(o.GetPositionInt());
}

bool ReachableFromBarn(const Map::cObject &o) {
    const cWorkersController *workers = GetWorkersController();
    // Without a workers controller nothing is reachable, and so no building becomes a target.
    return workers != nullptr && workers->IsTargetReachable(o.id, true);
}

// A production building or, else, a bonus place of the kind, unfogged and
// reachable from the barn.
bool SourceAvailable(int kind) {
    const sLevelHooks &h = LevelHooks();
    Map::cObjectManager *registry = Map::GetObjectManager();
    // The first pass asks for production buildings, the second for bonus places; a hook that is
    // not installed skips its pass.
    for (int pass = 0; pass < 2 && registry != nullptr; ++pass) {
        int (*kindOf)(Map::cObject *) = pass == 0 ? h.productionKind : h.bonusPlaceKind;
        for (int i = 0; kindOf != nullptr && i < registry->GetCount(); ++i) {
            Map::cObject *o = registry->GetAt(i);
            // The kind is compared first, so that fog and paths are asked about only for matching
            // objects.
            if (kindOf(o) == kind && !Fogged(*o) && ReachableFromBarn(*o)) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

const sNameTrie &GetProductionBuildings() {
    return ProductionTrie();
}

const char16_t *GetBuildingCaption(const char *typeName) {
    char key[80];
    // A null name yields the bare prefix as the key, and a long name is cut to fit the buffer.
    snprintf(key, sizeof(key), "#BUILDING_%s", typeName != nullptr ? typeName : "");
    return iniTranslate(INI_TRANSLATION_FILE, key);
}

cThunderController::cThunderController() {
    // Both timers wait for an event: the strike timer for a series, the test timer for event 1
    // with a test switch on.
    m_strikeTimer.flags = sTimer::kStopped;
    m_testTimer.flags = sTimer::kStopped;
}

void cThunderController::Configure(const sStrikeRow (&table)[kStrikeRows], int maxBreaks) {
    for (int i = 0; i < kStrikeRows; ++i) {
        m_table[i] = table[i];
    }
    m_maxBreaks = maxBreaks;
}

void cThunderController::Subscribe(cEventDispatcher *hub) {
    if (hub == nullptr) {
        return;
    }
    for (int id : {43, 44, 45, 46, 48, 50, 1}) {
        hub->Subscribe(id, this);
    }
}

// Adds up the weights row by row and takes the first row whose sum exceeds the draw. With weights
// 80 and 20 first, a draw of 50 takes the first row (80 > 50) and 90 takes the second (100 > 90).
// A draw that no sum exceeds takes the last row.
int cThunderController::WeightedPick(const sStrikeRow (&table)[kStrikeRows]) {
    const int r = Random::get(100) + 1; // 1..100
    int sum = 0;
    for (const sStrikeRow &row : table) {
        sum += row.weight;
        if (sum > r) {
            return row.count;
        }
    }
    return table[kStrikeRows - 1].count;
}

void cThunderController::NewPeriod() {
    m_strikeTimer.period = Random::getPeriod(kPeriodMin, kPeriodMax, 0);
    m_strikeTimer.Start(0);
}

void cThunderController::StartSeries() {
    // The limit is tested only when a series starts. m_broken grows when a hit arrives, not when a
    // strike is launched.
    if (m_broken >= m_maxBreaks) {
        return;
    }
    m_strikesInSeries = WeightedPick(m_table);
    m_strikesDone = 0;
    // Buildings struck in an earlier series may be struck again.
    m_struck.Clear();
    // A picked count of 0 makes a storm without strikes.
    if (m_strikesInSeries > 0) {
        NewPeriod();
    }
}

void cThunderController::OnEvent(const sEventData *event) {
    if (event == nullptr) {
        return;
    }
    const sLevelHooks &h = LevelHooks();
    Map::cObjectManager *registry = Map::GetObjectManager();
    Map::cObject *object = registry != nullptr ? registry->FindById(event->objectId) : nullptr;
    switch (event->id) {
    case 1:
        if (GetTestSwitch(Game_Meteor) != 0) {
            m_meteor = 1;
        }
        if (GetTestSwitch(Game_Thunder) != 0 || GetTestSwitch(Game_Meteor) != 0) {
            m_testTimer.period = 5000;
            m_testTimer.Start(0);
        }
        break;
    case 45:
        // Makes this and later strikes meteors, then starts a series just as event 43 does.
        m_meteor = 1;
        [[fallthrough]];
    case 43:
        StartSeries();
        break;
    case 44:
    case 46:
        m_strikeTimer.flags ^= sTimer::kStopped;
        break;
    case 48:
    case 50:
        // Asked again on impact, since the building may have changed since FindTarget chose it.
        if (object != nullptr && h.canBuildingBreak != nullptr && h.canBuildingBreak(object)) {
            if (h.breakBuilding != nullptr) {
                // The last argument tells a meteor hit, event 50, from event 48.
                h.breakBuilding(object, event->value0 != 0, event->id == 50);
            }
            ++m_broken;
        }
        // The wave starts even if the building could not break. The registry is not null here,
        // because the object was found through it.
        if (event->id == 50 && object != nullptr && object->typeHash == Hash("building")) {
            registry->StartShockWave(object->GetPositionInt());
        }
        break;
    default:
        break;
    }
}

// Picks a random building that can break, is unfogged and reachable from the barn, and was not
// struck in this series; returns its id, or -1. Burning is tied to water and breaking to wood: a
// kind of damage is chosen only while its resource can be had.
int cThunderController::FindTarget(sPoint *position, bool *fire) {
    const sLevelHooks &h = LevelHooks();
    Map::cObjectManager *registry = Map::GetObjectManager();
    if (registry == nullptr || h.canBuildingBreak == nullptr) {
        return -1;
    }
    // Asked once for the whole search, as each call may walk the registry twice.
    const bool water = SourceAvailable(kWater);
    const bool wood = SourceAvailable(kWood);
    const int32_t building = Hash("building");
    gSmallArray<sCandidate, 10> candidates;
    for (int i = 0; i < registry->GetCount(); ++i) {
        Map::cObject *o = registry->GetAt(i);
        if (o->typeHash != building || !h.canBuildingBreak(o) || Fogged(*o) ||
            !ReachableFromBarn(*o)) {
            continue;
        }
        // The quarry and the sawmill can only burn and so need water; the water tower can only
        // break and so needs wood. Other buildings need either one.
        const bool burnsOnly =
            o->subTypeHash == Hash("quarry") || o->subTypeHash == Hash("sawMill");
        const bool breaksOnly = o->subTypeHash == Hash("waterTower");
        if ((burnsOnly && !water) || (breaksOnly && !wood) || (!water && !wood)) {
            continue;
        }
        uint8_t burn = 0;
        if (burnsOnly) {
            burn = 1;
        } else if (!breaksOnly) {
            // With both resources available the draw decides: 51 to 99 burns, 0 to 50 breaks. With
            // one, the damage is the kind that goes with it.
            burn = water && wood ? (Random::get(100) > 50 ? 1 : 0) : (water ? 1 : 0);
        }
        candidates.PushBack(sCandidate{o, burn});
    }
    if (candidates.Count() > 1) {
        Random::Shuffle(&candidates[0], candidates.Count(), 0);
    }
    for (int i = 0; i < candidates.Count(); ++i) {
        bool struck = false;
        for (int k = 0; k < m_struck.Count(); ++k) {
            struck = struck || m_struck[k] == candidates[i].building->id;
        }
        if (!struck) {
            *position = candidates[i].building->GetPositionInt();
            *fire = candidates[i].fire != 0;
            // The list is already shuffled, so the first building not yet struck is a random one.
            return candidates[i].building->id;
        }
    }
    return -1;
}

bool cThunderController::Strike(bool fromVolcano) {
    sPoint at{0, 0};
    bool fire = false;
    const int target = FindTarget(&at, &fire);
    // Returns before anything is marked or launched, so the caller can simply try again later.
    if (target < 0) {
        return false;
    }
    const sLevelHooks &h = LevelHooks();
    Map::cObjectManager *registry = Map::GetObjectManager();
    if (h.launchStrike != nullptr) {
        // The first argument of launchStrike selects the kind: 1 for a meteor, 2 from the volcano,
        // 0 for plain thunder. The meteor mode comes first, even for a strike asked for by the
        // volcano.
        if (m_meteor != 0) {
            h.launchStrike(1, at, at, target, fire);
        } else if (fromVolcano) {
            const Map::cObject *volcano = registry->FindByType("simple", "cVolcano");
            if (volcano != nullptr) {
                const sPoint from = volcano->GetPositionInt();
                const sPoint support = volcano->GetSupportPoint(0);
                registry->StartShake(500);
                // The strike starts at the volcano's first support point, which is an offset from
                // its position: (300, 200) with support (10, -40) gives (310, 160).
                h.launchStrike(2, sPoint{from.x + support.x, from.y + support.y}, at, target, fire);
            }
        } else {
            h.launchStrike(0, at, at, target, fire);
        }
    }
    if (h.setBuildingTargeted != nullptr) {
        h.setBuildingTargeted(registry->FindById(target));
    }
    // Volcano strikes do not belong to the series and so do not use up its buildings.
    if (!fromVolcano) {
        m_struck.PushBack(target);
    }
    return true;
}

void cThunderController::Update(int ms) {
    if (m_strikeTimer.Update(ms)) {
        if (Strike(false)) {
            ++m_strikesDone;
            // After the last strike no new period is started, which ends the series.
            if (m_strikesDone < m_strikesInSeries) {
                NewPeriod();
            }
        } else {
            NewPeriod(); // the series waits for a target
        }
    }
    if (m_testTimer.Update(ms)) {
        if (LevelHooks().launchStrike != nullptr) {
            // The test strike has a fixed point and the target -1, so it is aimed at no building.
            LevelHooks().launchStrike(m_meteor != 0 ? 1 : 0, sPoint{500, 500}, sPoint{500, 500}, -1,
                                      false);
        }
        m_testTimer.Start(0);
    }
}

} // namespace Game

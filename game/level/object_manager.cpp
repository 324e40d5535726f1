/*
 * Keeps the objects of a level and runs them: look-ups, ticking, drawing, removal, obstacles on
 * the path grid and the shake effects. The same pointers stand in two lists, one in drawing order
 * and one sorted by id for binary search, so additions and removals must touch both. Removal has
 * two phases: objects are first flagged dead together with their descendants, and are destroyed
 * only after the tick pass. New objects go to the end of the drawing list, which is sorted again
 * later. After loading, FinishLoading must run to put obstacles on the grid and tell the objects
 * that the level is complete.
 */
#include "game/level/object_manager.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "engine/data/data_limits.h"
#include "engine/data/error_log.h"
#include "engine/data/ini_file.h"
#include "engine/gfx/draw_batch.h"
#include "game/core/event_hub.h"
#include "game/core/name_hash.h"
#include "game/core/random_streams.h"
#include "game/core/test_switches.h"
#include "game/level/level_seams.h"
#include "game/level/object_factory.h"
#include "game/level/path/path_finder.h"

namespace Map {

namespace {

cObjectManager *g_objectManager = nullptr;

// The ring of a shock wave moves objects on layers 0 to 49 only, and only those less than 40 units
// from the ring.
constexpr int kRingRangeLayers = 50;
constexpr int kRingReach = 40;
constexpr int kRingPeriodMs = 1200;
constexpr float kRingEnd = 1024.0f;
constexpr int kShockShakeMs = 300;

// Cast to signed because the hash fields of cObject are compared as signed values.
int32_t HashOrZero(const char *text) {
    return static_cast<int32_t>(HashString(text));
}

// The test switches that debug frames of invisible place objects answer to.
struct sPlaceFrame {
    int testSwitch;
    const char *type;
    const char *subType;
};
constexpr sPlaceFrame kPlaceFrames[] = {
    {Game_Map_Show_Bonus_Score_Place, "simple", "bonusScorePlace"},
    {Game_Map_Show_Artefact_Place, "simple", "artefactPlace"},
    {Game_Map_Show_Snow_Drifts, "simple", "snowDriftPlace"},
    {Game_Map_Show_Rain_Drop_Area, "fx", "rainDrop"},
};

} // namespace

cObjectManager *GetObjectManager() {
    return g_objectManager;
}

void SetObjectManager(cObjectManager *manager) {
    g_objectManager = manager;
}

cObjectManager::cObjectManager() {
    m_objects.Reserve(kInitialRoom);
    m_byId.Reserve(kInitialRoom);
    // Keeps the screen still until StartShake restarts the timer.
    m_shakeTimer.flags = sTimer::kStopped;
}

cObjectManager::~cObjectManager() {
    DestroyAll();
    if (g_objectManager == this) {
        g_objectManager = nullptr;
    }
}

// The factory does the freeing, so this has to run while the factory is still installed.
void cObjectManager::DestroyAll() {
    if (cObjectFactory *factory = GetObjectFactory()) {
        for (cObject *o : m_objects) {
            factory->DestroyObject(o);
        }
    }
    m_objects.Clear();
    m_byId.Clear();
}

void cObjectManager::Release() {
    ReleaseSharedLevelEffects();
    DestroyAll();
}

// ---------------------------------------------------------------------------
// Look-ups
// ---------------------------------------------------------------------------

cObject *cObjectManager::GetAt(int i) const {
    return (i >= 0 && i < m_objects.Count()) ? m_objects[i] : nullptr;
}

// Binary search, valid only while m_byId is sorted by id. With ids 1, 3, 7, 9 and a search for 7,
// the middle is first 3, the range shrinks to 7 and 9, and the next middle is 7. Returns a
// position in m_byId, not in m_objects.
int cObjectManager::IndexOfId(int id) const {
    int lo = 0;
    int hi = m_byId.Count() - 1;
    while (lo <= hi) {
        const int mid = lo + (hi - lo) / 2;
        const int at = m_byId[mid]->id;
        if (at == id) {
            return mid;
        }
        if (at < id) {
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    return -1;
}

cObject *cObjectManager::FindById(int id) const {
    // -1 is the parent id of objects without a parent, so it must not find anything.
    if (id == -1) {
        return nullptr;
    }
    const int i = IndexOfId(id);
    return i < 0 ? nullptr : m_byId[i];
}

// When several objects share a name, the first in the current list order is returned.
cObject *cObjectManager::FindByNameHash(int hash) const {
    for (cObject *o : m_objects) {
        if (o->nameHash == hash) {
            return o;
        }
    }
    return nullptr;
}

cObject *cObjectManager::FindByName(const char *text) const {
    return FindByNameHash(HashOrZero(text));
}

cObject *cObjectManager::FindByTypeHash(int typeHash, int subTypeHash) const {
    if (typeHash == 0 || subTypeHash == 0) {
        return nullptr;
    }
    for (cObject *o : m_objects) {
        if (o->typeHash == typeHash && o->subTypeHash == subTypeHash) {
            return o;
        }
    }
    return nullptr;
}

// Takes the sub-type first and the type second, the reverse of FindByTypeHash.
cObject *cObjectManager::FindByType(const char *subTypeName, const char *typeName) const {
    return FindByTypeHash(HashOrZero(typeName), HashOrZero(subTypeName));
}

cObject *cObjectManager::FindBackground() const {
    return FindByType("back", "simple");
}

// The first visible broken path under the point decides the height; without one the ground is at
// 0.
float cObjectManager::GetHeightAt(sPoint point) const {
    static const int32_t brokenPath = HashOrZero("brokenPath");
    for (cObject *o : m_objects) {
        if (o->typeHash == brokenPath && !o->IsHidden() && o->IsPointInBound(point, false)) {
            return o->GetHeightAt(point);
        }
    }
    return 0.0f;
}

// Searches from the end of the list, so of overlapping visible objects the one drawn last is found
// first. In flags, 2 demands a clickable object, 4 a pickable one, and 6 both at once; bit 1 is
// passed on to the bound test.
cObject *cObjectManager::ObjectAtPoint(int flags, sPoint point) const {
    for (int i = m_objects.Count() - 1; i >= 0; --i) {
        cObject *o = m_objects[i];
        if ((flags & 2) && !(o->flags & kObjClickable)) {
            continue;
        }
        if ((flags & 4) && !(o->flags & kObjPickable)) {
            continue;
        }
        if (o->IsPointInBound(point, (flags & 1) != 0)) {
            return o;
        }
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Changes
// ---------------------------------------------------------------------------

bool cObjectManager::DrawsBefore(const cObject *a, const cObject *b) {
    // Hidden objects go after every visible one; among themselves they keep
    // the visible order so that the comparison stays a strict weak order.
    if (a->IsHidden() != b->IsHidden()) {
        return !a->IsHidden();
    }
    if (a->layer != b->layer) {
        return a->layer < b->layer;
    }
    // Compared as whole numbers: y values of 10.2 and 10.9 tie, and x decides.
    const int ay = mathTruncToInt(a->y);
    const int by = mathTruncToInt(b->y);
    if (ay != by) {
        return ay < by;
    }
    const int ax = mathTruncToInt(a->x);
    const int bx = mathTruncToInt(b->x);
    if (ax != bx) {
        return ax < bx;
    }
    // The id settles what is left, so objects at the same spot do not change places from one sort
    // to the next.
    return a->id < b->id;
}

void cObjectManager::Sort() {
    std::stable_sort(m_objects.begin(), m_objects.end(), DrawsBefore);
}

void cObjectManager::SortById() {
    std::stable_sort(m_byId.begin(), m_byId.end(),
                     [](const cObject *a, const cObject *b) { return a->id < b->id; });
}

// Appends at the end instead of inserting in order, because this may be called during a tick pass
// that walks m_objects by index. The id list is sorted at once, since FindById depends on it; the
// drawing order waits for m_needsSort.
int cObjectManager::AddObject(cObject *object) {
    if (object == nullptr) {
        return -1;
    }
    m_objects.PushBack(object);
    m_byId.PushBack(object);
    SortById();
    uint8_t debug = 0;
    if (GetTestSwitch(Game_Map_Show_Object_Bound)) {
        debug |= kObjDebugBound;
    }
    if (GetTestSwitch(Game_Map_Show_Object_Support_Point)) {
        debug |= kObjDebugSupport;
    }
    if (GetTestSwitch(Game_Map_Show_Object_Id)) {
        debug |= kObjDebugId;
    }
    object->debugFlags = debug;
    // Sent when the object is in both lists, so a handler can already look it up by its id.
    sEventData e(14);
    e.objectId = object->id;
    PostEvent(e);
    m_needsSort = true;
    return object->id;
}

// Returns the object's former position in m_objects, which RemoveFlagged uses to go on from there,
// or -1 when the id is unknown. The object leaves both lists before it is destroyed, so neither
// keeps a dangling pointer.
int cObjectManager::RemoveById(int id) {
    const int byIdIndex = IndexOfId(id);
    if (byIdIndex < 0) {
        return -1;
    }
    cObject *object = m_byId[byIdIndex];
    m_byId.RemoveAt(byIdIndex);
    const int index = m_objects.Find(object);
    if (index >= 0) {
        m_objects.RemoveAt(index);
    }
    if (cObjectFactory *factory = GetObjectFactory()) {
        factory->DestroyObject(object);
    }
    return index;
}

// Takes the object out without destroying it; the caller is responsible for it from then on.
void cObjectManager::RemoveFromLists(cObject *object) {
    const int a = m_objects.Find(object);
    if (a >= 0) {
        m_objects.RemoveAt(a);
    }
    const int b = m_byId.Find(object);
    if (b >= 0) {
        m_byId.RemoveAt(b);
    }
}

void cObjectManager::FlagForRemoval(int id) {
    gArray<int> visited;
    FlagForRemoval(id, visited);
}

void cObjectManager::FlagForRemoval(int id, gArray<int> &visited) {
    // A cycle of parent ids in map data would recurse without end.
    if (visited.Find(id) >= 0) {
        return;
    }
    visited.PushBack(id);
    if (cObject *o = FindById(id)) {
        // The grid entry is cleared while the object is still listed, because SetObstacleOnGrid
        // looks up its box by id.
        if (o->IsObstacle()) {
            SetObstacleOnGrid(id, false);
        }
        o->flags |= kObjDead;
    }
    // Objects without a parent carry -1 as their parent id, so going on from here would flag all
    // of them.
    if (id == -1) {
        return;
    }
    for (int i = 0; i < m_objects.Count(); ++i) {
        cObject *child = m_objects[i];
        // Goes down the whole family: flagging 5 also flags its child 6 and then 7, the child of
        // 6. An object that names itself as parent is skipped.
        if (child->parentId == id && child->id != id) {
            FlagForRemoval(child->id, visited);
        }
    }
}

void cObjectManager::RemoveFlagged() {
    int i = 0;
    while (i < m_objects.Count()) {
        cObject *o = m_objects[i];
        if (o->IsDead()) {
            const int at = RemoveById(o->id);
            if (at >= 0) {
                // The next object has moved into the freed slot, so the index must not advance.
                i = at;
                continue;
            }
        }
        ++i;
    }
}

// Does nothing for -1, without a path finder or for an unknown id. The rectangle is worked out
// from the object's present position and box when clearing as well as when setting.
void cObjectManager::SetObstacleOnGrid(int id, bool set) {
    if (id == -1 || m_pathFinder == nullptr) {
        return;
    }
    const cObject *o = FindById(id);
    if (o == nullptr) {
        return;
    }
    const sPoint at = o->GetPositionInt();
    // The box comes from map data: offsets and half sizes beyond the bounds
    // are a content fault, logged once when the obstacle is set. The edges
    // are formed in 64 bits, so no value overflows, and cut to the field.
    const bool bounded = std::abs(int64_t(o->obstacleX)) <= kObstacleExtentMax &&
                         std::abs(int64_t(o->obstacleY)) <= kObstacleExtentMax &&
                         o->obstacleXS >= 0 && o->obstacleXS <= kObstacleExtentMax &&
                         o->obstacleYS >= 0 && o->obstacleYS <= kObstacleExtentMax;
    if (!bounded && set) {
        errLog("Map: the obstacle box of \"%s\" (id %d) at (%d, %d) has offset (%d, %d) and half "
               "sizes (%d, %d), beyond +-%d and 0..%d; it is cut to the field\n",
               o->name.c_str(), id, at.x, at.y, o->obstacleX, o->obstacleY, o->obstacleXS,
               o->obstacleYS, kObstacleExtentMax, kObstacleExtentMax);
    }
    // Cuts an edge to the field: a centre at x 30 with a half size of 50 gives -20 and 80, and the
    // left edge becomes 0.
    auto edge = [](int64_t v, int most) { return int(std::clamp<int64_t>(v, 0, most)); };
    const int64_t cx = int64_t(at.x) + o->obstacleX;
    const int64_t cy = int64_t(at.y) + o->obstacleY;
    const sPoint topLeft{edge(cx - o->obstacleXS, kFieldWidth),
                         edge(cy - o->obstacleYS, kFieldHeight)};
    const sPoint bottomRight{edge(cx + o->obstacleXS, kFieldWidth),
                             edge(cy + o->obstacleYS, kFieldHeight)};
    // Note the order: the bottom right corner goes before the top left one.
    m_pathFinder->SetRectObstacle(id, bottomRight, topLeft, set);
}

void cObjectManager::PutObstaclesOnGrid() {
    Sort();
    for (int i = 0; i < m_objects.Count(); ++i) {
        if (m_objects[i]->IsObstacle()) {
            SetObstacleOnGrid(m_objects[i]->id, true);
        }
    }
}

void cObjectManager::StartShake(int durationMs) {
    m_shakeTimer.period = durationMs;
    m_shakeTimer.Restart();
}

// The shake lasts 300 ms while the ring runs for 1200 ms from radius 0 to 1024, so the ring goes
// on after the shake has ended.
void cObjectManager::StartShockWave(sPoint point) {
    m_ringCentre = point;
    StartShake(kShockShakeMs);
    m_ringRadius.Set(kRingPeriodMs, 0.0f, kRingEnd);
    m_ringRadius.Restart();
}

// ---------------------------------------------------------------------------
// Broadcasts
// ---------------------------------------------------------------------------

void cObjectManager::AnimateObjects(int ms) {
    for (int i = 0; i < m_objects.Count(); ++i) {
        if (!m_objects[i]->IsDead()) {
            m_objects[i]->Animate(ms);
        }
    }
}

void cObjectManager::TickObjects(int ms) {
    Sort();
    // Objects added by a tick land at the end and are ticked in this pass;
    // the count is read anew on every turn.
    for (int i = 0; i < m_objects.Count(); ++i) {
        cObject *o = m_objects[i];
        // Three ways lead to removal: dead before its turn, in which case it is not ticked, a tick
        // that returns true, and a tick that leaves the object dead. All go through
        // FlagForRemoval, so that children and the grid are dealt with too.
        if (o->IsDead() || o->Tick(ms) || o->IsDead()) {
            FlagForRemoval(o->id);
        }
    }
    // Nothing is taken out of the list before this point, which keeps the indexes of the loop
    // above valid.
    RemoveFlagged();
    m_shakeTimer.Update(ms);
    m_ringRadius.Update(ms);
    // Puts objects added during the pass into their place, so the drawing that follows finds them
    // in order.
    if (m_needsSort) {
        Sort();
        m_needsSort = false;
    }
}

// Only calls UpdateLevelOver: no ticks, no removal, and the shake and ring timers stand still.
void cObjectManager::IdleUpdate(int ms) {
    for (int i = 0; i < m_objects.Count(); ++i) {
        if (!m_objects[i]->IsDead()) {
            m_objects[i]->UpdateLevelOver(ms);
        }
    }
}

// Reaches dead objects too, unlike AnimateObjects and IdleUpdate.
void cObjectManager::SetActive(bool active) {
    for (int i = 0; i < m_objects.Count(); ++i) {
        m_objects[i]->SetMapActive(active);
    }
}

sPoint cObjectManager::RingOffset(const cObject &o, sPoint shake) const {
    sPoint offset = shake;
    if (m_ringRadius.timer.IsStopped() || o.layer < 0 || o.layer >= kRingRangeLayers) {
        return offset;
    }
    const sPoint at = o.GetPositionInt();
    const float vx = float(m_ringCentre.x - at.x);
    const float vy = float(m_ringCentre.y - at.y);
    const float distance = std::sqrt(vx * vx + vy * vy);
    // Signed distance from the ring: positive when the object lies outside it, negative when the
    // ring has passed.
    const int d = int(distance) - mathRoundToInt(m_ringRadius.current);
    // At distance 0 there is no direction to move in.
    if (std::abs(d) >= kRingReach || distance == 0.0f) {
        return offset;
    }
    // Moves the object by a tenth of d along the line to the centre, so by 4 units at most. With
    // the centre 100 to the right and a radius of 80, d is 20, k is 0.02 and the shift is 2 to the
    // right; at radius 120 it is 2 to the left.
    const float k = float(d) / distance / 10.0f;
    offset.x += mathRoundToInt(vx * k);
    offset.y += mathRoundToInt(vy * k);
    return offset;
}

void cObjectManager::DrawObjects() {
    if (m_needsSort) {
        Sort();
        m_needsSort = false;
    }
    sObjectDrawContext ctx;
    ctx.valid = 1;
    // Rolled once per frame, so all objects shake together.
    sPoint shake{0, 0};
    if (!m_shakeTimer.IsStopped() && m_shakeEnabled) {
        shake.y = Random::get(10, 1) - 5;
        shake.x = Random::get(10, 1) - 5;
    }
    for (int i = 0; i < m_objects.Count(); ++i) {
        cObject *o = m_objects[i];
        if (!o->IsHidden() && !o->IsDead()) {
            const sPoint offset = RingOffset(*o, shake);
            ctx.offsetX = offset.x;
            ctx.offsetY = offset.y;
            o->Draw(&ctx);
            // Drops the ring's part of the offset, so the debug drawing below follows the shake
            // alone.
            ctx.offsetX = shake.x;
            ctx.offsetY = shake.y;
        }
        // Called for hidden and dead objects as well.
        o->DrawDebug(&ctx);
        for (const sPlaceFrame &frame : kPlaceFrames) {
            // The switch is tested first, so the names are hashed only while a switch is on. The
            // object's own visibility is not asked, as these frames are meant for invisible
            // objects.
            if (GetTestSwitch(frame.testSwitch) && o->typeHash == HashOrZero(frame.type) &&
                o->subTypeHash == HashOrZero(frame.subType)) {
                const float px = float(mathRoundToInt(o->x) + ctx.offsetX + o->boundX);
                const float py = float(mathRoundToInt(o->y) + ctx.offsetY + o->boundY);
                // The bound is a centre offset with half sizes: at x 100 with boundX 10 and
                // boundXS 20, and no shake, the frame runs from 90 to 130.
                grDrawRect(px - float(o->boundXS), py - float(o->boundYS), px + float(o->boundXS),
                           py + float(o->boundYS), 0xFFFFFFFFu);
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Loading
// ---------------------------------------------------------------------------

void cObjectManager::LoadFromStream(cBinaryStream &stream) {
    cObjectFactory *factory = GetObjectFactory();
    if (factory == nullptr) {
        return;
    }
    gArray<cObject *> created;
    factory->CreateFromStream(stream, created, sPoint{0, 0});
    // The object stands before its children in the list, so it is added and announced before them.
    for (cObject *o : created) {
        AddObject(o);
    }
}

void cObjectManager::LoadFromIni(const char *section, sFilePath file) {
    cObjectFactory *factory = GetObjectFactory();
    if (factory == nullptr || section == nullptr) {
        return;
    }
    const char *type = iniGetString(file, section, "type", "");
    // A section without a type adds nothing; the factory would otherwise make a plain object for
    // it.
    if (type == nullptr || type[0] == 0) {
        return;
    }
    gArray<cObject *> created;
    factory->CreateFromIni(file, section, created, -1, sPoint{0, 0});
    for (cObject *o : created) {
        AddObject(o);
    }
}

// Call once the objects are loaded. Obstacles go on the grid before the OnLoaded calls, so objects
// find it filled there. The count is read on each turn, so an object added by an OnLoaded call
// gets its own call too.
void cObjectManager::FinishLoading() {
    PutObstaclesOnGrid();
    for (int i = 0; i < m_objects.Count(); ++i) {
        m_objects[i]->OnLoaded();
    }
    if (m_pathFinder == nullptr) {
        return;
    }
    static const int32_t building = HashOrZero("building");
    static const int32_t barn = HashOrZero("barn");
    m_pathFinder->SetObjectManager(this);
    for (int i = 0; i < m_objects.Count(); ++i) {
        cObject *o = m_objects[i];
        if (o->typeHash != building) {
            continue;
        }
        if (o->subTypeHash == barn) {
            m_pathFinder->SetBarn(o);
        } else {
            m_pathFinder->AddUnreachedBuilding(o);
        }
    }
    // Comes last, when the barn and the full set of buildings are known to the path finder.
    m_pathFinder->RecheckUnreachedBuildings();
}

} // namespace Map

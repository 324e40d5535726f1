/*
 * Turns ini sections into level tasks and holds the event rules that advance each kind. One table
 * maps a section's "type" to a constructor, to the settings that are checked after loading and to
 * the events it listens to. CreateLevelTask looks the type up, builds and loads the task, then
 * reports missing settings while still returning it. SubscribeLevelTask looks the type up again
 * from the task itself and registers it with the global dispatcher, so the task must be loaded by
 * then. Events then arrive at OnEvent, where a kind runs the base handler first and afterwards
 * counts, reports progress or completes.
 */
#include "game/level/task_kinds.h"

#include <cstring>
#include <initializer_list>

#include "engine/data/files.h"
#include "engine/data/ini_file.h"
#include "game/core/name_hash.h"
#include "game/level/level_context.h"
#include "game/level/map_object.h"
#include "game/level/object_manager.h"
#include "game/level/object_queries.h"

namespace Task {

namespace {

sPoint EventPoint(const sEventData &e) {
    return sPoint{e.x, e.y};
}

int32_t Hash(const char *text) {
    return int32_t(HashString(text));
}

// What a section needs besides "type" to ever complete.
enum class eNeeds { Nothing, Tag, TagOrType, Resource, Building };

struct sTaskKind {
    const char *type;
    cLevelTask *(*make)();
    eNeeds needs;
    // The kind's own events (before the shared ones), ending at 0.
    int events[3];
};

template <class T> cLevelTask *Make() {
    return new T();
}

// The event id and both flags are template arguments, so each combination is its own plain
// function and fits the table's argumentless make pointer.
template <int Event, bool OnValue0, bool ToMax> cLevelTask *MakeEvent() {
    return new cEventTask(Event, OnValue0, ToMax);
}

// Rows with no events of their own are not deaf: "repair" and "pick" react to ids that
// SubscribeLevelTask gives to every task, and the MakeEvent rows subscribe their id through
// cEventTask::Subscribe.
const sTaskKind kKinds[] = {
    {"collectResource", Make<cCollectResource>, eNeeds::Resource, {108, 0, 0}},
    {"repair", Make<cRepairObject>, eNeeds::TagOrType, {0, 0, 0}},
    {"build", Make<cBuildBuilding>, eNeeds::Building, {21, 0, 0}},
    {"pick", Make<cRemoveObstacle>, eNeeds::TagOrType, {0, 0, 0}},
    {"fire", Make<cBurnFire>, eNeeds::Nothing, {34, 0, 0}},
    {"lightSignalFire", MakeEvent<36, false, false>, eNeeds::Nothing, {0, 0, 0}},
    {"baloon", Make<cBuildBaloon>, eNeeds::Nothing, {30, 52, 0}},
    {"sledge", Make<cBuildSledge>, eNeeds::Nothing, {30, 54, 0}},
    {"ship", Make<cBuildShip>, eNeeds::Nothing, {30, 55, 0}},
    {"warmPersons", MakeEvent<101, false, true>, eNeeds::Nothing, {0, 0, 0}},
    {"restorate", Make<cRestorateObject>, eNeeds::Tag, {72, 0, 0}},
    {"offering", Make<cOffering>, eNeeds::Tag, {86, 0, 0}},
    {"saveCreatures", MakeEvent<128, false, true>, eNeeds::Nothing, {0, 0, 0}},
    {"growPlant", MakeEvent<83, false, true>, eNeeds::Nothing, {0, 0, 0}},
    {"altar", MakeEvent<60, false, true>, eNeeds::Nothing, {0, 0, 0}},
    {"putOutFire", Make<cPutOutFire>, eNeeds::Nothing, {18, 0, 0}},
    {"uncharmWorkers", MakeEvent<103, false, true>, eNeeds::Nothing, {0, 0, 0}},
    {"findArtefact", Make<cFindArtefact>, eNeeds::Tag, {115, 68, 0}},
    {"cargoBaloon", MakeEvent<61, true, false>, eNeeds::Nothing, {0, 0, 0}},
    {"cargoShip", MakeEvent<70, true, false>, eNeeds::Nothing, {0, 0, 0}},
    {"collectEggs", MakeEvent<85, false, true>, eNeeds::Nothing, {0, 0, 0}},
    {"warmMammoth", MakeEvent<62, true, false>, eNeeds::Nothing, {0, 0, 0}},
    {"feedMammoth", MakeEvent<63, true, false>, eNeeds::Nothing, {0, 0, 0}},
    {"findArchitector", MakeEvent<59, true, false>, eNeeds::Nothing, {0, 0, 0}},
    {"findCow", MakeEvent<58, true, false>, eNeeds::Nothing, {0, 0, 0}},
    {"findScheme", MakeEvent<74, true, false>, eNeeds::Nothing, {0, 0, 0}},
    {"removeCrocodile", MakeEvent<75, true, false>, eNeeds::Nothing, {0, 0, 0}},
    {"openGate", MakeEvent<78, true, false>, eNeeds::Nothing, {0, 0, 0}},
    {"releaseFromCocoon", MakeEvent<102, false, true>, eNeeds::Nothing, {0, 0, 0}},
    {"defeatEvilShaman", MakeEvent<89, true, false>, eNeeds::Nothing, {0, 0, 0}},
    {"removeSpider", MakeEvent<64, true, false>, eNeeds::Nothing, {0, 0, 0}},
    {"customTask", MakeEvent<129, false, false>, eNeeds::Nothing, {0, 0, 0}},
};

constexpr int kKindCount = int(sizeof(kKinds) / sizeof(kKinds[0]));
// Adding or removing a row breaks the build until this number is changed too.
static_assert(kKindCount == 32);

const sTaskKind *FindKind(const char *type) {
    if (type == nullptr || type[0] == 0) {
        return nullptr;
    }
    for (const sTaskKind &kind : kKinds) {
        if (strCmpNoCase(kind.type, type) == 0) {
            return &kind;
        }
    }
    return nullptr;
}

// True when the section stands in the file itself (not only in a file of
// its [Include] list).
bool IsOwnSection(const char *path, const char *section) {
    // The first call has a one-byte buffer and only serves to learn how long the name list is; the
    // second call fills a buffer of that size.
    char probe[1] = {0};
    const int size = iniGetSectionNames(path, probe, 1);
    if (size <= 0) {
        return false;
    }
    gArray<char> names;
    // One zeroed byte beyond the reported size keeps the list terminated for the walk below.
    names.Reserve(size + 1);
    for (int i = 0; i <= size; ++i) {
        names.PushBack(0);
    }
    iniGetSectionNames(path, names.begin(), size + 1);
    // Names lie one after another, each ended by a zero, and an empty name ends the list. With
    // sections A and Task, p visits offsets 0 and 2 and stops at 7.
    for (const char *p = names.begin(); *p != 0; p += std::strlen(p) + 1) {
        if (strCmpNoCase(p, section) == 0) {
            return true;
        }
    }
    return false;
}

// Only reports; the task stays in use. It must run after Load, because most of the checks look at
// the loaded fields.
void CheckNeeds(const sTaskKind &kind, const cLevelTask &task, const char *path,
                const char *section) {
    switch (kind.needs) {
    case eNeeds::Tag:
        if (task.objectTag.Empty()) {
            TaskContentError(path, section, "objectTag", "missing; the task can never complete");
        }
        break;
    case eNeeds::TagOrType: {
        const auto *pick = dynamic_cast<const cRemoveObstacle *>(&task);
        // A task for several objects, or an isAny one, recognises them by type, a task for a
        // single object by tag. So objectsMax 3 demands objectType and objectsMax 1 demands
        // objectTag. For "repair" the cast gives null and objectsMax alone decides.
        const bool byType = task.objectsMax > 1 || (pick != nullptr && pick->isAny);
        if (byType && task.objectType.Empty()) {
            TaskContentError(path, section, "objectType", "missing; the task can never complete");
        } else if (!byType && task.objectTag.Empty()) {
            TaskContentError(path, section, "objectTag", "missing; the task can never complete");
        }
        break;
    }
    case eNeeds::Resource: {
        // The raw text is read here because it separates an absent resource from a name that is
        // not a known kind, and the two get different messages.
        const char *resource = iniGetString(path, section, "resource", "");
        if (resource == nullptr || resource[0] == 0) {
            TaskContentError(path, section, "resource", "missing");
        } else if (FindResourceKind(&GetResourceKinds(), resource) == kResourceNone) {
            TaskContentError(path, section, "resource", "not a resource kind");
        }
        break;
    }
    case eNeeds::Building:
        // The unchecked cast holds because "build" is the only row with eNeeds::Building and it
        // makes a cBuildBuilding. Another row with this need would have to make that class too.
        if (static_cast<const cBuildBuilding &>(task).building.Empty()) {
            TaskContentError(path, section, "building", "missing; the task can never complete");
        }
        break;
    case eNeeds::Nothing:
        break;
    }
}

} // namespace

int GetTaskKindCount() {
    return kKindCount;
}

const char *GetTaskKindName(int i) {
    return i >= 0 && i < kKindCount ? kKinds[i].type : nullptr;
}

// Returns null when the path or section is empty, the file does not exist or the kind is not
// found. Otherwise the caller gets a new heap object to which no pointer is kept here.
cLevelTask *CreateLevelTask(const char *path, const char *section) {
    if (path == nullptr || path[0] == 0 || section == nullptr || section[0] == 0 ||
        fileExists(path) == 0) {
        return nullptr;
    }
    // Serves as a marker compared by address: getting this very array back means the key is
    // absent, not that it holds an unknown kind.
    static const char kMissing[] = "";
    const char *type = iniGetString(path, section, "type", kMissing);
    const sTaskKind *kind = FindKind(type);
    if (kind == nullptr) {
        // A section without a type is reported only if it stands in this file and is not the
        // Include list. Sections that come from included files are skipped silently.
        if (type != kMissing) {
            TaskContentError(path, section, "type", "unknown task kind; the task is skipped");
        } else if (strCmpNoCase(section, "Include") != 0 && IsOwnSection(path, section)) {
            TaskContentError(path, section, "type", "missing; the task is skipped");
        }
        return nullptr;
    }
    cLevelTask *task = kind->make();
    task->Load(path, section);
    CheckNeeds(*kind, *task, path, section);
    return task;
}

void SubscribeLevelTask(cLevelTask *task) {
    cEventDispatcher *hub = g_eventDispatcher;
    if (task == nullptr || hub == nullptr) {
        return;
    }
    // An unknown type is no obstacle: such a task still receives the shared events below.
    if (const sTaskKind *kind = FindKind(task->type.c_str())) {
        for (int id : kind->events) {
            if (id != 0) {
                hub->Subscribe(id, task);
            }
        }
    }
    // Every task gets these ids, whatever its kind. cRepairObject relies on 16, cRemoveObstacle on
    // 112, 117, 118 and 80.
    for (int id : {112, 117, 118, 2, 16, 80}) {
        hub->Subscribe(id, task);
    }
    task->Subscribe(hub);
}

// ---------------------------------------------------------------------------
// The kinds
// ---------------------------------------------------------------------------

void cCollectResource::Load(const char *path, const char *section) {
    cLevelTask::Load(path, section);
    if (path == nullptr || section == nullptr || section[0] == 0 || fileExists(path) == 0) {
        return;
    }
    ReadResourceAmountIni(goal, path, section);
    // The amount read by the line before is the default here, so the order matters:
    // "resourceValue" wins when present, otherwise that amount stays.
    goal.amount = ReadTaskInt(path, section, "resourceValue", goal.amount);
}

bool cCollectResource::IsReached() const {
    sResourceStore *store = Map::GetPlayerStore();
    return store != nullptr && store->Count(goal.kind) >= goal.amount;
}

// With a goal of 50, a store of 30 gives 20 and a store of 70 gives 0, never a negative number.
int32_t cCollectResource::GetRemaining() const {
    sResourceStore *store = Map::GetPlayerStore();
    if (store == nullptr) {
        return 0;
    }
    const int32_t have = store->Count(goal.kind);
    return have < goal.amount ? goal.amount - have : 0;
}

void cCollectResource::OnEvent(const sEventData *event) {
    cLevelTask::OnEvent(event);
    if (event == nullptr || event->id != 108) {
        return;
    }
    const bool reached = IsReached();
    // This task can be undone. With a goal of 50, reaching 50 completes it, and a later event 108
    // with only 40 in the store reopens it. SetCompleted is called only when the state changes.
    if (!isCompleted && reached) {
        sPoint at{0, 0};
        // The completion is placed at the first barn found, or at 0, 0 when there is none.
        Map::sObjectQuery barns("building", "barn");
        if (const Map::cObject *barn = barns.Next()) {
            at = sPoint{int(barn->x), int(barn->y)};
        }
        SetCompleted(true, at);
    } else if (isCompleted && !reached) {
        SetCompleted(false, sPoint{0, 0});
    }
}

void cRepairObject::OnEvent(const sEventData *event) {
    cLevelTask::OnEvent(event);
    if (event != nullptr && event->id == 16 && !isCompleted) {
        CountObject(*event);
    }
}

void cBuildBuilding::Load(const char *path, const char *section) {
    cLevelTask::Load(path, section);
    if (path == nullptr || section == nullptr || section[0] == 0 || fileExists(path) == 0) {
        return;
    }
    building.FromText(iniGetString(path, section, "building", ""));
}

void cBuildBuilding::OnEvent(const sEventData *event) {
    cLevelTask::OnEvent(event);
    if (event == nullptr || event->id != 21 || isCompleted) {
        return;
    }
    const Map::cObjectManager *registry = Map::GetObjectManager();
    // The event supplies just the id; type and subtype are checked on the object itself, so one
    // that the manager cannot find is not counted.
    const Map::cObject *object =
        registry != nullptr ? registry->FindById(event->objectId) : nullptr;
    if (object != nullptr && object->typeHash == Hash("building") &&
        object->subTypeHash == Hash(building.c_str())) {
        Count(EventPoint(*event));
    }
}

void cRemoveObstacle::Load(const char *path, const char *section) {
    cLevelTask::Load(path, section);
    if (path == nullptr || section == nullptr || section[0] == 0 || fileExists(path) == 0) {
        return;
    }
    // The flag is stored inverted: a section without "isRemove" becomes a pick task.
    // UIRemoveObstacle chooses its widgets by it.
    isPick = ReadTaskInt(path, section, "isRemove", 0) == 0;
    isAny = ReadTaskInt(path, section, "isAny", 0) != 0;
}

void cRemoveObstacle::OnEvent(const sEventData *event) {
    cLevelTask::OnEvent(event);
    if (event == nullptr) {
        return;
    }
    const int e = event->id;
    // The two modes exclude each other. Without isAny, each of the three events goes through
    // CountObject. With isAny, one event 80 with a non-zero value0 and the right subtype completes
    // the task at once, with no counting.
    if ((e == 112 || e == 117 || e == 118) && !isAny) {
        CountObject(*event);
    } else if (e == 80 && isAny && event->value0 != 0 && event->subTypeHash == objectTypeHash) {
        SetCompleted(true, EventPoint(*event));
    }
}

void cBurnFire::OnEvent(const sEventData *event) {
    cLevelTask::OnEvent(event);
    if (event != nullptr && event->id == 34) {
        Count(EventPoint(*event));
    }
}

void cBuildVehicle::OnEvent(const sEventData *event) {
    cLevelTask::OnEvent(event);
    if (event == nullptr) {
        return;
    }
    // For the ship only stage events with value0 equal to 0 report progress; one with value0 of 1
    // matches neither branch and does nothing. The balloon and sledge report every stage.
    if (event->id == 30 && (!m_onlyFirstStage || event->value0 == 0)) {
        ReportProgress(EventPoint(*event));
    } else if (event->id == m_doneEvent) {
        SetCompleted(true, EventPoint(*event));
    }
}

void cRestorateObject::OnEvent(const sEventData *event) {
    cLevelTask::OnEvent(event);
    if (event != nullptr && event->id == 72 && event->tag == objectTagHash) {
        // Zero in value0 means an intermediate step, any other value the finished object.
        if (event->value0 != 0) {
            SetCompleted(true, EventPoint(*event));
        } else {
            ReportProgress(EventPoint(*event));
        }
    }
}

void cOffering::OnEvent(const sEventData *event) {
    cLevelTask::OnEvent(event);
    if (event != nullptr && event->id == 86 && event->tag == objectTagHash) {
        // value0 is compared with the number of parts: with parts at 3, events carrying 1 and 2
        // report progress and the one carrying 3 completes.
        if (event->value0 == parts) {
            SetCompleted(true, EventPoint(*event));
        } else {
            ReportProgress(EventPoint(*event));
        }
    }
}

void cPutOutFire::OnEvent(const sEventData *event) {
    // Hashed once, on the first event, and reused by all tasks of this kind.
    static const int32_t fireHash = Hash("buildingFire");
    cLevelTask::OnEvent(event);
    if (event != nullptr && event->id == 18 && event->typeHash == fireHash) {
        Count(EventPoint(*event));
    }
}

void cFindArtefact::OnEvent(const sEventData *event) {
    cLevelTask::OnEvent(event);
    if (event == nullptr || event->tag != objectTagHash) {
        return;
    }
    if (event->id == 115) {
        SetCompleted(true, EventPoint(*event));
    } else if (event->id == 68) {
        ReportProgress(EventPoint(*event));
    }
}

void cEventTask::Subscribe(cEventDispatcher *hub) {
    // Ids outside 0 to 132 are not registered, so such a task would never see its event.
    if (hub != nullptr && eventId >= 0 && eventId <= 132) {
        hub->Subscribe(eventId, this);
    }
}

void cEventTask::OnEvent(const sEventData *event) {
    cLevelTask::OnEvent(event);
    if (event == nullptr || event->id != eventId) {
        return;
    }
    // completesOnValue0 takes precedence over countsToMax. With both false, the first matching
    // event completes the task.
    if (completesOnValue0) {
        if (event->value0 == 0) {
            ReportProgress(EventPoint(*event));
        } else {
            SetCompleted(true, EventPoint(*event));
        }
    } else if (countsToMax) {
        Count(EventPoint(*event));
    } else {
        SetCompleted(true, EventPoint(*event));
    }
}

} // namespace Task

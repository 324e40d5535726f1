/*
 * Keeps the table of artefact definitions read from the ini and runs the timed appearance of one
 * artefact on a level. The lookups give an empty definition until LoadArtefactList has run, and an
 * artefact's id is the hash of its section name. The controller needs Setup, then Start, then
 * Update with the elapsed milliseconds. checkTimer polls the fog; appearTimer counts first the
 * delay and then the visible time, and artefactState (1 delay, 2 placed) tells which of the two
 * has run out. An empty artefactName means that nothing is due.
 */
#include "game/level/artefacts.h"

#include "engine/data/error_log.h"
#include "engine/data/ini_file.h"
#include "engine/util/strings.h"
#include "game/core/binary_stream.h"
#include "game/core/name_hash.h"
#include "game/core/random_streams.h"
#include "game/core/test_switches.h"
#include "game/level/fog.h"
#include "game/level/object_factory.h"
#include "game/level/object_manager.h"
#include "game/level/object_queries.h"
#include "game/players/player_profile.h"

namespace {

// Built on first use, so a lookup made before loading meets an empty list.
gSmallArray<sArtefactInfo, 60> &ArtefactList() {
    static gSmallArray<sArtefactInfo, 60> list;
    return list;
}

// The lookups return references, so their empty answer needs an object that outlives the call.
const sArtefactInfo &EmptyArtefact() {
    static const sArtefactInfo empty;
    return empty;
}

bool ShowAlways() {
    return GetTestSwitch(Game_Map_Show_Artefact_Always) != 0;
}

// 0 stands for no name, whether the pointer is null or the text is empty.
int32_t HashOfName(const char *name) {
    return name == nullptr || name[0] == 0 ? 0 : int32_t(HashString(name));
}

// The simple artefact places in load order.
void CollectPlaces(gArray<Map::cObject *> &places) {
    Map::sObjectQuery query("simple", "artefactPlace");
    while (Map::cObject *place = query.Next()) {
        places.PushBack(place);
    }
}

} // namespace

// Clears first, so loading again replaces the entries. The list index follows the section order of
// the ini, and keys a section lacks become 0 or false.
void LoadArtefactList() {
    gSmallArray<sArtefactInfo, 60> &list = ArtefactList();
    list.Clear();
    cIniSectionList sections;
    sections.Load(kArtefactsIni);
    for (int i = 0; i < sections.GetCount(); ++i) {
        const char *name = sections.GetName(i);
        sArtefactInfo info;
        info.name.FromText(name);
        info.id = HashOfName(name);
        info.group = iniGetInt(kArtefactsIni, name, "group", 0);
        info.order = iniGetInt(kArtefactsIni, name, "order", 0);
        info.isSimple = iniGetInt(kArtefactsIni, name, "isSimple", 0) != 0;
        info.isBig = iniGetInt(kArtefactsIni, name, "isBig", 0) != 0;
        list.PushBack(info);
    }
}

void ReleaseArtefactList() {
    ArtefactList().Clear();
}

int GetArtefactCount() {
    return ArtefactList().Count();
}

// Linear search; if two entries shared an id, the first one would win.
int FindArtefactIndex(int32_t id) {
    const gSmallArray<sArtefactInfo, 60> &list = ArtefactList();
    for (int i = 0; i < list.Count(); ++i) {
        if (list[i].id == id) {
            return i;
        }
    }
    return -1;
}

const sArtefactInfo &GetArtefactInfoAt(int index) {
    const gSmallArray<sArtefactInfo, 60> &list = ArtefactList();
    return index >= 0 && index < list.Count() ? list[index] : EmptyArtefact();
}

// A failed search passes its -1 on as the index, which GetArtefactInfoAt turns into the empty
// definition.
const sArtefactInfo &GetArtefactInfo(int32_t id) {
    return GetArtefactInfoAt(FindArtefactIndex(id));
}

int32_t GetArtefactGroup(int32_t id) {
    return GetArtefactInfo(id).group;
}

const char *GetArtefactAnimName(int32_t id) {
    const sArtefactInfo &info = GetArtefactInfo(id);
    if (info.name.Empty()) {
        return "";
    }
    return iniGetString(kArtefactsIni, info.name.c_str(), "anim0", "");
}

// An unknown id has group 0 and so gives "ArtefactGroup0".
const char *GetArtefactGroupKey(int32_t id) {
    static gFixedStr<32> key;
    key.Format("ArtefactGroup%d", GetArtefactGroup(id));
    return key.c_str();
}

// Keys count from 1: index 0 with simple set reads "artefactSimple1", index 2 without it reads
// "artefact3". A missing key gives 0.
int32_t ReadLevelArtefactFlag(int level, int index, bool simple) {
    gFixedStr<40> key;
    key.Format("%s%d", simple ? "artefactSimple" : "artefact", index + 1);
    return iniGetInt(GetLevelStatisticsPath(level), "Artefacts", key.c_str(), 0);
}

namespace Map {

// Objects are only unhidden here: one that is already found keeps the hidden state it had. A null
// profile counts as nothing found.
void ShowUnfoundArtefacts(const cPlayerProfile *profile) {
    cObjectManager *registry = GetObjectManager();
    if (registry == nullptr) {
        return;
    }
    const int32_t artefact = int32_t(HashString("artefact"));
    for (int i = 0; i < registry->GetCount(); ++i) {
        cObject *object = registry->GetAt(i);
        if (object->typeHash != artefact) {
            continue;
        }
        const bool found = profile != nullptr && profile->HasArtefact(uint32_t(object->nameHash));
        if (ShowAlways() || !found) {
            object->SetHidden(false);
        }
    }
}

} // namespace Map

namespace Game {

bool cArtefactController::HasArtefact(int32_t id) const {
    return m_profile != nullptr && m_profile->HasArtefact(uint32_t(id));
}

// Timers, state and name are reset before the early returns, so a reused controller keeps nothing
// of the previous level. After an early return the name is still empty, which makes Start do
// nothing.
void cArtefactController::Setup(int levelNumber, int appearMin, int appearMax, int visible,
                                const char *name) {
    level = levelNumber;
    artefactName.Clear();
    appearTimer.Stop();
    checkTimer.Stop();
    artefactState = 0;
    if (name == nullptr || name[0] == 0) {
        return;
    }
    if (HasArtefact(HashOfName(name)) && !ShowAlways()) {
        return;
    }
    appearTimer.period = GetTestSwitch(Game_Map_Show_Artefact_At_Once) != 0
                             ? 1000
                             : Random::getPeriod(appearMin, appearMax);
    visibleTime = visible;
    artefactName.FromText(name);
    checkTimer.period = 1000;
}

void cArtefactController::Start() {
    if (!artefactName.Empty()) {
        checkTimer.Restart();
    }
}

void cArtefactController::SubscribeEvents(cEventDispatcher *hub) {
    if (hub != nullptr) {
        hub->Subscribe(1, this);
        hub->Subscribe(67, this);
    }
}

// One fogged place, or no fog object, is enough for false. With no places at all the loop finds
// nothing to refuse and the answer is true.
bool cArtefactController::PlacesUncovered() const {
    const Map::cFog *fog = Map::GetFog();
    if (fog == nullptr) {
        return false;
    }
    gArray<Map::cObject *> places;
    CollectPlaces(places);
    for (const Map::cObject *place : places) {
        if (fog->IsFogged(place->GetPositionInt())) {
            return false;
        }
    }
    return true;
}

// Reports no result: Update goes on to state 2 whether or not an artefact was placed.
void cArtefactController::PlaceArtefact() {
    gArray<Map::cObject *> places;
    CollectPlaces(places);
    if (places.Empty()) {
        return;
    }
    Random::ShufflePtrs(reinterpret_cast<void **>(places.begin()), places.Count(), 0);
    Map::cObject *place = places[0];
    Map::cObjectFactory *factory = Map::GetObjectFactory();
    Map::cObjectManager *registry = Map::GetObjectManager();
    if (factory == nullptr || registry == nullptr) {
        return;
    }
    const sPoint at = place->GetPositionInt();
    gArray<Map::cObject *> list;
    factory->CreateFromIni(kArtefactsIni, artefactName.c_str(), list, -1, at);
    if (list.Empty()) {
        return;
    }
    Map::cObject *artefact = list[0];
    // The first object receives the timer, position and support points below, so it has to be the
    // artefact. On a mismatch none of the objects is in the registry yet, so they are destroyed
    // here through the factory.
    if (artefact->typeHash != HashOfName("artefact")) {
        errLog("Artefacts: section \"%s\" of \"%s\" makes no artefact; nothing is placed\n",
               artefactName.c_str(), kArtefactsIni);
        for (Map::cObject *object : list) {
            factory->DestroyObject(object);
        }
        return;
    }
    artefact->objectTimer.period = visibleTime;
    artefact->SetPositionInt(at);
    Map::CopySupportPoints(artefact, place);
    // Two passes, so that every object of the group is registered before the first OnLoaded runs
    // and may look for the others.
    for (Map::cObject *object : list) {
        registry->AddObject(object);
    }
    for (Map::cObject *object : list) {
        object->OnLoaded();
    }
    if (g_eventDispatcher != nullptr) {
        sEventData e(65);
        e.tag = artefact->nameHash;
        e.x = at.x;
        e.y = at.y;
        PostEvent(e);
    }
}

// With a delay of 3000 and a visible time of 5000, the fog is checked every 1000 ms; once it is
// clear the artefact is placed 3000 ms later, and after another 5000 ms the name is cleared. Both
// timers then stay stopped until the next Setup and Start.
void cArtefactController::Update(int ms) {
    if (checkTimer.Update(ms)) {
        if (PlacesUncovered()) {
            appearTimer.Restart();
            artefactState = 1;
        } else {
            checkTimer.Restart();
        }
    }
    if (appearTimer.Update(ms)) {
        if (artefactState == 1) {
            PlaceArtefact();
            appearTimer.period = visibleTime;
            appearTimer.Restart();
            artefactState = 2;
        } else {
            artefactName.Clear();
            appearTimer.Stop();
            checkTimer.Stop();
            artefactState = 0;
        }
    }
}

// The tag of event 67 is compared with the profile as an artefact id, then passed on with the
// position as event 115.
void cArtefactController::OnEvent(const sEventData *event) {
    if (event == nullptr || event->id != 67) {
        return;
    }
    if (!ShowAlways() && HasArtefact(event->tag)) {
        return;
    }
    if (g_eventDispatcher != nullptr) {
        sEventData e(115);
        e.tag = event->tag;
        e.x = event->x;
        e.y = event->y;
        PostEvent(e);
    }
}

} // namespace Game

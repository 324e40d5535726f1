#pragma once

#include <cstdint>

#include "engine/util/containers.h"
#include "engine/util/strings.h"
#include "game/core/event_hub.h"
#include "game/core/timers.h"
#include "game/level/map_object.h"

class cPlayerProfile;

constexpr const char *kArtefactsIni = "data/artefacts/artefacts.ini";

// One artefact the game knows.
struct sArtefactInfo {
    gFixedStr<100> name;
    int32_t id = 0;
    int32_t group = 0;
    int32_t order = 0;
    bool isSimple = false;
    bool isBig = false;
};

// The artefact list of "data/artefacts/artefacts.ini" (application loading)
// and its release at exit.
void LoadArtefactList();
void ReleaseArtefactList();
int GetArtefactCount();
// -1 when no artefact has the id.
int FindArtefactIndex(int32_t id);
// The definition, or a shared empty one.
const sArtefactInfo &GetArtefactInfo(int32_t id);
const sArtefactInfo &GetArtefactInfoAt(int index);
int32_t GetArtefactGroup(int32_t id);
const char *GetArtefactAnimName(int32_t id);
// "ArtefactGroup<n>" in one static buffer that the next call overwrites.
const char *GetArtefactGroupKey(int32_t id);
// "artefactSimple<n>" or "artefact<n>" (n = index + 1) of [Artefacts] of the
// level's statistics file.
int32_t ReadLevelArtefactFlag(int level, int index, bool simple);

namespace Map {

// The artefact object on the map (an object of type "artefact") is a map
// object kind of its own: its click and its own disappearing belong to it;
// the controller relies on its object timer only, whose period is the time
// the placed artefact stays.

// Shows every "artefact" object of the registry the profile has not found
// yet (all of them with Game_Map_Show_Artefact_Always).
void ShowUnfoundArtefacts(const cPlayerProfile *profile);

} // namespace Map

namespace Game {

// Places the level's artefact once every simple artefact place is out of
// the fog, and turns restored built-in artefacts (event 67) into finds.
class cArtefactController : public cObserver {
public:
    void Setup(int level, int appearMin, int appearMax, int visibleTime, const char *name);
    void Start();
    void Update(int ms);
    void OnEvent(const sEventData *event) override;
    void SubscribeEvents(cEventDispatcher *hub);
    // The profile whose found artefacts count; null: none is found yet.
    void SetProfile(const cPlayerProfile *profile) { m_profile = profile; }

    int32_t level = 0;
    int32_t visibleTime = 0;
    gFixedStr<100> artefactName;
    sTimer appearTimer;
    sTimer checkTimer;
    int32_t artefactState = 0;

private:
    bool HasArtefact(int32_t id) const;
    bool PlacesUncovered() const;
    void PlaceArtefact();

    const cPlayerProfile *m_profile = nullptr;
};

} // namespace Game

#pragma once

#include <cstdint>

#include "engine/util/math.h"
#include "game/level/resources.h"

class cEventDispatcher;
struct sResourceStore;
struct sLevelBalance;
struct sScorePoints;
class UIWnd;

class cPlayerProfile;
namespace Map {
class cObject;
}
namespace Task {
class cLevelTaskContainer;
}

namespace Game {
class cGameModel;
class cGameView;
} // namespace Game

// The shared parts of a running level that the level model reaches (each null
// while no level runs), and the calls into parts of the level that live in
// other folders or are not built yet: the level tasks, the fog and darkness,
// the workers controller and the operations queue, the level effects, the
// music playlist, the flying messages and the in-level interface. Each hook
// left null does nothing (a query gives its neutral answer); the owner of a
// part installs its calls.

namespace Game {

struct sLevelHooks {
    // ---- the workers controller ----
    // -1 while the level has no workers controller.
    int (*countIdleWorkers)() = nullptr;
    void (*updateWorkers)(int ms) = nullptr;
    // Releases every worker waiting at the barn door (event 99 for each);
    // returns how many were released.
    int (*releaseWaitingWorkers)() = nullptr;
    // ---- darkness, totems ----
    bool (*allTotemsBurning)() = nullptr;
    // Darkness falls over the duration (levels with a darkness object).
    void (*startDarknessFall)(int durationMs) = nullptr;
    // ---- effects and sound ----
    void (*updateLevelEffects)(float seconds) = nullptr;
    void (*startFireworks)() = nullptr;
    void (*tickCreatureSoundCooldown)(int ms) = nullptr;
    void (*playNextMusicTrack)() = nullptr;
    // A flying message at a point: a text and an animation name (null: none).
    void (*showFlyingMessage)(const char16_t *text, const char *animation, sPoint point) = nullptr;
    // ---- the controllers not built here ----
    // ---- map object kinds not built here ----
    // A building place builds the building of the name hash; the id of what
    // joins the operations queue, -1 for nothing.
    int (*buildBuilding)(int placeId, int32_t nameHash) = nullptr;
    // Level 9: one of the unopened treasures gets the quest (at most 4 left).
    void (*level9TreasureRule)(int foundId) = nullptr;
    // ---- the buildings and quest figures of the end sequences ----
    void (*stopAllBuildings)() = nullptr;
    void (*playJoyOnIdleBuildings)() = nullptr;
    void (*startPrincessFinish)() = nullptr;
    void (*startGoodShamanTeleport)() = nullptr;
    // ---- buildings and strikes (the thunder controller) ----
    // A building that can break now (false for any other object).
    bool (*canBuildingBreak)(Map::cObject *object) = nullptr;
    void (*breakBuilding)(Map::cObject *building, bool fire, bool byMeteor) = nullptr;
    // The building's upgrade stays blocked until it breaks.
    void (*setBuildingTargeted)(Map::cObject *building) = nullptr;
    // The kind a production building in state 0 produces; -1 for anything else.
    int (*productionKind)(Map::cObject *object) = nullptr;
    // The kind of a bonus place without "isOnce"; -1 for anything else.
    int (*bonusPlaceKind)(Map::cObject *object) = nullptr;
    // A strike effect (0 lightning, 1 meteor, 2 volcano eruption from a point)
    // at a target (id -1: none) with the fire flag.
    void (*launchStrike)(int kind, sPoint from, sPoint to, int targetId, bool fire) = nullptr;
    // The building (a "SawMill1" for the tips) can be upgraded now.
    bool (*canUpgradeBuilding)(Map::cObject *building) = nullptr;
    // ---- hints ----
    // The hint marker points at the object (at once with the flag); true
    // when the arrow started.
    bool (*pointHintMarker)(Map::cObject *marker, int objectId, bool flag) = nullptr;
    // The kind a production building without a collected bonus of its own on
    // the map, or a money changer, supplies; -1 for anything else.
    int (*supplierKind)(Map::cObject *object) = nullptr;
    // A building's upgrade cost (its person operation 4); false for others.
    bool (*fillUpgradeCost)(Map::cObject *building, sResourceAmounts &cost) = nullptr;
    // ---- the subscriptions of parts built elsewhere ----
    // Stage 5: the darkness (event 28) after the fog; the interface after
    // the view.
    void (*subscribeDarkness)(cEventDispatcher *hub) = nullptr;
    void (*subscribeAfterView)(cEventDispatcher *hub) = nullptr;
    // ---- the in-level interface ----
    UIWnd *(*getInterface)() = nullptr;
    void (*resetInterfaceForLevel)(int level) = nullptr;
};

// The hooks of the parts that exist: the workers controller's.
sLevelHooks DefaultLevelHooks();
void SetLevelHooks(const sLevelHooks &hooks);
const sLevelHooks &LevelHooks();

// ---- the shared parts ----
cGameModel *GetGameModel();
cGameView *GetGameView();
sLevelBalance *GetLevelBalance();
const sScorePoints *GetScorePoints();

} // namespace Game

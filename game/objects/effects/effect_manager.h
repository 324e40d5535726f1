#pragma once

// The named effect prototypes: created once at application loading from
// "data/fx/effects.ini", each in a slot of its own with a fixed class, and
// deleted when the game data is freed. A few are used in place as the shared
// level effects, updated and drawn by the functions below.

#include "engine/util/strings.h"
#include "game/objects/effects/assembled_effects.h"
#include "game/objects/effects/screen_effects.h"

namespace FxManager {

// The prototype slots, in loading order.
enum eEffect {
    kTotemFire,
    kTotemWalkingFire,
    kBuildingCreated,
    kBuildDust,
    kBuildingWarmed,
    kBonusAppear,
    kBonusDisappear,
    kComicsFireworks,
    kFireWorks,
    kTaskCompleted,
    kSnow,
    kGates,
    kMeteorFall,
    kMeteorBoom,
    kLightning,
    kShamanBridge,
    kBookEffect,
    kMedalFly,
    kTimeBarAppear,
    kTimeBarExpertFailed,
    kTimeBarAllFailed,
    kWaterfall,
    kWaterfall2,
    kVolcano,
    kCave,
    kStatisticsSeal,
    kArtefactFound,
    kFlowerOpened,
    kDam,
    kRabbitUncharmed,
    kEvilShamanAttack,
    kEvilShamanShield,
    kComicsShaman,
    kComicsShaman2,
    kComicsShamanCast,
    kComicsRabbit,
    kDiamondsHorn,
    kDiamondsHornFin,
    kEffectCount
};

constexpr const char *kEffectsIni = "data/fx/effects.ini";

// The section name of a slot.
const char *EffectSectionName(int slot);

// Creates and loads every prototype (from the given file, by default
// "data/fx/effects.ini"). Existing prototypes are released first.
void LoadEffects(const sFilePath &ini = kEffectsIni);
// Deletes every prototype and clears its slot; a second call does nothing.
void ReleaseEffects();

// The prototype of a slot that holds a cSimpleEffect (null when empty, and
// for the fireworks and the task effect, which have slots of their own).
cSimpleEffect *GetEffect(int slot);
cTotemWalkingFire *GetTotemWalkingFire();
cFireWorks *GetFireWorks();
cComicsFireWorks *GetComicsFireWorks();
cTaskEffect *GetTaskEffect();

// The shared level effects, each only when its prototype exists.
void UpdateLevelEffects(float dt);
void DrawLevelEffects();
// The task sparks, drawn over the interface windows.
void DrawTaskEffect();
// A level's objects are released: the walking fire is reset and the
// fireworks stop with their particles removed.
void OnLevelObjectsReleased();

} // namespace FxManager

#include "game/level/level_seams.h"

#include "game/level/map_object.h"

namespace Map {

void LoadEffectPrototypes() {}

void ReleaseEffectPrototypes() {}

void ReleaseSharedLevelEffects() {}

namespace {
tStartTotemFireFn g_startTotemFire = nullptr;
tAllTotemsBurningFn g_allTotemsBurning = nullptr;
tCreatePlaceEffectFn g_createPlaceEffect = nullptr;
} // namespace

void SetCreatePlaceEffect(tCreatePlaceEffectFn create) {
    g_createPlaceEffect = create;
}

cPlaceEffect *CreatePlaceEffect(const char *name) {
    return g_createPlaceEffect != nullptr ? g_createPlaceEffect(name) : nullptr;
}

void SetTotemFireCalls(tStartTotemFireFn start, tAllTotemsBurningFn allBurning) {
    g_startTotemFire = start;
    g_allTotemsBurning = allBurning;
}

void StartTotemWalkingFire(float x, float y) {
    if (g_startTotemFire != nullptr) {
        g_startTotemFire(x, y);
    }
}

bool AllTotemsBurningNow() {
    return g_allTotemsBurning == nullptr || g_allTotemsBurning();
}

} // namespace Map

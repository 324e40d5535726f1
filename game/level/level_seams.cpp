/*
 * Keeps a pointer for each installable call, null until a Set function stores one, and wraps each
 * in a function that tests the pointer before calling it. Level code calls the wrappers, and the
 * installing side decides what runs. Installing again replaces the earlier call, and installing
 * null takes it out.
 */
#include "game/level/level_seams.h"

#include "game/level/map_object.h"

namespace Map {

namespace {
sEffectCalls g_effects;

void Call(void (*call)()) {
    if (call != nullptr) {
        call();
    }
}
} // namespace

// The whole record is copied, so a member left null also drops the call that was installed for it
// before.
void SetEffectCalls(const sEffectCalls &calls) {
    g_effects = calls;
}

void LoadEffectPrototypes() {
    Call(g_effects.load);
}

void ReleaseEffectPrototypes() {
    Call(g_effects.release);
}

void ReleaseSharedLevelEffects() {
    Call(g_effects.releaseShared);
}

namespace {
tStartTotemFireFn g_startTotemFire = nullptr;
tAllTotemsBurningFn g_allTotemsBurning = nullptr;
tCreatePlaceEffectFn g_createPlaceEffect = nullptr;
} // namespace

namespace {
tHideHintAfterClickFn g_hideHintAfterClick = nullptr;
} // namespace

void SetHideHintAfterClick(tHideHintAfterClickFn hide) {
    g_hideHintAfterClick = hide;
}

void HideHintAfterClick(cObject *hint) {
    // The installed call gets the first chance; the hint is hidden here only when there is no call
    // or it answers false, so a hint it has taken is not cut off.
    if (hint != nullptr && (g_hideHintAfterClick == nullptr || !g_hideHintAfterClick(hint))) {
        hint->SetHidden(true);
    }
}

void SetCreatePlaceEffect(tCreatePlaceEffectFn create) {
    g_createPlaceEffect = create;
}

cPlaceEffect *CreatePlaceEffect(const char *name) {
    return g_createPlaceEffect != nullptr ? g_createPlaceEffect(name) : nullptr;
}

namespace {
tKindleFireFn g_kindleFire = nullptr;
} // namespace

void SetKindleFire(tKindleFireFn kindle) {
    g_kindleFire = kindle;
}

bool KindleFire(cObject *fire, int fireType, int lastPeriodMs) {
    return fire != nullptr && g_kindleFire != nullptr && g_kindleFire(fire, fireType, lastPeriodMs);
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
    // Without an installed call the null test alone gives true, the opposite of KindleFire and
    // MendPathPatch, which then give false.
    return g_allTotemsBurning == nullptr || g_allTotemsBurning();
}

namespace {
tMendPathPatchFn g_mendPathPatch = nullptr;
} // namespace

void SetMendPathPatch(tMendPathPatchFn mend) {
    g_mendPathPatch = mend;
}

bool MendPathPatch(cObject *patch) {
    return patch != nullptr && g_mendPathPatch != nullptr && g_mendPathPatch(patch);
}

} // namespace Map

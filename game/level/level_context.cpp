/*
 * Keeps the running level's shared pointers and installed calls in file-level variables, so that
 * their users need not know who provides them. Nothing here is owned or freed: whoever sets a
 * pointer must clear it before its object goes away. The getters return null while nothing is set,
 * whereas AddToWalkingTotal and RevealFog then do nothing and PlayLevelSound falls back to the
 * sound engine.
 */
#include "game/level/level_context.h"

#include "engine/sound/sound.h"

namespace Map {

namespace {

sResourceStore *g_playerStore = nullptr;
float *g_walkingTotal = nullptr;
int g_levelNumber = 0;
tRevealFogFn g_revealFog = nullptr;
tPlayLevelSoundFn g_playSound = nullptr;

} // namespace

sResourceStore *GetPlayerStore() {
    return g_playerStore;
}

void SetPlayerStore(sResourceStore *store) {
    g_playerStore = store;
}

void SetWalkingTotal(float *total) {
    g_walkingTotal = total;
}

void AddToWalkingTotal(float value) {
    if (g_walkingTotal != nullptr) {
        *g_walkingTotal += value;
    }
}

int GetLevelNumber() {
    return g_levelNumber;
}

void SetLevelNumber(int level) {
    g_levelNumber = level;
}

void SetRevealFog(tRevealFogFn reveal) {
    g_revealFog = reveal;
}

void RevealFog(sPoint centre, int radius) {
    if (g_revealFog != nullptr) {
        g_revealFog(centre, radius);
    }
}

void SetPlayLevelSound(tPlayLevelSoundFn play) {
    g_playSound = play;
}

tPlayLevelSoundFn GetPlayLevelSound() {
    return g_playSound;
}

void PlayLevelSound(const char *name, int x, float volume) {
    // Tested before the installed call, which therefore never receives a null or empty name.
    if (name == nullptr || name[0] == 0) {
        return;
    }
    if (g_playSound != nullptr) {
        g_playSound(name, x, volume);
        return;
    }
    if (x == kNoSoundPosition) {
        sndPlay(name, 0);
    } else {
        // The position is not passed on: without an installed call, x only decides between this
        // and the plain play.
        sndPlayEx(name, 0, volume, 0.0f, -1.0f);
    }
}

} // namespace Map

namespace Game {

namespace {

cWorkersController *g_workersController = nullptr;
cOperationsQueue *g_operationsQueue = nullptr;

} // namespace

cWorkersController *GetWorkersController() {
    return g_workersController;
}

void SetWorkersController(cWorkersController *controller) {
    g_workersController = controller;
}

cOperationsQueue *GetOperationsQueue() {
    return g_operationsQueue;
}

void SetOperationsQueue(cOperationsQueue *queue) {
    g_operationsQueue = queue;
}

} // namespace Game

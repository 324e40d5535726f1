#pragma once

#include <cstdint>

#include "engine/util/math.h"

struct sResourceStore;

namespace Game {
class cWorkersController;
class cOperationsQueue;
} // namespace Game

// The pieces of a running level that the workers, their controller, the
// operations queue and the subject objects reach. The level set-up hands
// them in and the teardown clears them; each is null (or neutral) while no
// level runs.

namespace Map {

// No screen position: a sound plays plainly, without volume or pan.
constexpr int32_t kNoSoundPosition = INT32_MIN;

// The player's resource store of the running level.
sResourceStore *GetPlayerStore();
void SetPlayerStore(sResourceStore *store);

// The level's walking total: the workers add their walking speed once per
// step. Null: nothing is counted.
void SetWalkingTotal(float *total);
void AddToWalkingTotal(float value);

// The number of the running level (1..44); 0 outside a level.
int GetLevelNumber();
void SetLevelNumber(int level);

// Opens the fog in an ellipse around a point; the fog installs its call.
using tRevealFogFn = void (*)(sPoint centre, int radius);
void SetRevealFog(tRevealFogFn reveal);
void RevealFog(sPoint centre, int radius);

// Plays a script sound once at a screen x (kNoSoundPosition: plainly) with a
// volume. The application installs its panned play; until then a positioned
// sound plays centred.
using tPlayLevelSoundFn = void (*)(const char *name, int x, float volume);
void SetPlayLevelSound(tPlayLevelSoundFn play);
tPlayLevelSoundFn GetPlayLevelSound();
void PlayLevelSound(const char *name, int x, float volume);

} // namespace Map

namespace Game {

cWorkersController *GetWorkersController();
void SetWorkersController(cWorkersController *controller);
cOperationsQueue *GetOperationsQueue();
void SetOperationsQueue(cOperationsQueue *queue);

} // namespace Game

#pragma once

#include "engine/util/containers.h"
#include "game/core/binary_stream.h"

// Calls into parts of the level that other folders build: the fog, the
// darkness (fog.cpp, darkness.cpp) and the shared level effects. Until those parts exist each call
// does the least its callers rely on.

namespace Map {

class cObject;

// Number of float32 values in the fog part of "map.bin" (78 x 104 x 2).
constexpr int kFogRows = 78;
constexpr int kFogColumns = 104;
constexpr int kFogValues = kFogRows * kFogColumns * 2;

// The fog layers as read from the map: vertex (c, r) holds the opacities of
// (c, r) and (c, r + 1), each a fraction of the fog's maximum alpha.
struct sFogLayers {
    gArray<float> values;
    int totemCount = 0;
};

// The fog object of the application: created at application loading, reused
// by every level. Null while the fog is not built.
cObject *GetFogObject();
// Reads the fog part of the map into the layers (the stream advances by its
// size whether or not a fog object exists).
void FogLoadFromMap(cBinaryStream &stream, sFogLayers &layers);
// Initialises the fog for a map size (application loading).
void FogInit(int width, int height);

// A new darkness object of a level, null while the darkness is not built;
// BuildMesh prepares it for a map size.
cObject *CreateDarkness();
void DarknessBuildMesh(cObject *darkness, int width, int height);
void DeleteDarkness(cObject *darkness);

// The effect prototypes and the weather particle styles (application
// loading and exit).
void LoadEffectPrototypes();
void ReleaseEffectPrototypes();

// Resets the totem walking fire and stops the level-end fireworks when a
// registry is released.
void ReleaseSharedLevelEffects();

// The effects install the three calls above; until then (and for a null
// call) each does nothing.
struct sEffectCalls {
    void (*load)() = nullptr;
    void (*release)() = nullptr;
    void (*releaseShared)() = nullptr;
};
void SetEffectCalls(const sEffectCalls &calls);

// The shared totem walking fire: its start, and whether every registered
// totem burns. The effects install them; until then nothing starts and an
// empty set of totems counts as burning.
using tStartTotemFireFn = void (*)(float x, float y);
using tAllTotemsBurningFn = bool (*)();
void SetTotemFireCalls(tStartTotemFireFn start, tAllTotemsBurningFn allBurning);
void StartTotemWalkingFire(float x, float y);
bool AllTotemsBurningNow();

// A new copy of a named screen effect for a subject object's place effect
// ("bonusAppear", "bonusDisappear"); null until the effects install theirs.
class cPlaceEffect;
using tCreatePlaceEffectFn = cPlaceEffect *(*)(const char *name);
void SetCreatePlaceEffect(tCreatePlaceEffectFn create);
cPlaceEffect *CreatePlaceEffect(const char *name);

} // namespace Map

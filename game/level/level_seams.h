#pragma once

#include "engine/util/containers.h"
#include "game/core/binary_stream.h"

// The narrow calls of the map loader into the fog and the darkness
// (fog.cpp, darkness.cpp), and the calls of the level into the shared level
// effects, which the effects library builds and the game installs
// (InstallGameParts); an effect call left uninstalled does nothing.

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
// by every level, released with the map's application data at exit. Null
// before the application loading has made it.
cObject *GetFogObject();
// Reads the fog part of the map into the layers (the stream advances by its
// size whether or not a fog object exists).
void FogLoadFromMap(cBinaryStream &stream, sFogLayers &layers);
// Initialises the fog for a map size (application loading).
void FogInit(int width, int height);

// A new darkness object of a level (the level's map owns and deletes it);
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

// The game installs the effects' three calls above; a null call does
// nothing.
struct sEffectCalls {
    void (*load)() = nullptr;
    void (*release)() = nullptr;
    void (*releaseShared)() = nullptr;
};
void SetEffectCalls(const sEffectCalls &calls);

// The shared totem walking fire: its start, and whether every registered
// totem burns. The game installs the effects' calls; without them nothing
// starts and an empty set of totems counts as burning.
using tStartTotemFireFn = void (*)(float x, float y);
using tAllTotemsBurningFn = bool (*)();
void SetTotemFireCalls(tStartTotemFireFn start, tAllTotemsBurningFn allBurning);
void StartTotemWalkingFire(float x, float y);
bool AllTotemsBurningNow();

// The hint child of an object the player clicked since the mouse entered
// it, as the mouse leaves: an information icon fades out after its delay
// (the overlays install the call, which answers whether it took the child);
// any other child, or one without the call, is hidden at once.
using tHideHintAfterClickFn = bool (*)(cObject *hint);
void SetHideHintAfterClick(tHideHintAfterClickFn hide);
void HideHintAfterClick(cObject *hint);

// A new copy of a named screen effect for a subject object's place effect
// ("bonusAppear", "bonusDisappear"); null for a name without a prototype or
// while no maker is installed.
class cPlaceEffect;
using tCreatePlaceEffectFn = cPlaceEffect *(*)(const char *name);
void SetCreatePlaceEffect(tCreatePlaceEffectFn create);
cPlaceEffect *CreatePlaceEffect(const char *name);

// Lights a camp fire object at once as the given fire type, burning
// lastPeriodMs at full blaze before it steps down (the objects that warm
// themselves at a fire use it). The fire kind installs the call; true when
// the object is a fire and was kindled, false without the call.
using tKindleFireFn = bool (*)(cObject *fire, int fireType, int lastPeriodMs);
void SetKindleFire(tKindleFireFn kindle);
bool KindleFire(cObject *fire, int fireType, int lastPeriodMs);

// Mends a broken path patch at once, without its event 16 (a paid shaman
// raises his bridge). The path patch kind installs the call; true when the
// object is a patch and was mended, false without the call.
using tMendPathPatchFn = bool (*)(cObject *patch);
void SetMendPathPatch(tMendPathPatchFn mend);
bool MendPathPatch(cObject *patch);

} // namespace Map

#include "game/level/level_seams.h"

#include "game/level/map_object.h"

namespace Map {

cObject *GetFogObject() {
    return nullptr;
}

void FogLoadFromMap(cBinaryStream &stream, sFogLayers &layers) {
    layers.values.Clear();
    layers.values.Reserve(kFogValues);
    for (int i = 0; i < kFogValues; ++i) {
        layers.values.PushBack(stream.ReadFloat());
    }
}

void FogInit(int, int) {}

cObject *CreateDarkness() {
    return nullptr;
}

void DarknessBuildMesh(cObject *, int, int) {}

void DeleteDarkness(cObject *darkness) {
    delete darkness;
}

void LoadEffectPrototypes() {}

void ReleaseEffectPrototypes() {}

void ReleaseSharedLevelEffects() {}

} // namespace Map

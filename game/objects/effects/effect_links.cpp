// The hooks of the screen effects into the level and the sound scripts.

#include "game/objects/effects/effect_links.h"

namespace FxManager {

namespace {

PlaySoundAtFn g_PlaySoundAt = nullptr;
cTotemDirectory *g_Totems = nullptr;

} // namespace

void SetPlaySoundAt(PlaySoundAtFn play) {
    g_PlaySoundAt = play;
}

void PlaySoundAt(const char *name, int x, float volume) {
    if (g_PlaySoundAt != nullptr && name != nullptr && name[0] != '\0') {
        g_PlaySoundAt(name, x, volume);
    }
}

void SetTotemDirectory(cTotemDirectory *directory) {
    g_Totems = directory;
}

cTotemDirectory *GetTotemDirectory() {
    return g_Totems;
}

} // namespace FxManager

#include "game/core/animation_calls.h"

#include "engine/gfx/sprites.h"
#include "engine/sound/sound.h"

namespace {

int SpritePeriod(CBaseSprite *sprite) {
    return grGetSpritePeriod(sprite);
}

// The game's positioned play of a handle, without the stereo pan of a screen
// position (the pan factor of the game's sound settings is not read here).
void PlayHandleAt(int x, sSound *sound, float volume) {
    (void)x;
    if (sound == nullptr) {
        return;
    }
    sndSetVolume(sound, volume);
    sndPlaySound(sound, 0);
}

sAnimEngineCalls EngineDefaults() {
    sAnimEngineCalls calls;
    calls.loadSprite = grLoadSprite;
    calls.releaseSprite = grReleaseSprite;
    calls.getSpritePeriod = SpritePeriod;
    calls.setSpriteFrames = grSetSpriteFrames;
    calls.drawSprite = grDrawSpriteEx;
    calls.drawQuad = grDrawSpriteQuad;
    calls.playSoundAt = PlayHandleAt;
    return calls;
}

sAnimEngineCalls &Current() {
    static sAnimEngineCalls calls = EngineDefaults();
    return calls;
}

template <typename F> void Take(F &target, F given, F fallback) {
    target = given != nullptr ? given : fallback;
}

} // namespace

void animSetEngineCalls(const sAnimEngineCalls &calls) {
    const sAnimEngineCalls defaults = EngineDefaults();
    sAnimEngineCalls &c = Current();
    Take(c.loadSprite, calls.loadSprite, defaults.loadSprite);
    Take(c.releaseSprite, calls.releaseSprite, defaults.releaseSprite);
    Take(c.getSpritePeriod, calls.getSpritePeriod, defaults.getSpritePeriod);
    Take(c.setSpriteFrames, calls.setSpriteFrames, defaults.setSpriteFrames);
    Take(c.drawSprite, calls.drawSprite, defaults.drawSprite);
    Take(c.drawQuad, calls.drawQuad, defaults.drawQuad);
    Take(c.playSoundAt, calls.playSoundAt, defaults.playSoundAt);
}

const sAnimEngineCalls &animEngineCalls() {
    return Current();
}

#include "game/core/animation_calls.h"

#include <algorithm>
#include <cstdint>

#include "engine/data/ini_file.h"
#include "engine/gfx/sprites.h"
#include "engine/sound/sound.h"

namespace {

int SpritePeriod(CBaseSprite *sprite) {
    return grGetSpritePeriod(sprite);
}

// "pan_factor" of the game's sound settings, read once.
float SoundPanFactor() {
    static const float factor = iniGetFloat("data/snd/sounds.ini", "main", "pan_factor", 0.0f);
    return factor;
}

// The stereo pan of a screen x: -1 at the left edge of a 1024-wide screen, 1 at
// its right, scaled by the pan factor.
float SoundPanAt(int x) {
    const float pan = (float(x) - 512.0f) / 512.0f * SoundPanFactor();
    return std::clamp(pan, -1.0f, 1.0f);
}

// The game's positioned play of a handle; INT32_MIN is no position.
void PlayHandleAt(int x, sSound *sound, float volume) {
    if (sound == nullptr) {
        return;
    }
    if (x != INT32_MIN) {
        sndSetPan(sound, SoundPanAt(x));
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

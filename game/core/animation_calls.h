#pragma once

#include <cstdint>

#include "engine/gfx/draw_batch.h"

class CBaseSprite;
struct sSound;

// The engine services the animations call: sprite loading and frames, the two
// sprite drawing calls and the positioned play of a sound handle. They go
// through one table so that a tool or a test can watch them or run without a
// drawing device; every member left null in a table handed to
// animSetEngineCalls is replaced by the engine's own call.
struct sAnimEngineCalls {
    // grLoadSprite: the sprite of an image with an optional alpha image, one
    // reference taken; null when it cannot be loaded.
    CBaseSprite *(*loadSprite)(const char *image, const char *alpha) = nullptr;
    // grReleaseSprite: one reference given back.
    void (*releaseSprite)(CBaseSprite *sprite) = nullptr;
    // grGetSpritePeriod: the sprite's own animation period (0 for null).
    int (*getSpritePeriod)(CBaseSprite *sprite) = nullptr;
    // grSetSpriteFrames: the frame time (period) and frame count of a sprite.
    int (*setSpriteFrames)(CBaseSprite *sprite, int period, int frameCount) = nullptr;
    void (*drawSprite)(const sSpriteDrawRecord &record) = nullptr;
    void (*drawQuad)(const sQuadDrawRecord &record) = nullptr;
    // Plays a sound handle once at a screen x (INT32_MIN: no position) with a
    // volume 0..1.
    void (*playSoundAt)(int x, sSound *sound, float volume) = nullptr;
};

// Installs a table (null members take the engine's calls); a default-built
// table restores the engine's calls everywhere.
void animSetEngineCalls(const sAnimEngineCalls &calls);
const sAnimEngineCalls &animEngineCalls();

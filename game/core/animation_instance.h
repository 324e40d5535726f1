#pragma once

#include <cstdint>

#include "engine/gfx/draw_batch.h"
#include "engine/util/containers.h"
#include "engine/util/math.h"
#include "game/core/timers.h"

class CBaseSprite;

// Drawing flags of an animation: the flags byte of a table entry and of every
// playing copy of it.
enum : uint8_t {
    kAnimAdd = 0x01,
    kAnimLoop = 0x02,
    kAnimFlipX = 0x04,
    kAnimFlipY = 0x08,
    kAnimCentre = 0x10,
    kAnimReverse = 0x20,
    kAnimSpriteTimed = 0x40,
    kAnimHoldLastFrame = 0x80,
};

// The frames byte: the frame count in the low 7 bits, bit 7 the texel inset of
// rotated drawing (the owner's, never copied).
constexpr uint8_t kAnimFrameCountMask = 0x7F;
constexpr uint8_t kAnimTexelInset = 0x80;

// The draw modes of the animation draws (colour-write mask 15).
constexpr sDrawState kAnimModeAdditive = {1, 2, 1, 0x22, 15};
constexpr sDrawState kAnimModeBlended = {2, 2, 1, 0x65, 15};
constexpr sDrawState kAnimModeAdditiveFaded = {4, 2, 1, 0x25, 15};
constexpr sDrawState kAnimModeBlendedFaded = {4, 2, 1, 0x65, 15};
constexpr sDrawState kAnimModeAdditiveTinted = {1, 4, 1, 0x22, 15};

// One playing copy of an animation of the table: which animation, its sprite,
// its drawing flags and its own frame timer. A plain copy (operator=) copies
// the fields only; Assign is the copy that takes a reference on the animation.
struct sAnimInstance {
    uint32_t idHash = 0; // 0: no animation
    CBaseSprite *sprite = nullptr;
    uint8_t flags = kAnimLoop | kAnimCentre;
    sTimer timer = {0, 1000, sTimer::kStopped};
    uint8_t frames = 1;

    // Copies animation, sprite, flags, timer and frame count (keeping this
    // instance's texel-inset bit) and takes one reference on the animation.
    // Nothing when other is this instance. What this instance held before is
    // not released.
    void Assign(const sAnimInstance &other);
    // Clears the sprite and gives the reference back (the hash stays).
    void Release();

    void Start(int offset);
    // True when a period completed; a looping instance then starts over.
    bool Update(int dt);
    void Stop();
    void Resume();
    // Shows the last frame and stays there (paused).
    void FreezeOnLastFrame();
    void SetPeriod(int ms);
    void SetFrames(int n);
    // Scales the drawn time to the sprite's own period.
    void SetSpriteTimed(int ms);
    // A sprite of its own, not from the table; released by ReleaseOwnSprite.
    bool LoadOwnSprite(const char *image, const char *alpha);
    void ReleaseOwnSprite();

    int FrameCount() const { return frames & kAnimFrameCountMask; }
    float GetProgress() const;
    // The time in ms shown now.
    int GetTime() const;
    int GetFrameIndex() const;
    // The time that shows frame f (the frame count itself: the last frame).
    int FrameToTime(int f) const;
    int TimeToFrame(int t) const;

    // Drawing; nothing without a sprite. Centred instances are drawn about the
    // point, the others from their top-left corner.
    void Draw(sPoint point) const;
    void DrawAtF(sPointF point) const;
    void DrawFrame(sPoint point, int frame) const;
    void DrawFrameScaled(sPointF scale, sPoint point, int frame) const;
    // Alpha below 256 fades every colour byte to it; 256 and above is opaque.
    void DrawScaledAlpha(sPoint point, int alpha, float sx, float sy) const;
    void DrawScaled(sPoint point, int alpha, float scale) const;
    // The mode with the given mask and colour; frame -1 draws the current time.
    void DrawEx(sPoint point, sDrawState mode, uint8_t mask, uint32_t color, int frame, float sx,
                float sy) const;
    // Turned by angle (radians) about the centre.
    void DrawRotated(sPointF centre, float angle, float sx, float sy) const;
    void DrawRotatedEx(sPointF centre, float angle, sDrawState mode, uint8_t mask, uint32_t color,
                       uint32_t specular) const;
    void DrawRotatedColored(sPoint centre, const sDrawState *state, float angle, uint32_t color,
                            uint32_t specular, float sx, float sy) const;
};

// Fixed sets of instances. Every index outside the set reaches one shared
// default instance (no animation, draws nothing). A set releases its
// instances when it is destroyed, so sets are not copied.
template <typename T, int N> struct sAnimSet : gFixedArray<T, N> {
    sAnimSet() = default;
    sAnimSet(const sAnimSet &) = delete;
    sAnimSet &operator=(const sAnimSet &) = delete;
    // Sets of sets release through the inner sets' own destructors.
    ~sAnimSet() {
        if constexpr (requires(T & t) { t.Release(); }) {
            ReleaseAll();
        }
    }

    void ReleaseAll() {
        for (T &item : *this) {
            if constexpr (requires(T & t) { t.Release(); }) {
                item.Release();
            } else {
                item.ReleaseAll();
            }
        }
    }
};

using sAnimObjectSet = sAnimSet<sAnimInstance, 15>;  // a map object's animations 0..14
using sAnimBuildingSet = sAnimSet<sAnimInstance, 2>; // building classes
using sAnimCursorSet = sAnimSet<sAnimInstance, 5>;   // the game cursor
using sAnimDirSet = sAnimSet<sAnimInstance, 8>;      // one action, one per direction
using sAnimBoatSet = sAnimSet<sAnimDirSet, 7>;       // boats
using sAnimWorkerSet = sAnimSet<sAnimDirSet, 27>;    // workers' 27 actions

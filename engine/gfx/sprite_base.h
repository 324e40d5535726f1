#pragma once

// The engine's sprite: a named, reference-counted picture made of texture
// pieces, optionally split into animation frames, loaded on demand from an
// image file (with an optional alpha image) or from the frame description
// beside it. The drawing calls read its frame size, frames of pieces and
// animation period; the sprite registry (sprites.h) creates, shares and
// releases sprites.

#include <cstdint>

#include "engine/gfx/sprite_frame.h"
#include "engine/util/strings.h"

class CSprite {
public:
    virtual ~CSprite() = default;
    virtual int IsSprite() const = 0;
};

enum : uint16_t {
    kSpriteFlagFont = 0x0001, // the sprite is a CGraphFont
};

class CBaseSprite : public CSprite {
public:
    int16_t width = 0; // one frame (0 until loaded)
    int16_t height = 0;
    int refCount = 1;
    gHeapStr name;      // the key of a sprite list (empty for sprites loaded by file)
    gHeapStr file;      // image file, lower-cased
    gHeapStr alphaFile; // alpha image file, lower-cased (empty: derived)
    uint8_t loaded = 0;
    int quality = 0;          // kept with the sprite; nothing depends on it
    int requestedPeriod = -1; // SetFrames values, re-applied after every reload
    int requestedFrameCount = -1;
    sSpriteFrame *frames = nullptr;
    int frameCount = 0;
    uint16_t flags = 0;
    uint16_t period = 0;   // animation period in milliseconds (0: not animated)
    int16_t fullWidth = 0; // the whole image before it was cut into frames
    int16_t fullHeight = 0;
    uint32_t nameHash = 0; // strHashPath of the name, else of the file

    CBaseSprite() = default;
    CBaseSprite(const CBaseSprite &) = delete;
    CBaseSprite &operator=(const CBaseSprite &) = delete;
    ~CBaseSprite() override;

    // Loads the sprite when it is not loaded, then re-applies the requested
    // frames.
    virtual void EnsureLoaded();
    // Builds the frames from the sidecar or the image; non-zero on success.
    virtual int Load(int quality);
    // Gives every piece back (atlas area and texture reference) and frees the
    // frames; names, quality and requested frames stay.
    virtual void Unload();
    int IsSprite() const override { return 1; }

    // Sets the period and the frame count; a loaded single image is cut into
    // that many equal horizontal bands. A count of 0 or less changes nothing.
    void SetFrames(int period, int count);
    // One more reference.
    CBaseSprite *AddRef();
    bool IsFont() const { return (flags & kSpriteFlagFont) != 0; }
    // The name, else the file.
    const char *DisplayName() const { return name.Empty() ? file.c_str() : name.c_str(); }
    const char *RegistryName() const { return DisplayName(); }

protected:
    // The frames as `count` empty frames (old frames freed).
    bool AllocateFrames(int count);
    void FreeFrames();
};

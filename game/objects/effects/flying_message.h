#pragma once

// A short text with an optional small animation beside it that rises from a
// map position and fades out: opaque for 1 s, fading over the next 2 s while
// still rising, then killed.
//
// The map-object base is not in this library: the message keeps the few
// fields of it that it uses (position, layer, flags, the removal flag), and
// its Tick and Draw have the shape of the base's operations.

#include <cstdint>

#include "engine/util/math.h"
#include "game/core/timers.h"

class CGraphFont;
struct sAnimInstance;

namespace Fx {

// The flying font, loaded at application start from "data/fonts/fonts.ini"
// section "FlyingFont" key "name" (null: texts draw nothing).
void SetFlyingFont(CGraphFont *font);
CGraphFont *GetFlyingFont();

class cFlyingMessage {
public:
    static constexpr int kTextCapacity = 50; // UTF-16 units with the terminator
    static constexpr int kLayer = 100;

    cFlyingMessage() = default;
    virtual ~cFlyingMessage() = default;

    // The text is cut to 49 characters; the animation (not owned) is kept
    // only with a text. Null or empty text: no text and no animation.
    void Start(const char16_t *text, const sAnimInstance *animation);
    void SetPositionInt(sPoint point);

    // One 25 ms step (ms is the elapsed time); true when the message is
    // removed.
    virtual bool Tick(int ms);
    // Draws at the offset of the draw context; kept on screen horizontally.
    virtual void Draw(sPoint offset) const;
    virtual bool ReadBin() { return true; }
    virtual bool ReadIni() { return true; }

    void Kill() { removed_ = true; }
    bool IsRemoved() const { return removed_; }
    float X() const { return x_; }
    float Y() const { return y_; }
    const char16_t *Text() const { return text_; }
    const sAnimInstance *Animation() const { return animation_; }
    float Alpha() const { return alpha_.current; }
    const char16_t *SecondText() const { return secondText_; }
    bool IsClickable() const { return clickable_; }
    bool IsPickable() const { return pickable_; }

    // Where the text starts for a message centred at x whose text and
    // animation are f pixels wide together.
    static int TextLeft(int x, int f);

private:
    float x_ = 0;
    float y_ = 0;
    char16_t text_[kTextCapacity] = {};
    char16_t secondText_[kTextCapacity] = {}; // nothing fills it
    float speed_ = 0;
    sInterpolator alpha_;
    sTimer delay_ = {0, 1000, sTimer::kStopped};
    const sAnimInstance *animation_ = nullptr;
    bool removed_ = false;
    bool clickable_ = false;
    bool pickable_ = false;
};

} // namespace Fx

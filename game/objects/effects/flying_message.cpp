// The flying message.

#include "game/objects/effects/flying_message.h"

#include "engine/gfx/graph_font.h"
#include "engine/gfx/sprite_base.h"
#include "game/core/animation_instance.h"

namespace Fx {

namespace {

// Starting a message copies its text, arms the hold timer and leaves the fade stopped. Each tick
// then moves the message, starts the fade when the hold ends and sets the removal flag when the
// fade ends. Drawing only reads that state, and the messages share one font pointer.
CGraphFont *g_FlyingFont = nullptr;

constexpr int kRightEdge = 1004;
constexpr int kLeftEdge = 20;

} // namespace

void SetFlyingFont(CGraphFont *font) {
    g_FlyingFont = font;
}

CGraphFont *GetFlyingFont() {
    return g_FlyingFont;
}

void cFlyingMessage::Start(const char16_t *text, const sAnimInstance *animation) {
    int n = 0;
    if (text != nullptr) {
        for (; n < kTextCapacity - 1 && text[n] != 0; ++n) {
            text_[n] = text[n];
        }
    }
    text_[n] = 0;
    animation_ = n > 0 ? animation : nullptr;
    delay_.period = 1000;
    delay_.Restart();
    alpha_.Set(2000, 255.0f, 0.0f);
    // The fade waits here until Tick restarts it; left running, it would overlap the hold.
    alpha_.timer.flags |= sTimer::kStopped;
    speed_ = -1.5f;
}

void cFlyingMessage::SetPositionInt(sPoint point) {
    x_ = float(point.x);
    y_ = float(point.y);
}

bool cFlyingMessage::Tick(int ms) {
    // The rise is 1.5 pixels per call whatever ms is, so the call rate sets the speed.
    y_ += speed_;
    if (delay_.Update(ms)) {
        alpha_.Restart();
    }
    if (alpha_.Update(ms)) {
        Kill();
    }
    return removed_;
}

int cFlyingMessage::TextLeft(int x, int f) {
    // With f 100 and x 1000 the centre moves to 954 and the text starts at 904. The right edge is
    // tested first, so it wins when the content is wider than the span.
    if (x + f / 2 > kRightEdge) {
        x = kRightEdge - f / 2;
    } else if (x - f / 2 < kLeftEdge) {
        x = f / 2 + kLeftEdge;
    }
    return x - f / 2;
}

void cFlyingMessage::Draw(sPoint offset) const {
    const int x0 = offset.x + mathRoundToInt(x_);
    const int y = offset.y + mathRoundToInt(y_);
    CBaseSprite *sprite = animation_ != nullptr ? animation_->sprite : nullptr;
    const int textWidth = g_FlyingFont != nullptr ? grGetTextWidth(g_FlyingFont, text_) : 0;
    const int f = textWidth + (sprite != nullptr ? sprite->width : 0);
    const int left = TextLeft(x0, f);
    const int x = left + f / 2;
    int alpha = mathRoundToInt(alpha_.current);
    alpha = alpha > 255 ? 255 : (alpha < 0 ? 0 : alpha);
    if (g_FlyingFont != nullptr && text_[0] != 0) {
        const uint32_t colour = uint32_t(alpha) << 24 | 0xFFFFFFu;
        grDrawTextScaled(sDrawState{4, 2, 1, 0x65, 15}, 15, g_FlyingFont, float(left), y, 1.0f,
                         1.0f, text_, colour, 0, -1, -1);
    }
    if (animation_ != nullptr) {
        animation_->DrawScaled(sPoint{x + 10, y}, alpha, 1.0f);
    }
}

} // namespace Fx

/*
 * Draws small decorations and moves them in time. Each class here but UIFrame has an Update that
 * advances its own clock (an oscillator, an interpolator or an animation) and then calls its base;
 * Draw reads the clock's present value and does not advance it. Load runs the base Load first,
 * because the extra keys are read through the iniFile and section members. Arrows and glow fill an
 * sTurnedDraw and share DrawTurned, while the frame, the button and the animation place their
 * sprites themselves.
 */
#include "game/core/widgets/core_decor.h"

#include <cmath>

#include "engine/data/ini_file.h"
#include "engine/gfx/draw_batch.h"
#include "engine/gfx/sprites.h"
#include "game/core/animation_manager.h"
#include "game/core/widgets/widget_util.h"

namespace Core {

namespace {

// Angles are radians. 6.28 falls about 0.003 short of a true full turn, so a looping angle jumps
// by roughly 0.2 degrees when it wraps.
constexpr float kFullTurn = 6.28f;
constexpr float kHalfTurn = 3.14f;
constexpr sDrawState kGlowMode = {4, 4, 1, 0x25, 15};
constexpr sDrawState kTintedMode = {4, 4, 1, 0x65, 15};

// The frame of a sprite drawn onto a quadrilateral: the rectangle of half
// sizes (hw, hh) about the centre, turned by the angle (x' = dx cos a +
// dy sin a, y' = dy cos a - dx sin a), from the source rectangle (s0)-(s1).
struct sTurnedDraw {
    CBaseSprite *sprite = nullptr;
    float cx = 0, cy = 0;
    float hw = 0, hh = 0;
    float angle = 0;
    float s0x = 0, s0y = 0, s1x = 0, s1y = 0;
    sDrawState mode = kAnimModeBlended;
    uint32_t color = 0xFFFFFFFFu;
    int time = 0;
};

void DrawTurned(const sTurnedDraw &d) {
    const float c = std::cos(d.angle);
    const float s = std::sin(d.angle);
    // Target offsets and source corners run in the same order, clockwise from the top left.
    // Changing one pair of arrays alone would twist or mirror the picture.
    const float dx[4] = {-d.hw, d.hw, d.hw, -d.hw};
    const float dy[4] = {-d.hh, -d.hh, d.hh, d.hh};
    const float srcX[4] = {d.s0x, d.s1x, d.s1x, d.s0x};
    const float srcY[4] = {d.s0y, d.s0y, d.s1y, d.s1y};
    sQuadDrawRecord r;
    r.state = d.mode;
    r.sprite = d.sprite;
    for (int k = 0; k < 4; ++k) {
        r.dstX[k] = d.cx + dx[k] * c + dy[k] * s;
        r.dstY[k] = d.cy + dy[k] * c - dx[k] * s;
        r.srcX[k] = srcX[k];
        r.srcY[k] = srcY[k];
        r.diffuse[k] = d.color;
        r.specular[k] = 0;
    }
    r.time = d.time;
    grDrawSpriteQuad(r);
}

} // namespace

// ---------------------------------------------------------------------------
// UIArrowsMarker
// ---------------------------------------------------------------------------

void UIArrowsMarker::Load(sFilePath file, const char *sectionName) {
    UIWnd::Load(file, sectionName);
    if (!WidgetLoadable(file, sectionName)) {
        return;
    }
    const int ampl = iniGetInt(iniFile.c_str(), section.c_str(), "ampl", 0);
    const int periodMs = iniGetInt(iniFile.c_str(), section.c_str(), "period", 0);
    pulse.SetFullTurn(periodMs, ampl);
    // The pulse is started by Load itself; the arrows need no Start call to move.
    pulse.Restart();
}

// The pulse runs on while the widget is hidden, so arrows shown again appear at the current phase,
// not at the beginning.
int UIArrowsMarker::Update(int ms) {
    pulse.UpdateLoop(ms);
    return UIWnd::Update(ms);
}

int UIArrowsMarker::Draw() {
    CBaseSprite *sprite = sprites[kUIStateIgnore];
    if (IsHidden() || sprite == nullptr) {
        return 0;
    }
    sprite->EnsureLoaded();
    const float cx = static_cast<float>(x) + static_cast<float>(xs) * 0.5f;
    const float cy = static_cast<float>(y) + static_cast<float>(ys) * 0.5f;
    const float t = pulse.GetValue();
    // Corners top-left, top-right, bottom-right, bottom-left and the turn of
    // the copy drawn at the opposite corner.
    const float kx[4] = {float(x), float(x + xs), float(x + xs), float(x)};
    const float ky[4] = {float(y), float(y), float(y + ys), float(y + ys)};
    // Unturned, the sprite suits the bottom-left corner: k = 1 is the top-right corner, its copy
    // is drawn bottom left, and its angle is 0. The other angles are one, three and two quarter
    // turns for the copies at the bottom right, top left and top right.
    const float angles[4] = {1.57f, 0.0f, 4.71f, 3.14f};
    sTurnedDraw d;
    d.sprite = sprite;
    d.hw = static_cast<float>(sprite->width) * 0.5f;
    d.hh = static_cast<float>(sprite->height) * 0.5f;
    d.s1x = static_cast<float>(sprite->width);
    d.s1y = static_cast<float>(sprite->height);
    d.time = clock;
    for (int k = 0; k < 4; ++k) {
        float ux = cx - kx[k];
        float uy = cy - ky[k];
        const float len = std::sqrt(ux * ux + uy * uy);
        // In a window of zero size the corners coincide with the centre. Skipping the division
        // keeps the direction at (0, 0), so the arrows stand still instead of getting undefined
        // coordinates.
        if (len > 0.0f) {
            ux /= len;
            uy /= len;
        }
        // Twice the centre less a corner is the opposite corner, and (ux, uy) points outwards
        // there. For a 60 by 80 window at (0, 0) and k = 0 the direction is (0.6, 0.8); a pulse of
        // 5 puts the arrow at (63, 84), and a negative pulse draws it inwards.
        d.cx = 2.0f * cx - kx[k] + ux * t;
        d.cy = 2.0f * cy - ky[k] + uy * t;
        d.angle = angles[k];
        DrawTurned(d);
    }
    return 0;
}

// ---------------------------------------------------------------------------
// UIFrame
// ---------------------------------------------------------------------------

void UIFrame::Load(sFilePath file, const char *sectionName) {
    UIWnd::Load(file, sectionName);
    if (WidgetLoadable(file, sectionName)) {
        // The order must match kLeft to kCorner, first set before second. "up2" has index 5 and
        // goes to slot 9, which is kSecondSet + kUp.
        static const char *const kKeys[8] = {"left",  "up",  "center",  "corner",
                                             "left2", "up2", "center2", "corner2"};
        for (int i = 0; i < 8; ++i) {
            char spriteName[kIniReadBufferSize];
            strCopyN(spriteName, iniGetString(iniFile.c_str(), section.c_str(), kKeys[i], ""),
                     sizeof spriteName);
            // A missing or empty key leaves the slot as it was.
            if (spriteName[0] == 0) {
                continue;
            }
            CBaseSprite *loaded = grLoadSprite(spriteName, nullptr);
            // The slot's former sprite is given back before the pointer is replaced, so loading
            // the widget again does not leak it.
            grReleaseSprite(sprites[kFirstSet + i]);
            sprites[kFirstSet + i] = loaded;
        }
    }
    // The state is set even when the section could not be read, and it makes Draw begin with the
    // first set.
    SetState(kUIStateIgnore);
}

int UIFrame::Draw() {
    if (IsHidden()) {
        return 0;
    }
    const int set = state == kUIStateIgnore ? kFirstSet : kSecondSet;
    CBaseSprite *left = Piece(set, kLeft);
    CBaseSprite *up = Piece(set, kUp);
    CBaseSprite *center = Piece(set, kCenter);
    CBaseSprite *corner = Piece(set, kCorner);
    // A set is drawn whole or not at all. One missing sprite drops the entire frame, with no
    // fallback to the other set, but the base Draw below still runs.
    if (left != nullptr && up != nullptr && center != nullptr && corner != nullptr) {
        const sDrawState mode = color.A() == 255 ? kAnimModeBlended : kAnimModeBlendedFaded;
        // Stretches the whole sprite over the given area. A negative width or height asks for a
        // mirrored picture, while px and py remain the top-left corner of the area.
        auto piece = [&](CBaseSprite *sprite, int px, int py, int w, int h) {
            grDrawSpriteRect(mode, px, py, w, h, sprite, 0, 0, sprite->width, sprite->height,
                             color.argb, 0);
        };
        const int cw = corner->width;
        const int ch = corner->height;
        const int lw = left->width;
        const int uh = up->height;
        piece(up, x + cw, y, xs - 2 * cw, uh);
        piece(up, x + cw, y + ys - uh, xs - 2 * cw, -uh);
        piece(left, x, y + ch, lw, ys - 2 * ch);
        piece(left, x + xs - lw, y + ch, -lw, ys - 2 * ch);
        // The middle is filled by three areas that leave out the corner squares. With a 200 by 100
        // window, 20 pixel corners and 8 pixel edges they are 184 by 60 at (8, 20), 160 by 12 at
        // (20, 8) and 160 by 12 at (20, 80). The corner must be at least as high as the edge, or
        // ch - uh turns negative and means mirroring.
        piece(center, x + lw, y + ch, xs - 2 * lw, ys - 2 * ch);
        piece(center, x + cw, y + uh, xs - 2 * cw, ch - uh);
        piece(center, x + cw, y + ys - ch, xs - 2 * cw, ch - uh);
        // One sprite, made for the top left, serves all four corners by mirroring.
        piece(corner, x, y, cw, ch);
        piece(corner, x + xs - cw, y, -cw, ch);
        piece(corner, x, y + ys - ch, cw, -ch);
        piece(corner, x + xs - cw, y + ys - ch, -cw, -ch);
    }
    // The base draws last, so whatever it draws lies over the frame.
    return UIWnd::Draw();
}

// ---------------------------------------------------------------------------
// UIRotatingGlow
// ---------------------------------------------------------------------------

void UIRotatingGlow::Load(sFilePath file, const char *sectionName) {
    UIWndSprite::Load(file, sectionName);
    if (!WidgetLoadable(file, sectionName)) {
        return;
    }
    const char *f = iniFile.c_str();
    const char *s = section.c_str();
    const bool clockWise = iniGetInt(f, s, "isClockWise", 0) != 0;
    const int glowPeriod = iniGetInt(f, s, "glowPeriod", 0);
    // The sign of glowPeriod only flips the direction; its size is the duration. With isClockWise
    // 1, a period of 4000 runs the angle from 0 to 6.28 and -4000 runs it from 6.28 to 0, both in
    // 4000 ms.
    const bool forward = clockWise == (glowPeriod >= 0);
    angle.Set(WidgetAbs(glowPeriod), forward ? 0.0f : kFullTurn, forward ? kFullTurn : 0.0f);
    angle.Restart();
    const int fadePeriod = iniGetInt(f, s, "fadePeriod", 0);
    const float fadeAmpl = iniGetFloat(f, s, "fadeAmpl", 0.0f);
    pulsing = fadePeriod != 0;
    if (pulsing) {
        // The phase covers half a turn, where a sine does not drop below zero, so the pulse rises
        // and falls once per period without a negative half.
        fade.Set(fadePeriod, fadeAmpl, 0.0f, kHalfTurn);
        fade.Restart();
    } else {
        // Without a fade period the alpha is fixed by "a", and a missing "a" counts as 0. A
        // pulsing glow does not read the key; its window alpha stays as the upper limit used in
        // DrawAlpha.
        WidgetSetAlpha(this, WidgetAlphaByte(static_cast<float>(iniGetInt(f, s, "a", 0))));
    }
    scale = iniGetFloat(f, s, "scale", 0.0f);
    // A missing or zero scale means natural size.
    if (scale == 0.0f) {
        scale = 1.0f;
    }
}

int UIRotatingGlow::Update(int ms) {
    angle.UpdateLoop(ms);
    // The oscillator is set up only for a pulsing glow, so it is left alone otherwise.
    if (pulsing) {
        fade.UpdateLoop(ms);
    }
    return UIWndSprite::Update(ms);
}

// The smaller of pulse and window alpha wins, so fading the window also dims a pulsing glow. With
// a window alpha of 200, a pulse of 230 gives 200 and one of 90.6 gives 91.
int UIRotatingGlow::DrawAlpha() const {
    const int windowAlpha = color.A();
    if (!pulsing) {
        return windowAlpha;
    }
    const long pulse = std::lround(fade.GetValue());
    return pulse < windowAlpha ? static_cast<int>(pulse) : windowAlpha;
}

int UIRotatingGlow::Draw() {
    CBaseSprite *sprite = sprites[kUIStateIgnore];
    if (IsHidden() || sprite == nullptr) {
        return 0;
    }
    sprite->EnsureLoaded();
    const int a = DrawAlpha();
    const float w = static_cast<float>(sprite->width);
    const float h = static_cast<float>(sprite->height);
    sTurnedDraw d;
    d.sprite = sprite;
    // (x, y) is the top left of the scaled sprite before turning; the window size plays no part. A
    // 64 pixel sprite at x = 100 with scale 2 turns about x = 164.
    d.cx = static_cast<float>(x) + w * scale * 0.5f;
    d.cy = static_cast<float>(y) + h * scale * 0.5f;
    d.hw = w * scale * 0.5f;
    d.hh = h * scale * 0.5f;
    d.angle = angle.current;
    // The outermost pixel on each side of the sprite is left out: of 64 columns, 1 to 63 are
    // stretched over the full target.
    d.s0x = 1.0f;
    d.s0y = 1.0f;
    d.s1x = w - 1.0f;
    d.s1y = h - 1.0f;
    d.mode = kGlowMode;
    // The alpha is copied into all four bytes, so the colour dims along with it: 128 becomes
    // 0x80808080. The clamp keeps the product from carrying between bytes. The window's own red,
    // green and blue are not used.
    d.color = a >= 256 ? 0xFFFFFFFFu : static_cast<uint32_t>(a < 0 ? 0 : a) * 0x01010101u;
    DrawTurned(d);
    return 0;
}

// ---------------------------------------------------------------------------
// UIFloatingButton
// ---------------------------------------------------------------------------

void UIFloatingButton::Load(sFilePath file, const char *sectionName) {
    UIWndButtonIE::Load(file, sectionName);
    if (!WidgetLoadable(file, sectionName)) {
        return;
    }
    const char *f = iniFile.c_str();
    const char *s = section.c_str();
    isDeltaX = iniGetInt(f, s, "isDeltaX", 0) != 0;
    const int periodMs = iniGetInt(f, s, "period", 0);
    int delta = iniGetInt(f, s, "delta", 0);
    CBaseSprite *sprite = sprites[kUIStateIgnore];
    // Without a state-0 sprite there is no size to derive a travel from, and the bob is left
    // unset.
    if (sprite == nullptr) {
        return;
    }
    // A zero or missing delta becomes the difference between sprite and window size along the
    // moving axis: a 120 pixel wide sprite in a 100 pixel window travels 20.
    if (delta == 0) {
        delta = isDeltaX ? WidgetAbs(sprite->width - xs) : WidgetAbs(sprite->height - ys);
    }
    bob.SetFullTurn(periodMs, delta);
    bob.Restart();
}

int UIFloatingButton::Update(int ms) {
    bob.UpdateLoop(ms);
    return UIWndButtonIE::Update(ms);
}

int UIFloatingButton::Draw() {
    if (IsHidden()) {
        return 0;
    }
    // Only states 0 to 3 have a main sprite; the slots from 4 on hold the left caps, so a larger
    // state must not index them here.
    CBaseSprite *sprite = (state >= 0 && state < 4) ? sprites[state] : nullptr;
    if (sprite != nullptr) {
        sprite->EnsureLoaded();
        const int w = sprite->width;
        const int h = sprite->height;
        float px;
        float py;
        // State 0 is drawn centred and still. A sprite larger than the window sticks out on both
        // sides: width 120 in 100 starts at x - 10. Bobbing across starts from the same centred
        // place, bobbing up and down from the window's top-left corner.
        if (state == kUIStateIgnore) {
            px = static_cast<float>(x + xs / 2 - w / 2);
            py = static_cast<float>(y + ys / 2 - h / 2);
        } else if (isDeltaX) {
            px = static_cast<float>(x + xs / 2 - w / 2) + bob.GetValue();
            py = static_cast<float>(y + ys / 2 - h / 2);
        } else {
            px = static_cast<float>(x);
            py = static_cast<float>(y) + bob.GetValue();
        }
        // The cap's width moves the main sprite to the right to leave room for it.
        CBaseSprite *leftCap = sprites[4 + state];
        if (leftCap != nullptr) {
            px += static_cast<float>(leftCap->width);
        }
        // Bits 0 to 3 of flips mirror a state's sprite across, bits 4 to 7 upside down. State 2
        // uses bits 2 and 6.
        const float dw = static_cast<float>((flips & (1u << state)) != 0 ? -w : w);
        const float dh = static_cast<float>((flips & (1u << (state + 4))) != 0 ? -h : h);
        const uint32_t diffuse[4] = {color.argb, color.argb, color.argb, color.argb};
        const uint32_t specular[4] = {0, 0, 0, 0};
        grDrawSpriteRectEx(color.argb == 0xFFFFFFFFu ? kAnimModeBlended : kTintedMode, px, py, dw,
                           dh, sprite, 0, 0, w, h, diffuse, specular, 0);
    }
    // The base Draw is not called, so the bounds are drawn here, even for a state without a
    // sprite.
    if (uiBoundsMode() != 0) {
        uiDrawBounds(this);
    }
    return 0;
}

// ---------------------------------------------------------------------------
// UIAnimWnd
// ---------------------------------------------------------------------------

UIAnimWnd::~UIAnimWnd() {
    anim.Release();
}

void UIAnimWnd::Load(sFilePath file, const char *sectionName) {
    UIWndSprite::Load(file, sectionName);
    if (!WidgetLoadable(file, sectionName)) {
        return;
    }
    char id[kIniReadBufferSize];
    strCopyN(id, iniGetString(iniFile.c_str(), section.c_str(), "anim", ""), sizeof id);
    if (id[0] == 0) {
        return;
    }
    if (const sAnimInstance *table = cAnimationManager::Instance().Get(id)) {
        // The widget holds its own instance, released before a new one is assigned and again in
        // the destructor. An id not found in the table keeps the earlier animation.
        anim.Release();
        anim.Assign(*table);
    }
}

// Needs a loaded animation, otherwise the call has no effect. The factors are stored as whole
// pixels: 50 pixels at 1.5 give 75. The result must fit 16 bits, and a size of 0 is read by Draw
// as natural size.
void UIAnimWnd::SetScale(float sx, float sy) {
    if (anim.sprite == nullptr) {
        return;
    }
    anim.sprite->EnsureLoaded();
    drawnW = static_cast<int16_t>(std::lround(static_cast<float>(anim.sprite->width) * sx));
    drawnH = static_cast<int16_t>(std::lround(static_cast<float>(anim.sprite->height) * sy));
}

// Restarts the animation but does not show the window. After Update has hidden it, the caller must
// also unhide it.
void UIAnimWnd::Start() {
    anim.Start(0);
}

int UIAnimWnd::Update(int ms) {
    if (anim.Update(ms)) {
        SetHidden(true);
    }
    return UIWndSprite::Update(ms);
}

int UIAnimWnd::Draw() {
    if (IsHidden() || anim.sprite == nullptr) {
        return 0;
    }
    anim.sprite->EnsureLoaded();
    const int w = anim.sprite->width;
    const int h = anim.sprite->height;
    // Turns the stored pixels back into a factor, 75 / 50 = 1.5. The tests for zero cover both a
    // scale that was not set and a division by an empty sprite.
    const float fx = drawnW != 0 && w != 0 ? static_cast<float>(drawnW) / static_cast<float>(w) : 1;
    const float fy = drawnH != 0 && h != 0 ? static_cast<float>(drawnH) / static_cast<float>(h) : 1;
    anim.DrawScaledAlpha(sPoint{x, y}, color.A(), fx, fy);
    return 0;
}

} // namespace Core

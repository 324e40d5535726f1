/*
 * Draws an object's current picture together with a shared second texture that slides and
 * stretches over time. Both readers fill the same saved fields and finish in SetUp, which turns
 * them into two looping scrolls and two sine swells. The writers store only those fields and none
 * of the running state, so a reloaded object starts its motion afresh. Animate advances the four
 * motions, and Draw samples them through the offset and scale getters.
 */
#include "game/objects/scenery/caustic.h"

#include <cmath>
#include <cstdint>

#include "engine/data/ini_file.h"
#include "engine/gfx/draw_batch.h"
#include "engine/gfx/sprites.h"
#include "game/level/record_io.h"

namespace Fx {

namespace {

// stage 0 texture x colour for alpha and colour, stage 1 adds the caustic
// texture, additive blending.
constexpr sDrawState kCausticState = {4, 4, 7, 0x25, 15};

// round(period / component) kept inside the 32-bit range of a duration.
int ScrollDuration(int period, float component) {
    // Divides in double because the component can be tiny: the cosine of a float quarter turn is
    // about -4.4e-8, not 0, and 10000 divided by that is near -2.3e11. An ordinary 10000 / 0.5
    // gives 20000.
    const double d = std::nearbyint(double(period) / double(component));
    // A direction read as not a number gives no duration at all.
    if (std::isnan(d)) {
        return 0;
    }
    // Clamped before the cast, since converting an out-of-range double to int is undefined.
    if (d > double(INT32_MAX)) {
        return INT32_MAX;
    }
    // The lower limit mirrors the upper one, so the duration can be negated without overflow.
    if (d < -double(INT32_MAX)) {
        return -INT32_MAX;
    }
    return int(d);
}

// A scroll from 0 to 1 (1 to 0 for a negative duration), looping; a zero
// component leaves it stopped at 0.
void SetScroll(sInterpolator &scroll, int period, float component) {
    scroll = sInterpolator();
    if (component == 0.0f) {
        return;
    }
    // Offset per millisecond comes out as component / period, so the two axes together move along
    // the direction at one speed whatever the angle.
    scroll.Set(ScrollDuration(period, component), 0.0f, 1.0f);
    scroll.Restart();
}

// A full turn of phase over the period (reversed for a negative one); a
// period of 0 holds phase 0.
void SetSwell(sSineOsc &swell, int period, float amplitude) {
    swell = sSineOsc();
    swell.amplitude = amplitude;
    if (period == 0) {
        return;
    }
    swell.Set(period, amplitude, 0.0f, 6.28f);
    swell.Restart();
}

} // namespace

// Needs the fields already read. The default replaces a zero period in the field itself, so a
// later write stores 10000. Direction is in radians: 0 gives cosine 1 and sine 0, a U scroll of
// 10000 ms and a still V.
void cCaustic::SetUp() {
    if (causticPeriod == 0) {
        causticPeriod = kDefaultPeriod;
    }
    SetScroll(uScroll, causticPeriod, std::cos(causticDir));
    SetScroll(vScroll, causticPeriod, std::sin(causticDir));
    SetSwell(xSwell, xScalePeriod, xScaleAmplitude);
    SetSwell(ySwell, yScalePeriod, yScaleAmplitude);
}

bool cCaustic::ReadBin(cBinaryStream &stream) {
    if (!cObject::ReadBin(stream)) {
        return false;
    }
    causticPeriod = stream.ReadInt();
    causticDir = stream.ReadFloat();
    xScalePeriod = stream.ReadInt();
    yScalePeriod = stream.ReadInt();
    xScaleAmplitude = stream.ReadFloat();
    yScaleAmplitude = stream.ReadFloat();
    alpha = uint8_t(stream.ReadByte());
    SetUp();
    return !stream.HasFailed();
}

// Absent keys read as 0, not as the member initialisers: the scroll period then gets its default
// in SetUp, while alpha stays 0.
bool cCaustic::ReadIni(sFilePath file, const char *section) {
    if (!cObject::ReadIni(file, section)) {
        return false;
    }
    causticPeriod = iniGetInt(file, section, "causticPeriod", 0);
    causticDir = iniGetFloat(file, section, "causticDir", 0.0f);
    xScalePeriod = iniGetInt(file, section, "xScalePeriod", 0);
    yScalePeriod = iniGetInt(file, section, "yScalePeriod", 0);
    xScaleAmplitude = iniGetFloat(file, section, "xScaleAmplitude", 0.0f);
    yScaleAmplitude = iniGetFloat(file, section, "yScaleAmplitude", 0.0f);
    alpha = iniGetInt(file, section, "alpha", 0);
    SetUp();
    return true;
}

void cCaustic::WriteBin(cBinaryStream &stream) const {
    cObject::WriteBin(stream);
    stream.WriteInt(causticPeriod);
    stream.WriteFloat(causticDir);
    stream.WriteInt(xScalePeriod);
    stream.WriteInt(yScalePeriod);
    stream.WriteFloat(xScaleAmplitude);
    stream.WriteFloat(yScaleAmplitude);
    stream.WriteByte(uint8_t(alpha));
}

void cCaustic::WriteIni(sFilePath file, const char *section) const {
    cObject::WriteIni(file, section);
    const Map::IniWriter w{file, section};
    w.Int("causticPeriod", causticPeriod);
    w.Float("causticDir", causticDir);
    w.Int("xScalePeriod", xScalePeriod);
    w.Int("yScalePeriod", yScalePeriod);
    w.Float("xScaleAmplitude", xScaleAmplitude);
    w.Float("yScaleAmplitude", yScaleAmplitude);
    w.Int("alpha", alpha);
}

void cCaustic::Animate(int ms) {
    elapsed += ms;
    cObject::Animate(ms);
    uScroll.UpdateLoop(ms);
    vScroll.UpdateLoop(ms);
    xSwell.UpdateLoop(ms);
    ySwell.UpdateLoop(ms);
}

CBaseSprite *cCaustic::SharedTexture() {
    return grFindSpriteByName(kCausticSprite);
}

void cCaustic::Draw(const sObjectDrawContext *ctx) {
    if (ctx == nullptr || ctx->valid == 0) {
        return;
    }
    CBaseSprite *caustic = SharedTexture();
    CBaseSprite *surface = GetAnimPlayer(currentAnimation).sprite;
    if (caustic == nullptr || surface == nullptr) {
        return;
    }
    surface->EnsureLoaded();
    const int w = surface->width;
    const int h = surface->height;
    sSpriteTwoTexRecord r;
    r.state = kCausticState;
    r.x = mathRoundToInt(x) + ctx->offsetX - w / 2;
    r.y = mathRoundToInt(y) + ctx->offsetY - h / 2;
    r.w = w;
    r.h = h;
    r.sprite = surface;
    r.srcW = w;
    r.srcH = h;
    r.sprite2 = caustic;
    r.offsetU = OffsetU();
    r.offsetV = OffsetV();
    r.scaleU = ScaleU();
    r.scaleV = ScaleV();
    // Clamped first so that the shift fills just the top byte: 128 becomes 0x80000000 and 300
    // becomes 0xFF000000. The colour bytes stay 0, which blacks out the picture's own colour in
    // stage 0 and leaves the colour to the caustic added in stage 1.
    const uint32_t shade = uint32_t(alpha >= 256 ? 255 : (alpha < 0 ? 0 : alpha)) << 24;
    for (uint32_t &c : r.diffuse) {
        c = shade;
    }
    r.time = elapsed;
    grDrawSpriteTwoTex(r);
}

} // namespace Fx

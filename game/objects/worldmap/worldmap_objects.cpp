/*
 * Animates and draws three kinds of world map object: a totem standing for a level, an episode's
 * gate and a telescope that swings to and fro. SetState picks a totem's animation and visibility,
 * and Animate carries an appearing totem from its hidden delay to the current look. The gate
 * reacts to the mouse: entering starts an animation, its repeats and a delayed sound, and leaving
 * stops the two timers. Time passes in Animate; the Tick of totem and gate only returns false. The
 * classes have to be registered before the factory can make them by name.
 */
#include "game/objects/worldmap/worldmap_objects.h"

#include <climits>
#include <cmath>

#include "engine/data/ini_file.h"
#include "engine/gfx/sprite_base.h"
#include "engine/util/math.h"
#include "game/core/random_streams.h"
#include "game/level/level_context.h"
#include "game/level/object_factory.h"
#include "game/level/record_io.h"

namespace Map {

namespace {

constexpr float kDegreesToRadians = 3.1415f / 180.0f;

// Advances a player; one of a looping animation that completes starts over
// (sAnimInstance's own advance does that).
void AdvancePlayer(sAnimInstance &player, int ms) {
    player.Update(ms);
}

// Clears the flag as well as setting it, so a player flipped earlier is turned back.
void SetPlayerFlip(sAnimInstance &player, bool flip) {
    if (flip) {
        player.flags |= kAnimFlipX;
    } else {
        player.flags &= uint8_t(~kAnimFlipX);
    }
}

} // namespace

// ---------------------------------------------------------------------------
// cTotemForWorldMap
// ---------------------------------------------------------------------------

cTotemForWorldMap::cTotemForWorldMap() {
    flags |= kObjClickable;
    appearTimer.period = kAppearMs;
}

bool cTotemForWorldMap::ReadBin(cBinaryStream &s) {
    if (!cObject::ReadBin(s)) {
        return false;
    }
    level = s.ReadByte();
    return !s.HasFailed();
}

bool cTotemForWorldMap::ReadIni(sFilePath file, const char *section) {
    if (!cObject::ReadIni(file, section)) {
        return false;
    }
    // The ini form has one "level" key: the level the totem stands for. The
    // base level, which hides objects by progress, stays 0 as in "map.bin".
    level = iniGetInt(file, section, "level", 0);
    cObject::level = 0;
    return true;
}

void cTotemForWorldMap::WriteBin(cBinaryStream &s) const {
    cObject::WriteBin(s);
    // One byte is stored, so a level has to fit in it: 300 would be written as 44.
    s.WriteByte(uint8_t(int8_t(level)));
}

void cTotemForWorldMap::WriteIni(sFilePath file, const char *section) const {
    cObject::WriteIni(file, section);
    IniWriter{file, section}.Int("level", level);
}

void cTotemForWorldMap::SetState(int32_t value) {
    state = value;
    // These three states double as animation slots, so the value is used directly as the index.
    if (value == kCurrent || value == kPassed || value == kPassedGold) {
        currentAnimation = value;
        sAnimInstance &player = GetAnimPlayer(value);
        SetPlayerFlip(player, isFlipX);
        // A random frame of the animation: one draw of the logic stream.
        const int count = player.FrameCount();
        // Drawn even when the animation has no frames, so the stream advances equally whatever
        // sprite is loaded.
        const int r = Random::get(32768);
        int start = 0;
        if (count > 0) {
            // Scales the draw to a frame, in 64 bits so that the product cannot overflow. With 8
            // frames and a draw of 20000 the frame is 4, and a period of 1000 then starts at 500.
            const int frame = int((int64_t(count) * r) / 32768);
            start = int(float(frame) / float(count) * float(player.timer.period));
        }
        player.Start(start);
    }
    if (value != kAppearing) {
        SetHidden(value == kHidden);
        return;
    }
    // The totem stays hidden for this delay. Animate shows it and starts the player when the timer
    // expires.
    appearTimer.period = kAppearMs;
    appearTimer.Restart();
    currentAnimation = kAppearing;
    SetPlayerFlip(GetAnimPlayer(kAppearing), isFlipX);
    SetHidden(true);
}

void cTotemForWorldMap::Animate(int ms) {
    cObject::Animate(ms);
    if (state == kAppearing) {
        sAnimInstance &player = GetAnimPlayer(currentAnimation);
        // Both have to be stopped: during the delay the player may be idle already, and only the
        // timer tells that the animation has not yet run. The switch changes the animation while
        // state stays kAppearing.
        if (player.timer.IsStopped() && appearTimer.IsStopped()) {
            SetAnimation(kCurrent, false);
        } else if (appearTimer.Update(ms)) {
            player.Start(0);
            SetHidden(false);
        }
    }
    drawScale.Update(ms);
    AdvancePlayer(players[kGlowOver], ms);
    AdvancePlayer(players[kGlowUnder], ms);
}

bool cTotemForWorldMap::Tick(int) {
    return false;
}

void cTotemForWorldMap::DrawRotatedPlayer(const sAnimInstance &player,
                                          const sObjectDrawContext &ctx, sPoint offset) const {
    const sPoint at = AnimDrawPoint(ctx, offset);
    // Drawn from a copy, so the flip does not reach the stored player.
    sAnimInstance drawn = player;
    SetPlayerFlip(drawn, isFlipX);
    const float sx = objectScale * ctx.scaleX;
    const float sy = objectScale * ctx.scaleY;
    const float radians = angle * kDegreesToRadians;
    const bool additive = (drawn.flags & kAnimAdd) != 0;
    // Clamped before it is packed into bytes: -5 becomes 0 and 300 becomes 255.
    const uint32_t a = uint32_t(ctx.alpha < 0 ? 0 : (ctx.alpha > 255 ? 255 : ctx.alpha));
    // The alpha goes into the colour channels too, so a fade dims them along with the opacity: 128
    // gives 0x80808080.
    const uint32_t colour = a == 255 ? 0xFFFFFFFFu : (a << 24) | (a << 16) | (a << 8) | a;
    const sDrawState mode = additive ? kAnimModeAdditiveFaded : kAnimModeBlendedFaded;
    drawn.DrawRotatedColored(at, &mode, radians, colour, 0, sx, sy);
    // The outline is a second pass over the same picture. Faded and additive totems get none.
    if (ctx.alpha == 255 && IsHoveredOrHighlighted() && !additive) {
        drawn.DrawRotatedColored(at, &outlineState, radians, outlineColor.argb, 0, sx, sy);
    }
}

void cTotemForWorldMap::Draw(const sObjectDrawContext *ctx) {
    if (ctx == nullptr || ctx->valid == 0) {
        return;
    }
    sObjectDrawContext scaled = *ctx;
    // A current scale of 0 counts as 1, so the totem does not vanish. The result replaces the
    // scale in the caller's context.
    const float scale = drawScale.current == 0.0f ? 1.0f : drawScale.current;
    scaled.scaleX = scale;
    scaled.scaleY = scale;
    // Drawing order makes the layers: one glow before the totem, the other after it, and both only
    // when current is set.
    if (current != 0) {
        DrawAnimPlayer(players[kGlowUnder], &scaled, sPoint{0, 0});
    }
    if (currentAnimation >= 0 && currentAnimation < kObjectAnimSlots) {
        DrawRotatedPlayer(players[currentAnimation], scaled, GetAnimOffset(currentAnimation));
    }
    if (current != 0) {
        DrawAnimPlayer(players[kGlowOver], &scaled, sPoint{0, 0});
    }
}

void cTotemForWorldMap::OnLoaded() {
    cObject::OnLoaded();
    players[kGlowUnder].Start(0);
    players[kGlowOver].Start(0);
}

void cTotemForWorldMap::GetSpriteSize(sObjectSpriteSize &out) const {
    out = sObjectSpriteSize();
    // Measured on the passed animation whatever the state, so the size does not change with
    // progress. Without a sprite the caller gets the cleared defaults.
    const sAnimInstance &player = players[kPassed];
    if (player.sprite == nullptr) {
        return;
    }
    out.width = player.sprite->width;
    out.height = player.sprite->height;
    out.spriteName = player.sprite->DisplayName();
}

void cTotemForWorldMap::RestartDrawScale() {
    drawScale.Set(kHoverScaleMs, 1.0f, 1.0f);
    drawScale.Restart();
}

bool cTotemForWorldMap::OnMouseEnter(sPoint) {
    RestartDrawScale();
    return true;
}

void cTotemForWorldMap::OnMouseLeave() {
    RestartDrawScale();
}

// ---------------------------------------------------------------------------
// cGlobalMapGate
// ---------------------------------------------------------------------------

cGlobalMapGate::cGlobalMapGate() {
    flags |= kObjClickable;
    soundTimer.period = kSoundDelayMs;
}

bool cGlobalMapGate::ReadBin(cBinaryStream &s) {
    if (!cObject::ReadBin(s)) {
        return false;
    }
    // The episode precedes the sound name, the same order as in WriteBin.
    episode = s.ReadInt();
    // A longer stored name is cut to what the field holds.
    sound.FromText(s.ReadString());
    return !s.HasFailed();
}

bool cGlobalMapGate::ReadIni(sFilePath file, const char *section) {
    if (!cObject::ReadIni(file, section)) {
        return false;
    }
    episode = iniGetInt(file, section, "episode", 0);
    sound.FromText(iniGetString(file, section, "sound", ""));
    return true;
}

void cGlobalMapGate::WriteBin(cBinaryStream &s) const {
    cObject::WriteBin(s);
    s.WriteInt(episode);
    s.WriteString(sound.c_str());
}

void cGlobalMapGate::WriteIni(sFilePath file, const char *section) const {
    cObject::WriteIni(file, section);
    const IniWriter w{file, section};
    w.Int("episode", episode);
    w.Text("sound", sound.c_str());
}

// Draws a new length each time, so the repeats do not come at a fixed beat.
void cGlobalMapGate::RestartRepeat() {
    repeatTimer.period = Random::getPeriod(kRepeatMinMs, kRepeatMaxMs);
    repeatTimer.Restart();
}

void cGlobalMapGate::Animate(int ms) {
    // Advances every slot itself and does not call the base Animate, which would be a second place
    // to move the players.
    for (int i = 0; i < kObjectAnimSlots; ++i) {
        AdvancePlayer(players[i], ms);
    }
    // Rearms itself, so the animation keeps repeating until OnMouseLeave stops the timer.
    if (repeatTimer.Update(ms)) {
        players[kHoverOverClosed].Start(0);
        RestartRepeat();
    }
    if (soundTimer.Update(ms) && !sound.Empty()) {
        const float px = std::floor(x);
        // Converting a float outside the int range is undefined, so such positions and NaN use
        // kNoSoundPosition. The upper bound is INT_MAX - 127, or 2147483520, the largest float
        // that fits; INT_MAX itself would round up to 2147483648.
        const bool representable =
            std::isfinite(x) && px >= float(INT_MIN + 1) && px <= float(INT_MAX - 127);
        PlayLevelSound(sound.c_str(), representable ? mathTruncToInt(x) : kNoSoundPosition, 1.0f);
    }
}

bool cGlobalMapGate::Tick(int) {
    return false;
}

void cGlobalMapGate::Draw(const sObjectDrawContext *ctx) {
    if (closed == 0) {
        DrawAnimPlayer(players[kOpen], ctx, GetAnimOffset(kOpen));
    } else if (closed == 1) {
        // The hover animation replaces the closed picture while it runs. Values of closed other
        // than 0 and 1 draw nothing.
        if (!players[kHoverOverClosed].timer.IsStopped()) {
            DrawAnimPlayer(players[kHoverOverClosed], ctx, GetAnimOffset(kHoverOverClosed));
        } else {
            DrawAnimPlayer(players[kClosedGate], ctx, GetAnimOffset(kClosedGate));
        }
    }
}

void cGlobalMapGate::OnLoaded() {
    players[kClosedGate].Start(0);
    cObject::OnLoaded();
}

bool cGlobalMapGate::OnClick(bool) {
    return false;
}

bool cGlobalMapGate::OnMouseEnter(sPoint) {
    // Entering again while the animation still plays starts nothing anew.
    if (players[kHoverOverClosed].timer.IsStopped()) {
        players[kHoverOverClosed].Start(0);
        RestartRepeat();
        soundTimer.period = kSoundDelayMs;
        soundTimer.Restart();
    }
    return true;
}

void cGlobalMapGate::OnMouseLeave() {
    // Leaving within the delay cancels the sound. An animation already running plays on to its
    // end.
    repeatTimer.flags |= sTimer::kStopped;
    soundTimer.flags |= sTimer::kStopped;
}

// ---------------------------------------------------------------------------
// cGlobalMapTelescope
// ---------------------------------------------------------------------------

void cGlobalMapTelescope::Animate(int ms) {
    sAnimInstance &swing = players[0];
    // The advance restarts a looping swing itself; the swing then rests on
    // its end frame.
    if (swing.Update(ms)) {
        swing.FreezeOnLastFrame();
        pauseTimer.period = kPauseMs;
        pauseTimer.Restart();
    }
    if (pauseTimer.Update(ms)) {
        swing.Resume();
        swing.flags ^= kAnimReverse;
        swing.Start(0);
    }
    // Applied on every call, so a change of isFlipX shows at the next Animate.
    SetPlayerFlip(swing, isFlipX);
}

void RegisterWorldMapClasses() {
    BindObjectClass("Map::cTotemForWorldMap", MakeObjectClass<cTotemForWorldMap>());
    BindObjectClass("Map::cGlobalMapGate", MakeObjectClass<cGlobalMapGate>());
    BindObjectClass("Map::cGlobalMapTelescope", MakeObjectClass<cGlobalMapTelescope>());
}

} // namespace Map

/*
 * Alternates a creature between idle and action spells on one timer, choosing the animation and
 * sometimes a sound as each spell begins, until a lock event holds it idle. The same fields can be
 * read alone for a figure embedded in another object. One sound cool-down is shared by the whole
 * program and must be advanced once per step from outside. The penguin builds on the spells: its
 * own timer requests an action, the end of that action starts the slide, and the slide then moves
 * it a fixed step per tick until it is hidden.
 */
#include "game/objects/creatures/simple_creature.h"

#include <cmath>

#include "engine/data/ini_file.h"
#include "engine/util/math.h"
#include "game/core/name_hash.h"
#include "game/core/random_streams.h"
#include "game/core/value_helpers.h"
#include "game/level/record_io.h"
#include "game/objects/effects/effect_links.h"

namespace Map {

namespace {

// One cool-down for the whole program: it starts out finished with a period
// of 0 and is not reset between levels.
sTimer g_soundCooldown = {0, 0, sTimer::kStopped};

void RestartTimer(sTimer &timer, int period) {
    timer.period = period;
    timer.Restart();
}

// An id hash of 0 marks an animation slot with nothing in it.
bool HasAnimation(const cObject &object, int index) {
    return object.GetAnimPlayer(index).idHash != 0;
}

} // namespace

// ---------------------------------------------------------------------------
// cSimpleCreature
// ---------------------------------------------------------------------------

cSimpleCreature::cSimpleCreature() {
    flags &= ~kObjClickable;
    flags |= kObjKept6;
}

// The cool-down counts as finished only between running out in one call and being restarted by the
// next. With this call placed after the objects' update, creatures get one step in about 15
// seconds in which a beginning action may sound. Playing a sound does not restart it, so several
// may sound in that same step.
void cSimpleCreature::TickSoundCooldown(int ms) {
    if (g_soundCooldown.IsStopped()) {
        RestartTimer(g_soundCooldown, kSoundCooldownMs);
    }
    g_soundCooldown.Update(ms);
}

bool cSimpleCreature::SoundCooldownFinished() {
    return g_soundCooldown.IsStopped();
}

void cSimpleCreature::ResetSoundCooldown() {
    g_soundCooldown = sTimer{0, 0, sTimer::kStopped};
}

void cSimpleCreature::StartIdleTimer() {
    RestartTimer(spellTimer, Random::getPeriod(idlePeriodMin, idlePeriodMax));
}

void cSimpleCreature::OnEvent(const sEventData *event) {
    // The test for 0 keeps a creature without a lock from reacting to an event whose tag is 0. The
    // lock leaves inAction as it was, so Tick checks both.
    if (event != nullptr && event->id == 15 && lockHash != 0 && event->tag == lockHash) {
        locked = true;
        SetAnimation(0, false);
    }
    cObject::OnEvent(event);
}

void cSimpleCreature::ReadSpellPeriodsBin(cBinaryStream &stream) {
    idlePeriodMin = stream.ReadInt();
    idlePeriodMax = stream.ReadInt();
    actionPeriodMin = stream.ReadInt();
    actionPeriodMax = stream.ReadInt();
    // The flag can only switch the flip on. A flip already set before this point is kept when the
    // record holds 0.
    if (stream.ReadInt() != 0) {
        isFlipX = true;
    }
    scale = stream.ReadFloat();
}

void cSimpleCreature::WriteSpellPeriodsBin(cBinaryStream &stream) const {
    stream.WriteInt(idlePeriodMin);
    stream.WriteInt(idlePeriodMax);
    stream.WriteInt(actionPeriodMin);
    stream.WriteInt(actionPeriodMax);
    stream.WriteInt(isFlipX ? 1 : 0);
    stream.WriteFloat(scale);
}

bool cSimpleCreature::ReadBin(cBinaryStream &stream) {
    if (!cObject::ReadBin(stream)) {
        return false;
    }
    ReadSpellPeriodsBin(stream);
    lockHash = stream.ReadInt();
    sound.FromText(stream.ReadString());
    return !stream.HasFailed();
}

void cSimpleCreature::ReadEmbeddedBin(cBinaryStream &stream) {
    ReadSpellPeriodsBin(stream);
    // A scale of 0 stands for an unset value and becomes 1, since Draw passes the scale on and 0
    // would leave nothing to see.
    if (scale == 0.0f) {
        scale = 1.0f;
    }
    StartIdleTimer();
}

void cSimpleCreature::WriteEmbeddedBin(cBinaryStream &stream) const {
    WriteSpellPeriodsBin(stream);
}

bool cSimpleCreature::ReadIni(sFilePath file, const char *section) {
    if (!cObject::ReadIni(file, section)) {
        return false;
    }
    idlePeriodMin = iniGetInt(file, section, "idlePeriodMin", 0);
    idlePeriodMax = iniGetInt(file, section, "idlePeriodMax", 0);
    actionPeriodMin = iniGetInt(file, section, "actionPeriodMin", 0);
    actionPeriodMax = iniGetInt(file, section, "actionPeriodMax", 0);
    if (iniGetInt(file, section, "flipX", 0) != 0) {
        isFlipX = true;
    }
    scale = iniGetFloat(file, section, "scale", 0.0f);
    if (scale == 0.0f) {
        scale = 1.0f;
    }
    lockActionFromTake.FromText(iniGetString(file, section, "lockActionFromTake", ""));
    // A name in the section wins over a stored hash. WriteIni mirrors this: a creature read from a
    // binary record has only the hash, so that is what it writes.
    lockHash = int32_t(HashString(lockActionFromTake.c_str()));
    if (lockActionFromTake.c_str()[0] == 0) {
        // A dumped map keeps the hash alone: the name behind it is not stored.
        lockHash = iniGetInt(file, section, "lockHash", 0);
    }
    sound.FromText(iniGetString(file, section, "sound", ""));
    StartIdleTimer();
    return true;
}

void cSimpleCreature::WriteBin(cBinaryStream &stream) const {
    cObject::WriteBin(stream);
    WriteSpellPeriodsBin(stream);
    stream.WriteInt(lockHash);
    stream.WriteString(sound.c_str());
}

void cSimpleCreature::WriteCreatureIni(sFilePath file, const char *section) const {
    const IniWriter w{file, section};
    w.Int("idlePeriodMin", idlePeriodMin);
    w.Int("idlePeriodMax", idlePeriodMax);
    w.Int("actionPeriodMin", actionPeriodMin);
    w.Int("actionPeriodMax", actionPeriodMax);
    w.Int("flipX", isFlipX ? 1 : 0);
    w.Float("scale", scale);
}

void cSimpleCreature::WriteIni(sFilePath file, const char *section) const {
    cObject::WriteIni(file, section);
    WriteCreatureIni(file, section);
    const IniWriter w{file, section};
    if (lockActionFromTake.c_str()[0] != 0) {
        w.Text("lockActionFromTake", lockActionFromTake.c_str());
    } else if (lockHash != 0) {
        w.Int("lockHash", lockHash);
    }
    w.Text("sound", sound.c_str());
}

void cSimpleCreature::Animate(int ms) {
    cObject::Animate(ms);
}

bool cSimpleCreature::Tick(int ms) {
    // Nothing happens between spells. All the choices below are made once, when the current spell
    // runs out.
    if (!spellTimer.Update(ms)) {
        return false;
    }
    if (!locked) {
        inAction = !inAction;
    }
    // A locked creature still comes through here at the end of each spell, but gets an idle length
    // and animation 0 every time.
    const bool acting = inAction && !locked;
    int period = 0;
    if (acting) {
        // Equal bounds or a maximum of 0 mean that the action lasts as long as animation 1. So
        // 2000 and 2000 do not give 2000 ms, while 2000 and 4000 give a random length from that
        // range.
        period = (actionPeriodMin == actionPeriodMax || actionPeriodMax == 0)
                     ? GetAnimPlayer(1).timer.period
                     : Random::getPeriod(actionPeriodMin, actionPeriodMax);
    } else {
        period = Random::getPeriod(idlePeriodMin, idlePeriodMax);
    }
    RestartTimer(spellTimer, period);
    int animation = 0;
    if (acting) {
        animation = 1;
        // Animation 2 is chosen about half the time, and no random number is drawn when the slot
        // is empty. The spell length was settled above and does not change with this choice.
        if (HasAnimation(*this, 2) && Random::get(100) >= 50) {
            animation = 2;
        }
    }
    SetAnimation(animation, false);
    if (acting && sound.c_str()[0] != 0 && SoundCooldownFinished()) {
        FxManager::PlaySoundAt(sound.c_str(), mathTruncToInt(x), 1.0f);
    }
    return false;
}

void cSimpleCreature::Draw(const sObjectDrawContext *ctx) {
    if (ctx == nullptr) {
        return;
    }
    sAnimInstance &player = GetAnimPlayer(currentAnimation);
    // The flip belongs to the animation player, and SetAnimation may have switched to another one,
    // so it is set or cleared again on each draw.
    player.flags =
        isFlipX ? uint8_t(player.flags | kAnimFlipX) : uint8_t(player.flags & ~kAnimFlipX);
    sObjectDrawContext scaled = *ctx;
    scaled.scaleX = scale;
    scaled.scaleY = scale;
    cObject::Draw(&scaled);
}

void cSimpleCreature::OnLoaded() {
    // ReadBin does not start the idle timer, so a creature from a binary record gets its first
    // spell here. One read from an ini section simply draws a new length.
    StartIdleTimer();
}

void cSimpleCreature::SubscribeEvents(cEventDispatcher *hub) {
    if (hub != nullptr) {
        // Event 15 is the one that can lock the creature. Without this subscription lockHash would
        // have no effect.
        hub->Subscribe(15, this);
    }
}

// Starts animation 1 for a random length from the action range, without the special cases of Tick
// and without a sound. The spell then ends in Tick like any other.
void cSimpleCreature::StartActionNow() {
    if (locked) {
        return;
    }
    inAction = true;
    RestartTimer(spellTimer, Random::getPeriod(actionPeriodMin, actionPeriodMax));
    SetAnimation(1, false);
}

// ---------------------------------------------------------------------------
// cSlidingPenguin
// ---------------------------------------------------------------------------

bool cSlidingPenguin::ReadBin(cBinaryStream &stream) {
    if (!cSimpleCreature::ReadBin(stream)) {
        return false;
    }
    const int n = stream.ReadByte();
    for (int i = 0; i < n; ++i) {
        path.PushBack(stream.ReadIntPair());
    }
    // The binary record has no place for isAnim, so it is off after a binary read and only an ini
    // section can turn it on.
    isAnim = false;
    return !stream.HasFailed();
}

bool cSlidingPenguin::ReadIni(sFilePath file, const char *section) {
    if (!cSimpleCreature::ReadIni(file, section)) {
        return false;
    }
    isAnim = iniGetInt(file, section, "isAnim", 0) != 0;
    int n = iniGetInt(file, section, "pathLen", 0);
    // The binary count is one signed byte: longer paths cannot be stored.
    n = n > kMaxPathPoints ? kMaxPathPoints : n;
    gFixedStr<32> key;
    for (int i = 0; i < n; ++i) {
        sPoint p;
        key.Format("%dx", i);
        // The prefix and the key are joined, so point 0 is read from path0x and path0y, the names
        // WriteIni uses.
        p.x = ReadIniPrefixedInt("path", file, section, key.c_str());
        key.Format("%dy", i);
        p.y = ReadIniPrefixedInt("path", file, section, key.c_str());
        path.PushBack(p);
    }
    return true;
}

void cSlidingPenguin::WriteBin(cBinaryStream &stream) const {
    cSimpleCreature::WriteBin(stream);
    // The count must fit a signed byte. A count of 128 would come back as -128, and the reading
    // loop would then take no points at all.
    const int n = path.Count() > kMaxPathPoints ? kMaxPathPoints : path.Count();
    stream.WriteByte(uint8_t(n));
    for (int i = 0; i < n; ++i) {
        stream.WriteIntPair(path[i]);
    }
}

void cSlidingPenguin::WriteIni(sFilePath file, const char *section) const {
    cSimpleCreature::WriteIni(file, section);
    const IniWriter w{file, section};
    w.Int("isAnim", isAnim ? 1 : 0);
    const int n = path.Count() > kMaxPathPoints ? kMaxPathPoints : path.Count();
    w.Int("pathLen", n);
    gFixedStr<32> key;
    for (int i = 0; i < n; ++i) {
        key.Format("path%dx", i);
        w.Int(key.c_str(), path[i].x);
        key.Format("path%dy", i);
        w.Int(key.c_str(), path[i].y);
    }
}

void cSlidingPenguin::OnLoaded() {
    cSimpleCreature::OnLoaded();
    RestartTimer(slideTimer, Random::getPeriod(5000, 6500));
}

void cSlidingPenguin::Animate(int ms) {
    // During the slide the base no longer advances the picture, so it stands still unless isAnim
    // is set.
    if (!sliding) {
        cSimpleCreature::Animate(ms);
    }
    if (isAnim) {
        GetAnimPlayer(currentAnimation).Update(ms);
    }
}

sPointF cSlidingPenguin::SegmentPoint(float at) const {
    const sPoint a = path[segment];
    const sPoint b = path[segment + 1];
    const sPoint c = path[segment + 2];
    sPointF result;
    // The points go in last first. Swapping the end points would run the curve backwards, and
    // SlideAngle, which samples this method, would turn with it.
    GetQuadBezierPoint(&result, sPointF{float(c.x), float(c.y)}, sPointF{float(b.x), float(b.y)},
                       sPointF{float(a.x), float(a.y)}, at);
    return result;
}

bool cSlidingPenguin::Tick(int ms) {
    // The spells stop during the slide, so Tick of the base cannot replace the slide animation.
    if (!sliding || IsHidden()) {
        cSimpleCreature::Tick(ms);
    }
    if (sliding && !IsHidden()) {
        // Only whole segments are slid: a path without one left ends here.
        if (segment + 2 >= path.Count()) {
            SetHidden(true);
        } else {
            // The step is per tick and does not depend on ms. A segment takes 17 ticks, as 16
            // steps reach 0.96 and the 17th reaches 1.02.
            t += kStepT;
            const sPointF p = SegmentPoint(t);
            SetPositionInt(sPoint{mathRoundToInt(p.x), mathRoundToInt(p.y)});
            if (t >= 1.0f) {
                // Neighbouring segments share an end point, hence the step of 2. Five points give
                // segments starting at 0 and 2; the next start, 4, would need a point 6, so the
                // penguin is hidden.
                segment += 2;
                if (segment + 2 < path.Count()) {
                    t = 0.0f;
                } else {
                    SetHidden(true);
                }
            }
        }
    }
    if (slideTimer.Update(ms)) {
        slideRequested = true;
        StartActionNow();
    }
    // The request waits until the action has run out, which the base Tick above reports by
    // clearing inAction.
    if (!sliding && slideRequested && !inAction) {
        StartSlide();
    }
    return false;
}

void cSlidingPenguin::StartSlide() {
    sliding = true;
    const sPoint here = GetPositionInt();
    if (path.Count() > 0) {
        // The first point is replaced by the place where the penguin stands, so the slide starts
        // without a jump. With fewer than three points there is no segment, and the next tick
        // hides it.
        path[0] = here;
    } else {
        path.PushBack(here);
    }
    SetAnimation(kSlideAnimation, false);
}

float cSlidingPenguin::SlideAngle() const {
    sPointF d;
    // The direction comes from two samples 0.05 apart, taken backwards in the second half and
    // forwards in the first, so that neither sample leaves the segment by more than the last
    // step's overshoot.
    if (t > 0.5f) {
        const sPointF a = SegmentPoint(t);
        const sPointF b = SegmentPoint(t - 0.05f);
        d = sPointF{a.x - b.x, a.y - b.y};
    } else {
        const sPointF a = SegmentPoint(t + 0.05f);
        const sPointF b = SegmentPoint(t);
        d = sPointF{a.x - b.x, a.y - b.y};
    }
    const float length = std::sqrt(d.x * d.x + d.y * d.y);
    // Two equal samples have no direction and count as moving right, which also avoids dividing by
    // 0. Moving right gives about 1.57, moving left about -1.57, and straight up or down about 0.
    const float dx = length > 0.0f ? d.x / length : 1.0f;
    return std::acos(-dx) - 1.57f;
}

void cSlidingPenguin::Draw(const sObjectDrawContext *ctx) {
    if (!sliding) {
        cSimpleCreature::Draw(ctx);
        return;
    }
    if (ctx == nullptr || ctx->valid == 0) {
        return;
    }
    const sPointF centre{x + float(ctx->offsetX), y + float(ctx->offsetY)};
    // The slide is drawn at full size, and the creature's own scale is not applied here.
    GetAnimPlayer(currentAnimation).DrawRotated(centre, SlideAngle(), 1.0f, 1.0f);
}

} // namespace Map

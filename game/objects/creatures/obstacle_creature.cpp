/*
 * Implements two bonuses that leave the map when driven off: an animal drawn through an embedded
 * figure, and a flock of wasps drawn from one animation. In both, Disappear starts the departure
 * and the object may live on until it has been shown. The animal is killed from Animate once its
 * final animation has played, or at once if it has none. The flock is killed from Tick when its
 * fade ends, and its fade timer doubles as the state: stopped means buzzing, running means
 * leaving.
 */
#include "game/objects/creatures/obstacle_creature.h"

#include <cmath>

#include "engine/data/ini_file.h"
#include "engine/util/math.h"
#include "game/core/random_streams.h"
#include "game/level/record_io.h"

namespace Map {

// ---------------------------------------------------------------------------
// cObstacleCreature
// ---------------------------------------------------------------------------

bool cObstacleCreature::ReadBin(cBinaryStream &stream) {
    if (!cBonus::ReadBin(stream)) {
        return false;
    }
    // The order is the figure's own values, its animations, then the flag, as WriteBin stores
    // them.
    figure.ReadEmbeddedBin(stream);
    figure.ReadAnimsBin(stream);
    showFinalAnim = stream.ReadInt() != 0;
    return !stream.HasFailed();
}

bool cObstacleCreature::ReadIni(sFilePath file, const char *section) {
    if (!cBonus::ReadIni(file, section)) {
        return false;
    }
    figure.ReadIni(file, section);
    showFinalAnim = iniGetInt(file, section, "showFinalAnim", 0) != 0;
    return true;
}

void cObstacleCreature::WriteBin(cBinaryStream &stream) const {
    cBonus::WriteBin(stream);
    figure.WriteEmbeddedBin(stream);
    figure.WriteAnimsBin(stream);
    stream.WriteInt(showFinalAnim ? 1 : 0);
}

void cObstacleCreature::WriteIni(sFilePath file, const char *section) const {
    // The figure reads the same section: its animation keys are this
    // object's, its own keys follow.
    cBonus::WriteIni(file, section);
    figure.WriteCreatureIni(file, section);
    IniWriter{file, section}.Int("showFinalAnim", showFinalAnim ? 1 : 0);
}

bool cObstacleCreature::IsPlayingFinal() const {
    return showFinalAnim && figure.currentAnimation == kFinalAnimation;
}

void cObstacleCreature::Animate(int ms) {
    cObject::Animate(ms);
    const sAnimInstance &final = figure.GetAnimPlayer(kFinalAnimation);
    // The timer value is taken before the figure advances, because a looping animation never stops
    // and shows its end only by a drop: a step from 983 to 16 means it has started over.
    const int before = final.timer.value;
    figure.Animate(ms);
    // Played once: the player stopped, or a looping one started over.
    const bool played = final.timer.IsStopped() || final.timer.value < before;
    // The IsDead check keeps a later frame from killing the object twice.
    if (IsPlayingFinal() && played && !IsDead()) {
        Kill();
    }
}

bool cObstacleCreature::TickObstacle(int ms) {
    // The figure's own tick is held back during the final animation, so its usual idling and
    // acting does not replace it.
    if (!IsPlayingFinal()) {
        figure.Tick(ms);
    }
    return cBonus::Tick(ms);
}

bool cObstacleCreature::Tick(int ms) {
    return TickObstacle(ms);
}

void cObstacleCreature::DrawObstacle(const sObjectDrawContext *ctx) {
    if (ctx == nullptr) {
        return;
    }
    // The figure is not placed on the map by itself, so it gets this object's scale, position and
    // flip just before each drawing.
    figure.objectScale = objectScale;
    figure.SetPositionInt(GetPositionInt());
    figure.SetFlipX(isFlipX);
    figure.Draw(ctx);
    DrawSign(GetPositionInt() + sPoint{ctx->offsetX, ctx->offsetY});
}

void cObstacleCreature::Draw(const sObjectDrawContext *ctx) {
    DrawObstacle(ctx);
}

void cObstacleCreature::SetHighlight(bool on) {
    cBonus::SetHighlight(on);
    // The figure is what gets drawn, so the highlight has to reach it too.
    figure.SetHighlight(on);
}

// With a final animation this only starts it, and Animate does the killing later. Either way the
// result is true.
bool cObstacleCreature::Disappear() {
    if (showFinalAnim) {
        figure.SetAnimation(kFinalAnimation, false);
    } else {
        Kill();
    }
    return true;
}

// ---------------------------------------------------------------------------
// cWaspFlock
// ---------------------------------------------------------------------------

cWaspFlock::cWaspFlock() {
    // A running fade would mean a flock that is already leaving.
    fade.timer.flags |= sTimer::kStopped;
}

bool cWaspFlock::ReadBin(cBinaryStream &stream) {
    if (!cBonus::ReadBin(stream)) {
        return false;
    }
    amount = stream.ReadInt();
    return !stream.HasFailed();
}

bool cWaspFlock::ReadIni(sFilePath file, const char *section) {
    if (!cBonus::ReadIni(file, section)) {
        return false;
    }
    amount = iniGetInt(file, section, "amount", 0);
    return true;
}

void cWaspFlock::WriteBin(cBinaryStream &stream) const {
    cBonus::WriteBin(stream);
    stream.WriteInt(amount);
}

void cWaspFlock::WriteIni(sFilePath file, const char *section) const {
    cBonus::WriteIni(file, section);
    IniWriter{file, section}.Int("amount", amount);
}

void cWaspFlock::OnLoaded() {
    // Every wasp is placed, whatever the amount: the load always takes the
    // same 60 draws of the logic stream.
    for (sPointF &offset : offsets) {
        offset.x = Random::getPeriodf(float(-boundXS), float(boundXS));
        offset.y = Random::getPeriodf(float(-boundYS), float(boundYS));
    }
    cBonus::OnLoaded();
}

void cWaspFlock::Animate(int ms) {
    const bool buzzing = fade.timer.IsStopped();
    const float hx = float(boundXS);
    const float hy = float(boundYS);
    for (int i = 0; i < ShownWasps(); ++i) {
        sPointF &o = offsets[i];
        if (buzzing) {
            // Turns the draw into a step from -1 up to just under 1: 16384 gives 2 * 0.5 - 1 = 0.
            // The clamp below keeps the drifting wasp inside the half extents.
            o.x += 2.0f * float(Random::get(32768, 1)) / 32768.0f - 1.0f;
            o.y += 2.0f * float(Random::get(32768, 1)) / 32768.0f - 1.0f;
            o.x = o.x < -hx ? -hx : (o.x > hx ? hx : o.x);
            o.y = o.y < -hy ? -hy : (o.y > hy ? hy : o.y);
        } else {
            // Leaving wasps are not clamped, so they can fly out of the bound. The step is applied
            // once per call, whatever ms is.
            o.x += velocities[i].x;
            o.y += velocities[i].y;
        }
    }
    cObject::Animate(ms);
}

bool cWaspFlock::Tick(int ms) {
    cBonus::Tick(ms);
    // The flock dies when the fade reports its end, so the wasps are gone from view by then.
    if (fade.Update(ms) && !IsDead()) {
        Kill();
    }
    return IsDead();
}

bool cWaspFlock::Disappear() {
    fade.Set(kLeaveMs, 255.0f, 0.0f);
    fade.Restart();
    for (int i = 0; i < kMaxWasps; ++i) {
        const sPointF o = offsets[i];
        // Dividing by the length gives each wasp the same speed straight away from the centre: an
        // offset of (3, 4) has length 5 and yields (1.2, 1.6). A wasp exactly at the centre has no
        // direction and stays there, which also avoids dividing by zero.
        const float length = std::sqrt(o.x * o.x + o.y * o.y);
        velocities[i] = length > 0.0f
                            ? sPointF{o.x / length * kLeaveSpeed, o.y / length * kLeaveSpeed}
                            : sPointF{0.0f, 0.0f};
    }
    return true;
}

void cWaspFlock::Draw(const sObjectDrawContext *ctx) {
    if (ctx == nullptr || ctx->valid == 0) {
        return;
    }
    const bool buzzing = fade.timer.IsStopped();
    const int alpha = buzzing ? 255 : mathRoundToInt(fade.current);
    // One player serves the whole flock, so the wasps all show the same frame.
    const sAnimInstance &wasp = GetAnimPlayer(0);
    const sPoint at = GetPositionInt();
    // The outline is dropped once the flock is leaving, even if it is still hovered.
    const bool outlined = buzzing && IsHoveredOrHighlighted();
    for (int i = 0; i < ShownWasps(); ++i) {
        const sPoint p{mathTruncToInt(float(at.x) + offsets[i].x) + ctx->offsetX,
                       mathTruncToInt(float(at.y) + offsets[i].y) + ctx->offsetY};
        wasp.DrawScaled(p, alpha, 1.0f);
        if (outlined) {
            wasp.DrawEx(p, outlineState, outlineState.mask, outlineColor.argb, -1, 1.0f, 1.0f);
        }
    }
    DrawSign(at + sPoint{ctx->offsetX, ctx->offsetY});
}

} // namespace Map

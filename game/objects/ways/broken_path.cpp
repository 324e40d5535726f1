/*
 * Holds a piece of road broken or mended and takes it from the first state to the second once.
 * Slot 0 is the mended picture and slot 1 the broken one. OnStartOperation places the order,
 * OnWorkerArrived starts the fade timer when the work begins, Animate lowers alpha at each round
 * of it, and Tick calls ApplyRepair when the operation is finished. GetHeightAt does not depend on
 * that state and works from the bounds, angles and height alone.
 */
#include "game/objects/ways/broken_path.h"

#include <cmath>

#include "engine/data/ini_file.h"
#include "engine/gfx/draw_batch.h"
#include "game/level/person.h"
#include "game/level/record_io.h"
#include "game/objects/ways/ways_common.h"

namespace Map {

using namespace ways;

namespace {

// Three quarters of a turn in radians, 3 * pi / 2, added to the slope angle of a flipped road.
constexpr float kQuarterTurns3 = 4.712389f;
constexpr int kDebugCurvePoints = 30;

uint32_t AlphaColor(int alpha) {
    const uint32_t a = alpha < 0 ? 0u : (alpha > 255 ? 255u : uint32_t(alpha));
    // Copies the clamped alpha into all four bytes, so colour and alpha fade together: 128 gives
    // 0x80808080.
    return a * 0x01010101u;
}

} // namespace

cBrokenPathPatch::cBrokenPathPatch() {
    fadeTimer.flags = sTimer::kStopped;
}

bool cBrokenPathPatch::ReadBin(cBinaryStream &stream) {
    if (!cSubjectObject::ReadBin(stream)) {
        return false;
    }
    // The first flags are stored as ints and the last two as bytes; WriteBin must keep the same
    // widths and order.
    isBroken = stream.ReadInt() != 0;
    isHidden = stream.ReadInt() != 0;
    SetHidden(isHidden);
    isDrawAfterRepair = stream.ReadInt() != 0;
    angle = stream.ReadFloat();
    imageAngle = stream.ReadFloat();
    heightMax = stream.ReadInt();
    isConvex = stream.ReadInt() != 0;
    isFlipY = stream.ReadByte() != 0;
    canBeBroken = stream.ReadByte() != 0;
    LoadOwnSounds(repairSounds, subType.c_str(), kSubjectSoundsIni);
    return true;
}

bool cBrokenPathPatch::ReadIni(sFilePath file, const char *section) {
    if (!cSubjectObject::ReadIni(file, section)) {
        return false;
    }
    isBroken = iniGetInt(file, section, "isBroken", 0) != 0;
    isHidden = iniGetInt(file, section, "isHidden", 0) != 0;
    SetHidden(isHidden);
    isDrawAfterRepair = iniGetInt(file, section, "isDrawAfterRepair", 0) != 0;
    angle = iniGetFloat(file, section, "angle", 0.0f);
    imageAngle = iniGetFloat(file, section, "imageAngle", 0.0f);
    heightMax = iniGetInt(file, section, "heightMax", 0);
    // A missing key gives a concave patch, although the field starts as true.
    isConvex = iniGetInt(file, section, "isConvex", 0) != 0;
    isFlipY = iniGetInt(file, section, "isFlipY", 0) != 0;
    canBeBroken = iniGetInt(file, section, "canBeBroken", 0) != 0;
    LoadOwnSounds(repairSounds, subType.c_str(), kSubjectSoundsIni);
    return true;
}

void cBrokenPathPatch::WriteBin(cBinaryStream &stream) const {
    cSubjectObject::WriteBin(stream);
    stream.WriteInt(isBroken ? 1 : 0);
    stream.WriteInt(isHidden ? 1 : 0);
    stream.WriteInt(isDrawAfterRepair ? 1 : 0);
    stream.WriteFloat(angle);
    stream.WriteFloat(imageAngle);
    stream.WriteInt(heightMax);
    stream.WriteInt(isConvex ? 1 : 0);
    stream.WriteByte(isFlipY ? 1 : 0);
    stream.WriteByte(canBeBroken ? 1 : 0);
}

void cBrokenPathPatch::WriteIni(sFilePath file, const char *section) const {
    cSubjectObject::WriteIni(file, section);
    const IniWriter w{file, section};
    w.Int("isBroken", isBroken ? 1 : 0);
    w.Int("isHidden", isHidden ? 1 : 0);
    w.Int("isDrawAfterRepair", isDrawAfterRepair ? 1 : 0);
    w.Float("angle", angle);
    w.Float("imageAngle", imageAngle);
    w.Int("heightMax", heightMax);
    w.Int("isConvex", isConvex ? 1 : 0);
    w.Int("isFlipY", isFlipY ? 1 : 0);
    w.Int("canBeBroken", canBeBroken ? 1 : 0);
}

float cBrokenPathPatch::GetHeightAt(sPoint point) {
    if (heightMax == 0 || boundXS == 0) {
        // A road of no length has no curve (and would divide by zero).
        return 0.0f;
    }
    float c = imageAngle + angle;
    if (isFlipX) {
        c += kQuarterTurns3;
    }
    // boundXS is taken as half the length: a and b are the ends, that far to each side of the
    // centre. The sine is subtracted going to b because y grows downwards.
    const float m = float(boundXS);
    const float cx = x + float(boundX);
    const float cy = y + float(boundY);
    const float ax = cx - m * std::cos(c);
    const float ay = cy + m * std::sin(c);
    const float bx = cx + m * std::cos(c);
    const float by = cy - m * std::sin(c);
    const float ux = bx - ax;
    const float uy = by - ay;
    const float length2 = ux * ux + uy * uy;
    if (length2 == 0.0f) {
        return 0.0f;
    }
    // The point is projected on the line from a to b, so t is 0 at a and 1 at b, and a walker
    // beside the line gets the height of the nearest place on it.
    const float t = ((float(point.x) - ax) * ux + (float(point.y) - ay) * uy) / length2;
    // A parabola that is 0 at both ends: with heightMax 40 it gives 15 at t = 0.25 and 20 in the
    // middle.
    const float h = float(heightMax) * 2.0f * t * (1.0f - t);
    return isConvex ? h : -h;
}

void cBrokenPathPatch::Animate(int ms) {
    if (fadeTimer.Update(ms)) {
        // At most one step is taken per call. Seven steps of 36 bring alpha from 255 down to 3,
        // and ApplyRepair replaces what is left of the broken picture.
        alpha -= fadeStep;
        fadeTimer.Restart();
    }
    cSubjectObject::Animate(ms);
}

bool cBrokenPathPatch::Tick(int ms) {
    cSubjectObject::Tick(ms);
    // ApplyRepair clears isBroken, so a state that stays kOpFinished does not repair twice.
    if (isBroken && operation.state == kOpFinished) {
        ApplyRepair(true);
    }
    UpdateObjectSoundScript(repairSounds, ms);
    // The base result is not used; asking IsDead here also covers a Kill made by ApplyRepair in
    // this tick.
    return IsDead();
}

void cBrokenPathPatch::ApplyRepair(bool announce) {
    SetAnimation(0, false);
    if (announce) {
        PostWayCleared(*this);
    }
    if (IsObstacle()) {
        SetObstacle(false);
    }
    OpenFogArea(0, 0, true);
    fadeTimer.Stop();
    // The mended picture is current from here and needs full alpha, not what the fade left for the
    // broken one.
    alpha = 255;
    if (!isDrawAfterRepair) {
        Kill();
    }
    SetFlag(kObjClickable, false);
    isBroken = false;
    SetDisabled(true);
}

void cBrokenPathPatch::ApplyFlipY() {
    for (int i = 0; i < kObjectAnimSlots; ++i) {
        sAnimInstance &player = GetAnimPlayer(i);
        player.flags =
            isFlipY ? uint8_t(player.flags | kAnimFlipY) : uint8_t(player.flags & ~kAnimFlipY);
    }
}

void cBrokenPathPatch::OnLoaded() {
    cSubjectObject::OnLoaded();
    // OnStartOperation gives this pose to the workers, so a record with any other value falls back
    // to repairing.
    if (personVisibleState != kActPutOutFire && personVisibleState != kActRepair) {
        personVisibleState = kActRepair;
    }
    SetAnimation(isBroken ? 1 : 0, false);
    // Leaves a patch loaded as mended in the same disabled state as one repaired during play.
    if (!isBroken) {
        SetDisabled(true);
    }
    ApplyFlipY();
}

void cBrokenPathPatch::DrawTurned(const sObjectDrawContext *ctx) {
    const sPointF centre{float(mathRoundToInt(x) + ctx->offsetX),
                         float(mathRoundToInt(y) + ctx->offsetY)};
    const float sx = objectScale * ctx->scaleX;
    const float sy = objectScale * ctx->scaleY;
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    auto draw = [&](int slot, const sDrawState *state, uint32_t colour) {
        // A copy is drawn, so the flip flag does not stick to the player.
        sAnimInstance drawn = GetAnimPlayer(slot);
        if (isFlipX) {
            drawn.flags |= kAnimFlipX;
        }
        const sPoint off = GetAnimOffset(slot);
        // The slot's offset turns with the picture: at a quarter turn an offset of 10, 0 becomes
        // 0, 10.
        const sPoint at{mathRoundToInt(centre.x + float(off.x) * c - float(off.y) * s),
                        mathRoundToInt(centre.y + float(off.x) * s + float(off.y) * c)};
        drawn.DrawRotatedColored(at, state, angle, colour, 0, sx, sy);
    };
    // The mended picture goes under the broken one with the rest of the alpha: after two steps 72
    // below and 183 above.
    if (isBroken && isDrawAfterRepair && alpha < 255) {
        draw(0, nullptr, AlphaColor(255 - alpha));
    }
    draw(currentAnimation, nullptr, AlphaColor(alpha));
    if (alpha == 255 && IsHoveredOrHighlighted()) {
        draw(currentAnimation, &outlineState, outlineColor.argb);
    }
    DrawSign(sPoint{mathRoundToInt(centre.x), mathRoundToInt(centre.y)});
}

void cBrokenPathPatch::Draw(const sObjectDrawContext *ctx) {
    if (ctx == nullptr || ctx->valid == 0) {
        return;
    }
    if (angle != 0.0f) {
        DrawTurned(ctx);
        return;
    }
    // Meant for a patch loaded unbroken; one repaired during play has been killed by ApplyRepair.
    if (!isBroken && !isDrawAfterRepair) {
        return;
    }
    sObjectDrawContext faded = *ctx;
    if (isBroken && isDrawAfterRepair && alpha < 255) {
        faded.alpha = 255 - alpha;
        // The base Draw works on the current picture, so the mended slot is put in for one call,
        // then set back to 1, the slot of a broken patch.
        currentAnimation = 0;
        cSubjectObject::Draw(&faded);
        currentAnimation = 1;
    }
    faded.alpha = alpha;
    cSubjectObject::Draw(&faded);
}

void cBrokenPathPatch::DrawDebug(const sObjectDrawContext *ctx) {
    cObject::DrawDebug(ctx);
    if (ctx == nullptr || ctx->valid == 0 || !(debugFlags & kObjDebugBound) || heightMax <= 0) {
        return;
    }
    constexpr uint32_t kBlue = 0xff0000ffu;
    const float px = float(mathRoundToInt(x) + ctx->offsetX);
    const float py = float(mathRoundToInt(y) + ctx->offsetY);
    grDrawLine(px, py, px, isConvex ? py - float(heightMax) : py + float(heightMax), kBlue);
    float c = imageAngle + angle;
    if (isFlipX) {
        c += kQuarterTurns3;
    }
    const float m = float(boundXS);
    const float ax = x + float(boundX) - m * std::cos(c);
    const float ay = y + float(boundY) + m * std::sin(c);
    for (int i = 0; i < kDebugCurvePoints; ++i) {
        // t runs from 0 to 29/30. GetHeightAt takes map coordinates, so the context offset is
        // added only for drawing, and a lift is subtracted because up is towards smaller y.
        const float t = float(i) / float(kDebugCurvePoints);
        const sPoint on{mathRoundToInt(ax + 2.0f * m * std::cos(c) * t),
                        mathRoundToInt(ay - 2.0f * m * std::sin(c) * t)};
        const float qx = float(on.x + ctx->offsetX);
        const float qy = float(on.y + ctx->offsetY) - GetHeightAt(on);
        grFillRect(qx - 2.0f, qy - 2.0f, qx + 2.0f, qy + 2.0f, kBlue);
    }
}

bool cBrokenPathPatch::OnMouseEnter(sPoint point) {
    return isBroken && cSubjectObject::OnMouseEnter(point);
}

bool cBrokenPathPatch::GetOperationOffer(sResourceAmounts *, sResourceAmounts *cost) {
    if (!isBroken) {
        return true;
    }
    return OfferCost(*this, cost, kOpTypeRepair);
}

const char *cBrokenPathPatch::GetStateHint() {
    return isBroken ? "#OBJECT_HINT_BROKEN" : nullptr;
}

const char *cBrokenPathPatch::GetHint() {
    return operation.state == kOpWorking ? "#OBJECT_HINT_REPAIR" : nullptr;
}

bool cBrokenPathPatch::OnWorkerArrived(int workerId) {
    if (!cSubjectObject::OnWorkerArrived(workerId)) {
        return false;
    }
    // A worker may be accepted while others are still on the way; the fade waits until the
    // operation has started.
    if (operation.state != kOpStarted) {
        return true;
    }
    const int repairTime = operation.duration;
    // A repair time of 7000 gives a step every 1000, so the seven steps spread over the whole
    // repair.
    fadeTimer.period = repairTime / kFadeSteps;
    fadeTimer.Restart();
    fadeStep = kFadeStep;
    StartObjectSound(0, repairSounds, mathTruncToInt(x), repairTime);
    return true;
}

int cBrokenPathPatch::OnStartOperation(bool byPlayer) {
    const int check = CheckOrderStart(*this, byPlayer, kOpTypeRepair);
    if (check != -1) {
        return check;
    }
    operation.SetKinds(kActMove, personVisibleState, kActMove);
    StartOperation(kOpTypeRepair);
    return kStartAccept;
}

} // namespace Map

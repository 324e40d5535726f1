/*
 * Moves three vehicles through their state machines: a ship that appears once and departs, and a
 * cargo ship and a cargo balloon that come for up to three loads. For the cargo pair, event 36
 * calls Arrive, which looks up the landing object by name, sets the cost of the next load and
 * starts the trip. Tick carries the vehicle in and enables it for workers, and OnOperationComplete
 * counts the load and sends it away. Once it is gone, StartWait times the next Arrive while loads
 * remain. loadsDone ties these steps together, as it picks the cost, the balloon's landing place
 * and the end of the cycle.
 */
#include "game/objects/fire/vehicles.h"

#include <cmath>

#include "engine/data/ini_file.h"
#include "engine/gfx/draw_batch.h"
#include "engine/gfx/sprite_base.h"
#include "engine/util/math.h"
#include "game/core/name_hash.h"
#include "game/level/level_context.h"
#include "game/level/object_manager.h"
#include "game/level/object_queries.h"
#include "game/level/person.h"
#include "game/level/record_io.h"
#include "game/objects/fire/fire_common.h"

namespace Map {

using namespace fireparts;

namespace {

constexpr int kSwayMs = 2000;
constexpr float kSwayTurn = 6.28f;
// 0.00314 per millisecond over 2000 ms gives 6.28, about one full turn of the sine, so the sway
// joins up smoothly when it restarts.
constexpr float kSwayStep = 0.00314f;
// 125 pixels of descent at one pixel per 25 ms tick: 125 * 25 = 3125. It must follow kDescent and
// kTickMs if either changes.
constexpr int kDescentMs = 3125;
constexpr const char *kMooredSound = "CargoShipMoored";

// Null when there is no object manager or no object of that name; both Arrive methods then leave
// the transport as it was.
cObject *FindNamed(const char *name) {
    const cObjectManager *registry = GetObjectManager();
    return registry != nullptr ? registry->FindByNameHash(int32_t(HashString(name))) : nullptr;
}

} // namespace

// ---------------------------------------------------------------------------
// Departing vehicle
// ---------------------------------------------------------------------------

cShip::cShip() = default;

bool cShip::ReadBin(cBinaryStream &s) {
    if (!cObject::ReadBin(s)) {
        return false;
    }
    // Same order as WriteBin: the two target ints, then the speed.
    targetX = s.ReadInt();
    targetY = s.ReadInt();
    speed = s.ReadFloat();
    return true;
}

bool cShip::ReadIni(sFilePath file, const char *section) {
    if (!cObject::ReadIni(file, section)) {
        return false;
    }
    targetX = iniGetInt(file, section, "targetX", 0);
    targetY = iniGetInt(file, section, "targetY", 0);
    speed = iniGetFloat(file, section, "speed", 0.0f);
    return true;
}

void cShip::WriteBin(cBinaryStream &s) const {
    cObject::WriteBin(s);
    s.WriteInt(targetX);
    s.WriteInt(targetY);
    s.WriteFloat(speed);
}

void cShip::WriteIni(sFilePath file, const char *section) const {
    cObject::WriteIni(file, section);
    const IniWriter w{file, section};
    w.Int("targetX", targetX);
    w.Int("targetY", targetY);
    w.Float("speed", speed);
}

void cShip::OnEvent(const sEventData *event) {
    cObject::OnEvent(event);
    // Event 30 is passed on as 55 only when its value0 is not zero.
    if (event->id == 30 && event->value0 != 0) {
        PostEvent(sEventData(55));
    } else if (event->id == 95) {
        Appear();
    }
}

void cShip::OnLoaded() {
    cObject::OnLoaded();
    // A speed of zero in the record means the default, 2.5 pixels per tick.
    if (speed == 0.0f) {
        speed = kDefaultSpeed;
    }
    const float dx = float(targetX - mathRoundToInt(x));
    const float dy = float(targetY - mathRoundToInt(y));
    const float length = std::sqrt(dx * dx + dy * dy);
    // Unit vector towards the target: an offset of (300, 400) has length 500 and gives (0.6, 0.8).
    // When the target equals the start the direction stays zero, which avoids dividing by zero,
    // and the ship will not move.
    direction = length > 0.0f ? sPointF{dx / length, dy / length} : sPointF{0.0f, 0.0f};
    SetHidden(true);
}

void cShip::Appear() {
    SetHidden(false);
    SetAnimation(0, false);
    // The timer takes the period of slot 0's own animation, so Tick moves on when that animation
    // has played once.
    RestartOnce(animTimer, GetAnimPlayer(0).timer.period);
    state = kAppearing;
}

void cShip::Depart() {
    state = kDeparting;
    SetAnimation(2, false);
    PostEvent(sEventData(56));
}

// Runs Tick as well, so a departure keeps going after the level is over.
void cShip::UpdateLevelOver(int ms) {
    Animate(ms);
    Tick(ms);
}

bool cShip::Tick(int ms) {
    switch (state) {
    case kAppearing:
        if (animTimer.Update(ms)) {
            // Slot 1 is optional: without a sprite there the boarding state is skipped and the
            // ship departs at once.
            if (HasSprite(GetAnimPlayer(1))) {
                SetAnimation(1, false);
                RestartOnce(animTimer, GetAnimPlayer(1).timer.period);
                state = kBoarding;
            } else {
                Depart();
            }
        }
        break;
    case kBoarding:
        if (animTimer.Update(ms)) {
            Depart();
        }
        break;
    case kDeparting:
        // Speed counts pixels per call and ignores ms: 2.5 along (0.6, 0.8) moves 1.5 right and 2
        // down each tick. The target only sets the direction; nothing stops the ship there.
        SetPosition(sPointF{x + speed * direction.x, y + speed * direction.y});
        break;
    default:
        break;
    }
    return false;
}

void cShip::DrawDebug(const sObjectDrawContext *ctx) {
    cObject::DrawDebug(ctx);
    if (ctx == nullptr || ctx->valid == 0 || !(debugFlags & kObjDebugBound)) {
        return;
    }
    constexpr uint32_t kBlue = 0xFF0000FFu;
    const float tx = float(targetX + ctx->offsetX);
    const float ty = float(targetY + ctx->offsetY);
    // A small square marks the target and a line joins it to the ship, both shifted by the
    // context's offset.
    grFillRect(tx - 2.0f, ty - 2.0f, tx + 2.0f, ty + 2.0f, kBlue);
    grDrawLine(float(mathRoundToInt(x) + ctx->offsetX), float(mathRoundToInt(y) + ctx->offsetY), tx,
               ty, kBlue);
}

// ---------------------------------------------------------------------------
// Cargo transports
// ---------------------------------------------------------------------------

bool cCargoTransport::ReadBin(cBinaryStream &s) {
    if (!cSubjectObject::ReadBin(s)) {
        return false;
    }
    // The stage costs come before waitPeriod, matching WriteBin; the order is part of the format.
    ReadStageCostsBin(loadCosts, s);
    waitPeriod = s.ReadInt();
    return true;
}

bool cCargoTransport::ReadIni(sFilePath file, const char *section) {
    if (!cSubjectObject::ReadIni(file, section)) {
        return false;
    }
    ReadStageCostsIni(loadCosts, file, section);
    waitPeriod = iniGetInt(file, section, "waitPeriod", 0);
    return true;
}

void cCargoTransport::WriteBin(cBinaryStream &s) const {
    cSubjectObject::WriteBin(s);
    WriteStageCostsBin(loadCosts, s);
    s.WriteInt(waitPeriod);
}

void cCargoTransport::WriteIni(sFilePath file, const char *section) const {
    cSubjectObject::WriteIni(file, section);
    WriteStageCostsIni(loadCosts, file, section);
    const IniWriter w{file, section};
    w.Int("waitPeriod", waitPeriod);
}

void cCargoTransport::SubscribeEvents(cEventDispatcher *hub) {
    cSubjectObject::SubscribeEvents(hub);
    if (hub != nullptr) {
        // Event 36 is what sets the first trip going, so without this subscription the transport
        // would stay hidden.
        hub->Subscribe(36, this);
    }
}

void cCargoTransport::OnEvent(const sEventData *event) {
    cSubjectObject::OnEvent(event);
    if (event->id == 36) {
        Arrive();
    }
}

void cCargoTransport::OnLoaded() {
    cObject::OnLoaded();
    SetHidden(true);
    // Stays disabled even after Arrive shows it; the derived Tick enables it only when it has
    // moored or landed.
    SetDisabled(true);
}

bool cCargoTransport::GetOperationOffer(sResourceAmounts *, sResourceAmounts *cost) {
    return OfferOperationCost(*this, kLoadType, cost);
}

int cCargoTransport::OnStartOperation(bool byPlayer) {
    // No work action: the worker goes into the transport while it loads.
    return StartPaidOperation(*this, byPlayer, kLoadType,
                              CarryActionFor(GetOperationCostRecord(params, kLoadType)), kActHidden,
                              kActMove);
}

// Call it after loadsDone has been raised: value0 becomes 1 when the count reaches 3, which marks
// the last load. The tag carries the transport's name only if asked for.
void cCargoTransport::PostLoaded(int eventId, bool withName) {
    sEventData e = EventAtObject(*this, eventId);
    if (withName) {
        e.tag = nameHash;
    }
    e.value0 = loadsDone >= kLoads ? 1 : 0;
    PostEvent(e);
}

void cCargoTransport::StartWait() {
    // After the third load no wait is started, so the transport does not come back by itself.
    if (loadsDone < kLoads) {
        RestartOnce(waitTimer, waitPeriod);
    }
}

// ---------------------------------------------------------------------------
// Cargo ship
// ---------------------------------------------------------------------------

cCargoShip::cCargoShip() = default;

// A straight path of two points at 0.08 pixels per ms, so 800 pixels take 10 seconds.
void cCargoShip::Sail(sPoint from, sPoint to) {
    tPointPath path;
    path.PushBack(from);
    path.PushBack(to);
    walker.SetPath(path, kSpeed);
}

void cCargoShip::StartAnimTimer(int slot) {
    sAnimInstance &player = GetAnimPlayer(slot);
    // Clears a pause left on this slot from an earlier visit, since the same slots play again for
    // every load. animTimer then runs for one period of the slot, which is how Tick knows that the
    // animation is over.
    player.timer.flags &= uint8_t(~sTimer::kPaused);
    SetAnimation(slot, false);
    RestartOnce(animTimer, player.timer.period);
}

void cCargoShip::Arrive() {
    const cObject *moorage = FindNamed("CargoShipMoorage");
    if (moorage == nullptr) {
        return;
    }
    // loadsDone is the index of the load now being fetched: 0 on the first trip, 2 on the third.
    ApplyStageCost(loadsDone, loadCosts, kLoadType, params);
    const sPoint dock = moorage->GetPositionInt();
    const sPoint support = moorage->GetSupportPoint(0);
    // Kept as a member because the trip out returns to the same point.
    seaPoint = sPoint{kSeaX, dock.y + 50};
    // Placed at sea while still hidden, so it is not seen at its old position for a moment.
    MoveObjectWithChildren(sPointF{float(seaPoint.x), float(seaPoint.y)}, this);
    Sail(seaPoint, sPoint{dock.x + support.x, dock.y + support.y});
    SetAnimation(0, false);
    SetHidden(false);
    state = kSailingIn;
}

bool cCargoShip::Tick(int ms) {
    switch (state) {
    case kWaiting:
        if (waitTimer.Update(ms)) {
            Arrive();
        }
        break;
    case kSailingIn:
    case kSailingOut: {
        walker.Advance(ms);
        float px = x;
        float py = y;
        // px and py start from the present position, and the children are moved along with the
        // ship. The state changes only once the walker reports the end of the path.
        walker.GetPosition(&px, &py);
        MoveObjectWithChildren(sPointF{px, py}, this);
        if (walker.finished == 0) {
            break;
        }
        if (state == kSailingIn) {
            StartAnimTimer(1);
            state = kArriving;
        } else {
            StartWait();
            state = kWaiting;
        }
        break;
    }
    case kArriving:
        if (animTimer.Update(ms)) {
            // From here on workers can be sent. The hint is shown and set to stay when the mouse
            // leaves, and the arrival animation is held on its last frame while the ship is
            // moored.
            SetDisabled(false);
            ShowHintChild(*this, true);
            hideHintOnLeave = false;
            GetAnimPlayer(currentAnimation).FreezeOnLastFrame();
            PlayLevelSound(kMooredSound, mathTruncToInt(x), 1.0f);
            state = kMoored;
            PostEvent(EventAtObject(*this, 69));
        }
        break;
    case kLeaving:
        if (animTimer.Update(ms)) {
            // The trip out starts only after the leaving animation has ended, from wherever the
            // ship lies back to seaPoint.
            Sail(GetPositionInt(), seaPoint);
            SetAnimation(3, false);
            state = kSailingOut;
        }
        break;
    default:
        break;
    }
    return cSubjectObject::Tick(ms);
}

bool cCargoShip::ShowsGainInInfo() {
    // While moored, the gain shows only as long as the timer started by a click is running. In the
    // other states it is always shown.
    return state == kMoored ? !clickInfoTimer.IsStopped() : true;
}

void cCargoShip::ShowClickInfo(bool show) {
    cSubjectObject::ShowClickInfo(show);
    // The click opens a window of 2000 ms. While that window is open ShowsGainInInfo is true, so
    // another click does not restart the timer here.
    if (show && !ShowsGainInInfo()) {
        clickInfoTimer.period = 2000;
        clickInfoTimer.Restart();
    }
}

void cCargoShip::OnMouseLeave() {
    if (state != kMoored) {
        cSubjectObject::OnMouseLeave();
        return;
    }
    // While moored only the focus marker is hidden and the base handler is skipped, so that the
    // hint stays up.
    if (cObject *marker = FindChild("focusMarker")) {
        marker->SetHidden(true);
    }
}

bool cCargoShip::GetOperationOffer(sResourceAmounts *gain, sResourceAmounts *cost) {
    // Nothing is offered while the ship is sailing, arriving or leaving.
    if (state != kMoored) {
        return false;
    }
    return cCargoTransport::GetOperationOffer(gain, cost);
}

int cCargoShip::OnStartOperation(bool byPlayer) {
    const int r = cCargoTransport::OnStartOperation(byPlayer);
    // Once the order is accepted the hint has served its purpose, so it is hidden if the mouse is
    // still over the ship.
    if (r == kStartAccept && IsHovered()) {
        ShowHintChild(*this, false);
    }
    return r;
}

bool cCargoShip::OnOperationComplete() {
    // Must be tested before SetDisabled(true) below, or the condition could not hold.
    if (IsHovered() && !IsDisabled()) {
        ShowHintChild(*this, true);
    }
    // Counted before the cost is set and before PostLoaded, so the cost index already points past
    // the finished load and event 70 carries value0 = 1 on the third.
    loadsDone += 1;
    ApplyStageCost(loadsDone, loadCosts, kLoadType, params);
    SetDisabled(true);
    StartAnimTimer(2);
    PlayLevelSound(kMooredSound, mathTruncToInt(x), 1.0f);
    state = kLeaving;
    PostLoaded(70, true);
    return true;
}

// ---------------------------------------------------------------------------
// Cargo balloon
// ---------------------------------------------------------------------------

cCargoBaloon::cCargoBaloon() {
    sway.timer.flags = sTimer::kStopped;
}

int cCargoBaloon::HalfWidth() const {
    const sAnimInstance &player = GetAnimPlayer(0);
    // Integer half of the sprite's width, or 0 without a sprite. It puts the start and end points
    // far enough right to hide the whole balloon, if its position is its centre.
    return player.sprite != nullptr ? player.sprite->width / 2 : 0;
}

void cCargoBaloon::OnLoaded() {
    // The shared part hides and disables the balloon; the sway starts at once and keeps running
    // even while it is hidden.
    cCargoTransport::OnLoaded();
    layer = 1;
    swayAmplitude = kSwayAmplitude;
    sway.Set(kSwayMs, 0.0f, kSwayTurn);
    sway.step = kSwayStep;
    RestartOnce(sway.timer, kSwayMs);
    sway.current = sway.from;
}

void cCargoBaloon::Arrive() {
    gFixedStr<32> name;
    // Names count from 1 while loadsDone counts from 0, so the first trip looks for
    // "BaloonLanding1".
    name.Format("BaloonLanding%d", loadsDone + 1);
    const cObject *landing = FindNamed(name.c_str());
    if (landing == nullptr) {
        return;
    }
    // Only the id is kept; Tick looks the landing object up again at touchdown and does not rely
    // on an old pointer.
    landingId = landing->id;
    ApplyStageCost(loadsDone, loadCosts, kLoadType, params);
    const sPoint at = landing->GetPositionInt();
    MoveObjectWithChildren(sPointF{float(HalfWidth() + kScreenRight), float(at.y - kDescent)},
                           this);
    velocity = sPointF{-1.0f, 0.0f};
    // The balloon covers one pixel per 25 ms tick, so the flight time is the distance times 25.
    // With a half width of 40 it starts at x = 1064, and a landing at 600 takes 464 * 25 = 11600
    // ms. It has to be computed after the move above, which sets x.
    RestartOnce(moveTimer, mathRoundToInt(std::fabs(float(at.x) - x) * float(kTickMs)));
    SetHidden(false);
    state = kFlyingIn;
}

void cCargoBaloon::UpdateLevelOver(int ms) {
    Animate(ms);
    Tick(ms);
}

bool cCargoBaloon::Tick(int ms) {
    if (sway.Update(ms)) {
        sway.Restart();
    }
    // Moves by a fixed amount per call, while moveTimer counts milliseconds; the two agree for
    // ticks of 25 ms at speed 1. Changing speed or the tick length shifts the point where each leg
    // ends.
    MoveObjectWithChildren(sPointF{x + velocity.x * speed, y + velocity.y * speed}, this);
    if (moveTimer.Update(ms)) {
        switch (state) {
        case kFlyingIn:
            velocity = sPointF{0.0f, 1.0f};
            RestartOnce(moveTimer, kDescentMs);
            state = kLanding;
            break;
        // Touchdown: workers get the support points of the landing place, and the balloon is
        // enabled. The state stays kLanding on the ground until OnOperationComplete sets kRising.
        case kLanding: {
            velocity = sPointF{0.0f, 0.0f};
            const cObjectManager *registry = GetObjectManager();
            CopySupportPoints(this, registry != nullptr ? registry->FindById(landingId) : nullptr);
            layer = 0;
            GetAnimPlayer(currentAnimation).Stop();
            SetDisabled(false);
            ShowHintChild(*this, true);
            hideHintOnLeave = false;
            break;
        }
        case kRising:
            velocity = sPointF{1.0f, 0.0f};
            // The way out ends at the x where the way in began, so its time is found from the same
            // edge point.
            RestartOnce(moveTimer,
                        mathRoundToInt(std::fabs(x - float(HalfWidth() + kScreenRight)) * kTickMs));
            state = kFlyingOut;
            break;
        case kFlyingOut:
            velocity = sPointF{0.0f, 0.0f};
            SetHidden(true);
            StartWait();
            state = kWaiting;
            break;
        default:
            break;
        }
    }
    if (waitTimer.Update(ms)) {
        Arrive();
    }
    return cSubjectObject::Tick(ms);
}

void cCargoBaloon::Draw(const sObjectDrawContext *ctx) {
    if (state != kFlyingIn && state != kFlyingOut) {
        cSubjectObject::Draw(ctx);
        return;
    }
    // The sway shifts y only for the drawing and puts it back, so movement and landing are not
    // affected. With y = 300 and the sine at its peak it draws at 303. Only the level flights
    // sway; descent, ground and ascent are drawn at the true position.
    const float keep = y;
    y += float(mathRoundToInt(std::sin(sway.current) * swayAmplitude));
    cSubjectObject::Draw(ctx);
    y = keep;
}

bool cCargoBaloon::OnOperationComplete() {
    if (IsHovered() && !IsDisabled()) {
        ShowHintChild(*this, true);
    }
    // Restarts from the first frame the animation that touchdown stopped.
    GetAnimPlayer(currentAnimation).Start(0);
    SetDisabled(true);
    velocity = sPointF{0.0f, -1.0f};
    // The ascent lasts as long as the descent, so it gains the same 125 pixels and leaves at the
    // height it came in.
    RestartOnce(moveTimer, kDescentMs);
    loadsDone += 1;
    layer = 1;
    state = kRising;
    PostLoaded(61, false);
    return true;
}

} // namespace Map

/*
 * Moves two kinds of caravan along fixed routes when level events tell them to. On loading, each
 * subscribes to its start event and turns the sender names into hashes; OnEvent then compares
 * those with the event's tag. Walking happens in Tick, where a leg carries a position in a
 * straight line and reports its arrival. cCaravan is a state machine with one position, a pause
 * and a jump between way points. cCaravan2 keeps three positions of its own, moves them from
 * support point to support point and draws them with two shared animation players. Both report the
 * end of the route with the same event.
 */
#include "game/objects/scenery/caravans.h"

#include "engine/data/error_log.h"
#include "engine/data/ini_file.h"
#include "engine/gfx/draw_batch.h"
#include "game/core/name_hash.h"
#include "game/core/test_switches.h"
#include "game/level/record_io.h"

namespace Map {

namespace {

constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kBlue = 0xFF0000FFu;

// An empty name gives 0 and not a hash of empty text, so it matches events whose tag is 0.
int32_t SenderHash(const gFixedStr<100> &name) {
    return name.Empty() ? 0 : int32_t(HashString(name.c_str()));
}

// Joins the start event's list; an id the hub does not have is refused with
// a message, so the object never moves.
void SubscribeStartEvent(const cObject &object, int startEvent) {
    if (startEvent < 0 || startEvent >= kEventIdCount) {
        errLog("Map: caravan \"%s\" has the start event %d, which does not exist\n",
               object.name.c_str(), startEvent);
        return;
    }
    // Without a dispatcher nothing is subscribed and nothing is logged. The cast is needed because
    // the list takes a pointer it may change; the callers pass themselves from a non-const method,
    // so no truly const object is altered.
    if (g_eventDispatcher != nullptr) {
        g_eventDispatcher->Subscribe(startEvent, const_cast<cObject *>(&object));
    }
}

void PostDone(const cObject &object) {
    sEventData e(kCaravanDoneEvent);
    e.objectId = object.id;
    // The tag carries the caravan's own name hash, in the field where OnEvent looks for a sender.
    e.tag = object.nameHash;
    e.x = mathTruncToInt(object.x);
    e.y = mathTruncToInt(object.y);
    e.value0 = 1;
    PostEvent(e);
}

// Either the object's own debug flag or the global switch is enough.
bool ShowsSupport(const cObject &object) {
    return (object.debugFlags & kObjDebugSupport) != 0 ||
           GetTestSwitch(Game_Map_Show_Object_Support_Point) != 0;
}

sPointF ToFloat(sPoint p) {
    return sPointF{float(p.x), float(p.y)};
}

} // namespace

// The length is cut to whole pixels, and the direction is divided by that same length, so covering
// it still ends on the target. From (0,0) to (10,10) the distance 14.14 becomes 14 and the
// direction about 0.714 on each axis; 14 steps of that make 10.
void sCaravanLeg::Start(sPointF from, sPointF to) {
    const sPointF d{to.x - from.x, to.y - from.y};
    travelled = 0.0f;
    length = float(mathTruncToInt(mathDistanceF(from, to)));
    // Avoids dividing by zero. When both ends are the same point, d is zero, so the direction is
    // too, and the first Advance already reports arrival.
    const float factor = length == 0.0f ? 1.0f / 0.0001f : 1.0f / length;
    direction = sPointF{d.x * factor, d.y * factor};
}

// The last step is not cut short. With a length of 10, a speed of 0.1 and 40 ms per call,
// travelled goes 4, 8, 12, and the third call returns true 2 pixels past the end. The error does
// not build up, because the next leg is measured from the position actually reached.
bool sCaravanLeg::Advance(int ms, float speed, sPointF &position) {
    const float way = float(ms) * speed;
    travelled += way;
    position.x += way * direction.x;
    position.y += way * direction.y;
    return travelled >= length;
}

// ---------------------------------------------------------------------------
// cCaravan
// ---------------------------------------------------------------------------

cCaravan::cCaravan() {
    flags &= ~kObjClickable;
}

bool cCaravan::ReadBin(cBinaryStream &stream) {
    if (!cSubjectObject::ReadBin(stream)) {
        return false;
    }
    startEvent = stream.ReadInt();
    eventSenderName1.FromText(stream.ReadString());
    eventSenderName2.FromText(stream.ReadString());
    hideTimer.period = stream.ReadInt();
    // Comes after the base record, so this value decides the flag whatever the base class read.
    SetFlag(kObjClickable, stream.ReadInt() != 0);
    speed = stream.ReadFloat();
    for (sPointZ &p : wayPoints) {
        p.x = stream.ReadInt();
        p.y = stream.ReadInt();
    }
    return !stream.HasFailed();
}

bool cCaravan::ReadIni(sFilePath file, const char *section) {
    if (!cSubjectObject::ReadIni(file, section)) {
        return false;
    }
    startEvent = iniGetInt(file, section, "startEvent", 0);
    eventSenderName1.FromText(iniGetString(file, section, "eventSenderName1", ""));
    eventSenderName2.FromText(iniGetString(file, section, "eventSenderName2", ""));
    hideTimer.period = iniGetInt(file, section, "moveHideTimer", 0);
    SetFlag(kObjClickable, iniGetInt(file, section, "isClickable", 0) != 0);
    // Without the key the speed is 0, and a leg of any length is then never finished.
    speed = iniGetFloat(file, section, "speed", 0.0f);
    for (int i = 0; i < kWayPoints; ++i) {
        gFixedStr<32> kx;
        gFixedStr<32> ky;
        // The keys count from 0: wayPointX_0 to wayPointX_3, and the same for Y.
        kx.Format("wayPointX_%d", i);
        ky.Format("wayPointY_%d", i);
        wayPoints[i].x = iniGetInt(file, section, kx.c_str(), 0);
        wayPoints[i].y = iniGetInt(file, section, ky.c_str(), 0);
    }
    return true;
}

// Only settings are saved. The state, the current leg and secondSender are left out, so a newly
// created caravan that reads this record begins at kWaiting.
void cCaravan::WriteBin(cBinaryStream &stream) const {
    cSubjectObject::WriteBin(stream);
    stream.WriteInt(startEvent);
    stream.WriteString(eventSenderName1.c_str());
    stream.WriteString(eventSenderName2.c_str());
    stream.WriteInt(hideTimer.period);
    stream.WriteInt((flags & kObjClickable) != 0 ? 1 : 0);
    stream.WriteFloat(speed);
    for (const sPointZ &p : wayPoints) {
        stream.WriteInt(p.x);
        stream.WriteInt(p.y);
    }
}

void cCaravan::WriteIni(sFilePath file, const char *section) const {
    cSubjectObject::WriteIni(file, section);
    const IniWriter w{file, section};
    w.Int("startEvent", startEvent);
    w.Text("eventSenderName1", eventSenderName1.c_str());
    w.Text("eventSenderName2", eventSenderName2.c_str());
    w.Int("moveHideTimer", hideTimer.period);
    w.Int("isClickable", (flags & kObjClickable) != 0 ? 1 : 0);
    w.Float("speed", speed);
    for (int i = 0; i < kWayPoints; ++i) {
        gFixedStr<32> kx;
        gFixedStr<32> ky;
        kx.Format("wayPointX_%d", i);
        ky.Format("wayPointY_%d", i);
        w.Int(kx.c_str(), wayPoints[i].x);
        w.Int(ky.c_str(), wayPoints[i].y);
    }
}

void cCaravan::OnLoaded() {
    cObject::OnLoaded();
    SubscribeStartEvent(*this, startEvent);
    // Hashed once here; a sender name changed later has no effect until OnLoaded runs again.
    senderHash1 = SenderHash(eventSenderName1);
    senderHash2 = SenderHash(eventSenderName2);
}

// Measures the leg from where the caravan stands now, so any jump has to be made before this call.
void cCaravan::StartLeg(int nextState, sPointF to, int animation) {
    state = nextState;
    leg.Start(GetPosition(), to);
    SetAnimation(animation, false);
}

void cCaravan::OnEvent(const sEventData *event) {
    cSubjectObject::OnEvent(event);
    if (event == nullptr || event->id != startEvent) {
        return;
    }
    // The two senders are tested independently. If both names are the same, one event starts the
    // walk and also clears the later wait at way point 2.
    if (event->tag == senderHash1) {
        StartLeg(kToPoint0, ToFloat(wayPoints[0]), 2);
    }
    if (event->tag == senderHash2) {
        // Only remembered here and acted on in Tick, so an event that comes before the caravan
        // reaches way point 2 is not lost.
        secondSender = true;
    }
}

// The three walking states share one movement step, and the state decides what arrival means:
// hide, wait or finish. kWaiting and kFinished fall to the default and stand still, but the base
// class is ticked in each state.
bool cCaravan::Tick(int ms) {
    switch (state) {
    case kToPoint0:
    case kToPoint2:
    case kToPoint3: {
        sPointF p = GetPosition();
        const bool arrived = leg.Advance(ms, speed, p);
        SetPosition(p);
        if (!arrived) {
            break;
        }
        if (state == kToPoint0) {
            // The pause starts on arrival. Hiding is a matter of animation 4 alone here; the
            // position stays near way point 0 until the time is up.
            state = kHidden;
            hideTimer.Restart();
            SetAnimation(4, false);
        } else if (state == kToPoint2) {
            state = kAtPoint2;
            SetAnimation(1, false);
        } else {
            state = kFinished;
            SetAnimation(1, false);
            // The state is already kFinished, so the following ticks no longer come through this
            // branch and the event is not repeated by them.
            PostDone(*this);
        }
        break;
    }
    case kHidden:
        if (hideTimer.Update(ms)) {
            // The jump comes first because StartLeg takes the present position as its start; the
            // other way round, the direction would be worked out from way point 0.
            SetPositionInt(wayPoints[1]);
            StartLeg(kToPoint2, ToFloat(wayPoints[2]), 3);
        }
        break;
    case kAtPoint2:
        // Looked at on each tick, so the caravan goes on at the next one if the second sender has
        // already spoken.
        if (secondSender) {
            StartLeg(kToPoint3, ToFloat(wayPoints[3]), 3);
        }
        break;
    default:
        break;
    }
    return cSubjectObject::Tick(ms);
}

void cCaravan::DrawDebug(const sObjectDrawContext *ctx) {
    cSubjectObject::DrawDebug(ctx);
    if (ctx == nullptr || ctx->valid == 0 || !ShowsSupport(*this)) {
        return;
    }
    sPointF from{x + float(ctx->offsetX), y + float(ctx->offsetY)};
    for (int i = 0; i < kWayPoints; ++i) {
        // Way point 1 is reached by a jump and not on foot, so its box and the line leading to it
        // are blue.
        const uint32_t color = i == 1 ? kBlue : kRed;
        const sPointF to{float(wayPoints[i].x + ctx->offsetX),
                         float(wayPoints[i].y + ctx->offsetY)};
        grDrawRect(to.x - 4.0f, to.y - 4.0f, to.x + 4.0f, to.y + 4.0f, color);
        // The chain begins at the caravan itself, so the first line follows it while it moves.
        grDrawLine(from.x, from.y, to.x, to.y, color);
        from = to;
    }
}

// ---------------------------------------------------------------------------
// cCaravan2
// ---------------------------------------------------------------------------

cCaravan2::cCaravan2() {
    flags &= ~kObjClickable;
}

bool cCaravan2::ReadBin(cBinaryStream &stream) {
    if (!cSubjectObject::ReadBin(stream)) {
        return false;
    }
    startEvent = stream.ReadInt();
    for (gFixedStr<100> &name : eventSenderNames) {
        name.FromText(stream.ReadString());
    }
    SetFlag(kObjClickable, stream.ReadInt() != 0);
    speed = stream.ReadFloat();
    return !stream.HasFailed();
}

bool cCaravan2::ReadIni(sFilePath file, const char *section) {
    if (!cSubjectObject::ReadIni(file, section)) {
        return false;
    }
    startEvent = iniGetInt(file, section, "startEvent", 0);
    for (int i = 0; i < kSenders; ++i) {
        gFixedStr<32> key;
        // The key counts from 1 and the array from 0: index 0 is eventSenderName1.
        key.Format("eventSenderName%d", i + 1);
        eventSenderNames[i].FromText(iniGetString(file, section, key.c_str(), ""));
    }
    SetFlag(kObjClickable, iniGetInt(file, section, "isClickable", 0) != 0);
    speed = iniGetFloat(file, section, "speed", 0.0f);
    return true;
}

void cCaravan2::WriteBin(cBinaryStream &stream) const {
    cSubjectObject::WriteBin(stream);
    stream.WriteInt(startEvent);
    for (const gFixedStr<100> &name : eventSenderNames) {
        stream.WriteString(name.c_str());
    }
    stream.WriteInt((flags & kObjClickable) != 0 ? 1 : 0);
    stream.WriteFloat(speed);
}

void cCaravan2::WriteIni(sFilePath file, const char *section) const {
    cSubjectObject::WriteIni(file, section);
    const IniWriter w{file, section};
    w.Int("startEvent", startEvent);
    for (int i = 0; i < kSenders; ++i) {
        gFixedStr<32> key;
        key.Format("eventSenderName%d", i + 1);
        w.Text(key.c_str(), eventSenderNames[i].c_str());
    }
    w.Int("isClickable", (flags & kObjClickable) != 0 ? 1 : 0);
    w.Float("speed", speed);
}

// Support points are stored relative to the object, so they move along when the object is placed
// elsewhere.
sPointF cCaravan2::SupportWorld(int index) const {
    const sPoint s = GetSupportPoint(index);
    return sPointF{x + float(s.x), y + float(s.y)};
}

void cCaravan2::OnLoaded() {
    cObject::OnLoaded();
    SubscribeStartEvent(*this, startEvent);
    for (int i = 0; i < kSenders; ++i) {
        senderHashes[i] = SenderHash(eventSenderNames[i]);
    }
    for (int i = 0; i < kCarriers; ++i) {
        sCarrier &c = carriers[i];
        c = sCarrier();
        // Lines the carriers up one point apart: carrier 0 on the object itself, carrier 1 on
        // support point 0, carrier 2 on point 1. Since pointIndex is the next target, each one
        // heads for the place of the one ahead.
        c.position = i == 0 ? GetPosition() : SupportWorld(i - 1);
        c.pointIndex = i;
    }
    GetAnimPlayer(0).Start(0);
    GetAnimPlayer(1).Start(0);
}

void cCaravan2::OnEvent(const sEventData *event) {
    cSubjectObject::OnEvent(event);
    if (event == nullptr || event->id != startEvent) {
        return;
    }
    bool fromSender = false;
    // One match among the three names is enough, and they need not speak in turn.
    for (int32_t hash : senderHashes) {
        fromSender = fromSender || event->tag == hash;
    }
    if (!fromSender) {
        return;
    }
    for (sCarrier &c : carriers) {
        // pointIndex moves on as soon as a leg starts, so it names the point after the current
        // target. A carrier still walking when the next event comes turns from where it is towards
        // that next point. Carriers at the end of the list stay put while those behind catch up.
        if (c.pointIndex < kObjectSupportPoints) {
            c.leg.Start(c.position, SupportWorld(c.pointIndex));
            c.pointIndex += 1;
            c.moving = 1;
        }
    }
    // Carrier 0 began furthest back and is the last to run out of points, so it stands for the
    // whole line. The test follows the increment above and is already true when that carrier sets
    // off on its final leg.
    if (carriers[0].pointIndex >= kObjectSupportPoints) {
        PostDone(*this);
    }
}

void cCaravan2::Animate(int ms) {
    for (int i = 0; i < 2; ++i) {
        sAnimInstance &player = GetAnimPlayer(i);
        // Starting again when Update returns true keeps both animations looping. They run whether
        // or not a carrier is using them.
        if (player.Update(ms)) {
            player.Start(0);
        }
    }
}

bool cCaravan2::Tick(int ms) {
    for (sCarrier &c : carriers) {
        // The moving test comes first, so a standing carrier's leg is not advanced. Each carrier
        // stops by itself, as the legs can differ in length.
        if (c.moving && c.leg.Advance(ms, speed, c.position)) {
            c.moving = 0;
        }
    }
    return cSubjectObject::Tick(ms);
}

void cCaravan2::Draw(const sObjectDrawContext *ctx) {
    if (ctx == nullptr || ctx->valid == 0) {
        return;
    }
    // Drawn from last to first, so carrier 0 ends up on top where they overlap.
    for (int i = kCarriers - 1; i >= 0; --i) {
        const sCarrier &c = carriers[i];
        // Player 1 shows walking and player 0 standing. Carriers in the same state share a player
        // and so show the same frame.
        GetAnimPlayer(c.moving ? 1 : 0)
            .DrawAtF(
                sPointF{c.position.x + float(ctx->offsetX), c.position.y + float(ctx->offsetY)});
    }
}

void cCaravan2::DrawDebug(const sObjectDrawContext *ctx) {
    cSubjectObject::DrawDebug(ctx);
    if (ctx == nullptr || ctx->valid == 0 || !ShowsSupport(*this)) {
        return;
    }
    const sPointF offset{float(ctx->offsetX), float(ctx->offsetY)};
    // Starts at the object's own place, where carrier 0 begins, so the lines trace the full route
    // through the support points.
    sPointF from{x + offset.x, y + offset.y};
    for (int i = 0; i < kObjectSupportPoints; ++i) {
        const sPointF p = SupportWorld(i);
        const sPointF to{p.x + offset.x, p.y + offset.y};
        grDrawLine(from.x, from.y, to.x, to.y, kRed);
        from = to;
    }
}

} // namespace Map

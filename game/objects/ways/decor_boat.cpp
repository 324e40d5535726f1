/*
 * Moves a decoration along a straight line once a named object reports a finished stage through
 * event 72. OnLoaded puts the boat at its start with the hold overlay, OnEvent sets moving and
 * switches to the move overlay, and Tick then derives the position from the elapsed time until the
 * boat arrives and moving is cleared. The binary readers take the fields in the order the writers
 * put them, so both have to change together.
 */
#include "game/objects/ways/decor_boat.h"

#include "engine/data/ini_file.h"
#include "game/core/name_hash.h"
#include "game/level/record_io.h"

namespace Map {

using namespace ways;

// OnEvent compares this hash with the event's tag, so it has to follow each change of the name; an
// empty name gives 0.
void cDecorBoat::SetStarter(const char *name) {
    starterObject.FromText(name);
    starterHash = starterObject.Empty() ? 0 : int32_t(HashString(starterObject.c_str()));
}

void cDecorBoat::OnEvent(const sEventData *event) {
    if (event != nullptr && event->id == 72 && event->tag == starterHash) {
        // The elapsed time is left alone here. A second event 72 during the trip does not restart
        // it, and one after arrival shows the move overlay only until the next Tick puts the boat
        // at its end position again.
        moving = true;
        overlay.Play(moveRef);
    }
    cObject::OnEvent(event);
}

void cDecorBoat::SubscribeEvents(cEventDispatcher *hub) {
    if (hub != nullptr) {
        hub->Subscribe(72, this);
    }
}

bool cDecorBoat::ReadBin(cBinaryStream &stream) {
    if (!cObject::ReadBin(stream)) {
        return false;
    }
    startPosition = stream.ReadIntPair();
    endPosition = stream.ReadIntPair();
    moveTime = stream.ReadInt();
    SetStarter(stream.ReadString());
    return true;
}

bool cDecorBoat::ReadIni(sFilePath file, const char *section) {
    if (!cObject::ReadIni(file, section)) {
        return false;
    }
    startPosition.x = iniGetInt(file, section, "StartPositionX", 0);
    startPosition.y = iniGetInt(file, section, "StartPositionY", 0);
    endPosition.x = iniGetInt(file, section, "EndPositionX", 0);
    endPosition.y = iniGetInt(file, section, "EndPositionY", 0);
    moveTime = iniGetInt(file, section, "MoveTime", 0);
    SetStarter(iniGetString(file, section, "StarterObject", ""));
    return true;
}

void cDecorBoat::WriteBin(cBinaryStream &stream) const {
    cObject::WriteBin(stream);
    stream.WriteIntPair(startPosition);
    stream.WriteIntPair(endPosition);
    stream.WriteInt(moveTime);
    stream.WriteString(starterObject.c_str());
}

void cDecorBoat::WriteIni(sFilePath file, const char *section) const {
    cObject::WriteIni(file, section);
    const IniWriter w{file, section};
    w.Int("StartPositionX", startPosition.x);
    w.Int("StartPositionY", startPosition.y);
    w.Int("EndPositionX", endPosition.x);
    w.Int("EndPositionY", endPosition.y);
    w.Int("MoveTime", moveTime);
    w.Text("StarterObject", starterObject.c_str());
}

bool cDecorBoat::ReadAnimsBin(cBinaryStream &stream) {
    // The two own references come before the base data in the stream, the reverse of ReadBin;
    // WriteAnimsBin keeps the same order.
    holdRef.ReadBin(stream);
    moveRef.ReadBin(stream);
    return cObject::ReadAnimsBin(stream);
}

bool cDecorBoat::ReadAnimsIni(sFilePath file, const char *section) {
    holdRef.ReadIni("hold", file, section);
    moveRef.ReadIni("move", file, section);
    return cObject::ReadAnimsIni(file, section);
}

void cDecorBoat::WriteAnimsBin(cBinaryStream &stream) const {
    holdRef.WriteBin(stream);
    moveRef.WriteBin(stream);
    cObject::WriteAnimsBin(stream);
}

void cDecorBoat::WriteAnimsIni(sFilePath file, const char *section) const {
    holdRef.WriteIni(file, section, "hold");
    moveRef.WriteIni(file, section, "move");
    cObject::WriteAnimsIni(file, section);
}

void cDecorBoat::OnLoaded() {
    moving = false;
    elapsed = 0;
    cObject::OnLoaded();
    overlay.Play(holdRef);
    SetPositionInt(startPosition);
}

void cDecorBoat::Animate(int ms) {
    overlay.Update(ms);
    cObject::Animate(ms);
}

bool cDecorBoat::Tick(int ms) {
    if (moving) {
        elapsed += ms;
        // A move time of 0 or less arrives at once (it would divide by zero).
        if (moveTime <= 0 || elapsed >= moveTime) {
            elapsed = moveTime > 0 ? moveTime : 0;
            moving = false;
            overlay.Play(holdRef);
            SetPositionInt(endPosition);
        } else {
            // The product is taken in 64 bits so that long ways and times don't overflow it, and
            // before the division, since t / moveTime alone would be 0 until arrival. From x 100
            // to 300 in 2000 ms, 500 ms give 100 + 200 * 500 / 2000 = 150.
            const int64_t t = elapsed;
            SetPositionInt(sPoint{
                startPosition.x + int(int64_t(endPosition.x - startPosition.x) * t / moveTime),
                startPosition.y + int(int64_t(endPosition.y - startPosition.y) * t / moveTime)});
        }
    }
    return cObject::Tick(ms);
}

void cDecorBoat::Draw(const sObjectDrawContext *ctx) {
    overlay.Draw(*this, ctx, 256);
    cObject::Draw(ctx);
}

} // namespace Map

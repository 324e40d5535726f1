/*
 * Gives an object placed on a map its common behaviour: its record, animations, hover state and
 * links to other objects. A record is read from a binary stream or an ini section, plain fields
 * first and animation slots last, and the writers produce the same two forms. Names and types are
 * matched by hash, and OnLoaded turns a parent's tag into an id through the current object
 * manager. Parents and children are then found by comparing ids in that manager. Events that other
 * code must hear of carry the object's id. Slot and support indices may be out of range and then
 * fall back to shared or zero values.
 */
#include "game/level/map_object.h"

#include <cmath>
#include <cstdint>
#include <new>

#include "engine/data/bounded_ini.h"
#include "engine/data/ini_file.h"
#include "engine/gfx/draw_batch.h"
#include "engine/gfx/sprite_base.h"
#include "engine/util/strings.h"
#include "game/core/animation_manager.h"
#include "game/core/name_hash.h"
#include "game/core/random_streams.h"
#include "game/core/test_switches.h"
#include "game/level/object_manager.h"
#include "game/level/record_io.h"

namespace Map {

namespace {

// The shared targets of every out-of-range slot or support index.
sAnimInstance g_defaultPlayer;
sPointZ g_scratchSupport;

// The flag bits that copies keep (bits 1..6 and 9..12).
constexpr uint32_t kCopiedFlags = 0x1E7Eu;

constexpr uint32_t kHighlightBase = 0x32646432u;
constexpr int kHighlightPulseMs = 1000;
constexpr int kHighlightPulses = 3;

bool SlotInRange(int i) {
    return i >= 0 && i < kObjectAnimSlots;
}

bool SupportInRange(int i) {
    return i >= 0 && i < kObjectSupportPoints;
}

// Sets the text and its hash together; lookups compare only the hash, so changing the field alone
// would leave the object findable under its old text.
void SetHash(int32_t &hash, gFixedStr<kObjectNameSize> &field, const char *text) {
    field.FromText(text);
    hash = static_cast<int32_t>(HashString(text));
}

} // namespace

// The timer starts stopped, so Tick can be called on an object that has not set one up.
cObject::cObject() {
    highlightPulse.Set(kHighlightPulseMs, 0.0f, 1.0f, 0, kHighlightPulses);
    objectTimer.flags = sTimer::kStopped;
}

// The observer base is built fresh instead of being copied from the source. The id, parent, name
// and level are not taken over either, so a clone has to be named and registered on its own.
cObject::cObject(const cObject &source) : Game::cObserver() {
    x = source.x;
    y = source.y;
    boundX = source.boundX;
    boundY = source.boundY;
    boundXS = source.boundXS;
    boundYS = source.boundYS;
    supportsAmount = source.supportsAmount;
    for (int i = 0; i < kObjectSupportPoints; ++i) {
        supports[i] = source.supports[i];
    }
    obstacleX = source.obstacleX;
    obstacleY = source.obstacleY;
    obstacleXS = source.obstacleXS;
    obstacleYS = source.obstacleYS;
    CopyFogArea(source);
    layer = source.layer;
    outlineColor = source.outlineColor;
    outlineState = source.outlineState;
    debugFlags = source.debugFlags;
    // Bits in the mask come from the source and the others stay as this object has them. The
    // second line then drops states that belong to one object alone: a copy of a dead or hovered
    // object is neither.
    flags = (flags & ~kCopiedFlags) | (source.flags & kCopiedFlags);
    flags &= ~(kObjDead | kObjHovered | kObjHighlighted);
    for (int i = 0; i < kObjectAnimSlots; ++i) {
        players[i].Assign(source.players[i]);
        animOffsets[i] = source.animOffsets[i];
    }
    objectScale = source.objectScale;
    isFlipX = source.isFlipX;
    typeHash = source.typeHash;
    childsKey.Copy(source.childsKey);
    angle = source.angle;
    highlightPulse.Set(kHighlightPulseMs, 0.0f, 1.0f, 0, kHighlightPulses);
    subTypeHash = static_cast<int32_t>(HashString(source.subType.c_str()));
    // The copy plays slot 0 from its start, whichever slot the source was showing.
    currentAnimation = 0;
    players[0].Start(0);
}

cObject::~cObject() {
    // The animation set releases its players; the observer its child list.
}

// ---------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------

bool cObject::ReadBin(cBinaryStream &s) {
    // The order and width of these reads are the file format and must match WriteBin step by step.
    // A new field also changes kMinObjectRecordBytes, on which the object count check rests. The
    // type and sub-type are not read here, so the stream must already stand at the name.
    SetName(s.ReadString());
    const int px = s.ReadInt();
    const int py = s.ReadInt();
    SetPosition(sPointF{float(px), float(py)});
    objectScale = s.ReadFloat();
    // A stored 0 means no scale was given; left as it is, it would shrink the sprite and its
    // offsets to nothing.
    if (objectScale == 0.0f) {
        objectScale = 1.0f;
    }
    isFlipX = s.ReadInt() != 0;
    layer = s.ReadInt();
    boundX = s.ReadInt();
    boundY = s.ReadInt();
    boundXS = s.ReadInt();
    boundYS = s.ReadInt();
    supportsAmount = s.ReadByte();
    // At least one support point is in use, so an amount of 0 becomes 1.
    if (supportsAmount == 0) {
        supportsAmount = 1;
    }
    // All points are in the record whatever supportsAmount says, which keeps the record's size
    // independent of it.
    for (int i = 0; i < kObjectSupportPoints; ++i) {
        supports[i].x = s.ReadInt();
        supports[i].y = s.ReadInt();
    }
    SetFlag(kObjObstacle, (s.ReadByte() & 1) != 0);
    SetFlag(kObjOnWater, (s.ReadByte() & 1) != 0);
    obstacleX = s.ReadInt();
    obstacleY = s.ReadInt();
    obstacleXS = s.ReadInt();
    obstacleYS = s.ReadInt();
    SetFlag(kObjFogArea, (s.ReadByte() & 1) != 0);
    fogAreaDeltaX = s.ReadInt();
    fogAreaDeltaY = s.ReadInt();
    // The radii keep only their low 16 bits: 70000 would become 70000 - 65536 = 4464.
    fogAreaRadius = static_cast<uint16_t>(s.ReadInt());
    fogAreaRadius2 = static_cast<uint16_t>(s.ReadInt());
    // One radius is enough for a circle: 120 and 0 become 120 and 120, while 120 and 80 stay an
    // ellipse.
    if (fogAreaRadius2 == 0) {
        fogAreaRadius2 = fogAreaRadius;
    }
    parentTag = s.ReadInt();
    childsKey.FromText(s.ReadString());
    level = s.ReadByte();
    angle = s.ReadFloat();
    return ReadAnimsBin(s);
}

bool cObject::ReadIni(sFilePath file, const char *section) {
    // Nothing has been changed yet when this returns false.
    if (IsEmptyPath(file) || section == nullptr || section[0] == 0) {
        return false;
    }
    // The section name is the object's name; there is no separate key for it.
    SetName(section);
    x = float(iniGetInt(file, section, "x", 0));
    y = float(iniGetInt(file, section, "y", 0));
    layer = iniGetInt(file, section, "layer", 0);
    // The default of 0 sends a missing key through the same rule as a stored 0, so both give a
    // scale of 1.
    objectScale = iniGetFloat(file, section, "objectScale", 0.0f);
    if (objectScale == 0.0f) {
        objectScale = 1.0f;
    }
    isFlipX = iniGetInt(file, section, "isFlipX", 0) != 0;
    boundX = iniGetInt(file, section, "boundX", 0);
    boundY = iniGetInt(file, section, "boundY", 0);
    boundXS = iniGetInt(file, section, "boundXS", 0);
    boundYS = iniGetInt(file, section, "boundYS", 0);
    // Held to what the binary record's byte holds, so both forms agree.
    supportsAmount = iniGetIntInRange(file, section, "supportsAmount", 0, INT8_MIN, INT8_MAX);
    if (supportsAmount == 0) {
        supportsAmount = 1;
    }
    // The first point's keys carry no number, so index 0 reads supportX and index 1 reads
    // support1X. WriteIni spells out the same keys.
    static const char *const kSupportKeys[kObjectSupportPoints][2] = {
        {"supportX", "supportY"}, {"support1X", "support1Y"}, {"support2X", "support2Y"}};
    for (int i = 0; i < kObjectSupportPoints; ++i) {
        supports[i].x = iniGetInt(file, section, kSupportKeys[i][0], 0);
        supports[i].y = iniGetInt(file, section, kSupportKeys[i][1], 0);
    }
    // Only the lowest bit counts, as in the binary record: 1 and 3 switch the flag on, 0 and 2
    // leave it off.
    SetFlag(kObjObstacle, (iniGetInt(file, section, "isObstacle", 0) & 1) != 0);
    SetFlag(kObjOnWater, (iniGetInt(file, section, "isOnWater", 0) & 1) != 0);
    obstacleX = iniGetInt(file, section, "obstacleX", 0);
    obstacleY = iniGetInt(file, section, "obstacleY", 0);
    obstacleXS = iniGetInt(file, section, "obstacleXS", 0);
    obstacleYS = iniGetInt(file, section, "obstacleYS", 0);
    SetFlag(kObjFogArea, (iniGetInt(file, section, "isFogArea", 0) & 1) != 0);
    fogAreaDeltaX = iniGetInt(file, section, "fogAreaDeltaX", 0);
    fogAreaDeltaY = iniGetInt(file, section, "fogAreaDeltaY", 0);
    fogAreaRadius = static_cast<uint16_t>(iniGetInt(file, section, "fogAreaRadius", 0));
    fogAreaRadius2 = static_cast<uint16_t>(iniGetInt(file, section, "fogAreaRadius2", 0));
    if (fogAreaRadius2 == 0) {
        fogAreaRadius2 = fogAreaRadius;
    }
    // A numeric tag wins over the text one. The text is hashed just as SetName hashes a name, so
    // OnLoaded can compare either kind with a parent's nameHash.
    parentTag = iniGetInt(file, section, "parentTag", 0);
    if (parentTag == 0) {
        parentTag =
            static_cast<int32_t>(HashString(iniGetString(file, section, "parentTagStr", "")));
    }
    childsKey.FromText(iniGetString(file, section, "childsKey", ""));
    level = iniGetInt(file, section, "level", 0);
    angle = iniGetFloat(file, section, "angle", 0.0f);
    return ReadAnimsIni(file, section);
}

// Fills the slots by looking up each stored hash in the animation manager. An empty or unknown
// hash leaves the slot as it was and does not fail the record.
bool cObject::ReadAnimsBin(cBinaryStream &s) {
    Core::cAnimationManager &manager = Core::cAnimationManager::Instance();
    for (int i = 0; i < kObjectAnimSlots; ++i) {
        const uint32_t hash = static_cast<uint32_t>(s.ReadInt());
        if (hash != 0 && hash != NullAnimHash()) {
            if (const sAnimInstance *anim = manager.GetByHash(hash)) {
                SetAnimPlayer(i, *anim);
            }
        }
        // Read even when the slot is empty; skipping them would shift everything after this point
        // in the stream.
        animOffsets[i].x = s.ReadInt();
        animOffsets[i].y = s.ReadInt();
    }
    // Comes after the slots are filled, because it starts the player found in the chosen slot.
    SetAnimation(s.ReadByte(), false);
    return true;
}

// Works like ReadAnimsBin, but slots are named by animation id instead of hash. Values are found
// by key, so slots and offsets can be read in separate loops.
bool cObject::ReadAnimsIni(sFilePath file, const char *section) {
    if (IsEmptyPath(file) || section == nullptr || section[0] == 0) {
        return false;
    }
    Core::cAnimationManager &manager = Core::cAnimationManager::Instance();
    gFixedStr<32> key;
    for (int i = 0; i < kObjectAnimSlots; ++i) {
        key.Format("anim%d", i);
        const char *value = iniGetString(file, section, key.c_str(), "");
        if (IsAnimName(value)) {
            if (const sAnimInstance *anim = manager.Get(value)) {
                SetAnimPlayer(i, *anim);
            }
        }
    }
    for (int i = 0; i < kObjectAnimSlots; ++i) {
        key.Format("animDelta%dx", i);
        animOffsets[i].x = iniGetInt(file, section, key.c_str(), 0);
        key.Format("animDelta%dy", i);
        animOffsets[i].y = iniGetInt(file, section, key.c_str(), 0);
    }
    // As in the binary form, the slots must be filled before one of them is started.
    SetAnimation(iniGetInt(file, section, "currentAnimation", 0), false);
    return true;
}

// The writers are the exact mirror of the readers: what they write reads
// back into the same fields.

void cObject::WriteBin(cBinaryStream &s) const {
    s.WriteString(name.c_str());
    // Positions are cut toward zero to fit the integer fields: 12.7 is written as 12 and -12.7 as
    // -12, so a fraction is lost on saving.
    s.WriteInt(mathTruncToInt(x));
    s.WriteInt(mathTruncToInt(y));
    s.WriteFloat(objectScale);
    s.WriteInt(isFlipX ? 1 : 0);
    s.WriteInt(layer);
    s.WriteInt(boundX);
    s.WriteInt(boundY);
    s.WriteInt(boundXS);
    s.WriteInt(boundYS);
    s.WriteByte(static_cast<uint8_t>(supportsAmount));
    for (int i = 0; i < kObjectSupportPoints; ++i) {
        s.WriteInt(supports[i].x);
        s.WriteInt(supports[i].y);
    }
    s.WriteByte(IsObstacle() ? 1 : 0);
    s.WriteByte((flags & kObjOnWater) ? 1 : 0);
    s.WriteInt(obstacleX);
    s.WriteInt(obstacleY);
    s.WriteInt(obstacleXS);
    s.WriteInt(obstacleYS);
    s.WriteByte((flags & kObjFogArea) ? 1 : 0);
    s.WriteInt(fogAreaDeltaX);
    s.WriteInt(fogAreaDeltaY);
    s.WriteInt(fogAreaRadius);
    s.WriteInt(fogAreaRadius2);
    s.WriteInt(parentTag);
    s.WriteString(childsKey.c_str());
    s.WriteByte(static_cast<uint8_t>(level));
    s.WriteFloat(angle);
    WriteAnimsBin(s);
}

void cObject::WriteAnimsBin(cBinaryStream &s) const {
    for (int i = 0; i < kObjectAnimSlots; ++i) {
        // An empty slot writes its hash of 0, which the reader skips, so each slot takes the same
        // space.
        s.WriteInt(static_cast<int32_t>(players[i].idHash));
        s.WriteInt(animOffsets[i].x);
        s.WriteInt(animOffsets[i].y);
    }
    s.WriteByte(static_cast<uint8_t>(currentAnimation));
}

void cObject::WriteIni(sFilePath file, const char *section) const {
    // The name is not written as a key, since ReadIni takes it from the section. Callers therefore
    // have to pass the object's name as section if it is to survive.
    IniWriter w{file, section};
    w.Int("x", mathTruncToInt(x));
    w.Int("y", mathTruncToInt(y));
    w.Int("layer", layer);
    w.Float("objectScale", objectScale);
    w.Int("isFlipX", isFlipX ? 1 : 0);
    w.Int("boundX", boundX);
    w.Int("boundY", boundY);
    w.Int("boundXS", boundXS);
    w.Int("boundYS", boundYS);
    w.Int("supportsAmount", supportsAmount);
    w.Int("supportX", supports[0].x);
    w.Int("supportY", supports[0].y);
    w.Int("support1X", supports[1].x);
    w.Int("support1Y", supports[1].y);
    w.Int("support2X", supports[2].x);
    w.Int("support2Y", supports[2].y);
    w.Int("isObstacle", IsObstacle() ? 1 : 0);
    w.Int("isOnWater", (flags & kObjOnWater) ? 1 : 0);
    w.Int("obstacleX", obstacleX);
    w.Int("obstacleY", obstacleY);
    w.Int("obstacleXS", obstacleXS);
    w.Int("obstacleYS", obstacleYS);
    w.Int("isFogArea", (flags & kObjFogArea) ? 1 : 0);
    w.Int("fogAreaDeltaX", fogAreaDeltaX);
    w.Int("fogAreaDeltaY", fogAreaDeltaY);
    w.Int("fogAreaRadius", fogAreaRadius);
    w.Int("fogAreaRadius2", fogAreaRadius2);
    // Written as a number even if it was read from parentTagStr; the hash is all that OnLoaded
    // needs.
    w.Int("parentTag", parentTag);
    w.Text("childsKey", childsKey.c_str());
    w.Int("level", level);
    w.Float("angle", angle);
    WriteAnimsIni(file, section);
}

void cObject::WriteAnimsIni(sFilePath file, const char *section) const {
    IniWriter w{file, section};
    Core::cAnimationManager &manager = Core::cAnimationManager::Instance();
    gFixedStr<32> key;
    for (int i = 0; i < kObjectAnimSlots; ++i) {
        // No key is written for an empty slot, and the reader's default then leaves that slot
        // alone.
        if (players[i].idHash == 0) {
            continue;
        }
        key.Format("anim%d", i);
        // The ini form stores the readable id, so the hash has to be turned back; a hash the
        // manager does not know is written as empty text.
        const char *id = manager.GetIdByHash(players[i].idHash);
        w.Text(key.c_str(), id != nullptr ? id : "");
    }
    for (int i = 0; i < kObjectAnimSlots; ++i) {
        key.Format("animDelta%dx", i);
        w.Int(key.c_str(), animOffsets[i].x);
        key.Format("animDelta%dy", i);
        w.Int(key.c_str(), animOffsets[i].y);
    }
    w.Int("currentAnimation", currentAnimation);
}

void cObject::WriteChildScriptBin(cBinaryStream &s) const {
    // The record has a place for a child script, so an empty string is written to keep the data
    // that follows in position.
    s.WriteString("");
}

// ---------------------------------------------------------------------------
// Identity, state and the hover protocol
// ---------------------------------------------------------------------------

cObject *cObject::Clone() const {
    // Gives null when memory runs out, so callers have to check the result. They also own the
    // copy, as it is not added to a manager here.
    cObject *copy = new (std::nothrow) cObject(*this);
    if (copy != nullptr) {
        // A copy of an arena object still lives on the heap.
        copy->flags |= kObjHeap | kObjDestroyOnly;
    }
    return copy;
}

void cObject::SetHidden(bool hidden) {
    SetFlag(kObjHidden, hidden);
}

void cObject::OnReachable() {
    // Set before the event goes out, so a handler that runs during PostEvent already sees the new
    // state.
    reachable = true;
    sEventData e(41);
    e.objectId = id;
    e.tag = nameHash;
    PostEvent(e);
}

// Only marks the object; it is not deleted here. The fog area and the event go out first, while
// the dead flag is still unset, and Tick then reports the death to its caller.
void cObject::Kill() {
    OpenFogArea(0, 0, true);
    sEventData e(15);
    e.objectId = id;
    e.tag = nameHash;
    PostEvent(e);
    flags |= kObjDead;
}

void cObject::SetPositionInt(sPoint point) {
    SetPosition(sPointF{float(point.x), float(point.y)});
}

void cObject::SetPosition(sPointF point) {
    x = point.x;
    y = point.y;
}

float cObject::GetHeightAt(sPoint) {
    return 0.0f;
}

void cObject::UpdateLevelOver(int ms) {
    Animate(ms);
}

void cObject::Animate(int ms) {
    // For an index out of range this is the shared default player, so the call still has something
    // to update.
    sAnimInstance &player = GetAnimPlayer(currentAnimation);
    player.Update(ms);
    if (flags & kObjHighlighted) {
        // The pulse value scales the three colour channels and leaves alpha alone: at 0.5 a
        // channel of 100 becomes 50.
        const float v = highlightPulse.GetValue();
        const sColor base(kHighlightBase);
        outlineColor = sColor(int(float(base.R()) * v), int(float(base.G()) * v),
                              int(float(base.B()) * v), base.A());
        // True means the pulses are over, so the normal outline colour returns and the highlight
        // ends by itself.
        if (highlightPulse.Update(ms)) {
            outlineColor = sColor(kObjectOutlineColor);
            flags &= ~kObjHighlighted;
        }
    }
}

bool cObject::Tick(int ms) {
    // The return value is true for a dead object, which lets the caller remove it.
    objectTimer.Update(ms);
    return IsDead();
}

void cObject::Draw(const sObjectDrawContext *ctx) {
    // The test is needed because both arrays are indexed directly here.
    if (SlotInRange(currentAnimation)) {
        DrawAnimPlayer(players[currentAnimation], ctx, animOffsets[currentAnimation]);
    } else {
        DrawAnimPlayer(g_defaultPlayer, ctx, sPointZ());
    }
}

// Resolves the parent's tag late, since a parent may stand after its child in the map. The
// registry being loaded must be the current one, or the search would run in another map. A tag
// equal to the object's own name is ignored, so it cannot become its own parent, and a tag that is
// not found leaves parentId unchanged.
void cObject::OnLoaded() {
    if (parentTag == 0 || parentTag == nameHash) {
        return;
    }
    cObjectManager *manager = GetObjectManager();
    if (manager == nullptr) {
        return;
    }
    if (const cObject *parent = manager->FindByNameHash(parentTag)) {
        parentId = parent->id;
    }
}

void cObject::SetMapActive(bool) {}

bool cObject::OnClick(bool) {
    return false;
}

bool cObject::OnCommand(int, uint32_t, int) {
    return false;
}

// Switching on again while a highlight runs starts the pulses from the beginning.
void cObject::SetHighlight(bool on) {
    SetFlag(kObjHighlighted, on);
    if (on) {
        highlightPulse.Set(kHighlightPulseMs, 0.0f, 1.0f, 0, kHighlightPulses);
        highlightPulse.Restart();
    }
}

void cObject::SubscribeEvents(cEventDispatcher *) {}

// The point is stored relative to the object: at (100, 50) a point of (110, 45) gives (10, -5).
// The amount is only ever raised, so 'p' on an object with three points keeps all three. Handled
// keys return the amount of points, others return the key itself.
int cObject::OnEditKey(sPoint point, int key) {
    const sPoint here = point - GetPositionInt();
    if (key == 'p') {
        supports[1] = here;
        if (supportsAmount < 2) {
            supportsAmount = 2;
        }
        return supportsAmount;
    }
    if (key == 'q') {
        supports[2] = here;
        if (supportsAmount < 3) {
            supportsAmount = 3;
        }
        return supportsAmount;
    }
    return key;
}

void cObject::SetBoundSize(sPoint size) {
    boundXS = size.x;
    boundYS = size.y;
}

void cObject::SetAnimation(int index, bool randomStart) {
    // Stored without a range check; code that uses it goes through GetAnimPlayer or tests the
    // range itself.
    currentAnimation = index;
    sAnimInstance &player = GetAnimPlayer(index);
    // A random offset within the period keeps objects with the same animation from moving in step.
    const int offset = randomStart ? Random::get(player.timer.period) : 0;
    player.Start(offset);
}

void cObject::GetSpriteSize(sObjectSpriteSize &out) const {
    // Reset first, so an object with no sprite in slot 0 or 1 reports the default size. Slot 1 is
    // tried only when slot 0 is empty.
    out = sObjectSpriteSize();
    const sAnimInstance *player = &players[0];
    if (player->sprite == nullptr) {
        player = &players[1];
    }
    if (player->sprite == nullptr) {
        return;
    }
    out.width = player->sprite->width;
    out.height = player->sprite->height;
    out.spriteName = player->sprite->DisplayName();
}

void cObject::DrawDebug(const sObjectDrawContext *ctx) {
    if (ctx == nullptr || ctx->valid == 0) {
        return;
    }
    const float px = float(mathRoundToInt(x) + ctx->offsetX);
    const float py = float(mathRoundToInt(y) + ctx->offsetY);
    if (debugFlags & kObjDebugBound) {
        const uint32_t colour = IsHovered() ? 0x64FFFFFFu : 0xFFFFFFFFu;
        // boundXS and boundYS are half sizes around the shifted centre: boundX 10 and boundXS 30
        // span -20 to 40. The sums use 64 bits because extreme values from a map would overflow an
        // int.
        grDrawRect(px + float(int64_t(boundX) - boundXS), py + float(int64_t(boundY) - boundYS),
                   px + float(int64_t(boundX) + boundXS), py + float(int64_t(boundY) + boundYS),
                   colour);
    }
    if ((debugFlags & kObjDebugSupport) || GetTestSwitch(Game_Map_Show_Object_Support_Point)) {
        // A record may claim more points than the array holds, so the loop is limited by both.
        for (int i = 0; i < supportsAmount && i < kObjectSupportPoints; ++i) {
            const float sx = px + float(supports[i].x);
            const float sy = py + float(supports[i].y);
            grDrawRect(sx - 4.0f, sy - 4.0f, sx + 4.0f, sy + 4.0f, 0xFFFF0000u);
        }
    }
    if ((debugFlags & kObjDebugId) || GetTestSwitch(Game_Map_Show_Object_Id)) {
        grFillRect(px, py, px + 30.0f, py + 20.0f, 0xFFFFFFFFu);
        gFixedStr<16> text;
        text.Format("%d", id);
        grDBGText(int(px) + 5, int(py) + 2, text.c_str(), 0xFF000000u);
    }
    // The flag is cleared once the area has been opened, so only areas still waiting are drawn.
    if (((debugFlags & kObjDebugFogArea) || GetTestSwitch(Game_Map_Show_Object_Fog_Area)) &&
        (flags & kObjFogArea)) {
        const float cx = float(mathTruncToInt(x) + fogAreaDeltaX + ctx->offsetX);
        const float cy = float(mathTruncToInt(y) + fogAreaDeltaY + ctx->offsetY);
        // Marks 200 points on the ellipse, 1.8 degrees apart. Point 0 lies at cx + fogAreaRadius,
        // and point 50, at 90 degrees, at cy + fogAreaRadius2.
        for (int i = 0; i < 200; ++i) {
            const float a = float(i) * (6.2831853f / 200.0f);
            const float dx = std::cos(a) * float(fogAreaRadius);
            const float dy = std::sin(a) * float(fogAreaRadius2);
            grFillRect(cx + dx - 2.0f, cy + dy - 2.0f, cx + dx + 2.0f, cy + dy + 2.0f, 0xFFFF0000u);
        }
    }
}

bool cObject::OnMouseEnter(sPoint) {
    return true;
}

void cObject::OnMouseMove(sPoint) {}

// The first move over the object asks OnMouseEnter, and hovering starts only if that returns true.
// After a refusal the next move asks again, and OnMouseMove is not called until it agrees.
void cObject::HandleMouseMove(sPoint point) {
    if (!(flags & kObjHovered)) {
        SetFlag(kObjHovered, OnMouseEnter(point));
    } else {
        OnMouseMove(point);
    }
}

void cObject::HandleMouseLeave() {
    // An object that refused the hover gets no leave call, so enter and leave stay paired.
    if (flags & kObjHovered) {
        OnMouseLeave();
    }
    flags &= ~kObjHovered;
}

void cObject::SetName(const char *text) {
    // Runs before text is read, so text must not point into this object's own name.
    name.Clear();
    SetHash(nameHash, name, text);
}

void cObject::SetType(const char *text) {
    SetHash(typeHash, type, text);
}

void cObject::SetSubType(const char *text) {
    // An empty sub-type is ignored and the earlier text and hash stay.
    if (text == nullptr || text[0] == 0) {
        return;
    }
    SetHash(subTypeHash, subType, text);
}

cObject *cObject::GetParent() const {
    cObjectManager *manager = GetObjectManager();
    // A parentId of -1 means that the object has no parent.
    if (parentId == -1 || manager == nullptr) {
        return nullptr;
    }
    return manager->FindById(parentId);
}

cObject *cObject::FindChild(const char *childName) const {
    cObjectManager *manager = GetObjectManager();
    // An object without an id yet has no children: -1 is every top-level
    // object's parent id.
    if (childName == nullptr || childName[0] == 0 || manager == nullptr || id == -1) {
        return nullptr;
    }
    // The name given is compared with the children's sub-type, not with their own name. If several
    // children share it, the first in the manager's order is returned.
    const int32_t hash = static_cast<int32_t>(HashString(childName));
    for (int i = 0; i < manager->GetCount(); ++i) {
        cObject *o = manager->GetAt(i);
        if (o->parentId == id && o->subTypeHash == hash) {
            return o;
        }
    }
    return nullptr;
}

void cObject::HideChildren() {
    cObjectManager *manager = GetObjectManager();
    // A worker hides itself while it is built, before the factory gives it
    // an id: with id -1 this would hide every top-level object of the map.
    if (manager == nullptr || id == -1) {
        return;
    }
    // Reaches direct children only, and SetHidden is not called on those already hidden.
    for (int i = 0; i < manager->GetCount(); ++i) {
        cObject *o = manager->GetAt(i);
        if (o->parentId == id && !o->IsHidden()) {
            o->SetHidden(true);
        }
    }
}

// Changes the flag and the path grid together. The record readers set only the flag, and without a
// current manager the grid stays untouched here as well.
void cObject::SetObstacle(bool on) {
    SetFlag(kObjObstacle, on);
    if (cObjectManager *manager = GetObjectManager()) {
        manager->SetObstacleOnGrid(id, on);
    }
}

// Opens the area at most once: the flag is cleared before the event is posted, so a later call,
// such as the one in Kill, does nothing. Without a dispatcher the flag is kept and the area can
// still be opened later. The centre is the object's position plus the fog offset.
void cObject::OpenFogArea(int durationMs, int value, bool flag) {
    if (!(flags & kObjFogArea) || g_eventDispatcher == nullptr) {
        return;
    }
    sEventData e(26);
    e.objectId = id;
    e.objectId2 = -1;
    e.objectId3 = -1;
    e.x = mathTruncToInt(x) + fogAreaDeltaX;
    e.y = mathTruncToInt(y) + fogAreaDeltaY;
    e.resourceKind = kResourceKindNone;
    e.value0 = fogAreaRadius;
    e.value1 = fogAreaRadius2;
    e.value2 = durationMs;
    e.value3 = value;
    e.value4 = flag ? 1 : 0;
    flags &= ~kObjFogArea;
    PostEvent(e);
}

void cObject::CopyFogArea(const cObject &source) {
    // Sets or clears the flag, so copying from an object without a fog area also removes one from
    // this object.
    SetFlag(kObjFogArea, (source.flags & kObjFogArea) != 0);
    fogAreaDeltaX = source.fogAreaDeltaX;
    fogAreaDeltaY = source.fogAreaDeltaY;
    fogAreaRadius = source.fogAreaRadius;
    fogAreaRadius2 = source.fogAreaRadius2;
}

bool cObject::IsPointInBound(sPoint p, bool skipHidden) const {
    if (skipHidden && IsHidden()) {
        return false;
    }
    const sPoint c = sPoint::FromFloats(x + float(boundX), y + float(boundY));
    // The half sizes come from map records: the edges are formed in 64 bits.
    const int64_t cx = c.x;
    const int64_t cy = c.y;
    // Both edges are excluded: a centre of 100 with boundXS 20 accepts 81 to 119 but not 80 or
    // 120. A half size of 0 therefore contains no point.
    return cx - boundXS < p.x && p.x < cx + boundXS && cy - boundYS < p.y && p.y < cy + boundYS;
}

// An index out of range writes to the shared scratch point, which GetSupportPoint returns for any
// such index and any object. The value read there is whatever was last stored, not zero.
void cObject::SetSupportPoint(int i, sPoint point) {
    (SupportInRange(i) ? supports[i] : g_scratchSupport) = point;
}

sPoint cObject::GetSupportPoint(int i) const {
    return SupportInRange(i) ? supports[i] : g_scratchSupport;
}

sPoint cObject::GetSupportPointWorld(int i) const {
    // Support points are kept relative to the object, so its position is added here.
    const sPoint s = GetSupportPoint(i);
    return sPoint::FromFloats(x + float(s.x), y + float(s.y));
}

// For a slot out of range this replaces the shared default player, not one belonging to this
// object.
void cObject::SetAnimPlayer(int i, const sAnimInstance &animation) {
    GetAnimPlayer(i).Assign(animation);
}

sAnimInstance &cObject::GetAnimPlayer(int i) {
    return SlotInRange(i) ? players[i] : g_defaultPlayer;
}

const sAnimInstance &cObject::GetAnimPlayer(int i) const {
    return SlotInRange(i) ? players[i] : g_defaultPlayer;
}

sPoint cObject::GetAnimOffset(int i) const {
    // Unlike players and support points, offsets have no shared fallback: a bad slot reads as
    // zero, and SetAnimOffset ignores it.
    return SlotInRange(i) ? animOffsets[i] : sPointZ();
}

void cObject::SetAnimOffset(int i, sPoint offset) {
    if (SlotInRange(i)) {
        animOffsets[i] = offset;
    }
}

sPoint cObject::GetPositionInt() const {
    return sPoint{mathTruncToInt(x), mathTruncToInt(y)};
}

sPoint cObject::AnimDrawPoint(const sObjectDrawContext &ctx, sPoint offset) const {
    // The position is rounded, but the scaled offset is cut toward zero: x 10.6 gives 11, and an
    // offset of 5 at scale 0.5 gives 2, so the sprite lands at 13 plus the context's offset.
    return sPoint{mathRoundToInt(x) + ctx.offsetX + mathTruncToInt(float(offset.x) * objectScale),
                  mathRoundToInt(y) + ctx.offsetY + mathTruncToInt(float(offset.y) * objectScale)};
}

void cObject::DrawAnimPlayer(const sAnimInstance &player, const sObjectDrawContext *ctx,
                             sPoint offset) {
    if (ctx == nullptr || ctx->valid == 0) {
        return;
    }
    const sPoint at = AnimDrawPoint(*ctx, offset);
    // A field copy (no reference taken) that carries this draw's flip.
    sAnimInstance drawn = player;
    // The bit is set, not toggled, so an animation that is already flipped stays flipped.
    if (isFlipX) {
        drawn.flags |= kAnimFlipX;
    }
    const float sx = objectScale * ctx->scaleX;
    const float sy = objectScale * ctx->scaleY;
    drawn.DrawScaledAlpha(at, ctx->alpha, sx, sy);
    // The outline is a second draw over the first. It is left out for a partly transparent object
    // and for animations with the kAnimAdd flag.
    if (ctx->alpha == 255 && IsHoveredOrHighlighted() && !(drawn.flags & kAnimAdd)) {
        drawn.DrawEx(at, outlineState, outlineState.mask, outlineColor.argb, -1, sx, sy);
    }
}

} // namespace Map

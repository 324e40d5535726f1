/*
 * Keeps a spot on the map supplied with a bonus. When the spawn timer runs out, Tick creates a
 * bonus if none is recorded and keeps its id in bonusId; event 15 carrying that id clears it in
 * OnEvent and restarts the timer, which closes the loop. A one-time place kills itself once its
 * timer has run out. Both readers restart the timer, so a place that has just been read waits a
 * full period first.
 */
#include "game/level/bonus_places.h"

#include "engine/data/error_log.h"
#include "engine/data/ini_file.h"
#include "engine/gfx/draw_batch.h"
#include "engine/util/math.h"
#include "game/core/event_hub.h"
#include "game/core/test_switches.h"
#include "game/level/bonuses.h"
#include "game/level/object_factory.h"
#include "game/level/object_manager.h"
#include "game/level/object_queries.h"
#include "game/level/record_io.h"

namespace Map {

cBonusPlace::cBonusPlace() {
    flags |= kObjHidden;
}

bool cBonusPlace::ReadBin(cBinaryStream &stream) {
    if (!cObject::ReadBin(stream)) {
        return false;
    }
    // The order of the reads is the record format and has to match WriteBin field by field.
    ReadResourceAmountBin(resource, stream);
    scoreBonus.FromText(stream.ReadString());
    spawnTimer.period = stream.ReadInt();
    spawnTimer.Restart();
    isOnce = stream.ReadInt() != 0;
    return !stream.HasFailed();
}

bool cBonusPlace::ReadIni(sFilePath file, const char *section) {
    if (!cObject::ReadIni(file, section)) {
        return false;
    }
    ReadResourceAmountIni(resource, file, section);
    scoreBonus.FromText(iniGetString(file, section, "scoreBonus", ""));
    spawnTimer.period = iniGetInt(file, section, "period", 0);
    spawnTimer.Restart();
    isOnce = iniGetInt(file, section, "isOnce", 0) != 0;
    return true;
}

void cBonusPlace::WriteBin(cBinaryStream &stream) const {
    cObject::WriteBin(stream);
    WriteResourceAmountBin(resource, stream);
    stream.WriteString(scoreBonus.c_str());
    stream.WriteInt(spawnTimer.period);
    stream.WriteInt(isOnce ? 1 : 0);
}

void cBonusPlace::WriteIni(sFilePath file, const char *section) const {
    cObject::WriteIni(file, section);
    if (resource.kind != kResourceNone) {
        WriteResourceAmountIni(resource, file, section);
    }
    const IniWriter w{file, section};
    w.Text("scoreBonus", scoreBonus.c_str());
    w.Int("period", spawnTimer.period);
    w.Int("isOnce", isOnce ? 1 : 0);
}

bool cBonusPlace::Tick(int ms) {
    if (spawnTimer.Update(ms)) {
        // -1 means that no bonus is out. A resource wins over scoreBonus when both are set; with
        // neither, bonusId stays -1 and nothing is spawned.
        if (bonusId == -1) {
            if (resource.kind != kResourceNone) {
                bonusId = SpawnPlaceResourceBonus(this, resource.kind, resource.amount);
            } else if (!scoreBonus.Empty()) {
                bonusId = SpawnBonus(GetPositionInt(), scoreBonus.c_str(), this, 0);
            }
            if (bonusId == 0) {
                // Event 15 never comes for id 0: this place stays empty.
                errLog("Bonus place \"%s\": no bonus could be placed; the place stays empty\n",
                       name.c_str());
            }
        }
        if (isOnce) {
            Kill();
        }
    }
    return IsDead();
}

void cBonusPlace::OnEvent(const sEventData *event) {
    cObject::OnEvent(event);
    // Events about other objects are ignored, so the removal of the place's own bonus is what
    // starts the next wait.
    if (event != nullptr && event->id == 15 && event->objectId == bonusId && !isOnce) {
        bonusId = -1;
        spawnTimer.Restart();
        PostEvent(sEventData(114));
    }
}

void cBonusPlace::DrawDebug(const sObjectDrawContext *ctx) {
    cObject::DrawDebug(ctx);
    // The place itself is hidden, so with the test switch on this 20 by 20 square centred on it
    // shows where it is.
    if (ctx != nullptr && GetTestSwitch(Game_Map_Show_Bonus_Place) != 0) {
        const float cx = float(mathRoundToInt(x) + ctx->offsetX);
        const float cy = float(mathRoundToInt(y) + ctx->offsetY);
        grFillRect(cx - 10.0f, cy - 10.0f, cx + 10.0f, cy + 10.0f, 0xFF00FF00u);
    }
}

// The kind's name doubles as the section name. The manager is tested before anything is created,
// because AddSpawnedBonus uses it without a test.
int32_t SpawnPlaceResourceBonus(cBonusPlace *place, int kind, int amount) {
    cObjectFactory *factory = GetObjectFactory();
    const char *section = GetResourceKindName(kind, &GetResourceKinds());
    if (place == nullptr || GetObjectManager() == nullptr || factory == nullptr ||
        section == nullptr || section[0] == 0) {
        return 0;
    }
    const sPoint at = place->GetPositionInt();
    gArray<cObject *> list;
    factory->CreateFromIni(kBonusesIni, section, list, -1, at);
    cBonus *bonus = TakeSpawnedBonus(list, section);
    if (bonus == nullptr) {
        return 0;
    }
    // The place's amount replaces the one read from the section. Amount, position and placeId are
    // set before AddSpawnedBonus, so OnLoaded already sees the final values.
    bonus->resource.amount = amount;
    bonus->SetPositionInt(at);
    bonus->placeId = place->id;
    CopySupportPoints(bonus, place);
    bonus->CopyFogArea(*place);
    const int32_t id = AddSpawnedBonus(bonus, list);
    sEventData e(39);
    e.x = at.x;
    e.y = at.y;
    PostEvent(e);
    return id;
}

} // namespace Map

/*
 * Loads, saves and runs the building that workers treat as home. Each record method hands over to
 * cBuilding first and then handles four offsets, in the same order for reading and writing. Two of
 * them shift the child icons once loading is done, the other two give the door point. Arrivals and
 * finished upgrades also reach the level's shared operations queue and workers controller.
 */
#include "game/objects/buildings/barn.h"

#include <initializer_list>

#include "engine/data/ini_file.h"
#include "engine/gfx/draw_batch.h"
#include "game/level/level_context.h"
#include "game/level/operations_queue.h"
#include "game/level/person.h"
#include "game/level/record_io.h"
#include "game/level/workers_controller.h"

namespace Map {

namespace {

constexpr uint32_t kDoorColor = 0xFFFF00FFu;
constexpr int kDoorHalf = 5;

} // namespace

cBarn::cBarn() {
    // Both start as true in cBuilding. The record read later replaces isBreak, while cBuilding's
    // record methods leave upgradeAtOnce alone.
    upgradeAtOnce = false;
    isBreak = false;
}

bool cBarn::ReadBin(cBinaryStream &s) {
    if (!cBuilding::ReadBin(s)) {
        return false;
    }
    iconsX = s.ReadInt();
    iconsY = s.ReadInt();
    workerX = s.ReadInt();
    workerY = s.ReadInt();
    return true;
}

bool cBarn::ReadIni(sFilePath file, const char *section) {
    if (!cBuilding::ReadIni(file, section)) {
        return false;
    }
    iconsX = iniGetInt(file, section, "iconsX", 0);
    iconsY = iniGetInt(file, section, "iconsY", 0);
    workerX = iniGetInt(file, section, "workerX", 0);
    workerY = iniGetInt(file, section, "workerY", 0);
    return true;
}

void cBarn::WriteBin(cBinaryStream &s) const {
    cBuilding::WriteBin(s);
    s.WriteInt(iconsX);
    s.WriteInt(iconsY);
    s.WriteInt(workerX);
    s.WriteInt(workerY);
}

void cBarn::WriteIni(sFilePath file, const char *section) const {
    cBuilding::WriteIni(file, section);
    const IniWriter w{file, section};
    w.Int("iconsX", iconsX);
    w.Int("iconsY", iconsY);
    w.Int("workerX", workerX);
    w.Int("workerY", workerY);
}

void cBarn::OnLoaded() {
    cBuilding::OnLoaded();
    for (const char *child : {"barnWorkers", "upgradeLevel"}) {
        // The shift is added to the child's present position, so a second call would move it
        // again: x 100 with iconsX 12 becomes 112, then 124.
        if (cObject *icon = FindChild(child)) {
            const sPointF at = icon->GetPosition();
            icon->SetPosition(sPointF{at.x + float(iconsX), at.y + float(iconsY)});
        }
    }
}

bool cBarn::OnClick(bool byPlayer) {
    // A standing barn starts nothing on a click; the site of a barn bought
    // on a building place is ordered like any other building's.
    return state == kBuildingOrdered && cBuilding::OnClick(byPlayer);
}

sPoint cBarn::GetDoorPoint() const {
    // Both offsets at zero mean no door was given; one non-zero value is enough to use them. A
    // barn at (200, 300) with offsets (15, -10) has its door at (215, 290).
    if (workerX == 0 && workerY == 0) {
        return GetSupportPointWorld(0);
    }
    const sPoint at = GetPositionInt();
    return sPoint{at.x + workerX, at.y + workerY};
}

void cBarn::DrawDebug(const sObjectDrawContext *ctx) {
    cBuilding::DrawDebug(ctx);
    if (ctx == nullptr || ctx->valid == 0 || (debugFlags & kObjDebugBound) == 0) {
        return;
    }
    const sPoint door = GetDoorPoint();
    const float cx = float(door.x + ctx->offsetX);
    const float cy = float(door.y + ctx->offsetY);
    grFillRect(cx - kDoorHalf, cy - kDoorHalf, cx + kDoorHalf, cy + kDoorHalf, kDoorColor);
}

bool cBarn::OnWorkerArrived(int workerId) {
    // Taken before the base call and put back at the end, so a change made in between does not
    // last. The early true return skips the restore.
    const int sign = showingYes;
    if (cBuilding::OnWorkerArrived(workerId)) {
        return true;
    }
    const Game::cOperationsQueue *queue = Game::GetOperationsQueue();
    if (queue == nullptr || queue->Count() == 0) {
        StartObjectSound(kBuildingSoundProduce, soundScript, mathRoundToInt(x), 0);
    }
    if (cPerson *person = FindPerson(workerId)) {
        person->atHome = 1;
        person->RestartHomeTimer();
    }
    showingYes = sign;
    return false;
}

void cBarn::OnUpgraded(bool loading) {
    if (Game::cWorkersController *controller = Game::GetWorkersController()) {
        controller->CreateWorkerInBarn(false, Game::kWorkerAnyKind);
    }
    cBuilding::OnUpgraded(loading);
}

} // namespace Map

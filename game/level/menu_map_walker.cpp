/*
 * Drives a figure on a menu map through a cycle of resting, walking to a building and working
 * there. OnLoaded starts the first rest; when the rest timer runs out, Tick draws a random choice
 * and a building, then lets the figure rest, work or set off. The end of a walk is handled further
 * down in Tick, which applies the choice drawn at departure. Without the registry and path finder
 * from SetMap no building can be chosen, so the figure just rests again.
 */
#include "game/level/menu_map_walker.h"

#include <cmath>
#include <initializer_list>

#include "engine/data/ini_file.h"
#include "game/core/name_hash.h"
#include "game/core/random_streams.h"
#include "game/level/object_manager.h"
#include "game/level/path/path_finder.h"
#include "game/level/record_io.h"

namespace Map {

namespace {

constexpr int kVisual = 1;
constexpr int kMinRestMs = 2000;
constexpr int kRestSpreadMs = 13000;
constexpr uint32_t kFlagBit6 = 0x0040;

IMenuMapBuilding *AsMenuBuilding(cObject *object) {
    return dynamic_cast<IMenuMapBuilding *>(object);
}

} // namespace

cPersonForMenuMap::cPersonForMenuMap() {
    // Stays stopped until OnLoaded starts the first rest, so no decision is taken while the map is
    // still loading.
    restTimer.flags = sTimer::kStopped;
    SetHidden(false);
    SetFlag(kFlagBit6 | kObjPickable, true);
}

bool cPersonForMenuMap::ReadAnimsBin(cBinaryStream &stream) {
    episode = stream.ReadInt();
    isWoman = stream.ReadInt();
    const bool ok = cObject::ReadAnimsBin(stream);
    // Needs isWoman as well as episode, so both are read first; it runs even when the base read
    // fails.
    LoadMenuAnimations(episode);
    return ok;
}

bool cPersonForMenuMap::ReadAnimsIni(sFilePath file, const char *section) {
    episode = iniGetInt(file, section, "episode", 0);
    isWoman = iniGetInt(file, section, "sex", 0);
    const bool ok = cObject::ReadAnimsIni(file, section);
    LoadMenuAnimations(episode);
    return ok;
}

void cPersonForMenuMap::WriteAnimsBin(cBinaryStream &stream) const {
    stream.WriteInt(episode);
    stream.WriteInt(isWoman);
    cObject::WriteAnimsBin(stream);
}

void cPersonForMenuMap::WriteAnimsIni(sFilePath file, const char *section) const {
    const IniWriter w{file, section};
    w.Int("episode", episode);
    w.Int("sex", isWoman);
    cObject::WriteAnimsIni(file, section);
}

void cPersonForMenuMap::LoadMenuAnimations(int episodeIndex) {
    gFixedStr<32> section;
    // Episodes count from 0 and sections from 1: episode 0 with isWoman 0 gives "Worker1", episode
    // 2 with isWoman 1 gives "Woman3".
    section.Format("%s%d", isWoman != 0 ? "Woman" : "Worker", episodeIndex + 1);
    for (int a : {kActMove, kActMoveWithWater, kActMoveWithBag, kActStay}) {
        LoadActionAnimations(kPersonsIni, section.c_str(), a);
    }
}

void cPersonForMenuMap::OnLoaded() {
    StartRest();
}

int cPersonForMenuMap::DrawRestPeriod() {
    const int r = Random::get(32768, kVisual);
    // Maps r = 0 to 2000 ms, r = 16384 to 8500 ms and r = 32767 to 15000 ms.
    return kMinRestMs + static_cast<int>(std::lround(float(kRestSpreadMs) * float(r) / 32767.0f));
}

void cPersonForMenuMap::StartRest() {
    restTimer.period = DrawRestPeriod();
    restTimer.Restart();
    Wait(restTimer.period, false, false);
    SetHidden(false);
}

void cPersonForMenuMap::StartHiddenRest() {
    restTimer.period = DrawRestPeriod();
    restTimer.Restart();
    // The figure stays hidden after the timer ends, until StartRest or WalkToBuilding shows it
    // again.
    SetHidden(true);
}

void cPersonForMenuMap::WorkAtBuilding(int buildingId) {
    cObject *object = registry != nullptr ? registry->FindById(buildingId) : nullptr;
    if (IMenuMapBuilding *building = AsMenuBuilding(object)) {
        building->StartWorkerOperation(Random::getPeriod(10000, 15000, kVisual));
    }
    // Done even if the building was not found, so the cycle goes on. Its period is drawn apart
    // from the building's 10 to 15 seconds, so the two need not end together.
    StartHiddenRest();
}

int cPersonForMenuMap::ChooseBuilding() {
    if (registry == nullptr || pathFinder == nullptr) {
        return -1;
    }
    // The menu buildings are of type "menuBuilding".
    const int32_t type = int32_t(HashString("menuBuilding"));
    gArray<cObject *> found;
    for (int i = 0; i < registry->GetCount(); ++i) {
        cObject *object = registry->GetAt(i);
        const IMenuMapBuilding *building = AsMenuBuilding(object);
        if (object->typeHash == type && building != nullptr && building->IsActiveForWalkers() &&
            !object->IsHidden()) {
            found.PushBack(object);
        }
    }
    if (found.Count() == 0) {
        return -1;
    }
    // Shuffling the whole list and taking its first entry makes the random pick; the empty list
    // has already returned, so found[0] exists.
    Random::ShufflePtrs(reinterpret_cast<void **>(&found[0]), found.Count(), kVisual);
    return found[0]->id;
}

void cPersonForMenuMap::WalkToBuilding(int buildingId) {
    cObject *building = registry != nullptr ? registry->FindById(buildingId) : nullptr;
    if (building == nullptr || pathFinder == nullptr) {
        return;
    }
    tPointPath path;
    pathFinder->FindPathToObject(-1, this, path, building);
    if (path.Count() == 0) {
        // No way there: rest again rather than stand still for good.
        StartRest();
        return;
    }
    SetHidden(false);
    const int pick = Random::get(3);
    action = pick == 1 ? kActMoveWithBag : (pick == 2 ? kActMoveWithWater : kActMove);
    freeWhileGoingHome = 1;
    Walk(buildingId, path, true, 0.0f);
    walking = 1;
}

bool cPersonForMenuMap::Tick(int ms) {
    if (paused != 0) {
        return false;
    }
    cPerson::Tick(ms);
    if (restTimer.Update(ms)) {
        const int c = Random::get(3);
        const int b = ChooseBuilding();
        if (b == -1) {
            StartRest();
        } else if (b == targetId) {
            // The figure is already at the chosen building, so the choice applies at once: 0 rests
            // in view, 1 rests hidden, 2 works.
            if (c == 0) {
                StartRest();
            } else if (c == 2) {
                WorkAtBuilding(b);
            } else {
                StartHiddenRest();
            }
        } else {
            WalkToBuilding(b);
        }
        // Kept for the arrival below, which may come many ticks later.
        choice = c;
    }
    // The own flag is still set while the person has stopped moving: the walk is over. Clearing it
    // afterwards makes the arrival count once.
    if (walking != 0 && !IsWalking()) {
        if (choice == 0) {
            StartRest();
        } else if (choice == 1) {
            StartHiddenRest();
        } else {
            WorkAtBuilding(targetId);
        }
        walking = 0;
    }
    return false;
}

} // namespace Map

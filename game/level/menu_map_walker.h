#pragma once

#include <cstdint>

#include "game/core/timers.h"
#include "game/level/person.h"

namespace Map {

class cObjectManager;
class cPathFinder;

// What a menu-map figure needs of the buildings it works at (the menu
// building kind implements it).
class IMenuMapBuilding {
public:
    virtual bool IsActiveForWalkers() const = 0;
    // Plays the building's "WorkerOperation" state for the time given.
    virtual void StartWorkerOperation(int ms) = 0;

protected:
    ~IMenuMapBuilding() = default;
};

// A figure on a menu map that decides by itself where to stroll, work and
// rest, on the menu map's own registry and path finder.
class cPersonForMenuMap : public cPerson {
public:
    cPersonForMenuMap();

    bool ReadAnimsBin(cBinaryStream &stream) override;
    bool ReadAnimsIni(sFilePath file, const char *section) override;
    void WriteAnimsBin(cBinaryStream &stream) const override;
    void WriteAnimsIni(sFilePath file, const char *section) const override;
    void OnLoaded() override;
    bool Tick(int ms) override;

    void LoadMenuAnimations(int episodeIndex);
    void StartRest();
    void StartHiddenRest();
    void WorkAtBuilding(int buildingId);
    int ChooseBuilding();
    void WalkToBuilding(int buildingId);

    void SetMap(cObjectManager *menuRegistry, cPathFinder *menuFinder) {
        registry = menuRegistry;
        pathFinder = menuFinder;
    }

    int32_t episode = 0;
    uint8_t paused = 0;
    cObjectManager *registry = nullptr;
    cPathFinder *pathFinder = nullptr;
    int32_t choice = 0;
    uint8_t walking = 0;
    sTimer restTimer;

private:
    int DrawRestPeriod();
};

} // namespace Map

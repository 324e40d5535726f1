#pragma once

#include <cstdint>

#include "engine/util/containers.h"
#include "engine/util/strings.h"
#include "game/core/event_hub.h"
#include "game/core/timers.h"
#include "game/level/level_balance.h"

// The level's controllers: the sounds of the level's events and its ambient
// sounds, and the end sequence after the last task.

namespace Game {

class cSoundsController : public cObserver {
public:
    struct sAmbientSound {
        gFixedStr<100> section;
        gFixedStr<100> sound;
        int32_t periodMin = 0;
        int32_t periodMax = 0;
        sTimer timer;
    };

    // One ambient sound per section of the file (with its "Include" files).
    void LoadAmbientSounds(const char *path);
    void Update(int ms);
    void OnEvent(const sEventData *event) override;
    void Subscribe(cEventDispatcher *hub);

    int GetAmbientCount() const { return m_ambient.Count(); }
    const sAmbientSound &GetAmbient(int i) const { return m_ambient[i]; }

private:
    gSmallArray<sAmbientSound, 10> m_ambient;
};

// End sequences of cAllTaskCompletedController.
enum : int32_t {
    kEndCelebrate = 0,
    kEndAtTarget = 1,
    kEndCaveExit = 4,
    kEndEvilShaman = 5,
};

class cAllTaskCompletedController : public cObserver {
public:
    static constexpr int kDefaultDuration = 5000;
    static constexpr int kSequenceTimeout = 20000;

    cAllTaskCompletedController();
    void OnEvent(const sEventData *event) override;
    void Subscribe(cEventDispatcher *hub);
    void Update(int ms);
    bool IsDone() const;
    void Begin();

    void SetLevelNumber(int level) { m_level = level; }
    int GetMode() const { return m_mode; }
    int GetDuration() const { return m_duration; }
    int32_t GetTarget() const { return m_target; }
    bool IsActive() const { return m_active != 0; }
    int GetStage() const { return m_stage; }

private:
    void EndAtTarget(int32_t nameHash, bool flag);
    void EvilShamanStep();

    int32_t m_mode = kEndCelebrate;
    uint8_t m_active = 0;
    sTimer m_timer;
    int32_t m_duration = kDefaultDuration;
    int32_t m_target = 0;
    int32_t m_level = 0;
    int32_t m_stage = 0;
};

// Covers free snow-drift places with drifts during a snowfall.
class cSnowDriftController : public cObserver {
public:
    cSnowDriftController();
    void OnEvent(const sEventData *event) override;
    void Subscribe(cEventDispatcher *hub);
    void Update(int ms);
    // The level's maximum; the running flag is cleared.
    void Configure(int maxDrifts);

    bool IsRunning() const { return m_running != 0; }
    const sTimer &GetTimer() const { return m_timer; }
    int GetUsedCount() const { return m_used.Count(); }

private:
    void StartSnowfall(int durationMs);
    // The free places in registry order, shuffled with the logic stream.
    void CollectFreePlaces();
    void PlaceDrift();

    uint8_t m_running = 0;
    sTimer m_timer;
    int32_t m_maxDrifts = 0;
    gSmallArray<int32_t, 10> m_used;
};

// Drops a diamond or a bonus chest on a random score-bonus place now and then.
struct sScoreBonusSpawner {
    int32_t periodMin = 0;
    int32_t periodMax = 0;
    sTimer timer;

    void Restart();
    void Update(int ms);
};

cSnowDriftController *GetSnowDriftController();
sScoreBonusSpawner *GetScoreBonusSpawner();
cSoundsController *GetSoundsController();
cAllTaskCompletedController *GetAllTasksController();

} // namespace Game

namespace Game {

// Strikes buildings one after another during thunderstorms and meteor
// showers.
class cThunderController : public cObserver {
public:
    struct sStrikeRow {
        int32_t count;
        int32_t weight;
    };
    static constexpr int kStrikeRows = 6;
    static constexpr int kPeriodMin = 5000;
    static constexpr int kPeriodMax = 20000;

    cThunderController();
    // The strike table (counts 1..5, 0 with their weights) and max breaks.
    void Configure(const sStrikeRow (&table)[kStrikeRows], int maxBreaks);
    void OnEvent(const sEventData *event) override;
    void Subscribe(cEventDispatcher *hub);
    void Update(int ms);
    bool Strike(bool fromVolcano);
    // The target's id (-1: none) with its position and fire flag.
    int FindTarget(sPoint *position, bool *fire);
    void StartSeries();

    static int WeightedPick(const sStrikeRow (&table)[kStrikeRows]);

    int GetStrikesInSeries() const { return m_strikesInSeries; }
    int GetStrikesDone() const { return m_strikesDone; }
    int GetBroken() const { return m_broken; }
    bool IsMeteorMode() const { return m_meteor != 0; }
    const sTimer &GetStrikeTimer() const { return m_strikeTimer; }

private:
    void NewPeriod();

    uint8_t m_meteor = 0;
    int32_t m_strikesInSeries = 0;
    int32_t m_strikesDone = 0;
    int32_t m_broken = 0;
    int32_t m_maxBreaks = 0;
    sStrikeRow m_table[kStrikeRows] = {};
    gSmallArray<int32_t, 10> m_struck;
    sTimer m_strikeTimer;
    sTimer m_testTimer;
};

cThunderController *GetThunderController();
class cArtefactController;
cArtefactController *GetArtefactController();

// The production buildings: building type name to the kind it produces.
const sNameTrie &GetProductionBuildings();
// The translation of "#BUILDING_" + the type name.
const char16_t *GetBuildingCaption(const char *typeName);

} // namespace Game

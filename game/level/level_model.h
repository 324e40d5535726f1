#pragma once

#include <cstdint>

#include "engine/util/math.h"
#include "game/core/event_hub.h"
#include "game/core/timers.h"
#include "game/level/level_balance.h"
#include "game/level/resources.h"

struct sAchievementCounters;

namespace Map {
class cObject;
}

// Level states of cGameModel.
enum eLevelState : int32_t {
    kLevelStarted = 0,   // no worker has left the barn yet
    kLevelReady = 1,     // a worker is out or idle; the clock waits
    kLevelPlaying = 2,   // the clock runs
    kLevelTasksDone = 3, // the end sequence runs
    kLevelTotems = 4,    // waiting until every totem burns
    kLevelEnding = 5,    // 5000 ms before the statistics
    kLevelTimeOver = 6,  // lost
    kLevelCreated = 7,   // not started
};

// What cGameModel::Tick tells the view.
enum : int {
    kTickGoOn = 0,
    kTickEnding = 1, // the level has just entered its ending (level-up window)
    kTickOver = 2,   // the level is over (statistics)
};

// Actions that the level view hands to the model.
enum eGameActionId : int32_t {
    kActionBeginPlay = 1,
    kActionClick = 2,
    kActionClickNothing = 4,
    kActionBuild = 5,
    kActionHover = 6,
    kActionLeave = 7,
    kActionCheat = 8,
    kActionLeaveLevel = 10,
    kActionInterface = 11,
};

struct sGameAction {
    int32_t action = 0;
    int32_t time = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t reserved1 = 0;
    int32_t reserved2 = 0;
    int32_t objectId = -1;
    int32_t left = 0;
    int32_t reserved3 = 0;
    int32_t nameHash = 0;
};

struct sLevelCounters {
    int32_t gathered[kResourceKinds] = {};
    int32_t spent[kResourceKinds] = {};
    int32_t score = 0;
    int32_t tasksCompleted = 0;
};
static_assert(sizeof(sLevelCounters) == 52 * 4);

constexpr int kMaxLevelScore = 999999;

struct sLevelStatistics {
    uint8_t won = 0;
    int32_t taskScore = 0;
    int32_t resourceScore = 0;
    int32_t walkScore = 0;
    int32_t diamonds = 0;
    int32_t timeScore = 0;
    int32_t extraScore = 0;
    int32_t previousTotal = 0;
    int32_t newTotal = 0;
    int32_t timeUsed = 0;
    int32_t resources[kResourceSlots] = {};
    int32_t kindsGathered[kResourceSlots] = {};
    int32_t diamondsAgain = 0;
    int32_t bonusScoreAtStart = 0;
    uint8_t gold = 0;

    sLevelStatistics();
};

namespace Game {

// The rules of one running level: its state, its clock with the bonus time,
// its score and counters, and its answers to the player's actions and to the
// level's events.
class cGameModel : public cObserver {
public:
    cGameModel();

    // The level start: sums the bonuses' scores, takes the score points, sets
    // the clock and posts event 1. The clock waits for the first input.
    void Start(int level, int gameMode);
    // One step: kTickGoOn, kTickEnding or kTickOver.
    int Tick(int ms);
    // The timer lengths of the balance record for a mode.
    static int GetLevelTime(const sLevelBalance &balance, int gameMode);
    static int GetBonusTime(const sLevelBalance &balance, int gameMode);
    int GetLevelTime(int gameMode) const;
    int GetBonusTime(int gameMode) const;
    void FinishStatistics(bool won);
    // Ends every pending order and hover; event 10.
    void StopLevelInput();

    void DoAction(const sGameAction &action);
    void OnEvent(const sEventData *event) override;
    void Subscribe(cEventDispatcher *hub);
    void AddScore(int points);

    void SetAchievementCounters(sAchievementCounters *counters) { m_achievements = counters; }
    // The level's walking total in pixels (the workers add to it).
    float &DistanceWalked() { return m_distanceWalked; }

    int GetState() const { return m_state; }
    int GetMode() const { return m_mode; }
    int GetLevelNumber() const { return m_level; }
    int GetPhase() const { return m_phase; }
    bool IsTimeWarningGiven() const { return m_warningGiven != 0; }
    bool IsInputEnabled() const { return m_inputEnabled != 0; }
    void SetInputEnabled(bool on) { m_inputEnabled = on ? 1 : 0; }
    const sTimer &GetLevelTimer() const { return m_levelTimer; }
    const sTimer &GetEndTimer() const { return m_endTimer; }
    const sLevelStatistics &GetResult() const { return m_result; }
    sLevelStatistics &Result() { return m_result; }
    const sLevelCounters &GetCounters() const { return m_counters; }
    int GetScorePoint(int index) const;

private:
    void BeginPlay();
    void AllTasksDone();
    void TimeOver();
    void BeginEnding();
    int EndingStep(int ms);
    void Hover(int objectId, sPoint point);
    void LeaveHovered(sPoint point, const Map::cObject *except);
    void ShowEventMessage(const sEventData &e);
    void CountStatistics(const sEventData &e);
    void CountAchievement(const sEventData &e);
    void TreasureRule(const sEventData &e);
    void JoinQueue(int objectId);

    int32_t m_mode = 1;
    int32_t m_state = kLevelCreated;
    uint8_t m_inputEnabled = 1;
    int32_t m_level = 0;
    uint8_t m_warningGiven = 0;
    int32_t m_phase = 0;
    sTimer m_levelTimer;
    sTimer m_endTimer;
    int32_t m_scorePoints[kScorePointCount] = {};
    sAchievementCounters *m_achievements = nullptr;
    sLevelCounters m_counters;
    sLevelStatistics m_result;
    uint8_t m_treasureRuleDone = 0;
    float m_distanceWalked = 0.0f;
};

// The topmost clickable map object under the point, null when there is none
// or the point lies under fog or darkness.
Map::cObject *FindVisibleObjectAt(sPoint point);
bool IsHiddenByFogOrDark(sPoint point);
// The hint marker points at the object when its position is not hidden.
bool ShowHintOnObject(int objectId, bool flag);
void HintBlockingObstacle(int targetId);
void HintOperationCost(int objectId);
void HintUpgradeCost(int objectId);
void HintMissingResources(const sResourceAmounts &cost);

// Shows a flying message: "+amount" with the kind's "_Flying" animation when
// amount is not 0, else the translation of the key.
void ShowFlyingMessage(const char *key, sPoint point, int kind, int amount);

} // namespace Game

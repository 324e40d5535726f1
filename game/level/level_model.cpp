/*
 * Drives a level through its states, from the first worker to the statistics. Start loads score
 * points and clock, DoAction turns player input into orders or the start of play, and Tick
 * advances the clock and the level's parts and decides when the level ends. OnEvent runs beside
 * them: it reacts to posted events, shows flying messages and adds to the score and counters that
 * FinishStatistics later turns into the result. The phase is shared by these paths: 0 is the main
 * time, 1 the bonus time. Start must come before BeginPlay, because the clock is loaded in one and
 * released in the other.
 */
#include "game/level/level_model.h"

#include <cmath>
#include <cstdio>
#include <initializer_list>

#include "engine/data/ini_file.h"
#include "engine/sound/music.h"
#include "game/core/name_hash.h"
#include "game/core/profiler.h"
#include "game/core/test_switches.h"
#include "game/level/artefacts.h"
#include "game/level/bonuses.h"
#include "game/level/fog.h"
#include "game/level/level_context.h"
#include "game/level/level_controllers.h"
#include "game/level/level_parts.h"
#include "game/level/level_seams.h"
#include "game/level/level_tasks.h"
#include "game/level/map_object.h"
#include "game/level/object_manager.h"
#include "game/level/operations_queue.h"
#include "game/players/achievements.h"
#include "game/players/player_profile.h"

namespace {

constexpr int kEndingMs = 5000;
// Length of the end sequence when the level has no controller that reports its own duration.
constexpr int kDefaultSequenceMs = 1000;

// Converts to the signed type in which events and objects carry their hashes, so comparisons below
// stay between equal types.
int32_t Hash(const char *text) {
    return int32_t(HashString(text));
}

sPoint EventPoint(const sEventData &e) {
    return sPoint{e.x, e.y};
}

void Post(int id) {
    PostEvent(sEventData(id));
}

// The kind is looked up by name on each call, so the code doesn't depend on a fixed index in the
// resource table.
int DiamondKind() {
    return FindResourceKind(&GetResourceKinds(), "Diamond");
}

} // namespace

// Kinds 1 and 2 count as gathered from the outset; the other slots are set when event 109 reports
// their kind.
sLevelStatistics::sLevelStatistics() {
    kindsGathered[1] = 1;
    kindsGathered[2] = 1;
}

namespace Game {

// Both timers begin stopped: BeginPlay releases the level clock, and AllTasksDone or BeginEnding
// starts the end timer.
cGameModel::cGameModel() {
    m_levelTimer.flags = sTimer::kStopped | sTimer::kCountDown | sTimer::kHold;
    m_endTimer.flags = sTimer::kStopped;
}

// Modes 1 and 2 lengthen the base time; other modes keep it. With a base of 90000, mode 1 gives
// 116999, because 1.3f is slightly below 1.3 and the fraction is cut off, while mode 2 gives
// 153000.
int cGameModel::GetLevelTime(const sLevelBalance &balance, int gameMode) {
    // The factors as single-precision values, the product truncated.
    double factor = 1.0;
    if (gameMode == 1) {
        factor = double(1.3f);
    } else if (gameMode == 2) {
        factor = double(1.7f);
    }
    return int(double(balance.bonusTime3) * factor);
}

// A third of the level time by integer division, so the mode's factor carries over: 116999 gives
// 38999.
int cGameModel::GetBonusTime(const sLevelBalance &balance, int gameMode) {
    return GetLevelTime(balance, gameMode) / 3;
}

// Answers 0 when no balance record is present, as does the bonus variant below.
int cGameModel::GetLevelTime(int gameMode) const {
    const sLevelBalance *b = GetLevelBalance();
    return b != nullptr ? GetLevelTime(*b, gameMode) : 0;
}

int cGameModel::GetBonusTime(int gameMode) const {
    const sLevelBalance *b = GetLevelBalance();
    return b != nullptr ? GetBonusTime(*b, gameMode) : 0;
}

// An index outside the table scores 0 instead of reading past the array.
int cGameModel::GetScorePoint(int index) const {
    return index >= 0 && index < kScorePointCount ? m_scorePoints[index] : 0;
}

// The sum is formed in 64 bits so that it can't overflow before the cap is applied: 999990 plus 25
// becomes 999999. There is no lower limit.
void cGameModel::AddScore(int points) {
    const int64_t sum = int64_t(m_counters.score) + points;
    m_counters.score = sum > kMaxLevelScore ? kMaxLevelScore : int32_t(sum);
}

void cGameModel::Start(int level, int gameMode) {
    const sLevelHooks &h = LevelHooks();
    m_level = level;
    m_mode = gameMode;
    if (Map::cObjectManager *registry = Map::GetObjectManager()) {
        // The hash comparison screens objects cheaply, and the cast then confirms the type before
        // the score is read.
        const int32_t bonus = Hash("bonus");
        for (int i = 0; i < registry->GetCount(); ++i) {
            Map::cObject *o = registry->GetAt(i);
            const auto *b = o->typeHash == bonus ? dynamic_cast<const Map::cBonus *>(o) : nullptr;
            if (b != nullptr && b->score > 0) {
                m_result.bonusScoreAtStart += b->score;
            }
        }
    }
    // The points are copied into the model, and later scoring reads this copy.
    if (const sScorePoints *points = GetScorePoints()) {
        for (int i = 0; i < kScorePointCount; ++i) {
            m_scorePoints[i] = points->points[i];
        }
    }
    if (const sLevelBalance *b = GetLevelBalance()) {
        m_levelTimer.period = GetLevelTime(*b, m_mode);
        // Loads the full time without starting the clock; the stopped flag from the constructor
        // stays until BeginPlay restarts it.
        m_levelTimer.value = m_levelTimer.period;
        if (Map::cFog *fog = Map::GetFog()) {
            // A level with neither fog nor darkness keeps its fog object but hides it.
            if (b->isFog == 0 && b->isDark == 0) {
                fog->SetHidden(true);
            }
        }
    }
    // A missing hook and an answer of -1 both mean there is no workers controller, and then the
    // state is left as it was. Zero idle workers leads to kLevelStarted, one or more to
    // kLevelReady.
    const int idle = h.countIdleWorkers != nullptr ? h.countIdleWorkers() : -1;
    if (idle >= 0) {
        m_state = idle > 0 ? kLevelReady : kLevelStarted;
    }
    Post(1);
}

// Begins play at once from kLevelReady. From kLevelStarted it first tries to release the waiting
// workers and goes on only if at least one came out. In any other state the call does nothing, so
// repeated input can't restart the clock.
void cGameModel::BeginPlay() {
    bool released = false;
    if (m_state == kLevelStarted && LevelHooks().releaseWaitingWorkers != nullptr) {
        released = LevelHooks().releaseWaitingWorkers() > 0;
    }
    if (m_state == kLevelReady || released) {
        // Mode 3 plays without the clock being started here; FinishStatistics likewise skips the
        // time figures for it.
        if (m_mode != 3) {
            m_levelTimer.Restart();
        }
        Post(107);
        m_state = kLevelPlaying;
    }
}

void cGameModel::StopLevelInput() {
    if (cOperationsQueue *queue = GetOperationsQueue()) {
        queue->Clear();
    }
    LeaveHovered(sPoint{0, 0}, nullptr);
    Post(10);
}

// Ends the hover on each hovered object except the given one; null spares none. The flag is
// cleared after the callback, so the object still counts as hovered while it handles the leave.
void cGameModel::LeaveHovered(sPoint, const Map::cObject *except) {
    Map::cObjectManager *registry = Map::GetObjectManager();
    if (registry == nullptr) {
        return;
    }
    for (int i = 0; i < registry->GetCount(); ++i) {
        Map::cObject *o = registry->GetAt(i);
        if (o != nullptr && o != except && o->IsHovered()) {
            o->OnMouseLeave();
            o->SetFlag(Map::kObjHovered, false);
        }
    }
}

// Reached through event 6. Pending orders are dropped first, then the end sequence is timed; Tick
// watches for its finish and moves on to the totems or the ending.
void cGameModel::AllTasksDone() {
    StopLevelInput();
    m_state = kLevelTasksDone;
    const cAllTaskCompletedController *sequence = GetAllTasksController();
    m_endTimer.period = sequence != nullptr ? sequence->GetDuration() : kDefaultSequenceMs;
    m_endTimer.Start(0);
    if (Map::cFog *fog = Map::GetFog()) {
        fog->clearWanted = true;
    }
    // Stopping the clock keeps the level from being lost on time during the end sequence, and
    // freezes the value from which FinishStatistics derives the time used.
    m_levelTimer.flags |= sTimer::kStopped;
    sndPlayMusic("OnLevelDone", 0, 1);
}

// The losing end has no ending phase: the statistics are closed at once, and Tick reports
// kTickOver in the same step.
void cGameModel::TimeOver() {
    StopLevelInput();
    Post(9);
    FinishStatistics(false);
    m_state = kLevelTimeOver;
}

// The result is computed on entry, so it is ready when Tick returns kTickEnding. The end timer is
// reused here with a new period, after the end sequence has finished with it.
void cGameModel::BeginEnding() {
    m_state = kLevelEnding;
    FinishStatistics(true);
    m_endTimer.period = kEndingMs;
    m_endTimer.Start(0);
}

// A reduced step for the ending: objects get their idle update, and sounds and effects continue,
// but workers, tasks and the queue stand still. It reports kTickOver in the step in which the end
// timer fires.
int cGameModel::EndingStep(int ms) {
    const sLevelHooks &h = LevelHooks();
    if (Map::cObjectManager *registry = Map::GetObjectManager()) {
        registry->IdleUpdate(ms);
    }
    if (cSoundsController *sounds = GetSoundsController()) {
        sounds->Update(ms);
    }
    if (h.updateLevelEffects != nullptr) {
        // The effects take seconds while the model counts milliseconds, so a step of 50 is passed
        // as 0.05.
        h.updateLevelEffects(float(ms) / 1000.0f);
    }
    if (m_endTimer.Update(ms) && m_result.won != 0) {
        if (h.startFireworks != nullptr) {
            h.startFireworks();
        }
        return kTickOver;
    }
    return kTickGoOn;
}

int cGameModel::Tick(int ms) {
    cProfileScope scope("QUANT");
    const sLevelHooks &h = LevelHooks();
    const sLevelBalance *balance = GetLevelBalance();
    if (sndIsMusicPlaying() == 0 && h.playNextMusicTrack != nullptr) {
        h.playNextMusicTrack();
    }
    if (m_state == kLevelEnding) {
        return EndingStep(ms);
    }
    // The warning comes once, in the bonus time, when a tenth or less is left. For a bonus period
    // of 38999 the limit is 3900. The value tested is the one before this step's clock update.
    if (m_warningGiven == 0 && m_phase == 1 &&
        m_levelTimer.value <= int(std::lround(float(m_levelTimer.period) * 0.1f))) {
        // Darkness takes a tenth of the bonus time to fall, matching the time that remains; a
        // level that is already dark skips it.
        if (balance != nullptr && balance->isDark == 0 && h.startDarknessFall != nullptr) {
            h.startDarknessFall(int(std::lround(float(GetBonusTime(m_mode)) * 0.1f)));
        }
        m_warningGiven = 1;
        Post(7);
    }
    // The clock is updated even with the test switch on; the switch merely makes the model ignore
    // its running out.
    if (m_levelTimer.Update(ms) && GetTestSwitch(Game_No_Time) == 0) {
        // Running out a second time loses the level, and the rest of the step is skipped. The
        // first time, the clock is reloaded with the bonus time and the phase becomes 1.
        if (m_phase == 1) {
            TimeOver();
            return kTickOver;
        }
        if (balance != nullptr) {
            m_levelTimer.period = GetBonusTime(*balance, m_mode);
            m_levelTimer.value = m_levelTimer.period;
            m_levelTimer.Restart();
            m_phase = 1;
            Post(8);
        }
    }
    if (Map::cObjectManager *registry = Map::GetObjectManager()) {
        registry->AnimateObjects(ms);
        registry->TickObjects(ms);
    }
    if (h.tickCreatureSoundCooldown != nullptr) {
        h.tickCreatureSoundCooldown(ms);
    }
    cAllTaskCompletedController *sequence = GetAllTasksController();
    if (sequence != nullptr) {
        sequence->Update(ms);
    }
    if (h.updateWorkers != nullptr) {
        h.updateWorkers(ms);
    }
    // Asked after the workers' update, so a worker who becomes idle in this step makes the level
    // ready without waiting for the next one.
    if (m_state == kLevelStarted && h.countIdleWorkers != nullptr && h.countIdleWorkers() > 0) {
        Post(11);
        m_state = kLevelReady;
    }
    if (sScoreBonusSpawner *spawner = GetScoreBonusSpawner()) {
        spawner->Update(ms);
    }
    if (cThunderController *thunder = GetThunderController()) {
        thunder->Update(ms);
    }
    if (cSnowDriftController *drifts = GetSnowDriftController()) {
        drifts->Update(ms);
    }
    if (cArtefactController *artefacts = GetArtefactController()) {
        artefacts->Update(ms);
    }
    if (cOperationsQueue *queue = GetOperationsQueue()) {
        queue->Update();
    }
    if (Task::cLevelTaskContainer *tasks = Task::GetLevelTasks()) {
        tasks->Update(ms);
    }
    if (cSoundsController *sounds = GetSoundsController()) {
        sounds->Update(ms);
    }
    if (h.updateLevelEffects != nullptr) {
        h.updateLevelEffects(float(ms) / 1000.0f);
    }
    // The return value isn't needed: the condition below polls the stopped state, because the
    // sequence controller may still be busy when the timer has run out.
    m_endTimer.Update(ms);
    if (m_state == kLevelTasksDone && m_endTimer.IsStopped() &&
        (sequence == nullptr || sequence->IsDone())) {
        const Map::cFog *fog = Map::GetFog();
        // With every totem repaired the level waits for them to burn. Equal counts include 0 and
        // 0, so a fog object without totems also passes through kLevelTotems. Without a fog object
        // the ending begins directly.
        if (fog != nullptr && fog->totemsRepaired == fog->totemCount) {
            m_state = kLevelTotems;
        } else {
            BeginEnding();
            return kTickEnding;
        }
    }
    // Tested in the same step that may have set kLevelTotems, so no extra step is lost if the
    // totems already burn. A missing hook counts as burning, which keeps the level from waiting
    // forever.
    if (m_state == kLevelTotems && (h.allTotemsBurning == nullptr || h.allTotemsBurning())) {
        BeginEnding();
        return kTickEnding;
    }
    return kTickGoOn;
}

// Builds the result from the clock, store and counters. It should run once per level, as the
// resource score is added to the existing value rather than assigned.
void cGameModel::FinishStatistics(bool won) {
    const sLevelBalance *balance = GetLevelBalance();
    sResourceStore *store = Map::GetPlayerStore();
    m_result.won = won ? 1 : 0;
    if (m_mode != 3) {
        m_result.timeUsed = m_levelTimer.period - m_levelTimer.value;
        if (balance != nullptr) {
            if (m_phase != 0) {
                // In the bonus phase the timer holds just the bonus part, so the whole main time
                // is added. With a main time of 116999, ending 10000 into the bonus gives 126999.
                m_result.timeUsed += GetLevelTime(*balance, m_mode);
            }
            // A level lost on time earns no time bonus.
            if (won) {
                m_result.timeScore =
                    m_scorePoints[m_phase == 0 ? kScoreForBonusTime : kScoreForNormalTime];
            }
        }
    }
    // Gold means the level ended before the bonus time began, whether or not it was won.
    m_result.gold = m_phase == 0 ? 1 : 0;
    m_result.extraScore = 0;
    if (store != nullptr) {
        // Kinds 1 to 11 earn points for what is left in the store, while the loop below records
        // the stock of every slot, scoring or not.
        for (int k = 1; k <= 11; ++k) {
            m_result.resourceScore += store->Count(k) * m_scorePoints[kScoreForOneResource];
        }
        for (int k = 0; k < kResourceSlots; ++k) {
            m_result.resources[k] = store->Count(k);
        }
    }
    if (Task::GetLevelTasks() != nullptr) {
        m_result.taskScore = m_counters.tasksCompleted * m_scorePoints[kScoreForOneTask];
        // The points collected during play are merged into the task score: 3 tasks at 100 each and
        // a running score of 450 give 750.
        m_result.taskScore += m_counters.score;
    }
    if (store != nullptr) {
        m_result.diamonds = store->Count(DiamondKind());
        m_result.diamondsAgain = m_result.diamonds;
    }
    m_result.walkScore =
        int(std::lround(m_distanceWalked * float(m_scorePoints[kScoreForOnePersonPixel])));
}

// ---- actions ----

void cGameModel::JoinQueue(int objectId) {
    cOperationsQueue *queue = GetOperationsQueue();
    if (objectId >= 0 && queue != nullptr) {
        queue->Add(objectId);
    }
}

// A point under fog or darkness ends all hovering. An unknown id returns early and leaves the
// present hover unchanged. Otherwise the object receives the move first, and then the others are
// left.
void cGameModel::Hover(int objectId, sPoint point) {
    Map::cObjectManager *registry = Map::GetObjectManager();
    if (registry == nullptr) {
        return;
    }
    if (IsHiddenByFogOrDark(point)) {
        LeaveHovered(point, nullptr);
        return;
    }
    Map::cObject *object = registry->FindById(objectId);
    if (object == nullptr) {
        return;
    }
    object->HandleMouseMove(point);
    object->OnMouseMove(point);
    LeaveHovered(point, object);
}

void cGameModel::DoAction(const sGameAction &a) {
    const sLevelHooks &h = LevelHooks();
    const sPoint point{a.x, a.y};
    switch (a.action) {
    case kActionBeginPlay:
        BeginPlay();
        break;
    case kActionClick: {
        Map::cObjectManager *registry = Map::GetObjectManager();
        if (m_state != kLevelPlaying || m_inputEnabled == 0 || registry == nullptr ||
            a.objectId < 0) {
            break;
        }
        // A click on an object that is already queued cancels its order. This check precedes
        // OnClick, so the cancelling click doesn't reach the object as a new one.
        cOperationsQueue *queue = GetOperationsQueue();
        if (queue != nullptr && queue->Contains(a.objectId)) {
            queue->Cancel(a.objectId);
            break;
        }
        Map::cObject *object = registry->FindById(a.objectId);
        // The object itself decides whether the click becomes an order; a false answer queues
        // nothing.
        if (object != nullptr && object->OnClick(true)) {
            JoinQueue(a.objectId);
        }
        break;
    }
    case kActionBuild:
        if (a.objectId >= 0 && h.buildBuilding != nullptr) {
            JoinQueue(h.buildBuilding(a.objectId, a.nameHash));
        }
        break;
    case kActionHover:
        if (m_state == kLevelReady || m_state == kLevelPlaying) {
            Hover(a.objectId, point);
        }
        break;
    case kActionLeave:
        if (m_state == kLevelReady || m_state == kLevelPlaying) {
            LeaveHovered(point, nullptr);
        }
        break;
    // Posts the event that OnEvent answers with AllTasksDone, so the cheat follows the same path
    // as a normal finish.
    case kActionCheat: {
        sEventData e(6);
        e.value0 = 1;
        PostEvent(e);
        break;
    }
    default:
        break;
    }
}

// ---- events ----

void cGameModel::Subscribe(cEventDispatcher *hub) {
    if (hub == nullptr) {
        return;
    }
    // A new case in OnEvent or in the functions it calls needs its id here too, or the hub won't
    // deliver that event.
    static const int kEvents[] = {16,  18,  20,  21,  24,  31,  25,  91,  93,  101, 119,
                                  118, 121, 122, 123, 125, 124, 109, 110, 113, 116, 126,
                                  115, 80,  70,  72,  36,  128, 83,  62,  2,   6};
    for (int id : kEvents) {
        hub->Subscribe(id, this);
    }
}

// Applies on level 9 and at most once per model. The done flag is set even when the hook is
// absent, so a hook installed later won't catch up.
void cGameModel::TreasureRule(const sEventData &e) {
    if (m_level != 9 || m_treasureRuleDone != 0) {
        return;
    }
    if (LevelHooks().level9TreasureRule != nullptr) {
        LevelHooks().level9TreasureRule(e.objectId);
    }
    m_treasureRuleDone = 1;
}

// Runs an event's own reaction first, then its message, then the counting. That order matters for
// event 6, which changes the state that the counting test reads.
void cGameModel::OnEvent(const sEventData *event) {
    if (event == nullptr) {
        return;
    }
    const sEventData &e = *event;
    switch (e.id) {
    case 6:
        AllTasksDone();
        break;
    case 25: {
        Map::cObjectManager *registry = Map::GetObjectManager();
        Map::cObject *target = registry != nullptr ? registry->FindById(e.objectId2) : nullptr;
        // objectId2 names the object that receives the command and objectId is passed along to it.
        // The receiver joins the queue if it accepts.
        if (target != nullptr &&
            target->OnCommand(e.objectId, uint32_t(e.subTypeHash), e.value1 != 0 ? 1 : 0)) {
            JoinQueue(e.objectId2);
        }
        break;
    }
    case 80:
        TreasureRule(e);
        break;
    case 109:
        if (e.resourceKind >= 0 && e.resourceKind < kResourceSlots) {
            // Marks the kind whatever the state or value0, unlike the gathered counters, which
            // need a nonzero value0 and a level in play or in its end sequence.
            m_result.kindsGathered[e.resourceKind] = 1;
        }
        break;
    case 121:
        HintBlockingObstacle(e.objectId);
        break;
    case 122:
        HintOperationCost(e.objectId);
        break;
    case 123:
        HintUpgradeCost(e.objectId);
        break;
    default:
        break;
    }
    ShowEventMessage(e);
    // Score and achievements stay fixed outside these two states, though messages still appear.
    // The end sequence is included, so events arriving during it still count.
    if (m_state == kLevelPlaying || m_state == kLevelTasksDone) {
        CountStatistics(e);
        CountAchievement(e);
    }
}

// Most cases choose a text key, and null shows nothing. Cases that display an amount or several
// messages call ShowFlyingMessage themselves and return early.
void cGameModel::ShowEventMessage(const sEventData &e) {
    const sPoint at = EventPoint(e);
    const char *key = nullptr;
    switch (e.id) {
    case 16:
        key = e.typeHash == Hash("boulder") ? "#FLYING_MESSAGE_BOULDER_ROLLED"
                                            : "#FLYING_MESSAGE_OBJECT_REPAIRED";
        break;
    case 18:
        key = "#FLYING_MESSAGE_OBJECT_PUT_OUT_FIRE";
        break;
    case 20:
        key = e.value0 == 0 ? "#FLYING_MESSAGE_OBJECT_UPGRADED" : nullptr;
        break;
    case 21:
        key = e.value0 == 0 ? "#FLYING_MESSAGE_OBJECT_BUILD" : nullptr;
        break;
    case 24:
    case 101:
        key = "#FLYING_MESSAGE_WARMED";
        break;
    case 36:
        key = "#FLYING_MESSAGE_FIRE_FOR_SHIP_FIRED";
        break;
    case 62:
        // Three outcomes: value0 of 0 announces the warming, a nonzero value0 with a nonzero
        // value1 announces its completion, and a nonzero value0 with value1 of 0 stays silent.
        if (e.value0 == 0) {
            key = "#FLYING_MESSAGE_MAMMOTH_WARMING";
        } else if (e.value1 != 0) {
            key = "#FLYING_MESSAGE_MAMMOTH_WARMED";
        }
        break;
    case 70:
        key = "#FLYING_MESSAGE_CARGOSHIP_LOADED";
        break;
    case 72:
        key = "#FLYING_MESSAGE_RESTORATED";
        break;
    case 80:
        key = e.value2 != 0 && m_level != 9 ? "#FLYING_MESSAGE_TREASURE_FOUND" : nullptr;
        break;
    case 83:
        key = "#FLYING_MESSAGE_PLANT_GRONWUP";
        break;
    case 93:
        if (e.resourceKind != kResourceNone && e.amount > 0) {
            ShowFlyingMessage(nullptr, at, e.resourceKind, e.amount);
        }
        return;
    case 113:
        ShowFlyingMessage(nullptr, at, kResourceNone, e.value0);
        return;
    case 115:
        key = "#FLYING_MESSAGE_PICK_ARTEFACT";
        break;
    case 118: {
        const int32_t sub = e.subTypeHash;
        // The empty treasure of level 9 must be tested before the general treasure branch, which
        // would otherwise claim that something was found.
        if (sub == Hash("treasure") && e.value0 == 0 && m_level == 9) {
            key = "#FLYING_MESSAGE_EMPTY";
        } else if (sub == Hash("chest") || sub == Hash("harvestOption") ||
                   sub == Hash("treasure") || sub == Hash("bonusChest")) {
            key = "#FLYING_MESSAGE_TREASURE_FOUND";
        } else if (sub == Hash("shaman")) {
            key = nullptr;
        } else if (e.typeHash == Hash("crocodile")) {
            // Two messages are offset from the event so that they don't overlap: an event at (100,
            // 200) puts them at (150, 180) and (180, 220).
            ShowFlyingMessage("#FLYING_MESSAGE_O_o", sPoint{at.x + 50, at.y - 20}, kResourceNone,
                              0);
            ShowFlyingMessage("#FLYING_MESSAGE_WTF", sPoint{at.x + 80, at.y + 20}, kResourceNone,
                              0);
            return;
        } else {
            key = "#FLYING_MESSAGE_OBSTACLE_REMOVED";
        }
        break;
    }
    case 128:
        key = "#FLYING_MESSAGE_CREATURE_SAVED";
        break;
    default:
        break;
    }
    if (key != nullptr) {
        ShowFlyingMessage(key, at, kResourceNone, 0);
    }
}

// Each case picks an index into the score points, and -1 earns nothing. Points are given once per
// event, whatever its amount; the amount goes into the gathered and spent counters.
void cGameModel::CountStatistics(const sEventData &e) {
    const bool building = e.typeHash == Hash("building");
    const bool inKinds = e.resourceKind >= 0 && e.resourceKind < kResourceKinds;
    int point = -1;
    switch (e.id) {
    case 2:
        ++m_counters.tasksCompleted;
        point = kScoreTaskCompleted;
        break;
    case 16:
        point = building ? kScoreBuildingRepaired : kScoreObjectRepaired;
        break;
    case 72:
        point = kScoreObjectRepaired;
        break;
    case 18:
        point = building ? kScoreBuildingFireRemoved : kScoreFireRemoved;
        break;
    case 20:
        point = e.value0 == 0 ? kScoreBuildingUpgraded : -1;
        break;
    case 21:
        point = e.value0 == 0 ? kScoreBuildingBuilt : -1;
        break;
    case 24:
        point = kScoreBuildingWarmed;
        break;
    case 101:
        point = kScoreWorkerWarmed;
        break;
    case 109:
        if (e.value0 != 0) {
            // The range check protects the counter array alone; a harvest of an unlisted kind
            // still earns its points.
            if (inKinds) {
                m_counters.gathered[e.resourceKind] += e.amount;
            }
            point = kScoreResourceHarvested;
        }
        break;
    case 110:
        if (e.value0 != 0) {
            if (inKinds) {
                m_counters.spent[e.resourceKind] += e.amount;
            }
            point = kScoreResourceSpent;
        }
        break;
    case 113:
        // This event pays value0 diamonds into the player's store and gives no score here.
        if (sResourceStore *store = Map::GetPlayerStore()) {
            AddResource(*store, DiamondKind(), e.value0, 0, EventPoint(e));
        }
        break;
    case 115:
        point = e.value0 != 0 ? kScoreSimpleArtefactPicked : kScoreArtefactPicked;
        break;
    case 119:
        point = kScoreResourceBrought;
        break;
    default:
        break;
    }
    if (point >= 0) {
        AddScore(m_scorePoints[point]);
    }
}

// Finds the counter for the event, raises it and has the medal checked. Without a counter table
// nothing is counted.
void cGameModel::CountAchievement(const sEventData &e) {
    if (m_achievements == nullptr) {
        return;
    }
    int counter = -1;
    int amount = 1;
    switch (e.id) {
    case 16:
        counter = e.typeHash == Hash("building") ? 25 : -1;
        break;
    case 18:
        counter = e.typeHash != Hash("lava") ? 24 : -1;
        break;
    case 20:
        if (e.value0 == 0) {
            // Upgrading a barn raises counter 0, any other upgrade counter 26.
            counter = e.subTypeHash == Hash("barn") ? 0 : 26;
        }
        break;
    case 31:
        counter = 28;
        break;
    case 109: {
        // Maps a resource kind to its counter, -1 for kinds that aren't counted. The order isn't
        // straight: kind 8 goes to 8, kind 9 to 10 and kind 16 to 9. Here the counter grows by the
        // amount gathered, not by 1.
        static const int kByKind[kResourceKinds] = {0,  1,  2,  3,  4,  5,  6,  7, 8,
                                                    10, 11, 12, -1, -1, 13, -1, 9, 14,
                                                    -1, -1, -1, -1, -1, -1, -1};
        if (e.value0 != 0 && e.resourceKind >= 0 && e.resourceKind < kResourceKinds) {
            counter = kByKind[e.resourceKind];
            amount = e.amount;
        }
        break;
    }
    case 116:
        counter = 27;
        break;
    case 118: {
        // The position in this list fixes the counter, 15 plus the index, so "bear" is 17 and
        // "obstacleMonkey" 23. Reordering the names would credit the wrong counters.
        static const char *const kCreatures[] = {"wasps",
                                                 "boar",
                                                 "bear",
                                                 "snowLeopard",
                                                 "mummy",
                                                 "cobra",
                                                 "obstacleCrocodile",
                                                 "obstacleWolf",
                                                 "obstacleMonkey"};
        for (int i = 0; i < 9; ++i) {
            if (e.subTypeHash == Hash(kCreatures[i])) {
                counter = 15 + i;
            }
        }
        break;
    }
    default:
        break;
    }
    if (counter < 0) {
        return;
    }
    sAchievementCounters &c = *m_achievements;
    c[counter] += amount;
    if (cAchievements *achievements = cAchievements::Instance()) {
        // The medal check follows the increase because it is handed the counter's new value.
        achievements->CheckMedal(&c.values[counter], counter, EventPoint(e));
    }
}

// ---- visibility and messages ----

bool IsHiddenByFogOrDark(sPoint point) {
    const sLevelBalance *b = GetLevelBalance();
    const Map::cFog *fog = Map::GetFog();
    if (Map::GetObjectManager() == nullptr || fog == nullptr || b == nullptr ||
        (b->isFog == 0 && b->isDark == 0)) {
        return false;
    }
    return fog->IsFogged(point);
}

Map::cObject *FindVisibleObjectAt(sPoint point) {
    Map::cObjectManager *registry = Map::GetObjectManager();
    if (registry == nullptr) {
        return nullptr;
    }
    Map::cObject *object = registry->ObjectAtPoint(3, point);
    // Visibility is judged at the queried point, not at the object's position, so a large object
    // can be found through its uncovered part.
    return object != nullptr && !IsHiddenByFogOrDark(point) ? object : nullptr;
}

void ShowFlyingMessage(const char *key, sPoint point, int kind, int amount) {
    const sLevelHooks &h = LevelHooks();
    if (h.showFlyingMessage == nullptr || Map::GetObjectManager() == nullptr) {
        return;
    }
    // A nonzero amount takes precedence over the key, which is then ignored.
    if (amount != 0) {
        char text[24];
        snprintf(text, sizeof(text), "+%d", amount);
        // The zeroed array supplies the terminator, since the loop copies just the characters
        // before it. The longest int with its signs fits in 24, and plain ASCII widens unchanged.
        char16_t wide[24] = {};
        for (int i = 0; text[i] != 0; ++i) {
            wide[i] = char16_t(text[i]);
        }
        gFixedStr<64> animation;
        const char *name = GetResourceKindName(kind, &GetResourceKinds());
        // A kind outside the table or without a name shows the number alone. For the kind
        // "Diamond" and amount 3 the text is "+3" and the animation "Diamond_Flying".
        if (kind >= 0 && kind < kResourceKinds && name != nullptr && name[0] != 0) {
            animation.Format("%s_Flying", name);
        }
        h.showFlyingMessage(wide, animation.Empty() ? nullptr : animation.text, point);
        return;
    }
    if (key != nullptr) {
        h.showFlyingMessage(iniTranslate(INI_TRANSLATION_FILE, key), nullptr, point);
    }
}

} // namespace Game

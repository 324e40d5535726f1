/*
 * Drives the level model through its clock, scoring, clicks, end sequences and final statistics,
 * with fakes standing in for the parts around it. A typical test starts the model, sends
 * kActionBeginPlay so that the clock runs, then posts events or ticks in 25 ms steps. It reads the
 * outcome back from the model's state and result, from the ids the recorder collected, or from
 * what the fakes noted. Order matters: before play begins the clock stands still, and clicks and
 * scoring events have no effect. A test that needs another level in the same run calls Relaunch
 * first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/core/name_hash.h"
#include "game/core/test_switches.h"
#include "game/level/bonuses.h"
#include "game/level/level_context.h"
#include "game/level/level_controllers.h"
#include "game/level/level_model.h"
#include "game/level/level_setup.h"
#include "game/level/operations_queue.h"
#include "game/level/resources.h"
#include "game/players/player_profile.h"
#include "tests/game/level/level_model_fixtures.h"

namespace {

using leveltest::Fakes;

// Turns a resource name into its index in the loaded kinds table; the tests use that index for
// amounts, counters and event fields, so they do not depend on the order of the table.
int Kind(const char *name) {
    return FindResourceKind(&GetResourceKinds(), name);
}

int Count(const std::vector<int> &ids, int id) {
    return int(std::count(ids.begin(), ids.end(), id));
}

// Gives the position of the first match, or -1 when the id is absent. An order check on two
// positions therefore proves something only once both ids are known to be there.
int IndexOf(const std::vector<int> &ids, int id) {
    auto it = std::find(ids.begin(), ids.end(), id);
    return it == ids.end() ? -1 : int(it - ids.begin());
}

sGameAction Action(int id, int objectId = -1) {
    sGameAction a;
    a.action = id;
    a.objectId = objectId;
    return a;
}

// A name left null gives a hash of 0, so an event can carry a type without a subtype, or neither.
sEventData Event(int id, const char *type = nullptr, const char *subType = nullptr) {
    sEventData e(id);
    e.typeHash = type != nullptr ? int32_t(HashString(type)) : 0;
    e.subTypeHash = subType != nullptr ? int32_t(HashString(subType)) : 0;
    return e;
}

using leveltest::cClickable;

TEST(LevelModelClock, LevelAndBonusTimeByMode) {
    struct sCase {
        int bonusTime3;
        int mode;
        int levelTime;
        int bonusTime;
    };
    // Both times are cut down, not rounded, and the bonus time is a third of the level time:
    // 389999 / 3 gives 129999, and 1700 / 3 gives 566. The product with the float factor has to be
    // kept in more than single precision: 300000 x 1.2999999523 is about 389999.986, which a float
    // would round up to 390000.
    const sCase cases[] = {
        {300000, 1, 389999, 129999},                              // 1.3 as a float is 1.2999999523
        {300000, 0, 300000, 100000}, {300000, 2, 510000, 170000}, // 1.7 as a float is 1.7000000477
        {300000, 3, 300000, 100000}, {30000, 1, 38999, 12999},
        {1000, 2, 1700, 566},        {0, 1, 0, 0},
    };
    for (const sCase &c : cases) {
        sLevelBalance b;
        b.bonusTime3 = c.bonusTime3;
        EXPECT_EQ(Game::cGameModel::GetLevelTime(b, c.mode), c.levelTime)
            << c.bonusTime3 << " mode " << c.mode;
        EXPECT_EQ(Game::cGameModel::GetBonusTime(b, c.mode), c.bonusTime)
            << c.bonusTime3 << " mode " << c.mode;
    }
}

class LevelModel : public leveltest::LevelModelTest {};

TEST_F(LevelModel, BonusTimeRunningOutLosesTheLevelOnce) {
    model->Start(1, 1);
    EXPECT_EQ(model->GetState(), kLevelReady);
    EXPECT_TRUE(model->GetLevelTimer().IsStopped()); // the clock waits for the first input
    EXPECT_EQ(model->GetLevelTimer().value, 38999);
    EXPECT_EQ(TickUntilResult(100), kTickGoOn);
    model->DoAction(Action(kActionBeginPlay));
    EXPECT_EQ(model->GetState(), kLevelPlaying);
    EXPECT_FALSE(model->GetLevelTimer().IsStopped());

    int ticks = 0;
    EXPECT_EQ(TickUntilResult(10000, &ticks), kTickOver);
    // Neither time is a multiple of 25, so the last step of each is a partial one: 1559 ticks take
    // 38975 ms and leave 24 of the 38999, which costs the 1560th tick. In the same way 519 ticks
    // cover 12975 of the 12999 ms.
    EXPECT_EQ(ticks, 1560 + 520); // 38999 ms, then 12999 ms, in 25 ms steps
    const std::vector<int> ids = recorder.Ids();
    // The counts come before the order checks because IndexOf gives -1 for a missing id, which
    // would pass as "earlier" on the left side of EXPECT_LT.
    for (int id : {1, 107, 8, 7, 10, 9}) {
        EXPECT_EQ(Count(ids, id), 1) << id;
    }
    EXPECT_LT(IndexOf(ids, 107), IndexOf(ids, 8));
    EXPECT_LT(IndexOf(ids, 8), IndexOf(ids, 7)); // the warning comes in the bonus time only
    EXPECT_LT(IndexOf(ids, 7), IndexOf(ids, 10));
    EXPECT_LT(IndexOf(ids, 10), IndexOf(ids, 9));
    EXPECT_EQ(model->GetState(), kLevelTimeOver);
    EXPECT_EQ(model->GetPhase(), 1);
    const sLevelStatistics &r = model->GetResult();
    EXPECT_EQ(r.won, 0);
    EXPECT_EQ(r.gold, 0);
    EXPECT_EQ(r.timeScore, 0); // a level lost on time earns no time bonus
    // The timer's own remainder is subtracted, so the check holds however far the last 25 ms step
    // ran past the end.
    EXPECT_EQ(r.timeUsed, 38999 + 12999 - model->GetLevelTimer().value);
    EXPECT_EQ(TickUntilResult(400), kTickGoOn); // over only once
}

// A balance without a positive "tBonusTime3" is reported as a level whose
// time runs out at once: the main and the bonus time are both 0 steps long,
// so the level is lost two steps after the first input, whatever else the
// balance lacks.
TEST_F(LevelModel, ALevelWithoutBonusTimeIsLostTwoStepsAfterTheFirstInput) {
    struct sCase {
        int level;
        const char *balance; // null: no balance file
    };
    // Three ways to have no bonus time: the key is absent, the key is 0, or there is no balance
    // file at all. Each uses a level number of its own, so a file written for one case cannot
    // serve another.
    const sCase cases[] = {{2, "[Main]\niWorkersSkin=0\n[Resources]\nWorker=1\n"},
                           {3, "[Main]\ntBonusTime3=0\n"},
                           {4, nullptr}};
    for (const sCase &c : cases) {
        SCOPED_TRACE(c.level);
        if (c.balance != nullptr) {
            leveltest::WriteLevelFile("data/maps/" + std::to_string(c.level) + "/balance.ini",
                                      c.balance);
        }
        LoadLevelRules(c.level);
        Relaunch(c.level);
        recorder.events.clear();
        // The recorder is attached after Relaunch, to the dispatcher that is current by then, and
        // before Start, so that nothing from the new run is missed.
        recorder.Listen(*g_eventDispatcher, {8, 9});
        model->Start(c.level, 0);
        EXPECT_EQ(TickUntilResult(40), kTickGoOn) << "the clock waits for the first input";
        model->DoAction(Action(kActionBeginPlay));
        int ticks = 0;
        EXPECT_EQ(TickUntilResult(400, &ticks), kTickOver);
        EXPECT_EQ(ticks, 2);
        EXPECT_EQ(model->GetState(), kLevelTimeOver);
        EXPECT_EQ(model->GetResult().won, 0);
        EXPECT_EQ(model->GetResult().timeScore, 0);
        const std::vector<int> ids = recorder.Ids();
        EXPECT_EQ(Count(ids, 8), 1);
        EXPECT_EQ(Count(ids, 9), 1);
        recorder.events.clear();
    }
}

TEST_F(LevelModel, WarningAtTheFirstTickWithinTenPercentOfTheBonusTime) {
    model->Start(1, 0); // 30000 ms, bonus 10000 ms
    model->DoAction(Action(kActionBeginPlay));
    // 1200 x 25 is exactly 30000, so a timer that has just reached 0 already counts as run out and
    // the phase moves to 1 on that very tick.
    for (int i = 0; i < 1200; ++i) { // exactly the main time
        model->Tick(25);
    }
    ASSERT_EQ(model->GetPhase(), 1);
    int ticks = 0;
    // The limit of 1000 ticks makes a warning that never comes fail the count below instead of
    // looping forever.
    while (Count(recorder.Ids(), 7) == 0 && ticks < 1000) {
        model->Tick(25);
        ++ticks;
    }
    // 10000 - 25 x 360 = 1000: the tick after that one gives the warning.
    EXPECT_EQ(ticks, 361);
    // With exactly 1000 of 10000 ms left there is no warning yet; the value has to fall below one
    // tenth, which first happens at 975.
    EXPECT_EQ(model->GetLevelTimer().value, 1000 - 25);
}

TEST_F(LevelModel, NoTimeModeAndSwitchNeverEndTheLevel) {
    model->Start(1, 3);
    model->DoAction(Action(kActionBeginPlay));
    EXPECT_EQ(model->GetState(), kLevelPlaying);
    EXPECT_TRUE(model->GetLevelTimer().IsStopped());
    // 4000 ticks are 100000 ms, well beyond the 40000 ms that main and bonus time last together in
    // mode 0.
    EXPECT_EQ(TickUntilResult(4000), kTickGoOn);
    // No tick ends this level, so the statistics are asked for directly; with a clock that never
    // ran, both the time used and the time bonus stay 0.
    model->FinishStatistics(false);
    EXPECT_EQ(model->GetResult().timeUsed, 0);
    EXPECT_EQ(model->GetResult().timeScore, 0);
}

// Unlike mode 3, the clock does run here. It stops at or below 0, but the phase stays 0 and event
// 8 is not posted, so the bonus time never begins.
TEST_F(LevelModel, NoTimeSwitchLetsTheTimerHoldAtItsEnd) {
    SetTestSwitch(Game_No_Time, 1);
    model->Start(1, 0);
    model->DoAction(Action(kActionBeginPlay));
    EXPECT_EQ(TickUntilResult(4000), kTickGoOn);
    EXPECT_TRUE(model->GetLevelTimer().IsStopped());
    EXPECT_LE(model->GetLevelTimer().value, 0);
    EXPECT_EQ(model->GetPhase(), 0);
    EXPECT_EQ(Count(recorder.Ids(), 8), 0);
}

TEST_F(LevelModel, AllTasksDoneEndsInTheMainTimeWithGold) {
    model->Start(1, 1);
    model->DoAction(Action(kActionBeginPlay));
    TickUntilResult(100);
    // An order is left waiting on purpose, to show that finishing the tasks takes it out of the
    // queue.
    Game::GetOperationsQueue()->Add(5);
    model->DoAction(Action(kActionCheat)); // event 6 with value 0 = 1
    EXPECT_EQ(model->GetState(), kLevelTasksDone);
    EXPECT_FALSE(Queued(5));
    EXPECT_TRUE(model->GetLevelTimer().IsStopped());
    EXPECT_EQ(recorder.events[size_t(IndexOf(recorder.Ids(), 6))].value0, 1);
    int ticks = 0;
    EXPECT_EQ(TickUntilResult(1000, &ticks), kTickEnding);
    EXPECT_EQ(ticks, 200); // the celebration's 5000 ms
    EXPECT_EQ(model->GetState(), kLevelEnding);
    const sLevelStatistics &r = model->GetResult();
    EXPECT_EQ(r.won, 1);
    EXPECT_EQ(r.gold, 1);
    EXPECT_EQ(r.timeScore, 300); // "Statistics_For_Bonus_Time"
    // The 100 ticks before the cheat make 2500 ms. The clock stops when the tasks are done, so the
    // 5000 ms of celebration are not counted as time used.
    EXPECT_EQ(r.timeUsed, 100 * 25);

    // The count starts afresh with each call: 200 here is the length of the ending alone, not the
    // sum with the celebration before it.
    EXPECT_EQ(TickUntilResult(1000, &ticks), kTickOver);
    EXPECT_EQ(ticks, 200); // 5000 ms
    EXPECT_NE(std::find(Fakes().calls.begin(), Fakes().calls.end(), "fireworks"),
              Fakes().calls.end());
    EXPECT_EQ(TickUntilResult(400), kTickGoOn);
}

TEST_F(LevelModel, EndSequencesSetHowLongTheModelWaits) {
    struct sCase {
        int level;
        int event;
        int value0;
        int ticks; // from event 6 to the ending
    };
    // Expected ticks are the sequence's length divided by 25, so 12000 ms gives 480. The same
    // event 55 gives a shorter wait on level 21 than on level 1.
    const sCase cases[] = {
        {1, 0, 0, 200},   // celebrate: 5000 ms
        {1, 55, 0, 480},  // the factory: 12000 ms
        {21, 55, 0, 400}, // level 21: 10000 ms
        {1, 78, 0, 200},  // the cave exit, no such object: 5000 ms
        {1, 53, 0, 80},   // 2000 ms
    };
    for (const sCase &c : cases) {
        Relaunch(c.level);
        StartLevel(c.level, 1);
        model->DoAction(Action(kActionBeginPlay));
        // The event that picks the sequence has to arrive before event 6, which starts it; 0 means
        // that none is sent and the default celebration plays.
        if (c.event != 0) {
            sEventData e(c.event);
            e.value0 = c.value0;
            PostEvent(e);
        }
        PostEvent(sEventData(6));
        int ticks = 0;
        EXPECT_EQ(TickUntilResult(1000, &ticks), kTickEnding) << c.event;
        EXPECT_EQ(ticks, c.ticks) << "level " << c.level << " event " << c.event;
    }
}

TEST_F(LevelModel, EvilShamanEndingWaitsForTheGoodShaman) {
    model->Start(1, 1);
    model->DoAction(Action(kActionBeginPlay));
    sEventData defeated(89);
    defeated.value0 = 1;
    PostEvent(defeated);
    PostEvent(sEventData(6));
    EXPECT_FALSE(model->IsInputEnabled());
    // 2000 ticks are 50000 ms, so it is not the time that holds the level back: the controller
    // stays in stage 2 until event 90 arrives, and the ending then follows within two ticks.
    EXPECT_EQ(TickUntilResult(2000), kTickGoOn); // long past its 10000 ms
    EXPECT_EQ(Game::GetAllTasksController()->GetStage(), 2);
    PostEvent(sEventData(90));
    EXPECT_EQ(TickUntilResult(2), kTickEnding);
}

TEST_F(LevelModel, ClockWaitsForAWorkerBeforeTheFirstInput) {
    Fakes().idleWorkers = 0;
    model->Start(1, 1);
    EXPECT_EQ(model->GetState(), kLevelStarted);
    // With no idle worker and none at the door, the input is dropped rather than remembered: the
    // next tick that finds an idle worker leads to the ready state, not straight into play.
    model->DoAction(Action(kActionBeginPlay)); // nobody waits at the door
    EXPECT_EQ(model->GetState(), kLevelStarted);
    Fakes().idleWorkers = 1;
    model->Tick(25);
    EXPECT_EQ(model->GetState(), kLevelReady);
    EXPECT_EQ(Count(recorder.Ids(), 11), 1);

    // Workers waiting at the barn door are released by the first input.
    Relaunch(1);
    Fakes().idleWorkers = 0;
    Fakes().waitingWorkers = 2;
    model->Start(1, 1);
    // Here the input alone brings the level into play, with no tick in between to pass through the
    // ready state.
    model->DoAction(Action(kActionBeginPlay));
    EXPECT_EQ(model->GetState(), kLevelPlaying);
    EXPECT_EQ(Fakes().waitingWorkers, 0);
}

TEST_F(LevelModel, ClicksOrderAndCancelOnlyWhilePlaying) {
    const int id = 500;
    auto *object = new cClickable(id, 0.0f, 0.0f);
    registry->AddObject(object);
    model->Start(1, 1);
    model->DoAction(Action(kActionClick, id)); // state 1: not yet
    EXPECT_EQ(object->clicks, 0);
    model->DoAction(Action(kActionBeginPlay));
    model->DoAction(Action(kActionClick, id));
    EXPECT_TRUE(Queued(id));
    // A click on an object that is already queued takes the order back without reaching the
    // object, which is why its click count stays at 1.
    model->DoAction(Action(kActionClick, id)); // waits in the queue: cancelled
    EXPECT_FALSE(Queued(id));
    EXPECT_EQ(object->clicks, 1);
    // A refusing object still receives the click, so its count rises to 2, but no order is queued.
    object->accept = false;
    model->DoAction(Action(kActionClick, id));
    EXPECT_FALSE(Queued(id));
    model->DoAction(Action(kActionClick, -1));
    model->DoAction(Action(kActionClick, 9999));
    model->SetInputEnabled(false);
    object->accept = true;
    model->DoAction(Action(kActionClick, id));
    // Two clicks reached the object, the accepted one and the refused one. The early click, the
    // cancelling one and the one with input disabled did not, and the ids -1 and 9999 were passed
    // over.
    EXPECT_EQ(object->clicks, 2);
}

TEST_F(LevelModel, EventsScoreOnlyWhilePlayingOrFinishing) {
    model->Start(1, 1);
    PostEvent(Event(16, "building"));
    EXPECT_EQ(model->GetCounters().score, 0); // state 1
    model->DoAction(Action(kActionBeginPlay));

    struct sCase {
        sEventData event;
        int points;
    };
    sEventData harvest = Event(109);
    harvest.resourceKind = Kind("Wood");
    harvest.amount = 4;
    harvest.value0 = 1;
    sEventData delivered = harvest;
    delivered.value0 = 0; // not harvested by the player
    sEventData simple = Event(115);
    simple.value0 = 1;
    // The value0 field changes the points for the same event: 4 Wood harvested by the player give
    // 1 point and delivered Wood gives 0, while event 115 gives 5 with value0 set and 7 without.
    const sCase cases[] = {
        {Event(16, "building"), 20},
        {Event(16, "boulder"), 10},
        {Event(72), 10},
        {harvest, 1},
        {delivered, 0},
        {simple, 5},
        {Event(115), 7},
        {Event(2), 1000},
        {Event(21), 0},
    };
    for (const sCase &c : cases) {
        // The score adds up from case to case, so each event is judged by the difference it makes.
        const int before = model->GetCounters().score;
        PostEvent(c.event);
        EXPECT_EQ(model->GetCounters().score - before, c.points) << "event " << c.event.id;
    }
    // Two events carried 4 Wood each, but the one with value0 of 0 is not counted; otherwise this
    // would be 8. The result keeps a mere flag per kind, 1 for Wood, not the amount.
    EXPECT_EQ(model->GetCounters().gathered[Kind("Wood")], 4);
    EXPECT_EQ(model->GetCounters().tasksCompleted, 1);
    EXPECT_EQ(model->GetResult().kindsGathered[Kind("Wood")], 1);
    EXPECT_EQ(model->GetResult().kindsGathered[Kind("Stone")], 0);
    // The points collected so far plus 2000000 would pass the limit; the score stops at
    // kMaxLevelScore.
    model->AddScore(2000000);
    EXPECT_EQ(model->GetCounters().score, kMaxLevelScore);
}

TEST_F(LevelModel, AchievementCountersRiseWithTheirEvents) {
    sAchievementCounters counters;
    // The model counts through this pointer, so the counters must outlive the events posted below.
    model->SetAchievementCounters(&counters);
    model->Start(1, 1);
    PostEvent(Event(118, "obstacle", "bear"));
    EXPECT_EQ(counters[17], 0); // not playing yet
    model->DoAction(Action(kActionBeginPlay));
    sEventData fish = Event(109);
    fish.resourceKind = 16;
    fish.amount = 4;
    fish.value0 = 1;
    const sEventData events[] = {Event(118, "obstacle", "bear"),  Event(20, "building", "barn"),
                                 Event(20, "building", "school"), Event(18, "lava"),
                                 Event(18, "building"),           fish};
    for (const sEventData &e : events) {
        PostEvent(e);
    }
    EXPECT_EQ(counters[17], 1);
    EXPECT_EQ(counters[0], 1);
    EXPECT_EQ(counters[26], 1);
    EXPECT_EQ(counters[24], 1); // lava counts no fire
    // This counter rises by the amount carried, 4, while the others checked here rise by 1 for an
    // event.
    EXPECT_EQ(counters[9], 4);
}

TEST_F(LevelModel, FlyingMessagesStandAtTheEvent) {
    model->Start(1, 1);
    sEventData found = Event(93);
    found.resourceKind = Kind("Wood");
    found.amount = 5;
    found.x = 100;
    found.y = 200;
    sEventData croc = Event(118, "crocodile", "river");
    croc.x = 10;
    croc.y = 40;
    // No input has been given yet: messages appear before play begins, although scoring waits for
    // it.
    PostEvent(found);
    PostEvent(croc);
    PostEvent(Event(118, "obstacle", "shaman"));
    sEventData upgraded = Event(20);
    upgraded.value0 = 1; // a later stage of one upgrade: no message
    PostEvent(upgraded);
    ASSERT_EQ(Fakes().messages.size(), 3u);
    EXPECT_EQ(Fakes().messages[0], "+5|Wood_Flying|100,200");
    // The crocodile's message is shifted from its event by 50 and -20: 10,40 becomes 60,20. The
    // shaman's event was given no position and its message stands at 90,60.
    EXPECT_NE(Fakes().messages[1].find("||60,20"), std::string::npos);
    EXPECT_NE(Fakes().messages[2].find("||90,60"), std::string::npos);
}

TEST_F(LevelModel, StatisticsCountTheStoreAndTheWalk) {
    model->Start(1, 1);
    model->DoAction(Action(kActionBeginPlay));
    PostEvent(Event(2));
    sEventData diamonds = Event(113);
    diamonds.value0 = 3;
    PostEvent(diamonds);
    Map::AddToWalkingTotal(10.5f);
    model->FinishStatistics(true);
    const sLevelStatistics &r = model->GetResult();
    EXPECT_EQ(r.resources[Kind("Wood")], 7);
    EXPECT_EQ(r.resources[Kind("Water")], 3);
    EXPECT_EQ(r.resourceScore, (7 + 3) * 2);
    EXPECT_EQ(r.diamonds, 3);
    EXPECT_EQ(r.diamondsAgain, 3);
    EXPECT_EQ(r.taskScore, 50 + 1000);
    // 31.5 becomes 32, so the walking score is rounded, where the level times are cut down.
    EXPECT_EQ(r.walkScore, 32); // 10.5 x 3 rounded
    EXPECT_EQ(r.gold, 1);
}

TEST_F(LevelModel, RefusedOrderHighlightsTheSuppliersOfWhatIsMissing) {
    auto bonusOf = [this](const char *kind, float x) {
        auto *bonus = dynamic_cast<Map::cBonus *>(Add("bonus", "pile", x, 100.0f));
        EXPECT_NE(bonus, nullptr);
        bonus->resource.kind = Kind(kind);
        return bonus;
    };
    Map::cBonus *wood = bonusOf("Wood", 100.0f);
    Map::cBonus *stone = bonusOf("Stone", 200.0f);
    recorder.Listen(*g_eventDispatcher, {111});
    sResourceAmounts cost;
    cost[Kind("Wood")] = 3;
    Game::HintMissingResources(cost);
    EXPECT_NE(wood->flags & Map::kObjHighlighted, 0u);
    EXPECT_EQ(stone->flags & Map::kObjHighlighted, 0u);
    // One event 111 is posted for the one missing kind; the stone pile is left alone because the
    // cost names no Stone.
    ASSERT_EQ(Count(recorder.Ids(), 111), 1);
    EXPECT_EQ(recorder.events.back().resourceKind, Kind("Wood"));

    // The marker points only at objects that exist and stand in the open.
    static std::vector<int> pointed;
    // The list is static so that the hook, a lambda without captures, can reach it. It is cleared
    // because a static keeps its contents if the test runs again in the same process.
    pointed.clear();
    Game::sLevelHooks h = leveltest::FakeHooks();
    h.pointHintMarker = [](Map::cObject *, int id, bool) {
        pointed.push_back(id);
        return true;
    };
    Game::SetLevelHooks(h);
    EXPECT_FALSE(Game::ShowHintOnObject(wood->id, false)); // no marker on the map
    Add("icon", "objectHintMarker", 0.0f, 0.0f);
    EXPECT_TRUE(Game::ShowHintOnObject(wood->id, false));
    EXPECT_FALSE(Game::ShowHintOnObject(9999, false));
    // Exactly one entry shows that the hook was not called for the two refused requests: the one
    // made before the marker existed and the one for the unknown id.
    EXPECT_EQ(pointed, std::vector<int>{wood->id});
}

} // namespace

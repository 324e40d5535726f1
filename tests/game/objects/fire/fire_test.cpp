// The camp fire: its record, how it is fed and lit by a worker, how it burns
// down stage by stage, and how other objects kindle it.

#include <gtest/gtest.h>

#include <cstdint>

#include "game/objects/fire/fire.h"
#include "tests/game/objects/fire/fire_fixture.h"

namespace firetest {
namespace {

using Map::cFire;

class FireKindTest : public FireTest {
protected:
    // A fire with a lighting cost of 2 Wood, loaded with its defaults.
    cFire *AddFire(int fireType = Map::kFireNormal, int stageMax = 0) {
        cFire *fire = AddObject<cFire>("fire", "", 400, 300, 1000, "Camp");
        fire->fireType = fireType;
        fire->stageMax = stageMax;
        fire->stageCosts[0][Kind("Wood")] = 2;
        fire->parentTag = 77;
        // The dying animation plays once.
        fire->GetAnimPlayer(4).flags &= uint8_t(~kAnimLoop);
        fire->GetAnimPlayer(4).timer.period = 500;
        fire->SetFlag(Map::kObjFogArea, true);
        fire->fogAreaRadius = 90;
        fire->fogAreaRadius2 = 60;
        fire->OnLoaded();
        return fire;
    }
    // Steps until the fire shows that stage; the time it took.
    int StepsToStage(cFire *fire, int stage, int limitMs = 60000) {
        int t = 0;
        while (fire->stage != stage && t < limitMs) {
            Step();
            t += 25;
        }
        return t;
    }
};

TEST_F(FireKindTest, RecordReadsBackInBothForms) {
    cFire source;
    source.SetType("fire");
    source.fireType = Map::kFireEternal;
    source.stageMax = 3;
    source.isRequest = true;
    for (int s = 0; s < cFire::kStages; ++s) {
        source.stageCosts[s][s + 1] = 10 + s;
        source.periods[s] = 1000 * (s + 1);
    }
    cFire bin;
    BinRoundTrip(source, bin);
    cFire ini;
    leveltest::WriteIni("record.ini", "");
    source.WriteIni("record.ini", "rec");
    ASSERT_TRUE(ini.ReadIni("record.ini", "rec"));
    for (const cFire *f : {&bin, &ini}) {
        EXPECT_EQ(f->fireType, Map::kFireEternal);
        EXPECT_EQ(f->stageMax, 3);
        EXPECT_TRUE(f->isRequest);
        for (int s = 0; s < cFire::kStages; ++s) {
            EXPECT_EQ(f->stageCosts[s][s + 1], 10 + s) << "stage " << s;
            EXPECT_EQ(f->periods[s], 1000 * (s + 1)) << "stage " << s;
        }
    }
}

TEST_F(FireKindTest, IniKeysAreTheStageDigitAndTheKindName) {
    leveltest::WriteIni("fire.ini", "[F]\ntype=fire\n0Wood=3\n2Water=4\nperiod1=1500\n"
                                    "fireType=-1\n");
    cFire fire;
    ASSERT_TRUE(fire.ReadIni("fire.ini", "F"));
    EXPECT_EQ(fire.stageCosts[0][Kind("Wood")], 3);
    EXPECT_EQ(fire.stageCosts[2][Kind("Water")], 4);
    EXPECT_EQ(fire.periods[1], 1500);
    EXPECT_EQ(fire.fireType, -1) << "the type is a signed byte";
}

TEST_F(FireKindTest, LoadedOutClosesItsAreaAndReportsOnceOnTheFirstTick) {
    cFire *fire = AddFire();
    ASSERT_EQ(CountEvents(27), 1);
    const sEventData closed = EventsOf(27)[0];
    EXPECT_EQ(closed.objectId, fire->id);
    EXPECT_EQ(closed.value0, 90);
    EXPECT_EQ(closed.value1, 60);
    EXPECT_EQ(fire->stageMax, 4) << "0 is read as 4";
    EXPECT_EQ(fire->periods[2], cFire::kDefaultPeriodMs);
    EXPECT_EQ(CountEvents(33), 0);
    Step();
    ASSERT_EQ(CountEvents(33), 1);
    EXPECT_EQ(EventsOf(33)[0].tag, fire->nameHash);
    StepFor(500);
    EXPECT_EQ(CountEvents(33), 1);
}

TEST_F(FireKindTest, WorkersLightItAndItBurnsDownStageByStage) {
    cFire *fire = AddFire();
    const int wood = store.Count(Kind("Wood"));
    ASSERT_TRUE(Operate(fire));
    EXPECT_EQ(store.Count(Kind("Wood")), wood - 2);
    EXPECT_EQ(fire->stage, 3);
    EXPECT_EQ(fire->currentAnimation, 3);
    EXPECT_TRUE(fire->IsBurning());
    EXPECT_TRUE(fire->IsDisabled());
    ASSERT_EQ(CountEvents(34), 1);
    EXPECT_EQ(EventsOf(34)[0].tag, 77);
    EXPECT_EQ(EventsOf(34)[0].tag2, fire->nameHash);
    EXPECT_EQ(EventsOf(34)[0].objectId, -1);
    EXPECT_EQ(CountEvents(26), 1) << "the fog area opens when it is lit";

    const int before = CountEvents(33);
    // Each lower stage lasts its default 10 s; a normal fire can be fed again.
    for (int s : {2, 1}) {
        const int t = StepsToStage(fire, s);
        EXPECT_NEAR(t, cFire::kDefaultPeriodMs, 1000) << "stage " << s;
        EXPECT_EQ(fire->currentAnimation, s);
        EXPECT_FALSE(fire->IsDisabled());
    }
    StepsToStage(fire, 0);
    EXPECT_EQ(fire->currentAnimation, 4) << "the dying animation plays";
    EXPECT_EQ(CountEvents(27), 2);
    EXPECT_EQ(CountEvents(33), before);
    StepFor(600);
    EXPECT_EQ(fire->currentAnimation, 0);
    EXPECT_EQ(CountEvents(33), before + 1);
    EXPECT_FALSE(fire->IsDead());

    // Out again: it is lit once more, and its area opens again.
    ASSERT_TRUE(Operate(fire));
    EXPECT_EQ(fire->stage, 3);
    EXPECT_EQ(CountEvents(26), 2);
}

TEST_F(FireKindTest, AnEternalFireStaysAtFullBlaze) {
    cFire *fire = AddFire(Map::kFireEternal);
    ASSERT_TRUE(Operate(fire));
    StepFor(3 * cFire::kDefaultPeriodMs + 1000);
    EXPECT_EQ(fire->stage, 3);
}

TEST_F(FireKindTest, AClickAtFullBlazeIsRefused) {
    cFire *fire = AddFire();
    ASSERT_TRUE(Operate(fire));
    fire->SetDisabled(false);
    EXPECT_FALSE(fire->IsOperationAllowed());
    EXPECT_EQ(fire->OnStartOperation(true), Map::kStartRefuse);
    EXPECT_FALSE(Click(fire));
    EXPECT_EQ(fire->OnStartOperation(false), Map::kStartIgnore);
}

TEST_F(FireKindTest, AFireTheStoreCannotPayIsRefused) {
    cFire *fire = AddFire();
    store.Count(Kind("Wood")) = 1;
    EXPECT_EQ(fire->OnStartOperation(true), Map::kStartRefuse);
    sResourceAmounts gain;
    sResourceAmounts cost;
    EXPECT_FALSE(fire->GetOperationOffer(&gain, &cost));
    EXPECT_EQ(cost[Kind("Wood")], 2);
}

// Kindled by another object: the last period at stage 3, then the fire's
// own periods (200 ms for type 3); a temporary fire removes itself.
TEST_F(FireKindTest, KindledFiresBurnTheirLastPeriodThenStepDown) {
    struct Case {
        int type;
        int lowerMs;
    };
    for (const Case c : {Case{Map::kFireTemporary, cFire::kDefaultPeriodMs},
                         Case{Map::kFireBurning, cFire::kQuickPeriodMs}}) {
        SCOPED_TRACE(c.type);
        cFire *fire = AddFire();
        const int fireId = fire->id;
        Step();
        fire->Kindle(c.type, 5000);
        EXPECT_EQ(fire->stage, 3);
        EXPECT_TRUE(fire->IsDisabled());
        EXPECT_NEAR(StepsToStage(fire, 2), 5000, 50);
        EXPECT_NEAR(StepsToStage(fire, 1), c.lowerMs, 50);
        EXPECT_NEAR(StepsToStage(fire, 0), c.lowerMs, 50);
        StepFor(600);
        EXPECT_EQ(Gone(fireId), c.type == Map::kFireTemporary);
        registry->RemoveFlagged();
    }
}

TEST_F(FireKindTest, ABurningFireStartsAtFullBlazeWithItsTimerStopped) {
    cFire *fire = AddFire(Map::kFireBurning, 4);
    EXPECT_EQ(fire->stage, 3);
    EXPECT_EQ(CountEvents(27), 0);
    StepFor(3 * cFire::kDefaultPeriodMs);
    EXPECT_EQ(fire->stage, 3);
    EXPECT_EQ(CountEvents(33), 0);
}

// The highest stage always shows the full fire; with more than four stages
// the low ones stay on the first animation instead of reaching below it.
TEST_F(FireKindTest, StageAnimationsStayWithinTheFiveSlots) {
    cFire fire;
    struct Case {
        int stageMax;
        int stage;
        int anim;
    };
    for (const Case c :
         {Case{4, 3, 3}, Case{4, 1, 1}, Case{3, 2, 3}, Case{3, 1, 2}, Case{6, 5, 3}, Case{6, 1, 0},
          Case{9, 1, 0}, Case{INT32_MIN, 3, 4}, Case{INT32_MAX, 1, 0}}) {
        fire.stageMax = c.stageMax;
        EXPECT_EQ(fire.StageAnimation(c.stage, false), c.anim)
            << "stageMax " << c.stageMax << " stage " << c.stage;
    }
    EXPECT_EQ(fire.StageAnimation(0, true), 4);
    EXPECT_EQ(fire.StageAnimation(0, false), 0);
    // A record's stageMax at the ends of its range never allows feeding past
    // it.
    fire.stageMax = INT32_MIN;
    EXPECT_FALSE(fire.IsOperationAllowed());
}

TEST_F(FireKindTest, ARequestFireWaitsForTheBarnToReachIt) {
    cFire *fire = AddObject<cFire>("fire", "", 400, 300);
    fire->isRequest = true;
    fire->OnLoaded();
    EXPECT_EQ(finder->GetUnreachedCount(), 1);
    EXPECT_EQ(finder->GetUnreachedId(0), fire->id);
    EXPECT_FALSE(fire->hideHintOnLeave);
    EXPECT_TRUE(fire->autoHideClickInfo);
}

} // namespace
} // namespace firetest

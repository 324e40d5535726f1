// The signal pyre for the transports and the fire that pushes back the dark.

#include <gtest/gtest.h>

#include <cstring>

#include "game/objects/fire/signal_fires.h"
#include "tests/game/objects/fire/fire_fixture.h"

namespace firetest {
namespace {

using Map::cFireForDark;
using Map::cFireForShip;

using SignalFireTest = FireTest;

// Kind i + 2 and amount 10 * i give each pair its own values, so a swapped or shifted pair shows
// up after the binary round trip. The ini half checks the numbering of the keys and what a pair
// without keys turns into.
TEST_F(SignalFireTest, PyreRecordReadsBackWithItsFivePairs) {
    cFireForShip source;
    for (int i = 0; i < cFireForShip::kCostPairs; ++i) {
        source.costs[i] = sResourceAmount{i + 2, 10 * i};
    }
    cFireForShip bin;
    BinRoundTrip(source, bin);
    // The keys count from 1 and the array from 0, so resourceType3 has to land in costs[2]. Pair 2
    // is left out on purpose: the pairs after a gap must keep their places and not close up.
    leveltest::WriteIni("pyre.ini", "[P]\nresourceType1=Wood\nresourceValue1=4\n"
                                    "resourceType3=Stone\nresourceValue3=2\n");
    cFireForShip ini;
    ASSERT_TRUE(ini.ReadIni("pyre.ini", "P"));
    for (int i = 0; i < cFireForShip::kCostPairs; ++i) {
        EXPECT_EQ(bin.costs[i].kind, i + 2);
        EXPECT_EQ(bin.costs[i].amount, 10 * i);
    }
    EXPECT_EQ(ini.costs[0].kind, Kind("Wood"));
    EXPECT_EQ(ini.costs[1].kind, kResourceNone) << "an empty kind is none";
    EXPECT_EQ(ini.costs[2].amount, 2);
}

// Four paid steps: a step of kind 25 is free, the hint asks to light it once
// three are done, and the fourth lights it for good.
TEST_F(SignalFireTest, PyreIsBuiltInFourStepsAndTheLastLightsIt) {
    auto *pyre = AddObject<cFireForShip>("fireForShip", "", 400, 300, 500, "Pyre");
    pyre->costs[0] = sResourceAmount{Kind("Wood"), 3};
    // The amount of 7 must not be charged, because a pair of no kind is free whatever its amount
    // says.
    pyre->costs[1] = sResourceAmount{kResourceNone, 7};
    pyre->costs[2] = sResourceAmount{Kind("Stone"), 2};
    pyre->costs[3] = sResourceAmount{Kind("Wood"), 1};
    pyre->SetFlag(Map::kObjFogArea, true);
    pyre->OnLoaded();
    // The layer is -1 only until the first step is paid; the loop then expects 0 after each step.
    EXPECT_EQ(pyre->layer, -1);
    const int wood = store.Count(Kind("Wood"));
    const int stone = store.Count(Kind("Stone"));
    for (int step = 1; step <= 4; ++step) {
        SCOPED_TRACE(step);
        EXPECT_EQ(pyre->step, step - 1);
        // At this point pyre->step is still 1, so the offer is the one for costs[1], the free
        // pair.
        if (step == 2) {
            sResourceAmounts gain;
            sResourceAmounts cost;
            EXPECT_TRUE(pyre->GetOperationOffer(&gain, &cost));
            EXPECT_TRUE(IsCostEmpty(cost)) << "kind 25 costs nothing";
        }
        ASSERT_TRUE(Operate(pyre));
        EXPECT_EQ(pyre->currentAnimation, step);
        EXPECT_EQ(pyre->layer, 0);
        // Event 36 tells that the pyre is lit. It must stay unsent through the first three steps
        // and come exactly once with the fourth.
        EXPECT_EQ(CountEvents(36), step == 4 ? 1 : 0);
    }
    // Wood is paid twice, 3 in the first step and 1 in the last, which makes 4. Stone is paid
    // once, 2 in the third.
    EXPECT_EQ(store.Count(Kind("Wood")), wood - 4);
    EXPECT_EQ(store.Count(Kind("Stone")), stone - 2);
    EXPECT_TRUE(pyre->IsLit());
    EXPECT_TRUE(pyre->IsDisabled());
    EXPECT_FALSE(pyre->NeedsWorkersFromHome());
    // The event identifies the pyre by its name hash in tag, while objectId stays -1.
    const sEventData lit = EventsOf(36)[0];
    EXPECT_EQ(lit.tag, pyre->nameHash);
    EXPECT_EQ(lit.x, 400);
    EXPECT_EQ(lit.objectId, -1);
    ASSERT_EQ(CountEvents(26), 1);
    EXPECT_EQ(EventsOf(26)[0].value2, 500);
    // value4 is 1 for a fire that stays lit, here and for the permanent dark fire below, and 0 for
    // one that burns out.
    EXPECT_EQ(EventsOf(26)[0].value4, 1);
}

TEST_F(SignalFireTest, PyreHintAsksToLightItOnlyAtTheThirdStep) {
    cFireForShip pyre;
    for (int step = 0; step <= 4; ++step) {
        pyre.step = step;
        const char *hint = pyre.GetHint();
        // The null test has to come before strcmp, which must not be given a null pointer. A step
        // without a hint simply counts as not asking for fire.
        const bool toFire = hint != nullptr && std::strcmp(hint, "#OBJECT_HINT_TO_FIRE") == 0;
        EXPECT_EQ(toFire, step == 3) << "step " << step;
    }
}

TEST_F(SignalFireTest, DarkFireRecordReadsBackInBothForms) {
    cFireForDark source;
    source.period = 4500;
    source.isPermanent = true;
    cFireForDark bin;
    BinRoundTrip(source, bin);
    // The file starts out empty, so the section read back holds only what WriteIni put there.
    leveltest::WriteIni("record.ini", "");
    source.WriteIni("record.ini", "rec");
    cFireForDark ini;
    ASSERT_TRUE(ini.ReadIni("record.ini", "rec"));
    for (const cFireForDark *f : {&bin, &ini}) {
        EXPECT_EQ(f->period, 4500);
        EXPECT_TRUE(f->isPermanent);
    }
}

// Builds a dark fire that is ready to be lit and records the animations it goes through while time
// is stepped.
class DarkFireTest : public FireTest {
protected:
    cFireForDark *AddDarkFire(int period) {
        auto *fire = AddObject<cFireForDark>("fireForDark", "", 400, 300, 500, "Beacon");
        // The fields are filled before OnLoaded runs. The period is in milliseconds and may be 0.
        fire->period = period;
        fire->params.cost[1][Kind("Wood")] = 1;
        // Animation 4 is the dying one. A length of 400 ms lets it end well inside the time a test
        // watches.
        fire->GetAnimPlayer(4).timer.period = 400;
        fire->SetFlag(Map::kObjFogArea, true);
        fire->fogAreaRadius = 120;
        fire->OnLoaded();
        return fire;
    }
    // The animations shown from now on, one entry per change.
    std::vector<int> WatchAnimations(cFireForDark *fire, int ms) {
        // The list starts with the current animation, so shown.back() is valid from the first
        // comparison on. Sampling is once per step, so an animation that came and went within one
        // step would not be listed.
        std::vector<int> shown{fire->currentAnimation};
        for (int t = 0; t < ms; t += 25) {
            Step();
            if (fire->currentAnimation != shown.back()) {
                shown.push_back(fire->currentAnimation);
            }
        }
        return shown;
    }
};

// Out -> flaring up (1, 2, 3 at 500 ms) -> burning its period -> dying
// (2, 1, then the dying animation) -> out, closing its area after 1000 ms.
TEST_F(DarkFireTest, ItFlaresUpBurnsItsPeriodAndDiesDown) {
    cFireForDark *fire = AddDarkFire(3000);
    ASSERT_TRUE(Operate(fire));
    EXPECT_EQ(fire->state, cFireForDark::kFlaring);
    // Lighting sends two events at once: 35 for the fire itself and 26, which opens its area.
    ASSERT_EQ(CountEvents(35), 1);
    EXPECT_EQ(EventsOf(35)[0].x, 400);
    ASSERT_EQ(CountEvents(26), 1);
    EXPECT_EQ(EventsOf(26)[0].value2, 1000);
    EXPECT_EQ(EventsOf(26)[0].value4, 0);
    // 8000 ms has to outlast the flaring, the 3000 ms of burning and the dying, or the final 0
    // would be missing from the list.
    const std::vector<int> shown = WatchAnimations(fire, 8000);
    // Operate has already switched to animation 1, so the list begins there and not with 0. The 3
    // stands once although it lasts for the whole burning period, since only changes are recorded.
    EXPECT_EQ(shown, (std::vector<int>{1, 2, 3, 2, 1, 4, 0}));
    EXPECT_EQ(fire->state, cFireForDark::kOut);
    ASSERT_EQ(CountEvents(27), 1);
    // The closing event carries the fog radius set in AddDarkFire, 120, and the same 1000 ms as
    // the opening one.
    EXPECT_EQ(EventsOf(27)[0].value0, 120);
    EXPECT_EQ(EventsOf(27)[0].value2, 1000);

    // Lit again, it opens its area once more.
    ASSERT_TRUE(Operate(fire));
    EXPECT_EQ(CountEvents(26), 2);
}

TEST_F(DarkFireTest, AClickWhileItBurnsIsIgnoredAndCostsNothing) {
    cFireForDark *fire = AddDarkFire(10000);
    ASSERT_TRUE(Operate(fire));
    // 2000 ms is past the flaring up and far from the end of the 10000 ms period, so the fire is
    // surely burning.
    StepFor(2000);
    ASSERT_EQ(fire->state, cFireForDark::kBurning);
    EXPECT_EQ(fire->GetOperationState(), 4);
    EXPECT_EQ(fire->OnStartOperation(true), Map::kStartIgnore);
    sResourceAmounts gain;
    sResourceAmounts cost;
    // The cost is filled beforehand to show that the offer clears it. An offer that left its
    // argument alone would still hold the 5.
    cost[0] = 5;
    EXPECT_TRUE(fire->GetOperationOffer(&gain, &cost));
    EXPECT_TRUE(IsCostEmpty(cost));
}

TEST_F(DarkFireTest, APeriodOfZeroStartsDyingOnTheTickAfterFlaringUp) {
    cFireForDark *fire = AddDarkFire(0);
    ASSERT_TRUE(Operate(fire));
    ASSERT_TRUE(StepUntil([&] { return fire->state == cFireForDark::kBurning; }, 3000));
    // Even with no time to burn the fire passes through kBurning, and one more tick moves it on to
    // kDying.
    Step();
    EXPECT_EQ(fire->state, cFireForDark::kDying);
}

TEST_F(DarkFireTest, APermanentFireBurnsFromItsFirstTickAndOffersNothing) {
    cFireForDark *fire = AddDarkFire(1000);
    // The flag is set after OnLoaded, so the first tick has to notice it; nobody operates this
    // fire.
    fire->isPermanent = true;
    Step();
    EXPECT_EQ(fire->state, cFireForDark::kBurning);
    EXPECT_EQ(fire->currentAnimation, 3);
    EXPECT_TRUE(fire->IsDisabled());
    ASSERT_EQ(CountEvents(26), 1);
    EXPECT_EQ(EventsOf(26)[0].value4, 1);
    // This is twenty times the period of 1000 ms, so a permanent fire that still counted its
    // period would have gone out by now.
    StepFor(20000);
    EXPECT_EQ(fire->state, cFireForDark::kBurning);
    EXPECT_EQ(fire->GetOperationState(), 4);
    EXPECT_EQ(CountEvents(27), 0);
}

} // namespace
} // namespace firetest

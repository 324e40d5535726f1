/*
 * Checks the volcano, which attacks on a timer, and the thrower, which sends a bomb to a hidden
 * bonus place on request. The volcano waits for its timeout, then its attack timer runs, and it
 * retries while it finds no building to hit. The place asks the thrower, the thrower launches a
 * lava bomb with the place's id, and the hit event 50 carrying that id makes the place visible.
 * The fixture writes the bomb's template first, since a launch reads it. Records are written and
 * read back in the same order.
 */
#include <string>

#include "game/core/binary_stream.h"
#include "game/core/random_streams.h"
#include "game/objects/weather/strikes.h"
#include "game/objects/weather/volcano.h"
#include "tests/game/objects/weather/weather_fixture.h"

namespace {

using weathertest::WeatherTest;

class VolcanoTest : public WeatherTest {
protected:
    void SetUp() override {
        WeatherTest::SetUp();
        // At 20 px a step a bomb lands well within the time the tests allow.
        leveltest::WriteIni(Fx::kFxIni, "[volcanoEruption]\ntype=volcanoEruption\nvel=20\n");
    }
    Map::cVolcano *LoadVolcano() {
        // Equal limits fix the attack period at 3000 ms, so the tests can tell when the timer
        // ends.
        return dynamic_cast<Map::cVolcano *>(
            Load("volcano", "type=cVolcano\nsubType=simple\nx=100\ny=100\nattackTimeout=1000\n"
                            "attackPeriodMin=3000\nattackPeriodMax=3000\n"));
    }
    Map::cVolcanoBonus *LoadThrower() {
        return dynamic_cast<Map::cVolcanoBonus *>(
            Load("thrower", "type=cVolcanoBonus\nsubType=simple\nx=100\ny=100\nsupportX=10\n"
                            "supportY=-40\nscaleAttackAnim=1.5\nanim2=spin\n"));
    }
    Map::cVolcanoBonusPlace *LoadPlace(int showTime) {
        const std::string text = "type=bonus\nsubType=cVolcanoBonusPlace\nx=400\ny=300\nshowTime=" +
                                 std::to_string(showTime) + "\n";
        return dynamic_cast<Map::cVolcanoBonusPlace *>(Load("place", text.c_str()));
    }
};

TEST_F(VolcanoTest, TheLoadDrawsTwoLoggedPeriodsAndTheFirstAttackWaitsForTheTimeout) {
    Random::Init(5);
    Map::cVolcano *volcano = LoadVolcano();
    ASSERT_NE(nullptr, volcano);
    Random::Init(5);
    // Replays two draws from the same seed to learn the state that the load must leave behind; one
    // draw more or less would give another state.
    Random::get(2);
    Random::get(2);
    const uint32_t afterTwoDraws = Random::GetState(0);
    Random::Init(5);
    Map::cVolcano *second = LoadVolcano();
    EXPECT_EQ(afterTwoDraws, Random::GetState(0));
    EXPECT_EQ(3000, second->attackTimer.period);
    EXPECT_TRUE(second->attackTimer.IsStopped());
    StepsWith(0, 1000);
    EXPECT_FALSE(second->attackTimer.IsStopped()); // the timeout started the attack timer
}

TEST_F(VolcanoTest, WithoutABreakableBuildingItRetriesEveryTwoSecondsWithoutErupting) {
    Map::cVolcano *volcano = LoadVolcano();
    // The timeout, then one whole attack period. With no building in the level the attack turns
    // into a wait of kRetryMs.
    StepsWith(0, 1000 + 3000);
    EXPECT_EQ(Map::cVolcano::kWaiting, volcano->state);
    EXPECT_EQ(Map::cVolcano::kRetryMs, volcano->attackTimer.period);
    // Animation 2 is the attack, so it must not start when there is nothing to hit.
    EXPECT_NE(2, volcano->currentAnimation);
    StepsWith(0, 2000);
    EXPECT_EQ(Map::cVolcano::kWaiting, volcano->state);
    EXPECT_EQ(25, volcano->attackTimer.value); // restarted again a step ago
    EXPECT_EQ(0, Count(49));
}

TEST_F(VolcanoTest, ARestoredObjectEndsTheEruptionsAndTheEndOfTheMapHidesIt) {
    Map::cVolcano *volcano = LoadVolcano();
    sEventData other(72);
    // A value0 of 0 in event 72 must leave the volcano as it is; the event with 1 below stops it.
    other.value0 = 0;
    PostEvent(other);
    EXPECT_EQ(Map::cVolcano::kWaiting, volcano->state);
    // There is no building here, so the volcano would not erupt by itself. The state and a 100 ms
    // timer are set by hand.
    volcano->state = Map::cVolcano::kErupting; // an eruption under way
    volcano->eruptionTimer.period = 100;
    volcano->eruptionTimer.Start(0);
    sEventData restored(72);
    restored.value0 = 1;
    PostEvent(restored);
    EXPECT_EQ(Map::cVolcano::kStopped, volcano->state);
    // Far longer than both the eruption timer and the retry time, so a timer left running would
    // show.
    StepsWith(0, 10000);
    EXPECT_EQ(Map::cVolcano::kStopped, volcano->state);
    EXPECT_EQ(0, Count(49)); // it ended without a strike
    PostEvent(sEventData(32));
    EXPECT_EQ(Map::cVolcano::kGone, volcano->state);
}

TEST_F(VolcanoTest, APlaceAsksTheThrowerOnItsFirstTickAndShowsWhereTheBombLands) {
    Map::cVolcanoBonus *thrower = LoadThrower();
    ASSERT_NE(nullptr, thrower);
    // With a show time of 0 the place asks on the first step, so the thrower has to be loaded
    // before that step.
    Map::cVolcanoBonusPlace *place = LoadPlace(0);
    ASSERT_NE(nullptr, place);
    EXPECT_TRUE(place->IsHidden());
    // A hidden place must not take clicks; the flag returns together with its visibility.
    EXPECT_EQ(0u, place->flags & Map::kObjClickable);
    Step();
    EXPECT_EQ(Map::cVolcanoBonusPlace::kRequested, place->placeState);
    EXPECT_EQ(1, thrower->state);
    EXPECT_EQ(2, thrower->currentAnimation);
    // The thrower remembers the place by id. The bomb carries this id, and the place recognises
    // its own hit by it.
    EXPECT_EQ(place->id, thrower->targetId);
    // A quarter of the throw, then the bomb from the thrower's support point.
    const std::vector<int> launched = StepsWith(49, 1000);
    ASSERT_EQ(1u, launched.size());
    const sEventData &start = *Last(49);
    // The support offset is added to the thrower's position: 100 + 10 = 110 and 100 - 40 = 60.
    EXPECT_EQ(110, start.x2);
    EXPECT_EQ(60, start.y2);
    EXPECT_EQ(400, start.x);
    EXPECT_EQ(300, start.y);
    EXPECT_EQ(0, thrower->state);
    // The straight way from (110, 60) to (400, 300) is about 376 px, so at 20 px a step the 120
    // steps leave ample room.
    StepsWith(50, 3000);
    ASSERT_EQ(1, Count(50));
    EXPECT_FALSE(place->IsHidden());
    EXPECT_NE(0u, place->flags & Map::kObjClickable);
    EXPECT_FALSE(place->IsDisabled());
    EXPECT_EQ(Map::cVolcanoBonusPlace::kShown, place->placeState);
}

TEST_F(VolcanoTest, APlaceStaysHiddenWithoutAThrowerOrWhenAnotherObjectIsHit) {
    Map::cVolcanoBonusPlace *place = LoadPlace(500);
    // 475 ms are 19 steps, one short of the show time of 500 ms; the 20th step makes the request.
    StepsWith(0, 475);
    EXPECT_EQ(Map::cVolcanoBonusPlace::kHiddenPlace, place->placeState);
    Step();
    EXPECT_EQ(Map::cVolcanoBonusPlace::kRequested, place->placeState);
    sEventData other(50);
    // Any id other than the place's own will do: a hit elsewhere must not reveal it.
    other.objectId = place->id + 1;
    PostEvent(other);
    StepsWith(0, 5000);
    EXPECT_TRUE(place->IsHidden());
    // The request is made even without a thrower, and the place then waits on without showing
    // itself.
    EXPECT_EQ(Map::cVolcanoBonusPlace::kRequested, place->placeState);
}

TEST_F(VolcanoTest, TheRecordsRoundTripAndALongSoundNameIsCut) {
    const std::string longName(120, 's');
    Map::cVolcano volcano;
    volcano.attackTimeout = 1;
    volcano.attackPeriodMin = 2;
    volcano.attackPeriodMax = 3;
    Map::cVolcanoBonus thrower;
    thrower.scaleAttackAnim = 0.75f;
    thrower.explosionSound.FromText("VolcanoExplosion");
    cBinaryStream out;
    ASSERT_TRUE(out.OpenWrite("record.bin"));
    volcano.WriteBin(out);
    thrower.WriteBin(out);
    Map::cVolcanoBonusPlace place;
    place.showTime = 4500;
    place.WriteBin(out);
    out.Close();
    cBinaryStream in;
    ASSERT_TRUE(in.OpenRead("record.bin"));
    Map::cVolcano volcanoCopy;
    Map::cVolcanoBonus throwerCopy;
    Map::cVolcanoBonusPlace placeCopy;
    // The three records lie one after another without separators, so a class that read too much or
    // too little would spoil the next one.
    ASSERT_TRUE(volcanoCopy.ReadBin(in));
    ASSERT_TRUE(throwerCopy.ReadBin(in));
    ASSERT_TRUE(placeCopy.ReadBin(in));
    EXPECT_EQ(1, volcanoCopy.attackTimeout);
    EXPECT_EQ(2, volcanoCopy.attackPeriodMin);
    EXPECT_EQ(3, volcanoCopy.attackPeriodMax);
    EXPECT_FLOAT_EQ(0.75f, throwerCopy.scaleAttackAnim);
    EXPECT_STREQ("VolcanoExplosion", throwerCopy.explosionSound.c_str());
    EXPECT_EQ(4500, placeCopy.showTime);
    EXPECT_FALSE(placeCopy.showTimer.IsStopped()); // running from the load
    EXPECT_TRUE(in.IsAtEnd());

    // A stored name longer than the field keeps its first 99 characters.
    cBinaryStream longOut;
    ASSERT_TRUE(longOut.OpenWrite("long.bin"));
    // The qualified call skips the volcano's own WriteBin and writes just the base part. The three
    // integers and the name are then added by hand, which allows a name longer than the field.
    volcano.Map::cSubjectObject::WriteBin(longOut);
    for (int value : {1, 2, 3}) {
        longOut.WriteInt(value);
    }
    longOut.WriteString(longName.c_str());
    longOut.Close();
    cBinaryStream longIn;
    ASSERT_TRUE(longIn.OpenRead("long.bin"));
    Map::cVolcano named;
    ASSERT_TRUE(named.ReadBin(longIn));
    EXPECT_EQ(longName.substr(0, 99), named.explosionSound.c_str());
    // The reader must consume the full 120 characters though it keeps 99; otherwise the next
    // record would begin inside the name.
    EXPECT_TRUE(longIn.IsAtEnd());
}

TEST_F(VolcanoTest, TheThrowScaleDefaultsToZeroInTheIni) {
    auto *thrower =
        dynamic_cast<Map::cVolcanoBonus *>(Load("plain", "type=cVolcanoBonus\nsubType=simple\n"));
    ASSERT_NE(nullptr, thrower);
    // A missing key leaves the scale at 0, with no other default put in its place.
    EXPECT_FLOAT_EQ(0.0f, thrower->scaleAttackAnim);
}

TEST_F(VolcanoTest, TheIdleVariantIsChosenFromTheVisualStream) {
    Map::cVolcano *volcano = LoadVolcano();
    volcano->SetAnimation(2, false);
    // Ending the attack animation by hand makes the next step choose an idle one, which is 0 or 1.
    volcano->GetAnimPlayer(2).Stop();
    const uint32_t logic = Random::GetState(0);
    Step();
    EXPECT_LT(volcano->currentAnimation, 2);
    EXPECT_EQ(logic, Random::GetState(0));
}

} // namespace

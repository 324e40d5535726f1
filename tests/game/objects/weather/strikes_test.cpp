/*
 * Launches lightning, meteors and lava bombs and follows them to their target. LaunchStrike takes
 * a kind (0, 1 or 2), a source, a target, an object id and a flag; it builds the strike from the
 * template in the effects ini and adds it to the registry. The strike posts a start event, 47 for
 * lightning and 49 for the others, and a hit event, 48 or 50, carrying the same object id. The
 * templates must be written before a launch, because their speeds decide the step counts.
 */
#include "game/core/random_streams.h"
#include "game/objects/weather/strikes.h"
#include "tests/game/objects/weather/weather_fixture.h"

namespace {

using weathertest::WeatherTest;

constexpr const char *kFxTemplates = "[Thunder]\ntype=thunder\n\n"
                                     "[Meteor]\ntype=meteor\nvel=10\n\n"
                                     "[volcanoEruption]\ntype=volcanoEruption\nvel=8\n";

class StrikesTest : public WeatherTest {
protected:
    void SetUp() override {
        WeatherTest::SetUp();
        // Must follow the base set-up and come before a launch. A test may write the file again,
        // and its next launch sees the new text.
        leveltest::WriteIni(Fx::kFxIni, kFxTemplates);
    }
    // Returns the first object of the class in registry order, or null if there is none; it does
    // not check that there is just one.
    template <class T> T *Only() {
        for (int i = 0; i < registry->GetCount(); ++i) {
            if (auto *o = dynamic_cast<T *>(registry->GetAt(i))) {
                return o;
            }
        }
        return nullptr;
    }
};

TEST_F(StrikesTest, ALightningHitsHalfASecondLowerDownAndAnnouncesItsTargetTwice) {
    struct sCase {
        int y;
        int stepsToHit;
    };
    // Delay round(y / 768 x 500) ms, then 250 ms of the struck bolt.
    for (const sCase c : {sCase{384, 20}, sCase{0, 11}, sCase{768, 30}}) {
        // Forgets the previous pass, so that its start and hit cannot answer for this one.
        recorder.events.clear();
        Fx::LaunchStrike(0, sPoint{0, 0}, sPoint{300, c.y}, 17, true);
        auto *thunder = Only<Fx::cThunder>();
        ASSERT_NE(nullptr, thunder);
        EXPECT_EQ(79, thunder->layer);
        const sEventData *start = Last(47);
        ASSERT_NE(nullptr, start);
        EXPECT_EQ(17, start->objectId);
        EXPECT_EQ(300, start->x);
        EXPECT_EQ(c.y, start->y);
        EXPECT_EQ(1, start->value0);
        EXPECT_EQ((std::vector<int>{c.stepsToHit}), StepsWith(48, 1000)) << c.y;
        const sEventData *hit = Last(48);
        EXPECT_EQ(17, hit->objectId);
        EXPECT_EQ(1, hit->value0);
        EXPECT_EQ(nullptr, Only<Fx::cThunder>()); // removed after the hit
    }
}

TEST_F(StrikesTest, AMeteorFallsFromAboveAndLeftOfItsTargetAndIsRemovedOnTheHit) {
    Fx::LaunchStrike(1, sPoint{0, 0}, sPoint{500, 300}, 9, false);
    auto *meteor = Only<Fx::cMeteor>();
    ASSERT_NE(nullptr, meteor);
    // The start is derived from the target, 350 above it and 301 to its left; the source point
    // passed in does not count for a meteor.
    EXPECT_FLOAT_EQ(199.0f, meteor->x); // 500 - 350 x 0.86
    EXPECT_FLOAT_EQ(-50.0f, meteor->y);
    EXPECT_FLOAT_EQ(10.0f, meteor->speed);
    const sEventData *start = Last(49);
    ASSERT_NE(nullptr, start);
    EXPECT_EQ(9, start->objectId);
    EXPECT_EQ(500, start->x);
    EXPECT_EQ(300, start->y);
    EXPECT_EQ(199, start->x2);
    EXPECT_EQ(-50, start->y2);
    EXPECT_EQ(0, start->value0);
    // sqrt(301^2 + 350^2) = 461.6 px at 10 px a step.
    EXPECT_EQ((std::vector<int>{47}), StepsWith(50, 2000));
    EXPECT_EQ(9, Last(50)->objectId);
    EXPECT_EQ(nullptr, Only<Fx::cMeteor>());
}

TEST_F(StrikesTest, AMeteorStillFlyingWhenTheLevelEndsHidesAndNeverHits) {
    Fx::LaunchStrike(1, sPoint{0, 0}, sPoint{500, 300}, 9, false);
    Step();
    PostEvent(sEventData(10)); // the meteor type is subscribed to it
    auto *meteor = Only<Fx::cMeteor>();
    ASSERT_NE(nullptr, meteor);
    EXPECT_TRUE(meteor->IsHidden());
    // 2000 ms are 80 steps, well past the 47 the flight would have taken. The object stays in the
    // registry, hidden.
    EXPECT_TRUE(StepsWith(50, 2000).empty());
}

TEST_F(StrikesTest, ALavaBombTakesDistanceOverSpeedStepsAlongItsCurve) {
    Fx::LaunchStrike(2, sPoint{100, 500}, sPoint{500, 500}, 4, true);
    auto *bomb = Only<Fx::cVolcanoEruption>();
    ASSERT_NE(nullptr, bomb);
    EXPECT_EQ(400, bomb->distance);
    // -800 / 3 is cut towards zero to -266; a floating point division would give -266.67 and
    // another curve.
    EXPECT_FLOAT_EQ(500.0f - 266.0f, bomb->curve[1].y); // 400 x -2 / 3 in integers
    EXPECT_FLOAT_EQ(300.0f, bomb->curve[2].y);
    const sEventData *start = Last(49);
    ASSERT_NE(nullptr, start);
    EXPECT_EQ(100, start->x2);
    EXPECT_EQ(500, start->y2);
    Step();
    EXPECT_LT(bomb->y, 500.0f + 0.01f);
    // 8 px a step over 400 px: the 50th step lands.
    EXPECT_EQ((std::vector<int>{49}), StepsWith(50, 2000));
    EXPECT_EQ(4, Last(50)->objectId);
    EXPECT_EQ(1, Last(50)->value0);
}

TEST_F(StrikesTest, ALavaBombOnItsOwnStartLandsAtOnceAndOneWithoutSpeedNever) {
    Fx::LaunchStrike(2, sPoint{200, 200}, sPoint{200, 200}, 3, false);
    // The distance is 0, so there are no steps to divide the flight into, and the first step has
    // to count as the landing.
    EXPECT_EQ((std::vector<int>{1}), StepsWith(50, 100));
    leveltest::WriteIni(Fx::kFxIni, "[volcanoEruption]\ntype=volcanoEruption\n");
    Fx::LaunchStrike(2, sPoint{100, 500}, sPoint{500, 500}, 4, true);
    // A template without vel gives speed 0: the bomb stays at its start and in the registry. The
    // first bomb is gone by now, so the search below finds this one.
    EXPECT_TRUE(StepsWith(50, 5000).empty());
    ASSERT_NE(nullptr, Only<Fx::cVolcanoEruption>());
    EXPECT_FLOAT_EQ(100.0f, Only<Fx::cVolcanoEruption>()->x);
}

TEST_F(StrikesTest, ATemplateOfAnotherClassIsReportedAndMakesNoStrike) {
    leveltest::WriteIni(Fx::kFxIni, "[Meteor]\ntype=thunder\n");
    const int before = registry->GetCount();
    Fx::LaunchStrike(1, sPoint{0, 0}, sPoint{500, 300}, 9, false);
    // The object made from the wrong type must not stay in the registry, where it would go on
    // running without a target.
    EXPECT_EQ(before, registry->GetCount());
    EXPECT_NE(std::string::npos, leveltest::ErrorLogText().find("\"Meteor\""));
}

TEST_F(StrikesTest, TheBoltFlickersFromTheVisualStream) {
    const uint32_t logic = Random::GetState(0);
    Fx::LaunchStrike(0, sPoint{0, 0}, sPoint{300, 300}, -1, false);
    StepsWith(48, 1000);
    // Compares the logic stream across a whole strike, from launch to hit; lightning that drew
    // from it would change later game results.
    EXPECT_EQ(logic, Random::GetState(0));
}

} // namespace

/*
 * Runs rain, snow, splash areas and the rainbow through whole weather periods and checks them by
 * the events they post. A test loads an object from ini text, lets time pass in 25 ms steps, and
 * compares the step numbers at which an event appeared. Events 43 and 44 are the start and end of
 * rain, 45 and 46 those of snow. A dry pause leads to a start, the period to an end, and the end
 * to the next pause; the areas and the rainbow follow the rain. Some tests pass the settings
 * through a binary record instead.
 */
#include <cmath>

#include "game/core/binary_stream.h"
#include "game/core/random_streams.h"
#include "game/core/test_switches.h"
#include "game/objects/weather/rain_snow.h"
#include "tests/game/objects/weather/weather_fixture.h"

namespace {

using weathertest::WeatherTest;

// Equal minimum and maximum make the dry pause exactly 1000 ms, so the steps can be counted. The
// fade is a share of the period: 0.33 x 20000 = 6600 ms at either end.
constexpr const char *kRain = "type=fx\nsubType=rain\nperiod=20000\nfadePeriod=0.33\n"
                              "darkOpacity=30\nstartPeriodMin=1000\nstartPeriodMax=1000\n";

class RainTest : public WeatherTest {
protected:
    Fx::cRain *LoadRain(const char *text = kRain) {
        // The cast gives null when the factory made another class, so tests check the pointer
        // before they use it.
        return dynamic_cast<Fx::cRain *>(Load("rain", text));
    }
};

TEST_F(RainTest, APeriodFadesInRainsFadesOutAndEndsAfterItsDryPause) {
    Fx::cRain *rain = LoadRain();
    ASSERT_NE(nullptr, rain);
    EXPECT_TRUE(rain->IsHidden());
    EXPECT_EQ(80, rain->layer);
    EXPECT_EQ((std::vector<int>{40}), StepsWith(43, 1000)); // the fixed 1000 ms pause
    EXPECT_FALSE(rain->IsHidden());
    EXPECT_FLOAT_EQ(1.0f, rain->darkness.current); // the overlay starts from 1
    // Fade-in over 6600 ms: full rate and darkness from then on.
    StepsWith(44, 6600);
    EXPECT_NEAR(150.0f, rain->rate.current, 0.01f);
    EXPECT_NEAR(30.0f, rain->darkness.current, 0.01f);
    // Stops one step short of 13400 ms, where the fade-out begins (20000 - 6600); the single step
    // after it reaches that moment.
    StepsWith(44, 13400 - 6600 - 25);
    EXPECT_NEAR(30.0f, rain->darkness.current, 0.01f); // full rain until 13400 ms
    Step();
    StepsWith(44, 100);
    EXPECT_LT(rain->darkness.current, 29.9f); // fading out
    EXPECT_GT(rain->GetPool().CountAlive(), 0);
    // The end at 20000 ms after the start: the pool is cleared, the next
    // dry pause runs.
    EXPECT_EQ((std::vector<int>{20000 / 25 - 13400 / 25 - 4}), StepsWith(44, 20000 - 13500));
    EXPECT_TRUE(rain->IsHidden());
    EXPECT_FLOAT_EQ(0.0f, rain->darkness.current); // and ends at 0
    EXPECT_EQ(0, rain->GetPool().CountAlive());
    EXPECT_EQ((std::vector<int>{40}), StepsWith(43, 1000));
}

TEST_F(RainTest, TheDryPauseIsDrawnFromTheLoggedStreamEvenWhenFixed) {
    const uint32_t before = Random::GetState(0);
    LoadRain();
    // Equal limits could do without a draw, but the stream must advance all the same, or later
    // logic draws would depend on the settings.
    EXPECT_NE(before, Random::GetState(0));
    Random::Init(1);
    const uint32_t visual = Random::GetState(1);
    StepsWith(43, 3000);
    // The streaks themselves come from the visual stream.
    EXPECT_NE(visual, Random::GetState(1));
}

TEST_F(RainTest, TheTestSwitchStartsATenSecondRainAtOnceAndAgainAfterEachEnd) {
    SetTestSwitch(Game_Rain, 1);
    Fx::cRain *rain = LoadRain();
    EXPECT_EQ(1, Count(43));
    EXPECT_FALSE(rain->IsHidden()); // shown: the test rain is seen at once
    // The switch overrides the 20000 ms of the loaded text.
    EXPECT_EQ(10000, rain->cycleTimer.period);
    StepsWith(44, 10000);
    EXPECT_EQ(1, Count(44));
    // The second start comes in the same step as the first end, with no dry pause between.
    EXPECT_EQ(2, Count(43));
}

TEST_F(RainTest, RainDropAreasSplashInProportionToTheirAreaWhileItRains) {
    // The bounds are half sizes: 50 and 25 around (300, 400) give a field of 100 x 50 = 5000
    // square pixels, from (250, 375) up to (350, 425).
    auto *area = dynamic_cast<Fx::cRainDropArea *>(
        Load("drops", "type=fx\nsubType=rainDrop\nx=300\ny=400\nboundXS=50\nboundYS=25\n"));
    ASSERT_NE(nullptr, area);
    EXPECT_TRUE(area->IsHidden());
    EXPECT_EQ(-30, area->layer);
    LoadRain();
    // 8000 ms into the rain is past the 6600 ms fade-in, so the splash rate derives from the full
    // 150.
    StepsWith(43, 1000 + 8000);
    ASSERT_NE(nullptr, area->GetEmitter());
    EXPECT_FALSE(area->IsHidden());
    EXPECT_NEAR(1.5f, area->GetEmitter()->rate, 0.001f); // 150 x 0.02 x 5000 / 10000
    for (int i = 0; i < Fx::cFxParticlePool::kParticles; ++i) {
        const Fx::sFxParticle &p = area->GetPool().GetParticle(i);
        if (p.IsAlive()) {
            EXPECT_GE(p.x, 250.0f);
            EXPECT_LT(p.x, 350.0f);
            EXPECT_GE(p.y, 375.0f);
            EXPECT_LT(p.y, 425.0f);
        }
    }
    // Steps on until the rain ends by itself; its end must also take away the area's emitter and
    // particles.
    while (Count(44) == 0) {
        Step();
    }
    EXPECT_TRUE(area->IsHidden());
    EXPECT_EQ(nullptr, area->GetEmitter());
    EXPECT_EQ(0, area->GetPool().CountAlive());
}

// A fade of no length would divide 0 by 0, which is NaN in floating point and would spread through
// the later values. One step must finish both fades and the period.
TEST_F(RainTest, AZeroPeriodFromTheRecordJumpsToItsEndsWithoutNaN) {
    Fx::cRain source;
    source.period = 0;
    source.fadePeriod = 0.0f;
    source.darkOpacity = 1;
    source.maxRate = 0;
    cBinaryStream out;
    ASSERT_TRUE(out.OpenWrite("record.bin"));
    source.WriteBin(out);
    auto *rain = dynamic_cast<Fx::cRain *>(factory->Create("fx", "rain"));
    // The record is closed before it is opened for reading, so what was written has reached the
    // file.
    out.Close();
    cBinaryStream in;
    ASSERT_TRUE(in.OpenRead("record.bin"));
    ASSERT_TRUE(rain->ReadBin(in));
    registry->AddObject(rain);
    // Reading a record does not replace a zero, unlike loading from ini text, where a maxRate of 0
    // becomes 150.
    EXPECT_EQ(0, rain->maxRate); // taken as stored
    EXPECT_FLOAT_EQ(0.0f, rain->fadePeriod);
    rain->StartPeriod(0);
    Step();
    EXPECT_FALSE(std::isnan(rain->darkness.current));
    EXPECT_FALSE(std::isnan(rain->rate.current));
    EXPECT_EQ(1, Count(44));
}

TEST_F(RainTest, TheIniDefaultsReplaceZeroesAndTheRecordRoundTrips) {
    Fx::cRain *rain = LoadRain("type=fx\nsubType=rain\nmaxRate=0\nperiod=5000\n");
    EXPECT_EQ(150, rain->maxRate);
    EXPECT_FLOAT_EQ(0.33f, rain->fadePeriod);
    EXPECT_EQ(30, rain->darkOpacity);
    EXPECT_EQ(5000, rain->period);
    // Two different values, so that a swap of the limits in the record would be noticed.
    rain->startPeriodMin = 7;
    rain->startPeriodMax = 9;
    cBinaryStream out;
    ASSERT_TRUE(out.OpenWrite("record.bin"));
    rain->WriteBin(out);
    // Snow reads what rain wrote: both share one record layout, and reaching the end of the stream
    // shows that they agree on its length.
    Fx::cSnow copy;
    out.Close();
    cBinaryStream in;
    ASSERT_TRUE(in.OpenRead("record.bin"));
    ASSERT_TRUE(copy.ReadBin(in));
    EXPECT_EQ(150, copy.maxRate);
    EXPECT_FLOAT_EQ(0.33f, copy.fadePeriod);
    EXPECT_EQ(5000, copy.period);
    EXPECT_EQ(7, copy.startPeriodMin);
    EXPECT_EQ(9, copy.startPeriodMax);
    EXPECT_TRUE(in.IsAtEnd());
}

TEST_F(WeatherTest, ASnowPeriodPostsOneStartWithItsLengthAndOneEnd) {
    auto *snow = dynamic_cast<Fx::cSnow *>(Load(
        "snow", "type=fx\nsubType=snow\nperiod=4000\nstartPeriodMin=500\nstartPeriodMax=500\n"));
    ASSERT_NE(nullptr, snow);
    EXPECT_TRUE(snow->IsHidden());
    // 20 steps of pause and 160 of snow: the end falls on the last step, so the next pause has
    // just begun.
    StepsWith(46, 500 + 4000);
    ASSERT_EQ(1, Count(45));
    ASSERT_EQ(1, Count(46));
    for (const sEventData &e : recorder.events) {
        if (e.id == 45) {
            EXPECT_EQ(4000, e.value0);
        }
    }
    EXPECT_TRUE(snow->IsHidden());
    // Hidden but not stopped is the state of a dry pause; a stopped snow would not start again.
    EXPECT_FALSE(snow->IsStopped());
    // The next snow after a new dry pause.
    EXPECT_EQ((std::vector<int>{20}), StepsWith(45, 500));
    // A map that goes inactive ends the snow with its flakes and an event.
    snow->SetMapActive(false);
    EXPECT_EQ(2, Count(46));
    EXPECT_TRUE(snow->IsStopped());
}

TEST_F(WeatherTest, TheRainbowShowsFifteenSecondsAfterEachRainAndRestartsOnASecondEnd) {
    auto *rainbow = dynamic_cast<Fx::cRainbow *>(Load("rainbow", "type=fx\nsubType=rainbow\n"));
    ASSERT_NE(nullptr, rainbow);
    EXPECT_TRUE(rainbow->IsHidden());
    EXPECT_EQ(80, rainbow->layer);
    PostEvent(sEventData(44));
    EXPECT_FALSE(rainbow->IsHidden());
    EXPECT_EQ(0, rainbow->CurrentAlpha());
    // Event id 0 serves here just to let time pass, and the returned steps are ignored. Halfway
    // through the 15000 ms the alpha reaches its peak.
    StepsWith(0, 7500);
    EXPECT_EQ(255, rainbow->CurrentAlpha()); // fades in for 7.5 s
    PostEvent(sEventData(44));               // a second rain ends: 15 s again
    EXPECT_EQ(0, rainbow->CurrentAlpha());
    StepsWith(0, 15000 - 25);
    EXPECT_FALSE(rainbow->IsHidden());
    Step();
    EXPECT_TRUE(rainbow->IsHidden());
}

TEST_F(WeatherTest, ASnowLeavingWithTheLevelPostsNoEndAndDrawsNoNewPause) {
    SetTestSwitch(Game_Rain, 1);
    auto *snow = dynamic_cast<Fx::cSnow *>(Load("snow", "type=fx\nsubType=snow\nperiod=4000\n"));
    ASSERT_NE(nullptr, snow);
    EXPECT_EQ(1, Count(45)); // the test snow falls at once
    EXPECT_FALSE(snow->IsHidden());
    // Taken after the load, which may draw itself, so that the comparison covers the removal
    // alone.
    const uint32_t logic = Random::GetState(0);
    registry->RemoveById(snow->id);
    EXPECT_EQ(0, Count(46));
    EXPECT_EQ(logic, Random::GetState(0));
}

} // namespace

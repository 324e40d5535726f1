// Fireworks, the task sparks, the totem walking fire and the flying trail.

#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/data/data_limits.h"
#include "game/core/random_streams.h"
#include "game/objects/effects/assembled_effects.h"
#include "game/objects/effects/effect_links.h"
#include "game/objects/effects/effect_manager.h"
#include "tests/game/objects/effects/fx_fixtures.h"
#include "tests/support/screen_test.h"

namespace {

using namespace FxManager;
using fxtest::FxTest;

// One sound request as the effects made it. The volume is not kept because RecordPlay checks it on
// arrival.
struct sPlay {
    std::string name;
    int x;
};
// A global, because the sound hook is a plain function with no access to the fixture. SetUp
// empties it, so no test sees the sounds of another.
std::vector<sPlay> g_plays;

void RecordPlay(const char *name, int x, float volume) {
    EXPECT_EQ(volume, 1.0f);
    g_plays.push_back({name, x});
}

// A burst cascade of one short sub-effect, "count" of them, and rockets.
std::string FireworksIni(const char *section, int bursts, int rockets, int iterations,
                         int multiplier, const char *burstFormat) {
    // burstFormat must take a string and then an int, in that order. With section "fw" and
    // "%sTwinFx%d" the first burst is [fwTwinFx0], and its only sub-effect is [fwTwinFx0Fx0]. With
    // 0 bursts no burst sections are written, which the comics test uses to add its own.
    std::string s = std::string("[") + section +
                    "]\nboundX=100\nboundY=50\neffectsCount=" + std::to_string(bursts) +
                    "\nrocketsCount=" + std::to_string(rockets) +
                    "\niterationsCount=" + std::to_string(iterations) +
                    "\ndelay=0.1\nmultiplier=" + std::to_string(multiplier) +
                    "\nstartHeight=700\nfinalHeight=200\n"
                    "[rocket]\npath=fx/trail.bin\namplitude=20\nfrequency=2\n";
    for (int i = 0; i < bursts; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, burstFormat, section, i);
        s += std::string("[") + name + "]\nfxCount=1\n[" + name + "Fx0]\npath=fx/burst.bin\n" +
             "delay=-1\n";
    }
    return s;
}

// Prepares what the effects in these tests load: the particle sheet, a burst file and a trail
// file. The trail copies the burst's parameters and changes only lifetime and emission; it serves
// as rocket, spark, walking fire and flying trail alike.
class AssembledTest : public FxTest {
protected:
    void SetUp() override {
        FxTest::SetUp();
        g_plays.clear();
        SetPlaySoundAt(RecordPlay);
        fxtest::WriteParticleSheet();
        fxtest::WriteParticleFile("fx/burst.bin", fxtest::BurstParams());
        sEmitterParams trail = fxtest::BurstParams();
        trail.lifetime = -1.0f;
        trail.emission = 60;
        fxtest::WriteParticleFile("fx/trail.bin", trail);
    }
};

TEST_F(AssembledTest, FireworksRunTheirPassesAndStop) {
    // One pass over four bursts: bursts 1, 2, 3 after the one Start shows,
    // then the wrap to 0 ends it.
    fxtest::WriteText("fw.ini", FireworksIni("fw", 4, 2, 1, 0, "%sTwinFx%d"));
    cFireWorks fw;
    fw.Load("fw.ini", "fw");
    ASSERT_EQ(fw.BurstCount(), 4);
    ASSERT_EQ(fw.RocketCount(), 2);
    EXPECT_EQ(fw.Update(0.025f), 0) << "not running";
    fw.Start();
    EXPECT_TRUE(fw.IsRunning());
    EXPECT_TRUE(fw.Rocket(0)->IsMoving()) << "the first rocket goes up with the first burst";
    EXPECT_FALSE(fw.Rocket(1)->IsMoving());
    // Holds the burst indices in the order they appear, starting with the one shown by Start.
    // Further ones are added only while the fireworks run, otherwise the final wrap to 0 would add
    // a fifth entry.
    std::vector<int> shown = {fw.BurstIndex()};
    int steps = 0;
    // The limit of 400 steps, or 10 seconds, makes the test fail instead of hanging if the
    // fireworks do not end.
    while (fw.IsRunning() && steps < 400) {
        // The update that ends the last pass still returns 1; only a call made when nothing runs
        // returns 0.
        EXPECT_EQ(fw.Update(0.025f), 1);
        if (fw.IsRunning() && fw.BurstIndex() != shown.back()) {
            shown.push_back(fw.BurstIndex());
            const sPointF p = fw.Burst(fw.BurstIndex())->GetPosition();
            EXPECT_GE(p.x, 100.0f);
            // The bounds are margins on a 1024 x 768 screen: 1024 - 100 = 924 and 768 - 50 = 718.
            EXPECT_LT(p.x, 924.0f);
            EXPECT_GE(p.y, 50.0f);
            EXPECT_LT(p.y, 718.0f);
        }
        // 4 bursts / 2 rockets gives a launch every 2 bursts, so the second rocket belongs to
        // burst 2.
        if (fw.BurstIndex() == 2) {
            EXPECT_TRUE(fw.Rocket(1)->IsMoving()) << "a rocket every bursts / rockets bursts";
        }
        ++steps;
    }
    EXPECT_EQ(shown, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_FALSE(fw.IsRunning());
    EXPECT_EQ(fw.Passes(), 0);
    EXPECT_FALSE(fw.Burst(0)->Sub(0)->HasParticles()) << "stopped with particles removed";
    // Booms: one at Start, then one per 1500 ms at most.
    ASSERT_FALSE(g_plays.empty());
    EXPECT_EQ(g_plays[0].name, "FireWorksBoom");
    // The sound is placed at the burst's x, cut to a whole number.
    EXPECT_EQ(g_plays[0].x, int(fw.Burst(0)->GetPosition().x));
    // Four bursts were shown but fewer than four sounds played, because bursts that follow too
    // soon after a boom stay silent.
    EXPECT_LT(g_plays.size(), 4u);
    // Once stopped it can start again.
    fw.Start();
    EXPECT_TRUE(fw.IsRunning());
}

TEST_F(AssembledTest, FireworksWithoutRocketsOrWithFewBurstsRun) {
    // loaded is the number of bursts expected after the multiplier: 2 bursts with multiplier 3
    // give 6 in total, while 0 leaves the count as it is.
    struct Case {
        int bursts, rockets, multiplier;
        int loaded;
    } cases[] = {
        {3, 0, 0, 3}, // no rocket to start
        {1, 3, 0, 1}, // fewer bursts than rockets: no rocket launch between
        {2, 1, 3, 6}, // the multiplier appends copies
    };
    for (const Case &c : cases) {
        fxtest::WriteText("fw.ini",
                          FireworksIni("fw", c.bursts, c.rockets, 2, c.multiplier, "%sTwinFx%d"));
        cFireWorks fw;
        fw.Load("fw.ini", "fw");
        ASSERT_EQ(fw.BurstCount(), c.loaded);
        fw.Start();
        // Two passes must finish within 200 steps, which is 5 seconds of effect time. A division
        // by the rocket count or by a zero interval would show up in the first two cases.
        for (int i = 0; i < 200 && fw.IsRunning(); ++i) {
            fw.Update(0.025f);
        }
        EXPECT_FALSE(fw.IsRunning()) << c.bursts << " " << c.rockets;
    }
    // Without bursts nothing starts.
    fxtest::WriteText("fw.ini", FireworksIni("fw", 0, 1, 1, 0, "%sTwinFx%d"));
    cFireWorks none;
    none.Load("fw.ini", "fw");
    none.Start();
    EXPECT_FALSE(none.IsRunning());
}

// The counts of an effects file are bounded: each names sections or makes
// copies, and two billion of them would keep the load going for hours.
TEST_F(AssembledTest, CountsBeyondTheirBoundAreLoggedAndClamped) {
    // Cleared first, so that the messages searched for below must come from these loads.
    qvtest::ClearErrorLog();
    std::string cascade = "[big]\nfxCount=2000000000\n";
    // More sections are written than the bound allows, so a count of exactly kEffectPartsMax comes
    // from the clamp and not from running out of sections.
    for (int i = 0; i < kEffectPartsMax + 6; ++i) {
        cascade += "[bigFx" + std::to_string(i) + "]\ntype=simple\npath=fx/burst.bin\n";
    }
    fxtest::WriteText("big.ini", cascade);
    cCascadeEffect big;
    big.Load("big.ini", "big");
    EXPECT_EQ(big.Count(), kEffectPartsMax);

    // The inputs, the counts left after clamping, and the start of the message, which quotes the
    // value as written. A part count of 65 is one above the bound of 64. The multiplier 20 is 4
    // above its bound of 16, so 2 bursts become 2 * 16 = 32.
    struct Case {
        int bursts, rockets, multiplier;
        int burstCount, rocketCount;
        const char *logged;
    } cases[] = {
        {kEffectPartsMax + 1, 1, 0, kEffectPartsMax, 1, "\"effectsCount\" = 65"},
        {1, kEffectPartsMax + 1, 0, 1, kEffectPartsMax, "\"rocketsCount\" = 65"},
        {2, 1, kEffectMultiplierMax + 4, 2 * kEffectMultiplierMax, 1, "\"multiplier\" = 20"},
    };
    for (const Case &c : cases) {
        // All cases reuse the same file and section name, so only the quoted key and value tell
        // their messages apart.
        fxtest::WriteText("fw.ini",
                          FireworksIni("fw", c.bursts, c.rockets, 1, c.multiplier, "%sTwinFx%d"));
        cFireWorks fw;
        fw.Load("fw.ini", "fw");
        EXPECT_EQ(fw.BurstCount(), c.burstCount) << c.logged;
        EXPECT_EQ(fw.RocketCount(), c.rocketCount) << c.logged;
        EXPECT_NE(qvtest::ErrorLogText().find("\"fw.ini\" [fw] " + std::string(c.logged)),
                  std::string::npos)
            << c.logged;
    }
    EXPECT_NE(qvtest::ErrorLogText().find(
                  "\"big.ini\" [big] \"fxCount\" = 2000000000 is outside 0..64; 64 is used"),
              std::string::npos)
        << qvtest::ErrorLogText();
}

TEST_F(AssembledTest, ComicsFireworksBurstWhereTheRocketsEnd) {
    // The burst sections are named "fireWorksTwinFx<i>" whatever the section.
    std::string ini = FireworksIni("cfw", 0, 1, 0, 0, "%s%d");
    // The builder was given 0 bursts, so these sections are added here under the fixed names that
    // the comics fireworks look for.
    for (int i = 0; i < 2; ++i) {
        const std::string name = "fireWorksTwinFx" + std::to_string(i);
        ini += "[" + name + "]\nfxCount=1\n[" + name + "Fx0]\npath=fx/burst.bin\ndelay=-1\n";
    }
    // Raises the count to match the two sections just added. The 14 is the length of
    // "effectsCount=0", so only that entry is replaced.
    ini.replace(ini.find("effectsCount=0"), 14, "effectsCount=2");
    fxtest::WriteText("cfw.ini", ini);
    cComicsFireWorks fw;
    fw.Load("cfw.ini", "cfw");
    ASSERT_EQ(fw.BurstCount(), 2);
    ASSERT_EQ(fw.RocketCount(), 1);
    EXPECT_EQ(fw.Rocket(0)->GetSpeed(), 0.5f);
    fw.Start();
    ASSERT_TRUE(fw.Rocket(0)->IsMoving());
    const sPointF from = fw.Rocket(0)->GetFrom();
    // Taken as a copy before the flight: the rocket is launched again in the update that bursts
    // it, so its target cannot be relied on afterwards.
    const sPointF end = fw.Rocket(0)->GetTo();
    EXPECT_EQ(from.y, 700.0f);
    EXPECT_GE(end.y, 200.0f);
    // The rocket starts exactly at startHeight, but its end varies: finalHeight plus less than 50.
    EXPECT_LT(end.y, 250.0f);
    int steps = 0;
    while (fw.BurstIndex() == 0 && steps < 100) {
        fw.Update(0.025f);
        ++steps;
    }
    // A flight at speed 0.5 takes about a second; the rocket bursts in the
    // update after it arrived.
    EXPECT_GE(steps, 39);
    // One second is 40 updates of 0.025 s, and one step either way is allowed for rounding and the
    // late burst.
    EXPECT_LE(steps, 41);
    EXPECT_EQ(fw.Burst(0)->GetPosition(), end);
    EXPECT_EQ(fw.BurstIndex(), 1);
    EXPECT_TRUE(fw.Rocket(0)->IsMoving()) << "the delay has passed: it goes up again";
    ASSERT_FALSE(g_plays.empty());
    EXPECT_EQ(g_plays.back().x, int(end.x));
    // A stop in mid-flight takes effect at once, and later updates report 0.
    fw.Stop(true);
    EXPECT_FALSE(fw.IsRunning());
    EXPECT_EQ(fw.Update(0.025f), 0);

    // No rockets: it runs and launches nothing.
    ini.replace(ini.find("rocketsCount=1"), 14, "rocketsCount=0");
    fxtest::WriteText("cfw.ini", ini);
    cComicsFireWorks bare;
    bare.Load("cfw.ini", "cfw");
    bare.Start();
    EXPECT_TRUE(bare.IsRunning());
    EXPECT_EQ(bare.Update(0.025f), 1);
}

// Adds a task effect whose sparks are ready to launch. The section file has to exist before Load,
// and the trail file it names is written by the base fixture.
class TaskEffectTest : public AssembledTest {
protected:
    void SetUp() override {
        AssembledTest::SetUp();
        fxtest::WriteText("task.ini", "[spark]\npath=fx/trail.bin\n");
        task.Load("task.ini", "spark");
    }
    cTaskEffect task;
};

TEST_F(TaskEffectTest, SparksFlyInTwoLegs) {
    task.Launch(sPoint{100, 600}, sPoint{800, 100});
    EXPECT_EQ(task.Leg(0), 0);
    // Leg -1 marks a spark that has not been launched, 0 and 1 its two flights.
    EXPECT_EQ(task.Leg(1), -1);
    // The direction is the rounded 3.14, as 1.57 is on the second leg; the value of pi itself
    // would be outside the tolerance of this check.
    EXPECT_FLOAT_EQ(task.Spark(0)->Emitter()->params.direction, 3.14f);
    int steps = 0;
    while (task.Leg(0) == 0 && steps < 200) {
        task.Update(0.025f);
        ++steps;
    }
    // The first leg takes about one second: 40 updates of 25 ms, with one to spare.
    EXPECT_LE(steps, 41);
    EXPECT_EQ(task.Leg(0), 1);
    cBezierEffect *s = task.Spark(0);
    // The second leg starts and ends at the same point, so all of its movement comes from the
    // shape of the curve between them. A straight path would leave the spark standing at x = 800.
    EXPECT_EQ(s->GetFrom(), (sPointF{800, 100}));
    EXPECT_EQ(s->GetTo(), (sPointF{800, 100}));
    EXPECT_EQ(s->GetSpeed(), 0.5f);
    EXPECT_FLOAT_EQ(s->Emitter()->params.direction, 1.57f);
    // The second leg swings out to the right and comes back in two seconds.
    float right = 0;
    steps = 0;
    // Update returns 0 until the spark has finished, and the call that ends the loop is not
    // counted. The furthest x is collected on the way because the end position says nothing about
    // the swing.
    while (task.Update(0.025f) == 0 && steps < 200) {
        right = std::max(right, s->GetPosition().x);
        ++steps;
    }
    EXPECT_GT(right, 900.0f);
    // 80 updates of 25 ms are the two seconds.
    EXPECT_LE(steps, 80);
    EXPECT_EQ(task.Leg(0), 1) << "no third leg";
}

TEST_F(TaskEffectTest, NoNewSparkWhileFiveAreVisible) {
    // Each launch starts at a different x and is updated before the next one, so that the spark
    // counts as visible and the following launch takes another slot.
    for (int i = 0; i < 5; ++i) {
        task.Launch(sPoint{100 + i, 600}, sPoint{800, 100});
        task.Update(0.025f); // each spark has particles once updated
    }
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(task.Leg(i), 0);
        EXPECT_TRUE(task.Spark(i)->HasParticles());
    }
    // A launch that reused the first spark would change its start to (500, 500), so an unchanged
    // start shows that nothing was replaced there.
    const sPointF before = task.Spark(0)->GetFrom();
    task.Launch(sPoint{500, 500}, sPoint{10, 10});
    EXPECT_EQ(task.Spark(0)->GetFrom(), before);
    task.StopAll();
    EXPECT_TRUE(task.Spark(0)->HasParticles()) << "stopped, particles kept";
}

// Totems in a map: id to fire level.
class cFakeTotems : public cTotemDirectory {
public:
    // Returns false for an id that is not in the map and leaves *level untouched, so a caller may
    // read the level only after true.
    bool GetFireLevel(int id, int *level) const override {
        auto it = levels.find(id);
        if (it == levels.end()) {
            return false;
        }
        *level = it->second;
        return true;
    }
    // Also accepts an unknown id and adds it to the map, so a totem that had no level gets one
    // when it is lit.
    void SetFireLevel(int id, int level) override {
        levels[id] = level;
        lit.push_back(id);
    }
    std::map<int, int> levels;
    // Ids in the order they were lit, with repeats, so that a test can check the route as well as
    // the result.
    std::vector<int> lit;
};

TEST_F(AssembledTest, WalkingFireLightsTheTotemsBackwards) {
    fxtest::WriteText("walk.ini", "[walk]\npath=fx/trail.bin\npointsCount=0\n");
    cTotemWalkingFire fire;
    fire.Load("walk.ini", "walk");
    cFakeTotems totems;
    SetTotemDirectory(&totems);
    totems.levels = {{11, 1}, {12, 1}, {13, 0}};
    // The position is cut to whole pixels, so 100.7 gives 100, where rounding would give 101. Only
    // the offsets are rounded: 0.5 to 0 and 1.5 to 2.
    fire.Register(11, 100.7f, 100.2f, 0.5f, 1.5f); // (100 + 0, 100 + 2): halves to even
    fire.Register(12, 300, 100, 0, 0);
    fire.Register(13, 300, 300, 0, 0);
    fire.Register(99, 500, 500, 0, 0); // names no totem
    EXPECT_EQ(fire.RegisteredCount(), 4);
    // The fire sits at the totem registered last, which is where its walk begins.
    EXPECT_EQ(fire.GetPosition(), (sPointF{500, 500}));
    fire.Update(0.025f);
    EXPECT_EQ(fire.State(), 0) << "waits for the fog object's Start";
    fire.Start(0, -1000);
    EXPECT_EQ(fire.State(), 1);
    fire.Update(0.025f);
    EXPECT_EQ(fire.State(), 1) << "totem 13 does not burn yet";
    totems.levels[13] = 2;
    // State 2 needs every registered totem that the directory knows to burn: 11 and 12 at level 1
    // and now 13 at 2. Totem 99 has no level at this point and does not hold the walk back.
    fire.Update(0.025f);
    EXPECT_EQ(fire.State(), 2);
    EXPECT_EQ(totems.lit, (std::vector<int>{99})) << "the one at the current waypoint";
    std::vector<sPointF> arrivals;
    // Each change of the current index is an arrival, and the position is read in that same step.
    // The loop ends with the first lap or after 200 steps.
    for (int i = 0; i < 200 && fire.Laps() == 0; ++i) {
        const int before = fire.CurrentIndex();
        fire.Update(0.025f);
        if (fire.CurrentIndex() != before) {
            arrivals.push_back(fire.GetPosition());
        }
    }
    // The reverse of the order of registration: 99 at the start, then 13, 12 and 11.
    EXPECT_EQ(totems.lit, (std::vector<int>{99, 13, 12, 11}));
    ASSERT_EQ(arrivals.size(), 4u);
    EXPECT_EQ(arrivals[2], (sPointF{100, 102}));
    // The fourth arrival closes the lap at totem 99, which is not lit a second time.
    EXPECT_EQ(arrivals[3], (sPointF{500, 500})) << "a lap ends at the last registered one";
    EXPECT_EQ(fire.Laps(), 1);
    // The lap count changes first; the emitter is seen stopped after one more update.
    fire.Update(0.025f);
    EXPECT_EQ(fire.Emitter()->age, kEmitterAgeStopped) << "emission stops after a lap";

    fire.Stop(false);
    // Stopping puts the fire back at its starting point but keeps the registered totems; only
    // Reset forgets them.
    EXPECT_EQ(fire.GetPosition(), (sPointF{500, 500}));
    fire.Reset();
    EXPECT_EQ(fire.RegisteredCount(), 0);
    EXPECT_EQ(fire.State(), 0);
}

TEST_F(AssembledTest, AllTotemsBurningAsksTheRegisteredTotems) {
    fxtest::WriteText("effects.ini", "[totemWalkingFire]\npath=fx/trail.bin\n");
    // Must be asked before LoadEffects, while there is no walking fire to hold any totems.
    EXPECT_TRUE(AllTotemsBurning()) << "no effects at all";
    LoadEffects("effects.ini");
    cFakeTotems totems;
    SetTotemDirectory(&totems);
    EXPECT_TRUE(AllTotemsBurning()) << "no registered totem";
    GetTotemWalkingFire()->Register(1, 0, 0, 0, 0);
    GetTotemWalkingFire()->Register(2, 0, 0, 0, 0);
    GetTotemWalkingFire()->Register(3, 0, 0, 0, 0); // gone from the level
    // Level 5 is enough and 4 is not, so totem 2 alone gives false. Totem 3 has no level and is
    // skipped. This is stricter than the start of the walk, where level 1 was enough.
    totems.levels = {{1, 5}, {2, 4}};
    EXPECT_FALSE(AllTotemsBurning());
    totems.levels[2] = 6;
    EXPECT_TRUE(AllTotemsBurning());
    // The registered ids belong to the level's objects, so they must go when those are released.
    OnLevelObjectsReleased();
    EXPECT_EQ(GetTotemWalkingFire()->RegisteredCount(), 0);
}

TEST_F(AssembledTest, FlyingTrailFollowsItsCurve) {
    fxtest::WriteText("effects.ini", "[medalFly]\npath=fx/trail.bin\nspreadX=4\nspreadY=4\n");
    LoadEffects("effects.ini");
    sFlyingTrail trail;
    trail.Start(sPoint{100, 500}, sPoint{900, 100}, nullptr, 1.5f);
    ASSERT_NE(trail.trail, nullptr);
    EXPECT_EQ(trail.current, (sPoint{100, 500}));
    // 30 updates of 25 ms are 750 ms, half of the 1.5 seconds.
    for (int i = 0; i < 30; ++i) {
        trail.Update(25);
    }
    // t = 0.5: a quarter of each end.
    trail.Update(0);
    // On a quadratic curve both ends weigh 0.25 at t = 0.5: x = 25 + 225 = 250 and y = 125 + 25 =
    // 150. The middle point weighs the other 0.5 and adds nothing, so with nullptr it lies at (0,
    // 0).
    EXPECT_EQ(trail.current, (sPoint{250, 150}));
    EXPECT_TRUE(trail.trail->HasParticles());
    for (int i = 0; i < 40; ++i) {
        trail.Update(25);
    }
    // The total of 1750 ms exceeds the 1500 ms, and the trail stays at its end instead of running
    // past it.
    EXPECT_EQ(trail.current, (sPoint{900, 100}));
    EXPECT_TRUE(trail.timer.IsStopped());
    // A restart replaces the trail effect.
    trail.Start(sPoint{0, 0}, sPoint{10, 10}, nullptr, 1.0f);
    // The old trail had particles, so an empty one shows that a fresh effect has taken its place
    // and has not been updated yet.
    EXPECT_FALSE(trail.trail->HasParticles());
}

} // namespace

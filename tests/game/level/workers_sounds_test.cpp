// Object sound scripts: channel timing, fading and the focus registry; the
// refusal sounds of subject objects.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game/level/level_context.h"
#include "game/level/object_sounds.h"
#include "game/level/subject_object.h"
#include "tests/game/level/level_fixtures.h"

namespace {

// One call of the sound callback; at is the test clock in ms when it came.
struct sPlayed {
    std::string name;
    int x;
    int at;
};

std::vector<sPlayed> g_played;
// Moves when a test advances it, in step with the updates; the scripts themselves never read it.
int g_clock = 0;

void Record(const char *name, int x, float) {
    g_played.push_back(sPlayed{name, x, g_clock});
}

class WorkersSounds : public leveltest::LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        g_played.clear();
        g_clock = 0;
        Map::SetPlayLevelSound(Record);
        std::filesystem::create_directories("data/obstacles");
    }
    void TearDown() override {
        // Removed before the base teardown, so nothing that happens during it can reach Record.
        Map::SetPlayLevelSound(nullptr);
        LevelTest::TearDown();
    }
    // Runs the script in 25 ms steps; returns the times of the plays.
    std::vector<int> Run(Map::sObjectSoundScript &script, int ms) {
        for (int t = 0; t < ms; t += 25) {
            // The clock advances before the update, so a sound of the first step is noted at 25
            // and each time is the end of its step. The returned list covers all of g_played, so
            // callers clear it first.
            g_clock += 25;
            Map::UpdateObjectSoundScript(script, 25);
        }
        std::vector<int> at;
        for (const sPlayed &p : g_played) {
            at.push_back(p.at);
        }
        return at;
    }
};

} // namespace

TEST_F(WorkersSounds, ChannelsPlayAtTheirPhasesAndPeriods) {
    // Relative phases and periods are fractions of the duration: 0.5 of 2000 is 1000 and 0.25 is
    // 500. Absolute ones are in ms, so 300 stays 300 for a duration of 2000 or 9000. In
    // absoluteRepeat the play due at 1300 falls behind the window's end at 1000.
    const struct {
        const char *name;
        float phase;
        float period;
        bool repeat;
        bool absolute;
        int duration;
        std::vector<int> plays;
    } cases[] = {
        // 1000 ms, then every 500 ms; the window closes at 2000 before the
        // repeat due then.
        {"fractions", 0.5f, 0.25f, true, false, 2000, {1000, 1500}},
        {"absolute", 300.0f, 0.0f, false, true, 2000, {300}},
        {"absoluteLong", 300.0f, 0.0f, false, true, 9000, {300}},
        // Without a duration the phase is in seconds and the window closes
        // 1000 ms after it.
        {"seconds", 1.5f, 0.0f, false, false, 0, {1500}},
        {"secondsRepeat", 1.5f, 0.25f, true, false, 0, {1500}},
        {"absoluteRepeat", 100.0f, 400.0f, true, true, 1000, {100, 500, 900}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        g_played.clear();
        g_clock = 0;
        Map::sObjectSoundScript script;
        Map::sObjectSound &slot = script.Slot(3);
        slot.sound.FromText("Chop");
        slot.phase = c.phase;
        slot.period = c.period;
        slot.isRepeat = c.repeat;
        slot.absoluteTime = c.absolute;
        Map::StartObjectSound(3, script, 640, c.duration);
        // Runs well past each window, so a play that came too late would show up as an extra
        // entry.
        EXPECT_EQ(Run(script, 5000), c.plays);
        if (!g_played.empty()) {
            EXPECT_EQ(g_played[0].x, 640);
        }
    }
}

TEST_F(WorkersSounds, EmptyAndForeignChannelsNeverPlay) {
    Map::sObjectSoundScript script;
    // Channel 0 exists but has no sound, and 12 is outside the channels; both are refused with 0.
    EXPECT_EQ(Map::StartObjectSound(0, script, 0, 1000), 0);
    EXPECT_EQ(Map::StartObjectSound(12, script, 0, 1000), 0);
    // Writing to a channel out of range is allowed but leaves nothing behind, as the next check
    // shows.
    script.Slot(12).sound.FromText("Nope");
    EXPECT_TRUE(script.Slot(12).sound.Empty());
    EXPECT_TRUE(Run(script, 2000).empty());
}

TEST_F(WorkersSounds, LoadingReadsTheChannelKeysAndKeepsSoundsOfEmptyValues) {
    leveltest::WriteIni("snd.ini", "[Collect]\nsound0=Gather\nphase0=0.25\nperiod0=0.5\n"
                                   "isRepeat0=1\nsound1=\nabsoluteTime2=1\nisCycle2=7\n");
    Map::sObjectSoundScript script;
    // Set beforehand because the ini has an empty sound1: an empty value does not erase a sound
    // that is already there.
    script.slots[1].sound.FromText("Kept");
    EXPECT_EQ(Map::LoadObjectSoundScript("Collect", script, "snd.ini"), 1);
    EXPECT_STREQ(script.section.c_str(), "Collect");
    EXPECT_STREQ(script.slots[0].sound.c_str(), "Gather");
    EXPECT_EQ(script.slots[0].phase, 0.25f);
    EXPECT_TRUE(script.slots[0].isRepeat);
    EXPECT_STREQ(script.slots[1].sound.c_str(), "Kept");
    EXPECT_TRUE(script.slots[2].absoluteTime);
    // The flag is true for 7, so it is not limited to a stored 1.
    EXPECT_TRUE(script.slots[2].isCycle);
    Map::sObjectSoundScript none;
    // With a missing file or an empty section name loading returns 0 and leaves the section name
    // of the script empty.
    EXPECT_EQ(Map::LoadObjectSoundScript("Collect", none, "missing.ini"), 0);
    EXPECT_EQ(Map::LoadObjectSoundScript("", none, "snd.ini"), 0);
    EXPECT_TRUE(none.section.Empty());
}

TEST_F(WorkersSounds, FocusFadesEveryOtherObjectToSilence) {
    Map::sObjectSoundScript a, b, c;
    int ownerA = 0, ownerB = 0;
    // The registry outlives a single test, so counts are compared with this start value and not
    // with 0.
    const int before = Map::CountObjectSoundPairs();
    Map::RegisterObjectSoundScript(&ownerA, &a);
    Map::RegisterObjectSoundScript(&ownerB, &b);
    Map::RegisterObjectSoundScript(&ownerB, &c);
    // Without an owner nothing is registered, which is why the count grows by three and not four.
    Map::RegisterObjectSoundScript(nullptr, &c);
    EXPECT_EQ(Map::CountObjectSoundPairs(), before + 3);
    EXPECT_EQ(Map::FocusObjectSounds(&ownerB), &ownerB);
    EXPECT_NE(a.fading, 0);
    EXPECT_EQ(b.fading, 0);
    // The fade lasts about 2500 ms. After 99 updates, 2475 ms, some volume is left; two more reach
    // 2525 ms, which leaves a step to spare for rounding.
    for (int i = 0; i < 99; ++i) {
        Map::UpdateObjectSoundScript(a, 25);
    }
    EXPECT_GT(a.volume, 0.0f);
    Map::UpdateObjectSoundScript(a, 25);
    Map::UpdateObjectSoundScript(a, 25);
    EXPECT_EQ(a.volume, 0.0f);
    EXPECT_EQ(Map::FocusObjectSounds(&ownerA), &ownerA);
    // Regaining the focus restores full volume at once, with no fade in, while the scripts of the
    // other owner start to fade.
    EXPECT_EQ(a.volume, 1.0f);
    EXPECT_NE(c.fading, 0);
    // The registry holds addresses of local variables, so they have to be taken out before the
    // test returns. One call drops all scripts of an owner; ownerB has two.
    Map::UnregisterObjectSounds(&ownerA);
    Map::UnregisterObjectSounds(&ownerB);
    EXPECT_EQ(Map::CountObjectSoundPairs(), before);
    EXPECT_EQ(Map::FocusObjectSounds(&ownerA), nullptr);
}

TEST_F(WorkersSounds, RefusalsPlayAtMostTwoSoundsPerWindow) {
    // Written before ReadIni, which loads the refusal sounds along with the object.
    leveltest::WriteIni("data/obstacles/sounds.ini",
                        "[CantDoOperation]\nsound0=Nope\n[canDoOperation]\nsound0=Nope\n");
    leveltest::WriteIni("rock.ini", "[Rock]\ntype=obstacle\nx=300\ny=10\n");
    Map::cSubjectObject rock;
    ASSERT_TRUE(rock.ReadIni("rock.ini", "Rock"));
    // Refused clicks (no workers controller: the base refuses a busy object).
    rock.operation.state = kOpOrdered;
    // Five clicks within 125 ms are all counted in clickCounter, but they produce no more than two
    // sounds.
    for (int i = 0; i < 5; ++i) {
        EXPECT_FALSE(rock.OnClick(false));
        g_clock += 25;
        rock.Tick(25);
    }
    EXPECT_EQ(rock.clickCounter, 5);
    EXPECT_EQ(rock.showingYes, 0);
    // Each refusal sound plays once its phase (0 s) has passed.
    ASSERT_EQ(g_played.size(), 2u);
    EXPECT_EQ(g_played[0].x, 300);
    // After 1500 ms without a click a new refusal can be heard again, which brings the total from
    // 2 to 3.
    for (int t = 0; t < 1500; t += 25) {
        g_clock += 25;
        rock.Tick(25);
    }
    EXPECT_FALSE(rock.OnClick(false));
    // The clock stands still here because the last check counts the sounds and does not look at
    // their times.
    for (int t = 0; t < 100; t += 25) {
        rock.Tick(25);
    }
    EXPECT_EQ(g_played.size(), 3u);
}

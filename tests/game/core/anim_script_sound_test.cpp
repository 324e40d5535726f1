// A layered script's sound triggers on the real sound layer, mixed by the
// headless sink.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "game/core/anim_script.h"
#include "game/core/animation_calls.h"
#include "game/core/animation_manager.h"
#include "tests/engine/sound/sound_test_util.h"
#include "tests/game/core/anim_fixtures.h"
#include "tests/support/test_support.h"

namespace {

using animtest::Record;

// Runs two fixtures side by side: the sound layer comes from the base class, the fake sprites and
// the animation table from the anims member, whose SetUp and TearDown are called by hand because
// gtest does not run it as a test.
class AnimScriptSoundTest : public sndtest::SoundFixture {
protected:
    void SetUp() override {
        sndtest::SoundFixture::SetUp();
        anims.SetUpForSounds();
        sAnimTableRecord door = Record("door", "", "door.png");
        // Four frames in 400 ms last 100 ms each, so frame 2, the trigger frame, starts at 200 ms.
        door.period = 400;
        door.frames = 4;
        animtest::LoadTable({door});
        ASSERT_TRUE(sndtest::WriteWav("knock.wav", sndtest::Constant(2205, 3000)));
        ASSERT_TRUE(sndtest::WriteScript(
            "sounds.ini", "[main]\r\nmaxvolume=1\r\n[Knock]\r\nsound=knock.wav\r\npan=1\r\n"));
        // The game's sound settings: full stereo pan across the screen.
        std::filesystem::create_directories("data/snd");
        ASSERT_TRUE(qvtest::WriteFile("data/snd/sounds.ini", "[main]\npan_factor=1\n"));
        sndLoadScript("sounds.ini");
        // The state open shows the layer leaf and takes its triggers from openSounds; num0=1
        // limits the knock to one play until the state is started afresh.
        ASSERT_TRUE(qvtest::WriteFile("door.ini", "[open]\n"
                                                  "period=400\n"
                                                  "1=leaf\n"
                                                  "sounds=openSounds\n"
                                                  "[leaf]\n"
                                                  "anim=door\n"
                                                  "timeMax=1\n"
                                                  "[openSounds]\n"
                                                  "sound0=Knock\n"
                                                  "anim0=0\n"
                                                  "frame0=2\n"
                                                  "num0=1\n"));
    }
    void TearDown() override {
        // Taken down in reverse order, so the animations are cleared while the sound layer still
        // stands.
        anims.TearDownForSounds();
        sndtest::SoundFixture::TearDown();
    }

    // The animation fixture with the engine's own sound play.
    struct Anims : animtest::AnimTest {
        // The gtest base class leaves TestBody pure virtual, so it needs a body before anims can
        // be a plain member.
        void TestBody() override {}
        void SetUpForSounds() {
            SetUp();
            sAnimEngineCalls calls = animEngineCalls();
            // SetUp has just installed the recording fake, so the null has to come after it; the
            // sprite fakes stay.
            calls.playSoundAt = nullptr;
            animSetEngineCalls(calls);
        }
        void TearDownForSounds() { TearDown(); }
    } anims;
};

int Loudest(const std::vector<int16_t> &samples) {
    int m = 0;
    for (int16_t s : samples) {
        m = std::max(m, std::abs(int(s)));
    }
    return m;
}

TEST_F(AnimScriptSoundTest, TriggerSoundIsMixedOncePerRun) {
    {
        cAnimScript script;
        script.LoadState("door.ini", "open");
        ASSERT_EQ(script.states.Count(), 1);
        sSound *knock = script.states[0].triggers[0].sound;
        ASSERT_NE(knock, nullptr) << "the handle is taken at load";
        script.SetState("open", 0);
        RunMainLoop(100); // before frame 2 (200 ms): silence
        EXPECT_EQ(Loudest(LeftCaptured()), 0);
        // Nine steps of 25 ms make 225 ms, just past the start of frame 2.
        for (int i = 0; i < 9; ++i) {
            script.Update(25);
        }
        EXPECT_EQ(sndIsPlaying(knock), 1);
        RunMainLoop(100);
        EXPECT_GT(Loudest(LeftCaptured()), 0);
        // The second run of the state reaches frame 2 again: no second knock.
        for (int i = 0; i < 16; ++i) {
            // Sixteen more steps bring the total to 625 ms: the second run starts at 400 and
            // reaches frame 2 at 600.
            script.Update(25);
        }
        RunMainLoop(200);
        EXPECT_EQ(sndIsPlaying(knock), 0);
        EXPECT_EQ(script.states[0].triggers[0].plays, 1);
        script.Restart();
        for (int i = 0; i < 9; ++i) {
            script.Update(25);
        }
        // The knock sounds again although num0 is 1, so Restart has set the play count back; it
        // reads 1 and not 2.
        EXPECT_EQ(sndIsPlaying(knock), 1);
        EXPECT_EQ(script.states[0].triggers[0].plays, 1);
    }
    // The script's end stopped and gave back its handle.
    RunMainLoop(100);
    EXPECT_EQ(PlayingNamed("Knock"), 0);
}

TEST_F(AnimScriptSoundTest, TriggerSoundIsPannedByTheScriptsScreenX) {
    struct Case {
        int x;
        int side; // -1: louder on the left, 1: on the right, 0: even
    };
    const Case cases[] = {{0, -1}, {1024, 1}, {512, 0}};
    cAnimScript script;
    script.LoadState("door.ini", "open");
    ASSERT_EQ(script.states.Count(), 1);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.x);
        script.x = c.x;
        // Setting the state anew for each case lets the knock play again despite its limit of one.
        script.SetState("open", 0);
        // The sink keeps the samples of earlier cases too, so this case is measured from here on.
        const size_t from = sink.Captured().size();
        for (int i = 0; i < 9; ++i) {
            script.Update(25);
        }
        RunMainLoop(200);
        const std::vector<int16_t> &all = sink.Captured();
        int left = 0;
        int right = 0;
        // Samples are interleaved, left at even and right at odd indices.
        for (size_t i = from; i + 1 < all.size(); i += 2) {
            left = std::max(left, std::abs(int(all[i])));
            right = std::max(right, std::abs(int(all[i + 1])));
        }
        ASSERT_GT(std::max(left, right), 0) << "the knock was mixed";
        switch (c.side) {
        case -1:
            EXPECT_GT(left, 2 * right);
            break;
        case 1:
            EXPECT_GT(right, 2 * left);
            break;
        default:
            // The tolerance is 5 percent plus 1: a left peak of 2000 allows a difference of 101.
            EXPECT_NEAR(left, right, left / 20 + 1);
            break;
        }
    }
}

} // namespace

// The game's sound helpers on the real sound layer, mixed by the headless
// sink: the burning-building sound that stops 3000 ms after its last start,
// and positioned plays.

#include <filesystem>

#include "game/app/game_sound.h"
#include "tests/engine/sound/sound_test_util.h"
#include "tests/support/test_support.h"

namespace {

class TimedSoundTest : public sndtest::SoundFixture {
protected:
    void SetUp() override {
        sndtest::SoundFixture::SetUp();
        ResetGameSound();
        std::filesystem::create_directories("data/snd");
        // Ten seconds of sound: long enough never to end on its own here.
        ASSERT_TRUE(sndtest::WriteWav("fire.wav", sndtest::Constant(441000, 2000)));
        ASSERT_TRUE(sndtest::WriteScript("data/snd/sounds.ini", "[main]\r\nmaxvolume=1\r\n"
                                                                "pan_factor=1\r\n"
                                                                "[BuildingFire]\r\n"
                                                                "sound=fire.wav\r\n"
                                                                "pan=1\r\n"));
        sndLoadScript("data/snd/sounds.ini");
    }
    void TearDown() override {
        sndUnloadScript("data/snd/sounds.ini");
        ResetGameSound();
        sndtest::SoundFixture::TearDown();
    }
};

TEST_F(TimedSoundTest, PlayingEveryStepDoesNotExtendTheThreeSeconds) {
    sTimedSound fire;
    fire.sound = sndGetSound("BuildingFire", 0);
    ASSERT_NE(fire.sound, nullptr);
    int stoppedAt = -1;
    for (int t = 25; t <= 3000 && stoppedAt < 0; t += 25) {
        fire.Play();
        fire.Update(25);
        RunMainLoop(25);
        if (sndIsPlaying(fire.sound) == 0) {
            stoppedAt = t;
        }
    }
    EXPECT_EQ(stoppedAt, 3000);
    // A stopped sound starts again with a fresh timer.
    fire.Play();
    EXPECT_EQ(sndIsPlaying(fire.sound), 1);
    fire.Update(2975);
    EXPECT_EQ(sndIsPlaying(fire.sound), 1);
    fire.Update(25);
    EXPECT_EQ(sndIsPlaying(fire.sound), 0);
}

TEST_F(TimedSoundTest, PositionedPlaysTakeTheVolumeAndThePan) {
    sSound *at = PlaySoundAt(1024, "BuildingFire", 0.5f);
    ASSERT_NE(at, nullptr);
    EXPECT_NEAR(sndGetVolume(at), 0.5f, 0.01f); // read back from decibels
    EXPECT_EQ(sndIsPlaying(at), 1);
    sSound *plain = PlaySoundAt(kNoSoundPosition, "BuildingFire", 0.5f);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(sndIsPlaying(plain), 1);
    EXPECT_EQ(PlaySoundAt(0, "NoSuchSound", 1.0f), nullptr);
    // The mix leans right for the play at the right edge and is centred for
    // the plain one: the right channel carries more than the left.
    RunMainLoop(100);
    const std::vector<int16_t> &mixed = sink.Captured();
    ASSERT_GE(mixed.size(), 2u);
    long left = 0;
    long right = 0;
    for (size_t i = 0; i + 1 < mixed.size(); i += 2) {
        left += std::abs(mixed[i]);
        right += std::abs(mixed[i + 1]);
    }
    EXPECT_GT(right, left);
}

} // namespace

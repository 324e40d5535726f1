#include "tests/engine/sound/sound_test_util.h"

#include <sys/stat.h>

namespace {

using namespace sndtest;

class MusicTest : public SoundFixture {
protected:
    void SetUp() override {
        SoundFixture::SetUp();
        ASSERT_TRUE(WriteWav("a.wav", Constant(88200, 1000))); // 2 s each
        ASSERT_TRUE(WriteWav("b.wav", Constant(88200, 2000)));
        ASSERT_TRUE(WriteWav("c.wav", Constant(88200, 3000)));
        ASSERT_TRUE(WriteWav("short.wav", Constant(22050, 500))); // 0.5 s
        mkdir("data", 0700);
        mkdir("data/snd", 0700);
        ASSERT_TRUE(WriteScript("data/snd/music.ini",
                                "[main]\r\nmaxvolume=1\r\nmode=1\r\nloop=1\r\n"
                                "[A]\r\nmusic=a.wav\r\n"
                                "[B]\r\nmusic=b.wav\r\n"
                                "[C]\r\nmusic=c.wav\r\n"
                                "[Short]\r\nmusic=short.wav\r\n"));
        sndLoadScript("data/snd/music.ini");
    }

    // The level mixed over the next ms of the main loop (25 ms steps): its
    // last left sample.
    int16_t LevelAfter(uint32_t ms) {
        sink.ClearCaptured();
        RunMainLoop(ms);
        const std::vector<int16_t> left = LeftCaptured();
        return left.empty() ? int16_t(0) : left.back();
    }
};

TEST_F(MusicTest, CrossFadeFadesOutThenStartsTheNextFadingIn) {
    EXPECT_EQ(sndPlayMusic("A", 0, 1), 1);
    EXPECT_EQ(LevelAfter(200), 1000);
    EXPECT_EQ(sndPlayMusic("B", kSndMusicCrossFade, 1), 1);
    // A fades out; B waits, obtained but silent. The main loop's update
    // runs every 50 ms, each a 100 ms step of the 1000 ms fade.
    int16_t last = 1000;
    for (int i = 0; i < 9; ++i) {
        const int16_t level = LevelAfter(50);
        EXPECT_LT(level, last) << i;
        last = level;
        EXPECT_EQ(PlayingNamed("B"), 0);
    }
    EXPECT_EQ(PlayingNamed("A"), 1);
    // The fade-out ends: A goes, B starts fading in over its first second.
    LevelAfter(100);
    EXPECT_EQ(PlayingNamed("A"), 0);
    EXPECT_EQ(PlayingNamed("B"), 1);
    EXPECT_EQ(sndIsMusicPlaying(), 1);
    const int16_t early = LevelAfter(300);
    EXPECT_GT(early, 0);
    EXPECT_LT(early, 2000);
    EXPECT_GT(LevelAfter(300), early);
    EXPECT_EQ(LevelAfter(600), 2000); // full volume once the fade-in is over
    // The old instance was released: the next play call frees it, and only
    // the registered A is left.
    sndPlay("", 0);
    EXPECT_EQ(Named("A").size(), 1u);
}

TEST_F(MusicTest, ANewRequestDuringTheFadeReplacesTheQueuedOne) {
    sndPlayMusic("A", 0, 1);
    RunMainLoop(100);
    sndPlayMusic("B", kSndMusicCrossFade, 1);
    RunMainLoop(200);
    EXPECT_EQ(Named("B").size(), 2u); // the registered one and the queued instance
    sndPlayMusic("C", kSndMusicCrossFade, 1);
    RunMainLoop(1500);
    EXPECT_EQ(PlayingNamed("C"), 1);
    EXPECT_EQ(PlayingNamed("A"), 0);
    EXPECT_EQ(PlayingNamed("B"), 0);
    EXPECT_EQ(Named("B").size(), 1u); // the instance that never played was given back
}

TEST_F(MusicTest, AskingForTheFadingMusicAgainFadesItBackIn) {
    sndPlayMusic("A", 0, 1);
    RunMainLoop(100);
    sndPlayMusic("B", kSndMusicCrossFade, 1);
    const int16_t faded = LevelAfter(250);
    EXPECT_LT(faded, 1000);
    sndPlayMusic("A", kSndMusicCrossFade, 1);
    RunMainLoop(1000);
    EXPECT_EQ(LevelAfter(50), 1000);
    EXPECT_EQ(PlayingNamed("A"), 1);
    EXPECT_EQ(PlayingNamed("B"), 0);
    sndPlay("", 0);
    EXPECT_EQ(Named("B").size(), 1u);
}

TEST_F(MusicTest, TheSameMusicWithoutCrossFadeKeepsItsLevel) {
    sndPlayMusic("A", 0, 1);
    RunMainLoop(100);
    sndPlayMusic("B", kSndMusicCrossFade, 1);
    const int16_t faded = LevelAfter(250);
    sndPlayMusic("A", 0, 1); // the fade stops where it is
    const int16_t kept = LevelAfter(1000);
    EXPECT_NEAR(kept, faded, 60);
    EXPECT_EQ(PlayingNamed("A"), 1);
    EXPECT_EQ(PlayingNamed("B"), 0);
}

TEST_F(MusicTest, StopWithFadeOutThenForgets) {
    sndPlayMusic("A", 0, 1);
    RunMainLoop(100);
    sndStopMusic(kSndMusicFadeOut);
    EXPECT_EQ(sndIsMusicPlaying(), 1); // still fading
    EXPECT_LT(LevelAfter(200), 1000);
    RunMainLoop(600);
    EXPECT_EQ(sndIsMusicPlaying(), 0);
    EXPECT_EQ(LevelAfter(100), 0);
    EXPECT_EQ(sndPlayMusic("", 0, 0), 0); // forgotten: nothing to restart
}

TEST_F(MusicTest, AnEmptyNameRestartsTheLastMusicOnceItEnded) {
    EXPECT_EQ(sndPlayMusic("", 0, 0), 0);
    sndPlayMusic("Short", 0, 0);
    EXPECT_EQ(sndPlayMusic("", 0, 0), 1); // plays: nothing else happens
    RunMainLoop(1000);
    EXPECT_EQ(sndIsMusicPlaying(), 0);
    EXPECT_EQ(sndPlayMusic("", 0, 0), 1);
    EXPECT_EQ(sndIsMusicPlaying(), 1);
    EXPECT_EQ(LevelAfter(100), 500);
    sndStopMusicNow();
    EXPECT_EQ(sndIsMusicPlaying(), 0);
    EXPECT_EQ(sndPlayMusic("", 0, 0), 0);
}

TEST_F(MusicTest, ANameWithoutMusicLeavesNoCurrentMusic) {
    EXPECT_EQ(sndPlayMusic("Nothing", 0, 1), 0);
    EXPECT_EQ(sndIsMusicPlaying(), 0);
    sndPlayMusic("A", 0, 1);
    RunMainLoop(100);
    EXPECT_EQ(sndPlayMusic("Nothing", kSndMusicCrossFade, 1), 0);
    RunMainLoop(800); // A fades out, nothing follows
    EXPECT_EQ(sndIsMusicPlaying(), 0);
    EXPECT_EQ(sndPlayMusic("", 0, 0), 0);
    sndPlayMusic("Nothing", 0, 1);
    sndStopMusic(kSndMusicFadeOut);
    EXPECT_EQ(sndPlayMusic("B", 0, 1), 1);
    EXPECT_EQ(LevelAfter(100), 2000);
}

TEST_F(MusicTest, MusicFromAFileAndFromAnUnloadedScriptSection) {
    sndUnloadScript("data/snd/music.ini");
    EXPECT_EQ(LiveSounds(), 0);
    EXPECT_EQ(sndPlayMusic("b.wav", 0, 1), 1);
    EXPECT_EQ(LevelAfter(100), 2000);
    EXPECT_EQ(sndPlayMusic("C", 0, 1), 1); // read from music.ini now
    EXPECT_EQ(LevelAfter(100), 3000);
    EXPECT_EQ(PlayingNamed("b.wav"), 0);
}

} // namespace

#include "tests/engine/sound/sound_test_util.h"

#include "engine/app/app_frame.h"
#include "engine/platform/audio/sound_mixer.h"
#include "engine/sound/sound_file.h"

#include <cmath>
#include <cstdlib>

namespace {

using namespace sndtest;

TEST(SoundConversions, VolumePanAndFrequencyTables) {
    struct {
        float volume;
        int db;
    } volumes[] = {{0.0f, -10000}, {1.0f, 0},       {0.5f, -512}, {0.25f, -1093},
                   {0.75f, -208},  {-3.0f, -10000}, {7.0f, 0},    {NAN, -10000}};
    for (const auto &c : volumes)
        EXPECT_EQ(sndVolumeToDecibels(c.volume), c.db) << c.volume;

    struct {
        float pan;
        int db;
    } pans[] = {{0.0f, 0}, {-0.5f, -512}, {0.5f, 512}, {-1.0f, -10000}, {1.0f, 10000}};
    for (const auto &c : pans)
        EXPECT_EQ(sndPanToDecibels(c.pan), c.db) << c.pan;

    struct {
        float factor;
        uint32_t rate, hz;
    } rates[] = {{3.0f, 44100, 100000}, {1.0f, 22050, 22050}, {0.5f, 44100, 22050},
                 {0.0f, 44100, 100},    {-1.0f, 44100, 100},  {1.0f, 8000, 8000}};
    for (const auto &c : rates)
        EXPECT_EQ(sndFactorToFrequency(c.factor, c.rate), c.hz) << c.factor << " " << c.rate;

    // Reading a volume back gives the 1/255 step it was set from.
    for (int n = 0; n <= 255; n += 5) {
        const float v = float(n) / 255.0f;
        EXPECT_NEAR(sndDecibelsToVolume(sndVolumeToDecibels(v)), v, 1e-6f) << n;
    }
}

// A sound that streams: a music track, so that its ring of 128 KB wraps many
// times within a short file.
class SoundStreamTest : public SoundFixture {};

TEST_F(SoundStreamTest, UpdatesAreThrottledOnTheVirtualClock) {
    ASSERT_TRUE(WriteWav("track.wav", PatternSamples(200000)));
    sSound *s = sndGetSound("track.wav", kSndCategoryMusic);
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->GetFile(), nullptr);
    sndPlaySound(s, 1);
    const uint32_t &played = s->Current()->played;

    // {clock time, caller, whether the update acts}
    struct Step {
        uint64_t at;
        int fromThread;
        bool acts;
    } steps[] = {
        {1000, 0, true},  // the first update
        {1030, 0, false}, // 30 ms after it
        {1060, 0, true},  // 60 ms
        {1120, 1, false}, // the thread 60 ms after the main loop
        {1120, 0, true},  // the main loop acts at the same moment
        {1219, 1, false}, // the thread needs 100 ms without an update
        {1220, 1, true},  // ... and gets them
        {1270, 0, true},  // the main loop 50 ms after the thread
        {1290, 1, false}, {1300, 0, false},
    };
    uint32_t before = played;
    for (const Step &step : steps) {
        // Something is mixed before every step, so an update that acts
        // always finds the cursor moved.
        sink.Advance(1);
        Clock().store(step.at);
        sndUpdate(step.fromThread);
        if (step.acts)
            EXPECT_GT(played, before) << "at " << step.at;
        else
            EXPECT_EQ(played, before) << "at " << step.at;
        before = played;
    }
}

// A looping stream through the ring, driven by the main loop every 25 ms or,
// with the main loop stalled, by the thread's 100 ms updates alone: what is
// mixed is the file, sample for sample, across every wrap of the ring and of
// the file.
TEST_F(SoundStreamTest, LoopingStreamKeepsItsSamplesAcrossTheRingAndFileWraps) {
    const uint32_t frames = 100000; // 200 KB: the 128 KB ring wraps inside the file
    ASSERT_TRUE(WriteWav("loop.wav", PatternSamples(frames)));
    for (uint32_t step : {25u, 100u}) {
        SCOPED_TRACE(step);
        sink.ClearCaptured();
        sSound *s = sndGetSound("loop.wav", kSndCategoryMusic);
        ASSERT_NE(s, nullptr);
        sndPlaySound(s, 1);
        for (uint32_t t = 0; t < 5200; t += step) {
            Advance(step);
            sndUpdate(step == 100 ? 1 : 0);
        }
        const std::vector<int16_t> left = LeftCaptured();
        ASSERT_GT(left.size(), size_t(frames) * 2);
        size_t bad = 0, firstBad = 0;
        for (size_t k = 0; k < left.size(); ++k) {
            if (left[k] != Pattern(uint32_t(k % frames))) {
                if (bad++ == 0)
                    firstBad = k;
            }
        }
        EXPECT_EQ(bad, 0u) << "first wrong frame " << firstBad;
        // The counters follow the cursor exactly: everything mixed was
        // counted as played, and the ring is full ahead of it.
        Clock().fetch_add(100);
        sndUpdate(0);
        EXPECT_EQ(s->Current()->played, uint32_t(left.size() * 2));
        EXPECT_EQ(s->Current()->streamed, s->Current()->played + kSndStreamBufferBytes);
        EXPECT_EQ(sndIsPlaying(s), 1);
        sndStopAndRelease(s);
        sndPlay("", 0); // frees the released instance
    }
}

TEST_F(SoundStreamTest, OneShotStreamEndsWithSilenceAndStops) {
    const uint32_t frames = 80000;
    ASSERT_TRUE(WriteWav("once.wav", PatternSamples(frames)));
    sSound *s = sndGetSound("once.wav", kSndCategoryMusic);
    ASSERT_NE(s, nullptr);
    sndPlaySound(s, 0);
    RunMainLoop(3000);
    EXPECT_EQ(sndIsPlaying(s), 0);
    const std::vector<int16_t> left = LeftCaptured();
    ASSERT_GT(left.size(), size_t(frames));
    for (uint32_t k = 0; k < frames; ++k)
        ASSERT_EQ(left[k], Pattern(k)) << k;
    // After the end only silence (the ring held silence beyond the data).
    for (size_t k = frames; k < left.size(); ++k)
        ASSERT_EQ(left[k], 0) << k;
}

TEST_F(SoundStreamTest, LongEffectsStreamAndShortOnesAreLoadedWhole) {
    // 2 MB and 500 KB of sound data, 16-bit mono.
    ASSERT_TRUE(WriteWav("long.wav", Constant(1024 * 1024, 1000)));
    ASSERT_TRUE(WriteWav("short.wav", Constant(250 * 1024, 1000)));
    sSound *longOne = sndGetSound("long.wav", kSndCategoryEffects);
    sSound *shortOne = sndGetSound("short.wav", kSndCategoryEffects);
    ASSERT_NE(longOne, nullptr);
    ASSERT_NE(shortOne, nullptr);
    ASSERT_NE(longOne->GetDSBuffer(), nullptr);
    ASSERT_NE(shortOne->GetDSBuffer(), nullptr);
    EXPECT_NE(longOne->GetFile(), nullptr);
    EXPECT_EQ(longOne->GetDSBuffer()->GetSize(), kSndStreamBufferBytes);
    EXPECT_EQ(shortOne->GetFile(), nullptr);
    EXPECT_EQ(shortOne->GetDSBuffer()->GetSize(), 500u * 1024);
}

TEST_F(SoundStreamTest, FilesThatCannotPlayLeaveSilentSounds) {
    // 24-bit PCM: a format the mixer refuses.
    std::string fmt = Le16(1) + Le16(1) + Le32(44100) + Le32(44100 * 3) + Le16(3) + Le16(24);
    std::string body = "WAVEfmt " + Le32(16) + fmt + "data" + Le32(6) + std::string(6, '\1');
    ASSERT_TRUE(qvtest::WriteFile("deep.wav", "RIFF" + Le32(uint32_t(body.size())) + body));
    ASSERT_TRUE(qvtest::WriteFile("broken.ogg", "not an ogg file"));
    for (const char *name : {"deep.wav", "broken.ogg", "missing.wav"}) {
        sSound *s = sndGetSound(name, 0);
        ASSERT_NE(s, nullptr) << name;
        EXPECT_EQ(s->GetDSBuffer(), nullptr) << name;
        sndPlaySound(s, 0);
        EXPECT_EQ(sndIsPlaying(s), 0) << name;
    }
    std::string log;
    ASSERT_TRUE(qvtest::ReadFile("gerr.log", &log));
    EXPECT_NE(log.find("deep.wav\" has an unsupported format"), std::string::npos) << log;
    EXPECT_EQ(sndGetSound("plain.txt", 0), nullptr);
}

TEST(SoundDevice, NoOutputLeavesSoundOffAndEveryCallSafe) {
    audioSetOutput(nullptr);
    sndSetThreadEnabled(false);
    sndInit(nullptr);
    EXPECT_EQ(sndIsInited(), 0);
    EXPECT_EQ(sndPlay("x.wav", 0), nullptr);
    sndUpdate(0);
    sndDone();
    sndSetThreadEnabled(true);
}

TEST(SoundDevice, ThreadStartsWithSoundAndIsJoinedBySndDone) {
    CHeadlessAudioSink sink;
    audioSetOutput(&sink);
    sndInit(nullptr);
    EXPECT_EQ(sndIsInited(), 1);
    EXPECT_EQ(sndIsThreadRunning(), 1);
    // The frame reaches the sound layer through its hook table.
    EXPECT_EQ(sysGetEngineHooks().sndUpdate, &sndUpdate);
    EXPECT_EQ(sysGetEngineHooks().sndOnActivate, &sndOnActivate);
    EXPECT_EQ(sysGetEngineHooks().sndIsInited, &sndIsInited);
    EXPECT_EQ(sysGetEngineHooks().sndDBGOut, &sndDBGOut);
    sndInit(nullptr); // a second start keeps the one thread
    EXPECT_EQ(sndIsThreadRunning(), 1);
    sndDone();
    EXPECT_EQ(sndIsThreadRunning(), 0);
    EXPECT_EQ(sndIsInited(), 0);
    audioSetOutput(nullptr);
}

// exit() with the sound running (Xlib exits so when the X server goes away)
// ends with the code given: the thread is stopped before the statics it
// uses are destroyed, not left running to abort the process.
TEST(SoundDevice, ExitWithTheThreadRunningEndsWithItsCode) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            CHeadlessAudioSink sink;
            audioSetOutput(&sink);
            sndInit(nullptr);
            if (sndIsThreadRunning() != 1) {
                std::exit(1);
            }
            std::exit(3);
        },
        ::testing::ExitedWithCode(3), "");
}

} // namespace

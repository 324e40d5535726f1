// Main-thread play, stop and music calls against the sound thread's update
// and an output that mixes on a thread of its own, for a bounded number of
// rounds. Run under ThreadSanitizer by scripts/run-tsan.sh; in the other
// trees it checks that the same run ends cleanly.

#include "tests/engine/sound/sound_test_util.h"

#include "engine/platform/audio/sound_mixer.h"

#include <sys/stat.h>

#include <thread>

namespace {

using namespace sndtest;

std::atomic<uint64_t> g_stressClock{0};

// Every reading moves the clock on, so that updates on both threads act
// often and meet each other.
uint64_t StressClock() {
    return g_stressClock.fetch_add(37) + 37;
}

TEST(SoundThreadStress, PlayAndStopAgainstTheSoundThread) {
    ASSERT_TRUE(WriteWav("hit.wav", Constant(2205, 800)));
    ASSERT_TRUE(WriteWav("long.wav", PatternSamples(44100)));
    ASSERT_TRUE(WriteWav("m1.wav", PatternSamples(60000)));
    ASSERT_TRUE(WriteWav("m2.wav", Constant(70000, 300)));
    mkdir("data", 0700);
    mkdir("data/snd", 0700);
    ASSERT_TRUE(WriteScript("data/snd/music.ini", "[main]\r\nmaxvolume=1\r\nmode=1\r\nloop=1\r\n"
                                                  "[M1]\r\nmusic=m1.wav\r\n"
                                                  "[M2]\r\nmusic=m2.wav\r\n"));
    ASSERT_TRUE(WriteScript("fx.ini", "[main]\r\nmaxvolume=1\r\npan=1\r\n"
                                      "[Hit]\r\nsound=hit.wav\r\n"
                                      "[Hum]\r\nsound=long.wav\r\nloop=1\r\n"
                                      "[Pick]\r\nevent0=PickA\r\nevent1=PickB\r\n"
                                      "[PickA]\r\nsound=hit.wav\r\n"
                                      "[PickB]\r\nsound=long.wav\r\n"));

    CHeadlessAudioSink sink;
    audioSetOutput(&sink);
    sndSetClock(&StressClock);
    sndSetThreadEnabled(true);
    sndSetThreadSleep(1); // many more meetings than at 100 ms
    sndInit(nullptr);
    ASSERT_EQ(sndIsInited(), 1);
    ASSERT_EQ(sndIsThreadRunning(), 1);
    sndLoadScript("fx.ini");
    sndLoadScript("data/snd/music.ini");
    sndSetFadeTime(200);

    // The output: pulls blocks from the mixer as a device callback would.
    std::atomic<bool> done{false};
    std::thread output([&] {
        while (!done.load()) {
            sink.AdvanceFrames(512);
            std::this_thread::yield();
        }
    });

    sSound *hum = nullptr;
    for (int round = 0; round < 400; ++round) {
        sndPlay("Hit", 0);
        sndPlayEx("Pick", 0, 0.5f, float(round % 3) - 1.0f, 1.0f);
        if (round % 7 == 0) {
            if (hum == nullptr) {
                hum = sndGetSound("Hum", 0);
                sndPlaySound(hum, 1);
            } else {
                sndSetVolume(hum, float(round % 10) / 10.0f);
                sndStop(hum);
                sndStopAndRelease(hum);
                hum = nullptr;
            }
        }
        if (round % 25 == 0)
            sndPlayMusic(round % 50 == 0 ? "M1" : "M2", kSndMusicCrossFade, 1);
        if (round % 90 == 45)
            sndStopMusic(kSndMusicFadeOut);
        if (round % 60 == 59)
            sndSetCategoryVolume(float(round % 4) / 4.0f, 0);
        sndIsMusicPlaying();
        sndUpdate(0);
        if (round % 40 == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    // Let the thread run alone for a while: streams keep being refilled.
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    if (hum != nullptr)
        sndStopAndRelease(hum);
    sndStopMusicNow();
    done.store(true);
    output.join();
    sndDone();
    sndSetThreadSleep(100);
    EXPECT_EQ(sndIsThreadRunning(), 0);
    EXPECT_EQ(sndRegistryCount() > 0 ? sndRegistryAt(0) : nullptr, nullptr);
    audioSetOutput(nullptr);
    sndSetClock(nullptr);
    iniUnloadAll();
}

} // namespace

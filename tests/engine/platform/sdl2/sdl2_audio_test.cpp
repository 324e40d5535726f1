#include "engine/platform/audio/sound_mixer.h"
#include "engine/platform/sdl2/sdl2_audio.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

namespace {

bool WaitFor(const std::function<bool()> &done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

} // namespace

// Plays through SDL's own audio thread, on its dummy driver so that no sound
// card is needed.
TEST(Sdl2Audio, PlaysThroughTheDummyDriver) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    CSoundMixer mixer;
    CSdl2AudioOutput output;
    EXPECT_FALSE(output.Open(nullptr));
    ASSERT_TRUE(output.Open(&mixer)) << output.LastError();
    EXPECT_TRUE(output.IsOpen());

    // 0.2 s of a 16-bit mono tone at 22,050 Hz, played once.
    const sWaveFormat f{kWaveFormatPcm, 1, 22050, 44100, 2, 16, 0};
    const sSoundBufferDesc desc{kAudioBufCtrlVolume | kAudioBufStatic, 4410 * 2, &f};
    CSoundBuffer *b = nullptr;
    ASSERT_EQ(mixer.CreateBuffer(desc, &b), kAudioOk);
    void *p1, *p2;
    uint32_t n1, n2;
    ASSERT_EQ(b->Lock(0, 0, &p1, &n1, &p2, &n2, kAudioLockEntireBuffer), kAudioOk);
    int16_t *s = static_cast<int16_t *>(p1);
    for (uint32_t i = 0; i < n1 / 2; ++i)
        s[i] = int16_t((i % 50) * 400 - 10000);
    ASSERT_EQ(b->Unlock(p1, n1, p2, n2), kAudioOk);
    ASSERT_EQ(b->Play(0), kAudioOk);

    auto playing = [&] {
        uint32_t status = 0;
        b->GetStatus(&status);
        return (status & kAudioStatusPlaying) != 0;
    };
    // The device's thread pulls the mixer until the sound has played out.
    EXPECT_TRUE(WaitFor([&] { return !playing(); }));
    EXPECT_GE(output.FramesPlayed(), 8820u);
    EXPECT_GE(mixer.FramesMixed(), output.FramesPlayed());

    // A looping buffer keeps moving its cursor.
    ASSERT_EQ(b->Play(kAudioPlayLooping), kAudioOk);
    const uint64_t before = output.FramesPlayed();
    EXPECT_TRUE(WaitFor([&] { return output.FramesPlayed() > before + 20000; }));
    EXPECT_TRUE(playing());
    output.Close();
    EXPECT_FALSE(output.IsOpen());

    // Closed, nothing pulls any more; it opens again.
    const uint64_t mixed = mixer.FramesMixed();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(mixer.FramesMixed(), mixed);
    ASSERT_TRUE(output.Open(&mixer)) << output.LastError();
    EXPECT_TRUE(WaitFor([&] { return mixer.FramesMixed() > mixed; }));
    output.Close();
}

/*
 * Tests the software mixer, which turns sound buffers into 16-bit stereo at 44,100 Hz, and the
 * headless sink that drives it by a clock. A buffer is created by a mixer, filled between Lock and
 * Unlock, given its volume, pan and rate, and played; mixing then moves the cursors of the playing
 * buffers on. Many tests call Mix for a known number of frames and compare samples and cursors
 * with figures worked out beforehand. Others let the sink turn milliseconds into frames and look
 * at what it captured or wrote to a WAV file.
 */
#include "engine/platform/audio/audio_output.h"
#include "engine/platform/audio/headless_audio.h"
#include "engine/platform/audio/sound_mixer.h"

#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// A setter is refused unless its control was asked for when the buffer was created, so the helpers
// ask for all three by default.
constexpr uint32_t kAllControls = kAudioBufCtrlFrequency | kAudioBufCtrlPan | kAudioBufCtrlVolume;

sWaveFormat Format(uint16_t channels, uint16_t bits, uint32_t rate) {
    // One block is one frame over all channels: stereo at 16 bits gives 4 bytes, and at 44,100 Hz
    // that makes 176,400 bytes a second.
    const uint16_t block = uint16_t(channels * bits / 8);
    return sWaveFormat{kWaveFormatPcm, channels, rate, rate * block, block, bits, 0};
}

// A buffer of the given format holding the given bytes, all controls on.
CSoundBuffer *MakeBuffer(CSoundMixer &mixer, const sWaveFormat &format, const void *bytes,
                         uint32_t size, uint32_t flags = kAllControls) {
    // The description holds a pointer to the format, which callers often pass as a temporary. It
    // lives until MakeBuffer returns, long enough for CreateBuffer.
    sSoundBufferDesc desc{flags, size, &format};
    CSoundBuffer *b = nullptr;
    EXPECT_EQ(mixer.CreateBuffer(desc, &b), kAudioOk);
    if (!b)
        return nullptr;
    void *p1 = nullptr, *p2 = nullptr;
    uint32_t n1 = 0, n2 = 0;
    // A lock of the whole buffer from offset 0 cannot run over the end, so it comes back as one
    // region and the second count is 0. The caller's bytes must therefore cover the full size.
    EXPECT_EQ(b->Lock(0, size, &p1, &n1, &p2, &n2, 0), kAudioOk);
    EXPECT_EQ(n1, size);
    EXPECT_EQ(n2, 0u);
    std::memcpy(p1, bytes, size);
    EXPECT_EQ(b->Unlock(p1, n1, p2, n2), kAudioOk);
    return b;
}

CSoundBuffer *Mono16(CSoundMixer &mixer, const std::vector<int16_t> &samples,
                     uint32_t rate = 44100) {
    return MakeBuffer(mixer, Format(1, 16, rate), samples.data(),
                      uint32_t(samples.size() * sizeof(int16_t)));
}

std::vector<int16_t> MixFrames(CSoundMixer &mixer, uint32_t frames) {
    // Output is interleaved stereo: frame k has its left sample at 2k and its right one at 2k + 1,
    // also when the source is mono.
    std::vector<int16_t> out(size_t(frames) * 2);
    mixer.Mix(out.data(), frames);
    return out;
}

uint32_t Cursor(CSoundBuffer *b) {
    // The odd start value shows up in a comparison if the call writes nothing. The cursor counts
    // bytes, so for mono 16-bit data it is twice the frame number.
    uint32_t play = 0xdeadbeef;
    EXPECT_EQ(b->GetCurrentPosition(&play, nullptr), kAudioOk);
    return play;
}

bool Playing(CSoundBuffer *b) {
    uint32_t status = 0;
    EXPECT_EQ(b->GetStatus(&status), kAudioOk);
    return (status & kAudioStatusPlaying) != 0;
}

} // namespace

TEST(AudioGain, VolumeTable) {
    // Volumes are hundredths of a decibel and gains have 16 fraction bits: gain = 65536 x 10^(db /
    // 2000), rounded. -600 gives 0.5012 x 65536 = 32846, and -9999 gives 0.66, which rounds up to
    // 1. By the formula -10000 would give 1 as well, but from there on the gain is cut to 0.
    struct Case {
        int db;
        int32_t gain;
    } cases[] = {
        {0, 65536},    {1, 65536},  // positive values do not amplify
        {-600, 32846},              // about half the amplitude
        {-2000, 6554},              // a tenth
        {-4000, 655},  {-9999, 1},  // still a trace
        {-10000, 0},   {-15000, 0}, // silence
    };
    for (const Case &c : cases)
        EXPECT_EQ(audioGainQ16(c.db), c.gain) << c.db;
}

TEST(AudioGain, PanTable) {
    // Pan never raises a channel; it lowers the one on the far side by adding to the volume in
    // decibels. Volume -600 with pan 2000 leaves the right at -600 and puts the left at -2600.
    // With -5000 and -6000 the sum is -11000, below the floor, so that channel is silent.
    struct Case {
        int volume, pan;
        int32_t left, right;
    } cases[] = {
        {0, 0, 65536, 65536},
        {0, -10000, 65536, 0}, // full left: the right channel is silent
        {0, 10000, 0, 65536},  // full right
        {0, -2000, 65536, 6554},
        {0, 2000, 6554, 65536},
        {-600, 2000, audioGainQ16(-2600), 32846},
        {-5000, -6000, audioGainQ16(-5000), 0}, // the sum passes the silence floor
        {-10000, 0, 0, 0},
    };
    for (const Case &c : cases) {
        // Silence is a valid result here, so the start value is -1: an output left unwritten
        // cannot pass for 0.
        int32_t l = -1, r = -1;
        audioPanGainsQ16(c.volume, c.pan, &l, &r);
        EXPECT_EQ(l, c.left) << c.volume << " " << c.pan;
        EXPECT_EQ(r, c.right) << c.volume << " " << c.pan;
    }
}

TEST(AudioBuffer, FormatsAndSizes) {
    // The last two cases are refused for their header fields: one carries a format tag other than
    // PCM, the other claims 2 bytes a block where two 16-bit channels need 4.
    struct Case {
        sWaveFormat format;
        uint32_t bytes;
        int result;
    } cases[] = {
        {Format(1, 8, 11025), 100, kAudioOk},
        {Format(2, 8, 22050), 100, kAudioOk},
        {Format(1, 16, 44100), 100, kAudioOk},
        {Format(2, 16, 48000), 4, kAudioOk},
        {Format(2, 16, 7), 4, kAudioOk},                  // any rate
        {Format(2, 16, 44100), 3, kAudioErrInvalidParam}, // less than one block
        {Format(2, 16, 44100), 0x10000000, kAudioErrInvalidParam},
        {Format(1, 24, 44100), 300, kAudioErrBadFormat},
        {Format(3, 16, 44100), 300, kAudioErrBadFormat},
        {Format(0, 16, 44100), 300, kAudioErrBadFormat},
        {Format(2, 16, 0), 300, kAudioErrBadFormat},
        {sWaveFormat{3, 2, 44100, 352800, 8, 32, 0}, 800, kAudioErrBadFormat}, // float
        {sWaveFormat{kWaveFormatPcm, 2, 44100, 176400, 2, 16, 0}, 800, kAudioErrBadFormat},
    };
    CSoundMixer mixer;
    for (const Case &c : cases) {
        sSoundBufferDesc desc{kAllControls, c.bytes, &c.format};
        // The pointer starts as a non-null dummy, so the check below also proves that a failed
        // CreateBuffer writes null. It must not be followed unless creation succeeded.
        CSoundBuffer *b = reinterpret_cast<CSoundBuffer *>(1);
        EXPECT_EQ(mixer.CreateBuffer(desc, &b), c.result)
            << c.format.channels << "x" << c.format.bitsPerSample << " " << c.bytes;
        EXPECT_EQ(b != nullptr, c.result == kAudioOk);
        if (b)
            b->Release();
    }
    // Failed creations must leave nothing registered, and released buffers must be gone from the
    // mixer's count.
    EXPECT_EQ(mixer.BufferCount(), 0u);
    // A missing format is reported as a bad parameter, unlike the bad format error for one that is
    // present but not supported.
    sSoundBufferDesc none{0, 100, nullptr};
    CSoundBuffer *b = nullptr;
    EXPECT_EQ(mixer.CreateBuffer(none, &b), kAudioErrInvalidParam);
}

TEST(AudioBuffer, ControlsReadBackAndRanges) {
    CSoundMixer mixer;
    CSoundBuffer *b = Mono16(mixer, std::vector<int16_t>(100, 0), 22050);
    // Starting from 1 shows that GetVolume really writes the default of 0.
    int v = 1;
    EXPECT_EQ(b->GetVolume(&v), kAudioOk);
    EXPECT_EQ(v, 0);
    uint32_t hz = 0;
    EXPECT_EQ(b->GetFrequency(&hz), kAudioOk);
    EXPECT_EQ(hz, 22050u);

    for (int set : {-10000, -1234, -1, 0}) {
        EXPECT_EQ(b->SetVolume(set), kAudioOk);
        EXPECT_EQ(b->GetVolume(&v), kAudioOk);
        EXPECT_EQ(v, set);
    }
    for (int set : {-10000, -7, 0, 4321, 10000}) {
        EXPECT_EQ(b->SetPan(set), kAudioOk);
        EXPECT_EQ(b->GetPan(&v), kAudioOk);
        EXPECT_EQ(v, set);
    }
    for (uint32_t set : {100u, 44100u, 100000u, 200000u}) {
        EXPECT_EQ(b->SetFrequency(set), kAudioOk);
        EXPECT_EQ(b->GetFrequency(&hz), kAudioOk);
        EXPECT_EQ(hz, set);
    }
    // The original rate is the one in the buffer's format, 22,050 Hz, not the mixer's output rate.
    EXPECT_EQ(b->SetFrequency(kAudioFrequencyOriginal), kAudioOk);
    EXPECT_EQ(b->GetFrequency(&hz), kAudioOk);
    EXPECT_EQ(hz, 22050u);

    // Each call goes just past an end of its range: volume -10000 to 0, pan -10000 to 10000,
    // frequency 100 to 200,000.
    EXPECT_EQ(b->SetVolume(1), kAudioErrInvalidParam);
    EXPECT_EQ(b->SetVolume(-10001), kAudioErrInvalidParam);
    EXPECT_EQ(b->SetPan(10001), kAudioErrInvalidParam);
    EXPECT_EQ(b->SetFrequency(99), kAudioErrInvalidParam);
    EXPECT_EQ(b->SetFrequency(200001), kAudioErrInvalidParam);
    EXPECT_EQ(b->GetVolume(&v), kAudioOk);
    EXPECT_EQ(v, 0); // failed calls change nothing
    EXPECT_EQ(b->Restore(), kAudioOk);

    // A buffer without controls refuses them.
    const int16_t one[2] = {0, 0};
    CSoundBuffer *plain = MakeBuffer(mixer, Format(1, 16, 44100), one, 4, kAudioBufStatic);
    EXPECT_EQ(plain->SetVolume(-100), kAudioErrControlUnavailable);
    EXPECT_EQ(plain->SetPan(-100), kAudioErrControlUnavailable);
    EXPECT_EQ(plain->SetFrequency(1000), kAudioErrControlUnavailable);
    // Without the control even reading the frequency is refused, not just setting it.
    EXPECT_EQ(plain->GetFrequency(&hz), kAudioErrControlUnavailable);
}

TEST(AudioMix, SampleFormatsVolumeAndPan) {
    // The 16-bit samples are little-endian: e8 03 is 0x03e8 = 1000 and 18 fc is -1000. 8-bit
    // samples are unsigned around 128 and scaled by 256, so 192 gives 64 x 256 = 16384 and 255
    // gives 127 x 256 = 32512. Pan 2000 leaves the left at 1000 x 6554 >> 16 = 100.
    struct Case {
        sWaveFormat format;
        std::vector<uint8_t> frame; // one frame, repeated
        int volume, pan;
        int16_t left, right;
    } cases[] = {
        {Format(1, 16, 44100), {0xe8, 0x03}, 0, 0, 1000, 1000},
        {Format(1, 16, 44100), {0x18, 0xfc}, 0, 0, -1000, -1000},
        {Format(2, 16, 44100), {0xe8, 0x03, 0x18, 0xfc}, 0, 0, 1000, -1000},
        {Format(1, 8, 44100), {192}, 0, 0, 16384, 16384},
        {Format(1, 8, 44100), {0}, 0, 0, -32768, -32768},
        {Format(2, 8, 44100), {128, 255}, 0, 0, 0, 32512},
        {Format(1, 16, 44100), {0xe8, 0x03}, -600, 0, 501, 501}, // 1000 x 32846 >> 16
        {Format(1, 16, 44100), {0xe8, 0x03}, 0, -10000, 1000, 0},
        {Format(1, 16, 44100), {0xe8, 0x03}, 0, 2000, 100, 1000},
        {Format(1, 16, 44100), {0xe8, 0x03}, -10000, 0, 0, 0},
    };
    for (const Case &c : cases) {
        // A fresh mixer for each case keeps the looping voice of the case before out of the sum.
        CSoundMixer mixer;
        std::vector<uint8_t> bytes;
        for (int i = 0; i < 64; ++i)
            bytes.insert(bytes.end(), c.frame.begin(), c.frame.end());
        CSoundBuffer *b = MakeBuffer(mixer, c.format, bytes.data(), uint32_t(bytes.size()));
        ASSERT_EQ(b->SetVolume(c.volume), kAudioOk);
        ASSERT_EQ(b->SetPan(c.pan), kAudioOk);
        ASSERT_EQ(b->Play(kAudioPlayLooping), kAudioOk);
        const std::vector<int16_t> out = MixFrames(mixer, 100);
        // The buffer holds 64 frames and 100 are mixed, so the checks at 66 and 99 fall after the
        // loop has wrapped.
        for (int i = 0; i < 100; i += 33) {
            EXPECT_EQ(out[2 * i], c.left) << c.format.bitsPerSample << "/" << c.volume;
            EXPECT_EQ(out[2 * i + 1], c.right) << c.format.bitsPerSample << "/" << c.volume;
        }
    }
}

TEST(AudioMix, SaturatesTheSum) {
    CSoundMixer mixer;
    // Two loud voices add up to 60000 and are held at 32767. With four quiet ones added the sum is
    // -60000, held at -32768; wrapping to 16 bits instead would give 5536. Index 19 is the right
    // sample of the tenth and last frame.
    std::vector<int16_t> loud(32, 30000), quiet(32, -30000);
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(Mono16(mixer, loud)->Play(kAudioPlayLooping), kAudioOk);
    std::vector<int16_t> out = MixFrames(mixer, 10);
    EXPECT_EQ(out[0], 32767);
    EXPECT_EQ(out[19], 32767);
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(Mono16(mixer, quiet)->Play(kAudioPlayLooping), kAudioOk);
    out = MixFrames(mixer, 10); // 2 x 30000 - 4 x 30000
    EXPECT_EQ(out[0], -32768);
    EXPECT_EQ(out[19], -32768);
}

TEST(AudioMix, ResamplesLinearlyFromTheBufferRate) {
    // A ramp 0, 100, 200 ... at 22,050 Hz plays every value and the midpoints.
    std::vector<int16_t> ramp(200);
    for (int i = 0; i < 200; ++i)
        ramp[i] = int16_t(i * 100);
    {
        CSoundMixer mixer;
        CSoundBuffer *b = Mono16(mixer, ramp, 22050);
        b->Play(0);
        const std::vector<int16_t> out = MixFrames(mixer, 100);
        // At half the output rate a source frame lasts two output frames. Odd k falls between two
        // values, so k = 3 gives (100 + 200) / 2 = 150. After 100 output frames the cursor stands
        // at frame 50, byte 100.
        for (int k = 0; k < 100; ++k)
            ASSERT_EQ(out[2 * k], k * 50) << k;
        EXPECT_EQ(Cursor(b), 50u * 2);
    }
    {
        // Twice the rate set on a 44,100 Hz buffer skips every other value.
        CSoundMixer mixer;
        CSoundBuffer *b = Mono16(mixer, ramp);
        ASSERT_EQ(b->SetFrequency(88200), kAudioOk);
        b->Play(0);
        const std::vector<int16_t> out = MixFrames(mixer, 50);
        for (int k = 0; k < 50; ++k)
            ASSERT_EQ(out[2 * k], k * 200) << k;
    }
    {
        // An uneven ratio: each output frame is the interpolation at k x 48000/44100.
        CSoundMixer mixer;
        CSoundBuffer *b = Mono16(mixer, ramp, 48000);
        b->Play(0);
        const std::vector<int16_t> out = MixFrames(mixer, 150);
        for (int k = 0; k < 150; ++k) {
            // The position has a fraction that builds up over the frames. The tolerance of 1
            // leaves room for rounding in the interpolation.
            const double at = k * 48000.0 / 44100.0;
            ASSERT_NEAR(out[2 * k], at * 100, 1.0) << k;
        }
        // The cursor reports whole frames: 150 x 48000 / 44100 is 163.27, so frame 163 at byte
        // 326.
        EXPECT_EQ(Cursor(b), uint32_t(150 * 48000 / 44100) * 2);
    }
}

TEST(AudioMix, PlayOnceStopsAtTheEndAndRewinds) {
    for (uint32_t rate : {44100u, 22050u}) {
        CSoundMixer mixer;
        CSoundBuffer *b = Mono16(mixer, std::vector<int16_t>(300, 1000), rate);
        ASSERT_EQ(b->Play(0), kAudioOk);
        uint32_t status = 0;
        b->GetStatus(&status);
        EXPECT_EQ(status, kAudioStatusPlaying);
        const std::vector<int16_t> out = MixFrames(mixer, 1000);
        // 300 source frames last 300 output frames at 44,100 Hz and 600 at 22,050 Hz. In the
        // second case the last output frame lies at 299.5, with no next frame to blend with; it
        // must still be 1000 and not fade towards zero.
        const int expected = int(300 * 44100 / rate);
        int sounding = 0;
        while (sounding < 1000 && out[2 * sounding] == 1000)
            ++sounding;
        EXPECT_EQ(sounding, expected) << rate;
        // Counting stops at the first frame that differs, so the rest is checked apart: nothing
        // may sound after the end.
        for (int k = sounding; k < 1000; ++k)
            ASSERT_EQ(out[2 * k], 0) << rate << " " << k;
        EXPECT_FALSE(Playing(b));
        EXPECT_EQ(Cursor(b), 0u);
        // Played again, it starts from the beginning.
        ASSERT_EQ(b->Play(0), kAudioOk);
        EXPECT_EQ(MixFrames(mixer, 1)[0], 1000);
    }
}

TEST(AudioMix, LoopingWrapsWithoutAGap) {
    std::vector<int16_t> data(100);
    // No value is 0, so a silent gap at the wrap could not go unnoticed.
    for (int i = 0; i < 100; ++i)
        data[i] = int16_t(i * 10 + 1);
    CSoundMixer mixer;
    CSoundBuffer *b = Mono16(mixer, data);
    ASSERT_EQ(b->SetCurrentPosition(180), kAudioOk); // frame 90
    b->Play(kAudioPlayLooping);
    uint32_t status = 0;
    b->GetStatus(&status);
    EXPECT_EQ(status, kAudioStatusPlaying | kAudioStatusLooping);
    const std::vector<int16_t> out = MixFrames(mixer, 350);
    for (int k = 0; k < 350; ++k)
        ASSERT_EQ(out[2 * k], data[(90 + k) % 100]) << k;
    // Starting at frame 90, 350 frames lead to 440, which is frame 40 of the loop, or byte 80.
    EXPECT_EQ(Cursor(b), uint32_t((90 + 350) % 100) * 2);

    // Resampled, the last frame leads into the first one.
    CSoundMixer slow;
    CSoundBuffer *h = Mono16(slow, data, 22050);
    // Byte 198 is frame 99, the last one. At half rate the next output lies midway between it and
    // frame 0: (991 + 1) / 2 = 496.
    h->SetCurrentPosition(198);
    h->Play(kAudioPlayLooping);
    const std::vector<int16_t> o = MixFrames(slow, 4);
    EXPECT_EQ(o[0], data[99]);
    EXPECT_EQ(o[2], (data[99] + data[0]) / 2);
    EXPECT_EQ(o[4], data[0]);
    EXPECT_EQ(o[6], (data[0] + data[1]) / 2);
}

TEST(AudioMix, StopKeepsTheCursorAndCursorMoves) {
    CSoundMixer mixer;
    CSoundBuffer *b = Mono16(mixer, std::vector<int16_t>(1000, 5));
    b->Play(kAudioPlayLooping);
    MixFrames(mixer, 123);
    // 123 frames of 2 bytes each. Stop leaves this position alone, and mixing a stopped buffer
    // gives silence and does not move it.
    EXPECT_EQ(Cursor(b), 246u);
    b->Stop();
    EXPECT_FALSE(Playing(b));
    EXPECT_EQ(MixFrames(mixer, 10)[0], 0);
    EXPECT_EQ(Cursor(b), 246u);
    // 2000 is the size in bytes and so the first offset out of range. 1999 is the last valid one
    // and lies inside frame 999, which starts at 1998.
    EXPECT_EQ(b->SetCurrentPosition(2000), kAudioErrInvalidParam);
    EXPECT_EQ(b->SetCurrentPosition(1999), kAudioOk); // rounded down to a block
    EXPECT_EQ(Cursor(b), 1998u);
}

// A muted voice is not mixed, but its cursor runs exactly like an audible one.
TEST(AudioMix, MutedVoicesKeepTime) {
    for (int volume : {0, -10000}) {
        for (uint32_t rate : {44100u, 30000u}) {
            CSoundMixer mixer;
            CSoundBuffer *loop = Mono16(mixer, std::vector<int16_t>(100, 7), rate);
            CSoundBuffer *once = Mono16(mixer, std::vector<int16_t>(100, 7), rate);
            loop->SetVolume(volume);
            once->SetVolume(volume);
            loop->Play(kAudioPlayLooping);
            once->Play(0);
            // The step is the source frames per output frame with 32 fraction bits, cut down. The
            // one-shot ends at the first frame where the position reaches 100, hence the division
            // rounded up: 100 at 44,100 Hz. At 30,000 Hz the exact answer would be 147, but the
            // cut step falls just short there, so it takes 148.
            const uint64_t step = (uint64_t(rate) << 32) / 44100;
            const uint64_t onceFrames = ((uint64_t(100) << 32) + step - 1) / step;
            // One frame short of the end the voice must still be playing, and the very next frame
            // ends it. This holds for a silent voice too, so the end cannot depend on whether it
            // is heard.
            MixFrames(mixer, uint32_t(onceFrames - 1));
            EXPECT_TRUE(Playing(once)) << volume << " " << rate;
            MixFrames(mixer, 1);
            EXPECT_FALSE(Playing(once)) << volume << " " << rate;
            EXPECT_EQ(Cursor(once), 0u);
            MixFrames(mixer, uint32_t(250 - onceFrames));
            // The three Mix calls add up to 250 frames, and no fraction may be lost between them.
            // At 30,000 Hz the position is 170.07, so frame 70 of the loop and byte 140.
            EXPECT_EQ(Cursor(loop), uint32_t(((250 * step) >> 32) % 100) * 2) << volume << rate;
            EXPECT_TRUE(Playing(loop));
        }
    }
}

TEST(AudioBuffer, LockRegionsAndErrors) {
    CSoundMixer mixer;
    const sWaveFormat f = Format(1, 8, 8000);
    sSoundBufferDesc desc{kAllControls, 100, &f};
    CSoundBuffer *b = nullptr;
    ASSERT_EQ(mixer.CreateBuffer(desc, &b), kAudioOk);
    void *p1 = nullptr, *p2 = nullptr;
    uint32_t n1 = 0, n2 = 0;
    // A region running over the end continues at the start; it holds the
    // buffer's bytes (silence: 128 for 8-bit data).
    ASSERT_EQ(b->Lock(90, 30, &p1, &n1, &p2, &n2, 0), kAudioOk);
    // From offset 90 there are 10 bytes up to the end of the 100; the other 20 start at offset 0.
    EXPECT_EQ(n1, 10u);
    EXPECT_EQ(n2, 20u);
    EXPECT_EQ(static_cast<uint8_t *>(p1)[0], 128);
    void *q1, *q2;
    uint32_t m1, m2;
    // A buffer takes one lock at a time; a second is refused until Unlock has succeeded.
    EXPECT_EQ(b->Lock(0, 10, &q1, &m1, &q2, &m2, 0), kAudioErrInvalidCall);
    std::memset(p1, 1, n1);
    std::memset(p2, 2, n2);
    // Only the counts given to Unlock are written.
    ASSERT_EQ(b->Unlock(p1, n1, p2, 5), kAudioOk);
    EXPECT_EQ(b->Unlock(p1, n1, p2, n2), kAudioErrInvalidCall);
    // With this flag the zero offset and size are not used as a range; without it a size of 0 is
    // refused, as further down.
    ASSERT_EQ(b->Lock(0, 0, &p1, &n1, &p2, &n2, kAudioLockEntireBuffer), kAudioOk);
    ASSERT_EQ(n1, 100u);
    const uint8_t *all = static_cast<uint8_t *>(p1);
    EXPECT_EQ(all[0], 2);
    EXPECT_EQ(all[4], 2);
    EXPECT_EQ(all[5], 128);
    EXPECT_EQ(all[89], 128);
    EXPECT_EQ(all[90], 1);
    EXPECT_EQ(all[99], 1);
    EXPECT_EQ(b->Unlock(p2, n1, nullptr, 0), kAudioErrInvalidCall); // not the locked pointer
    // The rejected call above left the lock in place, so this one still works. A count of 0 ends
    // the lock without writing anything.
    EXPECT_EQ(b->Unlock(p1, 0, nullptr, 0), kAudioOk);

    EXPECT_EQ(b->Lock(100, 1, &p1, &n1, &p2, &n2, 0), kAudioErrInvalidParam);
    EXPECT_EQ(b->Lock(0, 101, &p1, &n1, &p2, &n2, 0), kAudioErrInvalidParam);
    EXPECT_EQ(b->Lock(0, 0, &p1, &n1, &p2, &n2, 0), kAudioErrInvalidParam);
    // 50 + 60 runs over the end, so the region has a second part, and the caller must give
    // pointers to receive it.
    EXPECT_EQ(b->Lock(50, 60, &p1, &n1, nullptr, nullptr, 0), kAudioErrInvalidParam);
}

TEST(AudioBuffer, DuplicatesShareDataAndKeepTheirOwnState) {
    CSoundMixer mixer;
    std::vector<int16_t> data(100, 1000);
    CSoundBuffer *a = Mono16(mixer, data);
    a->SetVolume(-600);
    CSoundBuffer *d = nullptr;
    ASSERT_EQ(mixer.DuplicateBuffer(a, &d), kAudioOk);
    ASSERT_NE(d, nullptr);
    int v = 0;
    d->GetVolume(&v);
    EXPECT_EQ(v, -600); // starts with the original's settings
    EXPECT_EQ(d->GetSize(), a->GetSize());

    // Own cursor, volume, pan and state.
    a->SetCurrentPosition(100);
    d->SetVolume(0);
    d->SetPan(-10000);
    d->Play(kAudioPlayLooping);
    EXPECT_FALSE(Playing(a));
    std::vector<int16_t> out = MixFrames(mixer, 10);
    // The duplicate was set back to full volume and panned hard left: 1000 on the left shows that
    // the original's -600 no longer applies to it, which would have given 501.
    EXPECT_EQ(out[0], 1000);
    EXPECT_EQ(out[1], 0);
    EXPECT_EQ(Cursor(d), 20u);
    EXPECT_EQ(Cursor(a), 100u);
    a->GetVolume(&v);
    EXPECT_EQ(v, -600);

    // Shared data: writing through the original changes what the duplicate
    // plays, and the data outlives the original.
    void *p1, *p2;
    uint32_t n1, n2;
    ASSERT_EQ(a->Lock(0, 200, &p1, &n1, &p2, &n2, 0), kAudioOk);
    std::vector<int16_t> other(100, -2000);
    std::memcpy(p1, other.data(), n1);
    a->Unlock(p1, n1, p2, n2);
    // The original must not be used from here on. The duplicate keeps the shared samples alive and
    // goes on playing the new ones.
    a->Release();
    EXPECT_EQ(mixer.BufferCount(), 1u);
    out = MixFrames(mixer, 10);
    EXPECT_EQ(out[0], -2000);
    CSoundBuffer *dd = nullptr;
    EXPECT_EQ(mixer.DuplicateBuffer(nullptr, &dd), kAudioErrInvalidParam);
    CSoundMixer another;
    // A mixer duplicates its own buffers; one that belongs to another mixer is refused.
    EXPECT_EQ(another.DuplicateBuffer(d, &dd), kAudioErrInvalidParam);
}

// A looping stream through a 128 KB ring, refilled the way the sound layer
// does it: every 100 ms the bytes played since the last refill are written
// behind the play cursor, wrapping through the end of the ring.
TEST(AudioStream, LoopingStreamThroughTheRing) {
    constexpr uint32_t kRing = 0x20000;
    // The ring holds 131072 / 4 = 32768 frames. As the two lengths do not match, the file wraps at
    // a different place in the ring each time, and data left over from an earlier turn would not
    // match what is due.
    constexpr uint32_t kFileFrames = 50000; // not a divisor of the ring
    // A sample depends on nothing but its frame number and channel, so the check at the end can
    // work out what should have been heard without keeping a copy of the stream.
    auto sampleAt = [](uint64_t frame, int ch) {
        const uint64_t n = frame % kFileFrames;
        return int16_t(ch == 0 ? int32_t(n % 60000) - 30000 : int32_t(n * 7 % 65536) - 32768);
    };
    uint64_t fileFrame = 0; // the stream's read position
    // The read position carries on from call to call. The two parts of a wrapped lock must
    // therefore be filled in order, first p1 and then p2, to stay one continuous stream.
    auto readInto = [&](uint8_t *dst, uint32_t bytes) {
        int16_t *s = reinterpret_cast<int16_t *>(dst);
        for (uint32_t i = 0; i < bytes / 4; ++i, ++fileFrame) {
            s[2 * i] = sampleAt(fileFrame, 0);
            s[2 * i + 1] = sampleAt(fileFrame, 1);
        }
    };

    CSoundMixer mixer;
    CHeadlessAudioSink sink;
    ASSERT_TRUE(sink.Open(&mixer));
    // Capturing starts before the first Advance, so frame 0 of the capture is frame 0 of the
    // stream.
    sink.SetCapture(true);
    const sWaveFormat f = Format(2, 16, 44100);
    sSoundBufferDesc desc{kAllControls | kAudioBufGetCurrentPosition2, kRing, &f};
    CSoundBuffer *b = nullptr;
    ASSERT_EQ(mixer.CreateBuffer(desc, &b), kAudioOk);
    void *p1, *p2;
    uint32_t n1, n2;
    ASSERT_EQ(b->Lock(0, kRing, &p1, &n1, &p2, &n2, 0), kAudioOk);
    readInto(static_cast<uint8_t *>(p1), n1);
    b->Unlock(p1, n1, p2, n2);
    // Both are running totals in bytes that never wrap; the place in the ring is the remainder by
    // its size. After a refill, streamed equals played plus one ring.
    uint64_t streamed = kRing, played = 0;
    b->Play(kAudioPlayLooping);

    for (int tick = 0; tick < 50; ++tick) { // 5 s: several turns of ring and file
        sink.Advance(100);
        uint32_t cursor = 0;
        b->GetCurrentPosition(&cursor, nullptr);
        const uint32_t was = uint32_t(played % kRing);
        // A cursor below its last position has passed the end once. This needs less than a full
        // turn between refills: 100 ms is 4410 frames or 17640 bytes, well below 131072.
        played += cursor >= was ? cursor - was : cursor + kRing - was;
        const uint32_t from = uint32_t(streamed % kRing);
        // This is the space the play cursor has freed. On the first tick it is 17640 + 131072 -
        // 131072 = 17640 bytes, written from offset 0.
        const uint32_t bytes = uint32_t(played + kRing - streamed);
        if (bytes == 0)
            continue;
        ASSERT_EQ(b->Lock(from, bytes, &p1, &n1, &p2, &n2, 0), kAudioOk);
        readInto(static_cast<uint8_t *>(p1), n1);
        if (n2)
            readInto(static_cast<uint8_t *>(p2), n2);
        ASSERT_EQ(b->Unlock(p1, n1, p2, n2), kAudioOk);
        streamed += bytes;
    }
    const std::vector<int16_t> &out = sink.Captured();
    ASSERT_EQ(out.size(), size_t(5 * 44100 * 2));
    for (uint64_t k = 0; k < out.size() / 2; ++k) {
        ASSERT_EQ(out[2 * k], sampleAt(k, 0)) << "frame " << k;
        ASSERT_EQ(out[2 * k + 1], sampleAt(k, 1)) << "frame " << k;
    }
    // 882,000 bytes are nearly seven turns of the ring, and 220,500 frames more than four passes
    // of the file.
    EXPECT_EQ(played, uint64_t(5 * 44100 * 4));
}

TEST(HeadlessAudio, AdvancesExactlyWithTheClock) {
    CSoundMixer mixer;
    CHeadlessAudioSink sink;
    sink.Advance(100); // closed: nothing happens
    EXPECT_EQ(mixer.FramesMixed(), 0u);
    ASSERT_TRUE(sink.Open(&mixer));
    EXPECT_TRUE(sink.IsOpen());
    // 44.1 frames a millisecond: the fractions add up, never drift.
    uint64_t expected[] = {44, 88, 132, 176, 220, 264, 308, 352, 396, 441};
    for (uint64_t e : expected) {
        sink.Advance(1);
        EXPECT_EQ(mixer.FramesMixed(), e);
    }
    for (int i = 0; i < 990; ++i)
        sink.Advance(1);
    EXPECT_EQ(mixer.FramesMixed(), 44100u);
    EXPECT_EQ(sink.ElapsedMs(), 1000u);

    // Clock readings: the first one is the start, a clock going back mixes nothing.
    sink.AdvanceTo(5000);
    EXPECT_EQ(mixer.FramesMixed(), 44100u);
    sink.AdvanceTo(5025);
    // 25 ms are 1102.5 frames: 1102 are mixed and the half is kept for later.
    EXPECT_EQ(mixer.FramesMixed(), 44100u + 1102);
    // After going back, returning to 5025 must not mix those 25 ms again; mixing goes on when the
    // clock passes the latest time it had reached.
    sink.AdvanceTo(5000);
    sink.AdvanceTo(5025);
    EXPECT_EQ(mixer.FramesMixed(), 44100u + 1102);
    sink.AdvanceTo(7025);
    EXPECT_EQ(mixer.FramesMixed(), 3u * 44100 + 1102);
    // Frames mixed directly do not shift the clock's own count.
    sink.AdvanceFrames(10);
    sink.Advance(1000);
    EXPECT_EQ(mixer.FramesMixed(), 4u * 44100 + 1102 + 10);
    sink.Close();
    EXPECT_FALSE(sink.IsOpen());
    EXPECT_FALSE(sink.Open(nullptr));
}

// The same calls give the same samples however the clock is cut into steps.
TEST(HeadlessAudio, DeterministicAcrossBlockSizes) {
    auto run = [](const std::vector<uint32_t> &steps, bool retune) {
        CSoundMixer mixer;
        CHeadlessAudioSink sink;
        sink.Open(&mixer);
        sink.SetCapture(true);
        std::vector<int16_t> data(777);
        // Scattered values make neighbouring samples differ widely, so a cursor off by one frame
        // changes the output.
        for (size_t i = 0; i < data.size(); ++i)
            data[i] = int16_t((i * 2654435761u) >> 16);
        CSoundBuffer *a = Mono16(mixer, data, 32000);
        // The first 1000 bytes of the same data are read here as 500 stereo frames of 8 bits,
        // giving a second voice with another format and rate.
        CSoundBuffer *b = MakeBuffer(mixer, Format(2, 8, 11025), data.data(), 1000);
        a->SetPan(-1500);
        b->SetVolume(-300);
        a->Play(kAudioPlayLooping);
        b->Play(kAudioPlayLooping);
        uint32_t hz = 11025;
        for (uint32_t ms : steps) {
            sink.Advance(ms);
            // The new rate takes effect at a step boundary, so a retuned run depends on how the
            // time is cut. Such runs are compared only with the same list of steps; the free
            // cutting is tested without retuning.
            hz += 97;
            if (retune)
                b->SetFrequency(hz);
        }
        return sink.Captured();
    };
    const std::vector<int16_t> whole = run({700}, false);
    // 700 ms x 44.1 = 30870 frames; each list of steps adds up to the same 700 ms.
    EXPECT_EQ(whole.size(), size_t(30870 * 2));
    EXPECT_EQ(run({1, 2, 3, 24, 70, 600}, false), whole);
    const std::vector<uint32_t> steps = {25, 25, 25, 100, 33, 492};
    EXPECT_EQ(run(steps, true), run(steps, true));
}

TEST(HeadlessAudio, WritesWhatItMixedToAWavFile) {
    CSoundMixer mixer;
    CHeadlessAudioSink sink;
    sink.Open(&mixer);
    EXPECT_FALSE(sink.OpenWav("no/such/folder/out.wav"));
    // A link planted where the sound goes is not followed.
    ASSERT_EQ(symlink("elsewhere.wav", "linked.wav"), 0);
    EXPECT_FALSE(sink.OpenWav("linked.wav"));
    EXPECT_NE(access("elsewhere.wav", F_OK), 0);
    ASSERT_TRUE(sink.OpenWav("out.wav"));
    // 8 bytes make two stereo frames. The vector is a temporary that lives to the end of this
    // statement, by which time MakeBuffer has copied it.
    CSoundBuffer *b = MakeBuffer(mixer, Format(2, 16, 44100),
                                 std::vector<int16_t>{1000, -2, 300, -32768}.data(), 8);
    b->Play(kAudioPlayLooping);
    sink.Advance(10); // 441 frames
    ASSERT_TRUE(sink.CloseWav());
    sink.Advance(10); // not written
    std::string bytes;
    ASSERT_TRUE(qvtest::ReadFile("out.wav", &bytes));
    // A 44 byte header and 441 frames of 4 bytes: 1808 in all. The second Advance would have added
    // as much again had the file still been open.
    ASSERT_EQ(bytes.size(), 44u + 441 * 4);
    auto u32 = [&](size_t at) {
        uint32_t v = 0;
        // WAV numbers are little-endian, so a plain copy reads them right on a little-endian host.
        std::memcpy(&v, bytes.data() + at, 4);
        return v;
    };
    auto u16 = [&](size_t at) {
        uint16_t v = 0;
        std::memcpy(&v, bytes.data() + at, 2);
        return v;
    };
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    // The RIFF size leaves out its own first 8 bytes: 1808 - 8 = 1800. The data size at offset 40
    // counts the samples alone, 1764.
    EXPECT_EQ(u32(4), 36u + 441 * 4);
    EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(u32(16), 16u);
    EXPECT_EQ(u16(20), 1);
    EXPECT_EQ(u16(22), 2);
    EXPECT_EQ(u32(24), 44100u);
    EXPECT_EQ(u32(28), 176400u);
    EXPECT_EQ(u16(32), 4);
    EXPECT_EQ(u16(34), 16);
    EXPECT_EQ(bytes.substr(36, 4), "data");
    EXPECT_EQ(u32(40), 441u * 4);
    const int16_t expect[] = {1000, -2, 300, -32768, 1000, -2};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(int16_t(u16(44 + 2 * i)), expect[i]) << i;
    // The loop is two frames long, so the even frame 440, the last one, is the first frame again.
    EXPECT_EQ(int16_t(u16(44 + 440 * 4)), 1000);
}

// The back end opens the file before the game starts its sound; the sound
// device opening (and later closing and reopening) the sink must not end it.
TEST(HeadlessAudio, TheWavFileOutlivesTheDeviceOpeningAndClosingTheSink) {
    {
        // The inner scope ends before the file is read, because the sink completes the file as it
        // is destroyed. Declared after the mixer, the sink is also destroyed before it.
        CSoundMixer mixer;
        CHeadlessAudioSink sink;
        ASSERT_TRUE(sink.OpenWav("early.wav"));
        ASSERT_TRUE(sink.Open(&mixer));
        CSoundBuffer *b =
            MakeBuffer(mixer, Format(2, 16, 44100), std::vector<int16_t>{500, -500}.data(), 4);
        b->Play(kAudioPlayLooping);
        sink.Advance(10); // 441 frames
        sink.Close();
        // This stretch must leave no silence in the file: its size below allows for two runs of
        // 441 frames and no third.
        sink.Advance(10); // no mixer: nothing
        ASSERT_TRUE(sink.Open(&mixer));
        sink.Advance(10); // 441 more
        sink.Close();
    } // the file is finished when the sink goes
    std::string bytes;
    ASSERT_TRUE(qvtest::ReadFile("early.wav", &bytes));
    ASSERT_EQ(bytes.size(), 44u + 2 * 441 * 4);
    uint32_t dataBytes = 0;
    std::memcpy(&dataBytes, bytes.data() + 40, 4);
    EXPECT_EQ(dataBytes, 2u * 441 * 4);
    int16_t first = 0;
    std::memcpy(&first, bytes.data() + 44, 2);
    EXPECT_NE(first, 0);
}

TEST(AudioOutput, ProcessOutput) {
    CHeadlessAudioSink sink;
    // The output is one pointer for the whole process, so this expects earlier tests to have left
    // it null.
    EXPECT_EQ(audioGetOutput(), nullptr);
    audioSetOutput(&sink);
    EXPECT_EQ(audioGetOutput(), &sink);
    // The sink is a local object; the pointer has to be cleared before it goes out of scope.
    audioSetOutput(nullptr);
}

// A mixing thread runs while this thread plays, changes, refills and releases
// buffers; the sanitizer builds check that nothing is touched unprotected.
TEST(AudioMix, MixingThreadAgainstBufferCalls) {
    CSoundMixer mixer;
    std::atomic<bool> stop{false};
    // The thread uses the mixer and the flag by reference, so it has to be joined before either of
    // them goes away.
    std::thread output([&] {
        std::vector<int16_t> block(256 * 2);
        while (!stop.load())
            mixer.Mix(block.data(), 256);
    });
    // Waits until a first block has been mixed, so that the calls below really run alongside the
    // mixing.
    while (mixer.FramesMixed() == 0)
        std::this_thread::yield();
    std::vector<int16_t> data(2000, 1200);
    std::vector<CSoundBuffer *> live;
    for (int i = 0; i < 400; ++i) {
        CSoundBuffer *b = nullptr;
        // Every third buffer duplicates a live one, so two voices share data while either may be
        // locked, changed or released.
        if (!live.empty() && i % 3 == 0)
            mixer.DuplicateBuffer(live[size_t(i) % live.size()], &b);
        else
            b = Mono16(mixer, data, 8000 + 100 * uint32_t(i));
        ASSERT_NE(b, nullptr);
        // The settings stay inside the allowed ranges: volume 0 to -4900, pan -10000 to 10000,
        // frequency 20,000 to 39,950 Hz.
        b->SetVolume(-(i % 50) * 100);
        b->SetPan((i % 21 - 10) * 1000);
        b->SetFrequency(20000 + uint32_t(i) * 50);
        b->Play(i % 2 ? kAudioPlayLooping : 0);
        void *p1, *p2;
        uint32_t n1, n2;
        // The buffer is 4000 bytes long, so offsets above 1000 make the region wrap. Nothing is
        // changed in it; the point is the copying in and out while the mixer reads.
        if (b->Lock(uint32_t(i * 8) % 4000, 3000, &p1, &n1, &p2, &n2, 0) == kAudioOk)
            b->Unlock(p1, n1, p2, n2);
        uint32_t cursor;
        b->GetCurrentPosition(&cursor, nullptr);
        live.push_back(b);
        // Beyond 40 buffers the oldest is stopped and released while the mixer runs, and its
        // pointer is dropped at once because it is no longer valid.
        if (live.size() > 40) {
            live.front()->Stop();
            live.front()->Release();
            live.erase(live.begin());
        }
    }
    stop = true;
    output.join();
    // What is left must be exactly the buffers not yet released: none lost and none kept too long.
    EXPECT_EQ(mixer.BufferCount(), live.size());
}

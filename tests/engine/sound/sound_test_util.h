#pragma once

// Helpers shared by the sound layer's tests: WAV files written on the spot,
// and a fixture that opens the sound layer on the headless sink with a clock
// the test moves by hand.

#include "engine/data/ini_file.h"
#include "engine/platform/audio/audio_output.h"
#include "engine/platform/audio/headless_audio.h"
#include "engine/sound/music.h"
#include "engine/sound/sound.h"
#include "engine/sound/sound_device.h"

#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace sndtest {

inline std::string Le32(uint32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i)
        s[size_t(i)] = char(v >> (8 * i));
    return s;
}
inline std::string Le16(uint16_t v) {
    return std::string{char(v & 0xff), char(v >> 8)};
}

// A 16-bit PCM WAV file of the given samples (interleaved when stereo).
inline bool WriteWav(const std::string &path, const std::vector<int16_t> &samples,
                     uint16_t channels = 1, uint32_t rate = 44100) {
    std::string data;
    data.reserve(samples.size() * 2);
    for (int16_t s : samples)
        data += Le16(uint16_t(s));
    const uint16_t block = uint16_t(channels * 2);
    std::string fmt =
        Le16(1) + Le16(channels) + Le32(rate) + Le32(rate * block) + Le16(block) + Le16(16);
    std::string body =
        "WAVE" + std::string("fmt ") + Le32(16) + fmt + "data" + Le32(uint32_t(data.size())) + data;
    return qvtest::WriteFile(path, "RIFF" + Le32(uint32_t(body.size())) + body);
}

// The value of mono frame i in the pattern files: distinct over long runs,
// so a misplaced block shows.
inline int16_t Pattern(uint32_t i) {
    return int16_t(int32_t(i % 30011) - 15005);
}

inline std::vector<int16_t> PatternSamples(uint32_t frames) {
    std::vector<int16_t> s(frames);
    for (uint32_t i = 0; i < frames; ++i)
        s[i] = Pattern(i);
    return s;
}

inline std::vector<int16_t> Constant(uint32_t frames, int16_t value) {
    return std::vector<int16_t>(frames, value);
}

// A script file with a UTF-8 byte-order mark.
inline bool WriteScript(const std::string &path, const std::string &text) {
    return qvtest::WriteFile(path, "\xEF\xBB\xBF" + text);
}

inline std::atomic<uint64_t> &Clock() {
    static std::atomic<uint64_t> now{0};
    return now;
}
inline uint64_t ReadClock() {
    return Clock().load();
}

// Sound on the headless sink, no sound thread, the clock at 1000 ms.
class SoundFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Clock().store(1000);
        sndSetClock(&ReadClock);
        sndSetThreadEnabled(false);
        audioSetOutput(&sink);
        sink.SetCapture(true);
        sndInit(nullptr);
        ASSERT_EQ(sndIsInited(), 1);
        for (int c = 0; c < 4; ++c)
            sndSetCategoryVolume(1.0f, c);
        sndSetFadeTime(1000);
    }
    void TearDown() override {
        sndDone();
        audioSetOutput(nullptr);
        sndSetClock(nullptr);
        sndSetThreadEnabled(true);
        iniUnloadAll();
    }

    // Moves the clock and mixes that time.
    void Advance(uint32_t ms) {
        Clock().fetch_add(ms);
        sink.Advance(ms);
    }
    // Runs the main loop for ms in steps, updating after each.
    void RunMainLoop(uint32_t ms, uint32_t step = 25) {
        for (uint32_t t = 0; t < ms; t += step) {
            Advance(step);
            sndUpdate(0);
        }
    }

    // Registered sounds whose name matches.
    static std::vector<sSound *> Named(const char *name) {
        std::vector<sSound *> out;
        for (int i = 0; i < sndRegistryCount(); ++i) {
            sSound *s = sndRegistryAt(i);
            if (s != nullptr && strPathEqual(s->name.c_str(), name) == 0)
                out.push_back(s);
        }
        return out;
    }
    static int PlayingNamed(const char *name) {
        int n = 0;
        for (sSound *s : Named(name))
            n += sndIsPlaying(s);
        return n;
    }
    static int LiveSounds() {
        int n = 0;
        for (int i = 0; i < sndRegistryCount(); ++i)
            n += sndRegistryAt(i) != nullptr ? 1 : 0;
        return n;
    }
    // The left channel of what was mixed.
    std::vector<int16_t> LeftCaptured() const {
        std::vector<int16_t> out;
        const std::vector<int16_t> &c = sink.Captured();
        for (size_t i = 0; i + 1 < c.size(); i += 2)
            out.push_back(c[i]);
        return out;
    }

    CHeadlessAudioSink sink;
};

} // namespace sndtest

// sndcheck through the built command on WAV files written here byte by
// byte, their expected hashes computed from the samples the test put in, not
// through the engine's reader; and on the generated Ogg music, whose length
// the generator fixes.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace {

void Put16(std::string &s, uint32_t v) {
    s += char(v & 0xFF);
    s += char((v >> 8) & 0xFF);
}
void Put32(std::string &s, uint32_t v) {
    Put16(s, v & 0xFFFF);
    Put16(s, v >> 16);
}

// A RIFF/WAVE file: "fmt " (with `fmtExtra` bytes beyond its 16), an odd
// sized LIST chunk padded to even, then the data.
std::string Wav(int channels, int rate, int bits, const std::string &data, int fmtExtra) {
    std::string fmt;
    Put16(fmt, 1);
    Put16(fmt, channels);
    Put32(fmt, rate);
    Put32(fmt, rate * channels * bits / 8);
    Put16(fmt, channels * bits / 8);
    Put16(fmt, bits);
    fmt += std::string(fmtExtra, '\0');
    std::string body = "WAVE";
    body += "fmt ";
    Put32(body, uint32_t(fmt.size()));
    body += fmt;
    body += "LIST";
    Put32(body, 5);
    body += std::string("INFOx", 5);
    body += '\0'; // pad byte
    body += "data";
    Put32(body, uint32_t(data.size()));
    body += data;
    std::string file = "RIFF";
    Put32(file, uint32_t(body.size()));
    return file + body;
}

uint64_t Fnv(const std::string &bytes) {
    uint64_t h = 14695981039346656037ull;
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

std::string Expected(const char *name, int channels, int rate, int bits, uint64_t frames,
                     uint64_t hash) {
    char line[256];
    std::snprintf(line, sizeof line,
                  "%s: channels=%d rate=%d bits=%d frames=%" PRIu64 " fnv1a64=%016" PRIx64 "\n",
                  name, channels, rate, bits, frames, hash);
    return line;
}

TEST(SndcheckTest, WavFilesHashTheirSamples) {
    // 16-bit stereo: the samples are the data as they stand.
    std::string pcm16;
    for (int i = 0; i < 300; ++i)
        Put16(pcm16, uint32_t(int16_t(i * 211 - 30000)) & 0xFFFF);
    ASSERT_TRUE(qvtest::WriteFile("stereo.wav", Wav(2, 22050, 16, pcm16, 2)));
    // 8-bit mono: each byte b plays as the 16-bit sample (b - 128) * 256.
    std::string pcm8, widened;
    for (int i = 0; i < 101; ++i) {
        const int b = (i * 37) & 0xFF;
        pcm8 += char(b);
        Put16(widened, uint32_t(int16_t((b - 128) * 256)) & 0xFFFF);
    }
    ASSERT_TRUE(qvtest::WriteFile("mono8.wav", Wav(1, 11025, 8, pcm8, 0)));

    const std::string exe = qvtest::BinaryPath("bin/sndcheck");
    std::string out;
    ASSERT_EQ(qvtest::RunCommand(exe + " stereo.wav mono8.wav", &out), 0);
    EXPECT_EQ(out, Expected("stereo.wav", 2, 22050, 16, 150, Fnv(pcm16)) +
                       Expected("mono8.wav", 1, 11025, 8, 101, Fnv(widened)));

    // Errors go to the standard error, the results of the good files to the
    // standard output.
    ASSERT_TRUE(qvtest::WriteFile("cut.wav", Wav(2, 22050, 16, pcm16, 0).substr(0, 30)));
    EXPECT_EQ(qvtest::RunCommand(exe + " stereo.wav cut.wav missing.ogg 2>errors.txt", &out), 1);
    EXPECT_EQ(out, Expected("stereo.wav", 2, 22050, 16, 150, Fnv(pcm16)));
    std::string errors;
    ASSERT_TRUE(qvtest::ReadFile("errors.txt", &errors));
    EXPECT_NE(errors.find("cut.wav: error"), std::string::npos);
    EXPECT_NE(errors.find("missing.ogg: error"), std::string::npos);
}

TEST(SndcheckTest, GeneratedMusicDecodesToItsLength) {
    // The generator writes a 10 s stereo loop at 44,100 Hz.
    std::string out;
    const std::string music = qvtest::BinaryPath("game/data/snd/music_a.ogg");
    ASSERT_EQ(qvtest::RunCommand(qvtest::BinaryPath("bin/sndcheck") + " '" + music + "'", &out), 0);
    EXPECT_NE(out.find("channels=2 rate=44100 bits=16 frames=441000 "), std::string::npos) << out;
}

TEST(SndcheckTest, MissingOggPageEndsTheReadingWithAFault) {
    // The generated music without one of its middle pages: the decoder fails
    // there; sndcheck gives the frames decoded before it and exits 1, and the
    // engine's reader writes the fault to the error log.
    std::string music;
    ASSERT_TRUE(qvtest::ReadFile(qvtest::BinaryPath("game/data/snd/music_a.ogg"), &music));
    std::vector<size_t> pages;
    for (size_t at = music.find("OggS"); at != std::string::npos; at = music.find("OggS", at + 4))
        pages.push_back(at);
    ASSERT_GE(pages.size(), 8u);
    const size_t cut = pages.size() / 2;
    ASSERT_TRUE(
        qvtest::WriteFile("holed.ogg", music.substr(0, pages[cut]) + music.substr(pages[cut + 1])));
    std::string out;
    unlink("gerr.log");
    EXPECT_EQ(
        qvtest::RunCommand(qvtest::BinaryPath("bin/sndcheck") + " holed.ogg 2>errors.txt", &out),
        1);
    EXPECT_EQ(out, "");
    std::string errors;
    ASSERT_TRUE(qvtest::ReadFile("errors.txt", &errors));
    const size_t line = errors.find("holed.ogg: error: decoder fault after frames=");
    ASSERT_NE(line, std::string::npos) << errors;
    unsigned long long decoded = 0, total = 0;
    ASSERT_EQ(std::sscanf(errors.c_str() + line,
                          "holed.ogg: error: decoder fault after frames=%llu of %llu", &decoded,
                          &total),
              2)
        << errors;
    EXPECT_EQ(total, 441000u);
    EXPECT_GT(decoded, 0u);
    EXPECT_LT(decoded, total);
    // The engine reader's own message comes on the standard error too, and a
    // tool leaves no error log behind.
    EXPECT_NE(errors.find("Sound file holed.ogg: decoder fault after "), std::string::npos)
        << errors;
    EXPECT_NE(access("gerr.log", F_OK), 0);
}

} // namespace

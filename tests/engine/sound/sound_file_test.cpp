#include "engine/sound/ogg_file.h"
#include "engine/sound/sound_file.h"
#include "engine/sound/wav_file.h"

#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

std::string Le32(uint32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i)
        s[size_t(i)] = char(v >> (8 * i));
    return s;
}

std::string Le16(uint16_t v) {
    return std::string{char(v & 0xff), char(v >> 8)};
}

std::string Chunk(const std::string &id, const std::string &body, uint32_t size) {
    std::string c = id + Le32(size) + body;
    if (body.size() % 2)
        c += '\0'; // padded to an even size
    return c;
}
std::string Chunk(const std::string &id, const std::string &body) {
    return Chunk(id, body, uint32_t(body.size()));
}

std::string Fmt(uint16_t channels, uint32_t rate, uint16_t bits, size_t extra = 0) {
    const uint16_t block = uint16_t(channels * bits / 8);
    return Le16(1) + Le16(channels) + Le32(rate) + Le32(rate * block) + Le16(block) + Le16(bits) +
           std::string(extra, '\0');
}

std::string Riff(const std::string &chunks) {
    return "RIFF" + Le32(uint32_t(4 + chunks.size())) + "WAVE" + chunks;
}

// 16-bit samples 0, 1, 2 ... as bytes.
std::string Counting16(uint32_t samples) {
    std::string s;
    for (uint32_t i = 0; i < samples; ++i)
        s += Le16(uint16_t(i));
    return s;
}

std::string Bytes(const void *p, size_t n) {
    return std::string(static_cast<const char *>(p), n);
}

} // namespace

TEST(SoundFile, FactoryPicksTheReaderByExtension) {
    struct Case {
        const char *name;
        int kind; // 0 none, 1 WAV, 2 Ogg
    } cases[] = {
        {"boom.wav", 1},  {"data\\snd\\Boom.WAV", 1},
        {"Boom.OGG", 2},  {"music/a.ogg", 2},
        {"a.mp3", 0},     {"wav", 0},
        {"a.wav.bak", 0}, {"", 0},
    };
    for (const Case &c : cases) {
        std::unique_ptr<CFileSND> f(sndCreateSoundFile(c.name));
        EXPECT_EQ(dynamic_cast<CFileWAV *>(f.get()) != nullptr, c.kind == 1) << c.name;
        EXPECT_EQ(dynamic_cast<CFileOGG *>(f.get()) != nullptr, c.kind == 2) << c.name;
    }
    EXPECT_EQ(sndCreateSoundFile(nullptr), nullptr);
    CFileSND base;
    EXPECT_EQ(base.Open("x.wav"), 1);
    char b[4];
    EXPECT_EQ(base.Read(b, 4, 1), 0u);
}

TEST(WavFile, ReadsFormatAndDataPastOtherChunks) {
    // LIST with an odd size before "fmt ", an 18-byte "fmt ", "fact", then "data".
    const std::string data = Counting16(20);
    const std::string file = Riff(Chunk("LIST", "INFOabc") + Chunk("fmt ", Fmt(2, 22050, 16, 2)) +
                                  Chunk("fact", Le32(10)) + Chunk("data", data));
    ASSERT_EQ(mkdir("Sounds", 0755), 0);
    ASSERT_TRUE(qvtest::WriteFile("Sounds/Boom.WAV", file));
    CFileWAV wav;
    ASSERT_EQ(wav.Open("sounds\\boom.wav"), 0); // any case, either separator
    const sWaveFormat &f = wav.GetFormat();
    EXPECT_EQ(f.formatTag, 1);
    EXPECT_EQ(f.channels, 2);
    EXPECT_EQ(f.samplesPerSec, 22050u);
    EXPECT_EQ(f.avgBytesPerSec, 88200u);
    EXPECT_EQ(f.blockAlign, 4);
    EXPECT_EQ(f.bitsPerSample, 16);
    EXPECT_EQ(f.extraSize, 0);
    EXPECT_EQ(wav.GetDataSize(), 40u);
    char got[40];
    EXPECT_EQ(wav.Read(got, 40, 0), 40u);
    EXPECT_EQ(Bytes(got, 40), data);
    EXPECT_EQ(wav.GetPosition(), 40u);
    wav.Rewind();
    EXPECT_EQ(wav.Read(got, 4, 0), 4u);
    EXPECT_EQ(Bytes(got, 4), data.substr(0, 4));
}

TEST(WavFile, DataBeforeFmtIsFound) {
    // The data chunk is looked for from the start of the RIFF body, wherever
    // "fmt " stands.
    const std::string data = Counting16(6);
    ASSERT_TRUE(qvtest::WriteFile("early.wav", Riff(Chunk("data", data) + Chunk("LIST", "x") +
                                                    Chunk("fmt ", Fmt(1, 8000, 16)))));
    CFileWAV wav;
    ASSERT_EQ(wav.Open("early.wav"), 0);
    EXPECT_EQ(wav.GetFormat().samplesPerSec, 8000u);
    EXPECT_EQ(wav.GetDataSize(), 12u);
    char got[12];
    EXPECT_EQ(wav.Read(got, 12, 0), 12u);
    EXPECT_EQ(Bytes(got, 12), data);
}

TEST(WavFile, RejectsFilesWithoutUsableChunks) {
    const std::string fmt = Chunk("fmt ", Fmt(1, 44100, 16));
    const std::string data = Chunk("data", Counting16(4));
    struct Case {
        const char *what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"not RIFF", "RIFX" + Riff(fmt + data).substr(4)},
        {"not WAVE", "RIFF" + Le32(4 + uint32_t(fmt.size() + data.size())) + "AVI " + fmt + data},
        {"no fmt", Riff(data)},
        {"short fmt", Riff(Chunk("fmt ", Fmt(1, 44100, 16).substr(0, 14)) + data)},
        {"no data", Riff(fmt + Chunk("LIST", "abcd"))},
        {"empty data", Riff(fmt + Chunk("data", ""))},
        {"fmt cut by the end of the file", Riff(Chunk("fmt ", Fmt(1, 44100, 16)).substr(0, 20))},
        {"chunk sizes past the end", Riff(Chunk("LIST", "ab", 0xfffffff0u) + fmt + data)},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(qvtest::WriteFile("bad.wav", c.bytes));
        CFileWAV wav;
        EXPECT_EQ(wav.Open("bad.wav"), 1) << c.what;
        EXPECT_EQ(wav.GetDataSize(), 0u) << c.what;
        char b[8];
        EXPECT_EQ(wav.Read(b, 8, 1), 0u) << c.what;
    }
    CFileWAV missing;
    EXPECT_EQ(missing.Open("no-such-file.wav"), 1);
    EXPECT_EQ(missing.Open(nullptr), 1);
    std::string log;
    ASSERT_TRUE(qvtest::ReadFile("gerr.log", &log));
    EXPECT_NE(log.find("Sound file bad.wav: no \"data\" chunk"), std::string::npos);
}

TEST(WavFile, DataChunkCutShortByTheEndOfTheFile) {
    const std::string file = Riff(Chunk("fmt ", Fmt(1, 8000, 8)) + "data" + Le32(1000) + "abcdef");
    ASSERT_TRUE(qvtest::WriteFile("cut.wav", file));
    CFileWAV wav;
    ASSERT_EQ(wav.Open("cut.wav"), 0);
    EXPECT_EQ(wav.GetDataSize(), 6u);
}

TEST(WavFile, LoopingAndOnceReadsAtTheEnd) {
    // One second of 16-bit mono at 8,000 Hz.
    const std::string data = Counting16(8000);
    ASSERT_TRUE(
        qvtest::WriteFile("sec.wav", Riff(Chunk("fmt ", Fmt(1, 8000, 16)) + Chunk("data", data))));
    CFileWAV wav;
    ASSERT_EQ(wav.Open("sec.wav"), 0);
    std::vector<char> buf(15990);
    ASSERT_EQ(wav.Read(buf.data(), 15990, 1), 15990u);
    // Across the end: the last 10 bytes, then the start again, no gap.
    char got[30];
    EXPECT_EQ(wav.Read(got, 30, 1), 30u);
    EXPECT_EQ(Bytes(got, 30), data.substr(15990) + data.substr(0, 20));
    EXPECT_EQ(wav.GetPosition(), 20u);
    // A looping read longer than the file goes round more than once.
    std::vector<char> two(40000);
    EXPECT_EQ(wav.Read(two.data(), 40000, 1), 40000u);
    EXPECT_EQ(Bytes(two.data() + 15980, 20), data.substr(0, 20));

    // Without looping the rest is silence and is not counted.
    wav.Rewind();
    wav.Read(buf.data(), 15990, 0);
    std::memset(got, 0x55, sizeof got);
    EXPECT_EQ(wav.Read(got, 30, 0), 10u);
    EXPECT_EQ(Bytes(got, 30), data.substr(15990) + std::string(20, '\0'));

    // Silence of 8-bit data is 128.
    ASSERT_TRUE(qvtest::WriteFile(
        "u8.wav", Riff(Chunk("fmt ", Fmt(1, 8000, 8)) + Chunk("data", "\x10\x20\x30"))));
    CFileWAV u8;
    ASSERT_EQ(u8.Open("u8.wav"), 0);
    EXPECT_EQ(u8.Read(got, 6, 0), 3u);
    EXPECT_EQ(Bytes(got, 6), std::string("\x10\x20\x30\x80\x80\x80"));
}

TEST(WavFile, LoopingReadOfAVanishedFileEnds) {
    // The file shrinks under an open reader: a looping read that gets no byte
    // in a whole pass gives silence instead of rewinding for ever.
    ASSERT_TRUE(qvtest::WriteFile(
        "gone.wav", Riff(Chunk("fmt ", Fmt(1, 8000, 16)) + Chunk("data", Counting16(100000)))));
    CFileWAV wav;
    ASSERT_EQ(wav.Open("gone.wav"), 0);
    ASSERT_EQ(truncate("gone.wav", 10), 0);
    // What the reader had buffered may still come; then nothing does.
    std::vector<char> buf(1000000, 0x55);
    const uint32_t got = wav.Read(buf.data(), uint32_t(buf.size()), 1);
    EXPECT_LT(got, 65536u);
    EXPECT_EQ(std::string(buf.begin() + got, buf.end()), std::string(buf.size() - got, '\0'));
}

namespace {
const std::string kTone = "tests/engine/sound/fixtures/tone.ogg"; // 0.5 s, stereo, 22,050 Hz

// The whole stream decoded once.
std::string DecodeAll(CFileOGG &ogg) {
    std::string all(ogg.GetDataSize(), '\0');
    ogg.Rewind();
    EXPECT_EQ(ogg.Read(all.data(), uint32_t(all.size()), 0), all.size());
    return all;
}
} // namespace

TEST(OggFile, OpensAsSixteenBitPcm) {
    CFileOGG ogg;
    ASSERT_EQ(ogg.Open(qvtest::SourcePath(kTone).c_str()), 0);
    const sWaveFormat &f = ogg.GetFormat();
    EXPECT_EQ(f.formatTag, 1);
    EXPECT_EQ(f.channels, 2);
    EXPECT_EQ(f.samplesPerSec, 22050u);
    EXPECT_EQ(f.blockAlign, 4);
    EXPECT_EQ(f.avgBytesPerSec, 88200u);
    EXPECT_EQ(f.bitsPerSample, 16);
    EXPECT_EQ(ogg.GetDataSize(), 11025u * 4);
    const std::string all = DecodeAll(ogg);
    // A tone, not silence; the same bytes after a rewind.
    EXPECT_NE(all, std::string(all.size(), '\0'));
    EXPECT_EQ(DecodeAll(ogg), all);
    // Opening again on the same reader starts afresh.
    ASSERT_EQ(ogg.Open(qvtest::SourcePath(kTone).c_str()), 0);
    EXPECT_EQ(DecodeAll(ogg), all);
}

TEST(OggFile, ReadsPastTheEnd) {
    CFileOGG ogg;
    ASSERT_EQ(ogg.Open(qvtest::SourcePath(kTone).c_str()), 0);
    const std::string all = DecodeAll(ogg);
    const uint32_t size = ogg.GetDataSize();
    ogg.Rewind();
    std::string skip(size - 100, '\0');
    ogg.Read(skip.data(), uint32_t(skip.size()), 0);
    // Without looping: the tail, then zeros; the full count is returned.
    std::string got(300, '\x55');
    EXPECT_EQ(ogg.Read(got.data(), 300, 0), 300u);
    EXPECT_EQ(got, all.substr(size - 100) + std::string(200, '\0'));
    // Looping: the tail, then the start again.
    ogg.Rewind();
    ogg.Read(skip.data(), uint32_t(skip.size()), 0);
    EXPECT_EQ(ogg.Read(got.data(), 300, 1), 300u);
    EXPECT_EQ(got, all.substr(size - 100) + all.substr(0, 200));
}

TEST(OggFile, OpenFailures) {
    CFileOGG ogg;
    EXPECT_EQ(ogg.Open("missing.ogg"), 1);
    ASSERT_TRUE(qvtest::WriteFile("empty.ogg", ""));
    EXPECT_EQ(ogg.Open("empty.ogg"), 2);
    ASSERT_TRUE(
        qvtest::WriteFile("wave.ogg", Riff(Chunk("fmt ", Fmt(1, 8000, 16)) + Chunk("data", "ab"))));
    EXPECT_EQ(ogg.Open("wave.ogg"), 2);
    // The headers alone: a stream with no samples.
    std::string tone;
    ASSERT_TRUE(qvtest::ReadFile(qvtest::SourcePath(kTone), &tone));
    ASSERT_TRUE(qvtest::WriteFile("cut.ogg", tone.substr(0, 200)));
    EXPECT_NE(ogg.Open("cut.ogg"), 0);
    char b[16];
    EXPECT_EQ(ogg.Read(b, 16, 1), 16u); // closed: silence
    EXPECT_EQ(Bytes(b, 16), std::string(16, '\0'));
    // A stream whose last pages are missing still reads: its stated length
    // comes from the last page present, and reading stops cleanly there.
    ASSERT_TRUE(qvtest::WriteFile("short.ogg", tone.substr(0, tone.size() * 2 / 3)));
    if (ogg.Open("short.ogg") == 0) {
        std::string all(ogg.GetDataSize() + 64, '\x55');
        EXPECT_EQ(ogg.Read(all.data(), uint32_t(all.size()), 1), all.size());
    }
}

// The sounds the build ships in the game folder's data/snd, decoded through
// the engine's own readers: every effect and both music loops stay clear of
// full scale (at most -1 dBFS), so none clips on its own and the mix keeps
// headroom, and none is silent.

#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/audio/sound_mixer.h"
#include "engine/sound/sound_file.h"
#include "tests/support/test_support.h"

namespace {

std::vector<std::string> SoundFilesIn(const std::string &dir) {
    std::vector<std::string> out;
    if (DIR *d = opendir(dir.c_str())) {
        while (dirent *e = readdir(d)) {
            const std::string name = e->d_name;
            const size_t dot = name.rfind('.');
            const std::string ext = dot == std::string::npos ? "" : name.substr(dot);
            if (ext == ".wav" || ext == ".ogg")
                out.push_back(name);
        }
        closedir(d);
    }
    std::sort(out.begin(), out.end());
    return out;
}

struct sDecoded {
    bool ok = false;
    uint64_t frames = 0;
    int peak = 0; // the largest magnitude, in the 16-bit range
};

sDecoded Decode(const std::string &path) {
    sDecoded d;
    std::unique_ptr<CFileSND> file(sndCreateSoundFile(path.c_str()));
    if (!file || file->Open(path.c_str()) != 0)
        return d;
    const sWaveFormat &f = file->GetFormat();
    if (audioCheckFormat(f) != kAudioOk || f.blockAlign == 0)
        return d;
    d.frames = file->GetDataSize() / f.blockAlign;
    uint64_t left = d.frames * f.blockAlign;
    std::vector<uint8_t> buffer(65536);
    while (left > 0) {
        const uint32_t n = uint32_t(std::min<uint64_t>(left, buffer.size()));
        file->Read(buffer.data(), n, 0);
        if (f.bitsPerSample == 8) {
            for (uint32_t i = 0; i < n; ++i)
                d.peak = std::max(d.peak, std::abs((int(buffer[i]) - 128) * 256));
        } else {
            for (uint32_t i = 0; i + 1 < n; i += 2) {
                const int16_t s = int16_t(uint16_t(buffer[i] | (buffer[i + 1] << 8)));
                d.peak = std::max(d.peak, std::abs(int(s)));
            }
        }
        left -= n;
        if (file->HasDecodeFault())
            return d;
    }
    d.ok = true;
    return d;
}

TEST(ShippedSounds, EveryEffectAndMusicPeaksBelowFullScale) {
    const std::string dir = qvtest::BinaryPath("game/data/snd");
    const std::vector<std::string> files = SoundFilesIn(dir);
    ASSERT_FALSE(files.empty()) << "no sounds in " << dir;
    // -1 dBFS of the 16-bit range.
    const int limit = int(std::floor(32768.0 * std::pow(10.0, -1.0 / 20.0)));
    int wavs = 0;
    int oggs = 0;
    for (const std::string &name : files) {
        SCOPED_TRACE(name);
        const sDecoded d = Decode(dir + "/" + name);
        ASSERT_TRUE(d.ok);
        EXPECT_GT(d.frames, 0u);
        EXPECT_LE(d.peak, limit) << "peak " << 20.0 * std::log10(d.peak / 32768.0) << " dBFS";
        EXPECT_GT(d.peak, 1000) << "next to silent";
        (name.size() > 4 && name.compare(name.size() - 4, 4, ".ogg") == 0 ? oggs : wavs) += 1;
    }
    EXPECT_GE(wavs, 10);
    EXPECT_GE(oggs, 2);
}

} // namespace

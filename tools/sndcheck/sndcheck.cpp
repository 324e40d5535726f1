// sndcheck FILE...: decodes each sound file through the engine's readers and
// prints one line per file: channels, rate, bits, frames, and the FNV-1a
// 64-bit hash of the decoded PCM as 16-bit little-endian samples (8-bit data
// is widened the way the mixer plays it). A file that cannot be read gives
// an error line; the exit status is then 1. So does a decoder fault inside
// the data (a missing Ogg page): the line gives the frames decoded before it.

#include "engine/data/error_log.h"
#include "engine/platform/audio/sound_mixer.h"
#include "engine/sound/sound_file.h"

#include <cinttypes>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr uint64_t kFnvOffset = 0xcbf29ce484222325ull;
constexpr uint64_t kFnvPrime = 0x100000001b3ull;

void Fnv(uint64_t *hash, uint8_t byte) {
    *hash = (*hash ^ byte) * kFnvPrime;
}

bool Check(const char *name) {
    std::unique_ptr<CFileSND> file(sndCreateSoundFile(name));
    if (!file) {
        std::fprintf(stderr, "%s: error: not a .wav or .ogg file\n", name);
        return false;
    }
    const int opened = file->Open(name);
    if (opened != 0) {
        std::fprintf(stderr, "%s: error: cannot read (%s)\n", name,
                     opened == 1 ? "missing or not a usable file"
                                 : "not a usable Ogg Vorbis stream");
        return false;
    }
    const sWaveFormat &f = file->GetFormat();
    if (audioCheckFormat(f) != kAudioOk) {
        std::fprintf(stderr,
                     "%s: error: unsupported format (tag %u, %u channels, %u bits, block %u)\n",
                     name, unsigned(f.formatTag), unsigned(f.channels), unsigned(f.bitsPerSample),
                     unsigned(f.blockAlign));
        return false;
    }
    const uint64_t frames = file->GetDataSize() / f.blockAlign;
    uint64_t left = frames * f.blockAlign;
    uint64_t hash = kFnvOffset;
    std::vector<uint8_t> buffer(65536);
    while (left > 0) {
        const uint32_t n = uint32_t(left < buffer.size() ? left : buffer.size());
        file->Read(buffer.data(), n, 0);
        for (uint32_t i = 0; i < n; ++i) {
            if (f.bitsPerSample == 8) {
                const uint16_t s = uint16_t((int(buffer[i]) - 128) * 256);
                Fnv(&hash, uint8_t(s));
                Fnv(&hash, uint8_t(s >> 8));
            } else {
                Fnv(&hash, buffer[i]);
            }
        }
        left -= n;
        if (file->HasDecodeFault()) {
            // Only what was decoded before the fault counts; the rest of this
            // buffer is the silence the reader filled in.
            const uint64_t decoded = file->GetFaultPosition() / f.blockAlign;
            std::fprintf(stderr,
                         "%s: error: decoder fault after frames=%" PRIu64 " of %" PRIu64 "\n", name,
                         decoded, frames);
            return false;
        }
    }
    std::printf("%s: channels=%u rate=%u bits=%u frames=%" PRIu64 " fnv1a64=%016" PRIx64 "\n", name,
                unsigned(f.channels), unsigned(f.samplesPerSec), unsigned(f.bitsPerSample), frames,
                hash);
    return true;
}

} // namespace

int main(int argc, char **argv) {
    // The engine's messages are the tool's errors: on the standard error.
    errLogSetSink(errLogToStderr);
    if (argc < 2) {
        std::fprintf(stderr, "usage: sndcheck FILE...\n");
        return 2;
    }
    bool ok = true;
    for (int i = 1; i < argc; ++i)
        ok = Check(argv[i]) && ok;
    return ok ? 0 : 1;
}

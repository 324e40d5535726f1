// Opens the input as a sound file (the readers take files from the disk) and
// reads it through its end, once and looping. Built once per reader:
// QV_FUZZ_SOUND 1 is the WAV reader, 2 the Ogg Vorbis reader.

#include "engine/sound/ogg_file.h"
#include "engine/sound/wav_file.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
#if QV_FUZZ_SOUND == 1
    // One fixed name: the fuzz runner gives every target a folder of its own,
    // and a name made of the process id would steer the fuzzing differently
    // on every run.
    static const std::string name = "fuzz-input.wav";
    CFileWAV file;
#else
    static const std::string name = "fuzz-input.ogg";
    CFileOGG file;
#endif
    std::FILE *f = std::fopen(name.c_str(), "wb");
    if (!f)
        return 0;
    const bool written = std::fwrite(data, 1, size, f) == size;
    std::fclose(f);
    if (!written)
        return 0;
    if (file.Open(name.c_str()) == 0) {
        std::vector<uint8_t> buffer(4096);
        // At most a few passes' worth, so that long stated lengths stay quick.
        uint32_t left = file.GetDataSize() < 65536 ? file.GetDataSize() + 4096 : 65536;
        while (left > 0) {
            const uint32_t n = left < buffer.size() ? left : uint32_t(buffer.size());
            file.Read(buffer.data(), n, 0);
            left -= n;
        }
        file.Rewind();
        for (int i = 0; i < 4; ++i)
            file.Read(buffer.data(), uint32_t(buffer.size()), 1);
    }
    file.Close(0);
    std::remove(name.c_str());
    return 0;
}

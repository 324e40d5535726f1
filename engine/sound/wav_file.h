#pragma once

// RIFF WAVE files: the format from the first 16 bytes of the "fmt " chunk,
// the sound data from the "data" chunk that follows it. Other chunks are
// skipped; chunks are padded to even sizes.

#include "engine/sound/sound_file.h"

#include <cstdio>

class CFileWAV : public CFileSND {
public:
    CFileWAV() = default;
    ~CFileWAV() override;

    // 0 on success; 1 when the file cannot be opened or is not a usable WAVE
    // file: no RIFF/WAVE header, no "fmt " chunk of 16 bytes or more, no
    // "data" chunk after it, or no sound data at all. A data chunk that runs
    // past the end of the file is cut to the bytes there.
    int Open(const char *name) override;
    void Rewind() override;
    // Returns the bytes taken from the file (with loop, those of every pass);
    // silence filled in after the end is not counted.
    uint32_t Read(void *buffer, uint32_t bytes, int loop) override;
    int Close(int value) override;

private:
    std::FILE *m_file = nullptr;
    long m_dataOffset = 0; // where the sound data starts in the file
};

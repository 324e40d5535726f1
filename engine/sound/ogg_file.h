#pragma once

// Ogg Vorbis files decoded as 16-bit signed little-endian PCM.

#include "engine/sound/sound_file.h"

#include <cstdio>
#include <memory>
#include <string>

struct OggVorbis_File;

class CFileOGG : public CFileSND {
public:
    CFileOGG();
    ~CFileOGG() override;

    // 0 on success; 1 when the file cannot be opened; 2 when it is not an
    // Ogg Vorbis stream or holds no samples.
    int Open(const char *name) override;
    void Rewind() override;
    // Always returns the full count: what the decoder gives, then (with
    // loop) the stream again from its start, else silence.
    uint32_t Read(void *buffer, uint32_t bytes, int loop) override;
    int Close(int value) override;

private:
    std::unique_ptr<OggVorbis_File> m_vorbis;
    bool m_open = false;
    std::string m_name; // for the error log
};

#pragma once

// Sound files read from the disk as PCM for sound buffers: the base of the
// WAV and Ogg Vorbis readers and the factory that picks one by extension.
// Both readers deliver bytes on demand, start over at the end when looping
// and fill silence otherwise.

#include "engine/platform/audio/sound_mixer.h"

#include <cstdint>
#include <cstdio>

class CFileSND {
public:
    CFileSND() = default;
    virtual ~CFileSND() = default;
    CFileSND(const CFileSND &) = delete;
    CFileSND &operator=(const CFileSND &) = delete;

    // Opens a file on the disk (never from the pack archive). 0 on success;
    // the base fails with 1.
    virtual int Open(const char *name);
    // Back to the first byte of the sound data.
    virtual void Rewind() {}
    // Delivers bytes of sound data into buffer; with loop set, reading goes
    // on from the start at the end of the data, else the rest is silence.
    // Returns the bytes delivered (see each reader); the base gives 0.
    virtual uint32_t Read(void *buffer, uint32_t bytes, int loop);
    // Closes the file; returns its argument.
    virtual int Close(int value) { return value; }

    const sWaveFormat &GetFormat() const { return m_format; }
    uint32_t GetDataSize() const { return m_dataSize; }
    uint32_t GetPosition() const { return m_position; }
    // True once the decoder failed inside the data (a missing page of an Ogg
    // file): the reading ended there. GetFaultPosition gives the bytes that
    // were decoded before it. Cleared by Open.
    bool HasDecodeFault() const { return m_fault; }
    uint32_t GetFaultPosition() const { return m_faultPosition; }

protected:
    // Forgets the format and the position, then opens the named disk file
    // for reading; null when there is no such file.
    std::FILE *OpenDiskFile(const char *name);

    sWaveFormat m_format{};
    uint32_t m_dataSize = 0; // bytes of sound data
    uint32_t m_position = 0; // read position in the data
    bool m_fault = false;
    uint32_t m_faultPosition = 0;
};

// A new CFileWAV for a name ending in "wav", a new CFileOGG for "ogg" (any
// case), else null. The file is not opened yet.
CFileSND *sndCreateSoundFile(const char *name);

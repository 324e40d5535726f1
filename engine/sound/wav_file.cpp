/*
 * Reads RIFF WAVE files as a stream of raw sound bytes. Open walks the chunk list, keeps the
 * format and the place and size of the sound data, and leaves the file open at the first of those
 * bytes. Read then serves them in order, going back through Rewind when looping and filling up
 * with silence otherwise. The methods share the file handle, size and position, so Open must
 * succeed first; without an open file Read gives nothing but silence.
 */
#include "engine/sound/wav_file.h"

#include "engine/data/error_log.h"
#include "engine/platform/fs/file_system.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

uint32_t Le32(const uint8_t *p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint16_t Le16(const uint8_t *p) {
    return uint16_t(p[0] | p[1] << 8);
}

// Seeks on each call, so chunk headers and bodies can be read in any order; a short read counts as
// a failure.
bool ReadAt(std::FILE *f, uint64_t offset, void *buffer, size_t bytes) {
    return std::fseek(f, long(offset), SEEK_SET) == 0 && std::fread(buffer, 1, bytes, f) == bytes;
}

// The byte of silence of the format: 128 for unsigned 8-bit data, else 0.
int SilenceByte(const sWaveFormat &f) {
    return f.bitsPerSample == 8 ? 128 : 0;
}

} // namespace

CFileWAV::~CFileWAV() {
    CFileWAV::Close(0);
}

int CFileWAV::Open(const char *name) {
    // OpenDiskFile does not close m_file, so a reader that is opened again has to drop its old
    // file here or the handle would leak.
    Close(0);
    std::FILE *f = OpenDiskFile(name);
    if (!f)
        return 1;
    const char *problem = nullptr;
    uint8_t head[12];
    long fileSize = -1;
    if (std::fseek(f, 0, SEEK_END) == 0)
        fileSize = std::ftell(f);
    if (fileSize < 0 || !ReadAt(f, 0, head, sizeof head) || std::memcmp(head, "RIFF", 4) != 0 ||
        std::memcmp(head + 8, "WAVE", 4) != 0) {
        problem = "not a RIFF WAVE file";
    } else {
        // The RIFF size leaves out the 8 bytes of tag and size in front of it, so 36 in the header
        // means an end at byte 44. The smaller of that and the real file size bounds the walk.
        const uint64_t riffEnd =
            std::min<uint64_t>(8 + uint64_t(Le32(head + 4)), uint64_t(fileSize));
        uint64_t at = 12;
        bool haveFormat = false;
        bool haveData = false;
        // "data" may come before "fmt ": the walk goes on until it has both.
        while (!(haveData && haveFormat) && at + 8 <= riffEnd) {
            uint8_t chunk[8];
            if (!ReadAt(f, at, chunk, sizeof chunk))
                break;
            const uint32_t size = Le32(chunk + 4);
            const uint64_t body = at + 8;
            if (std::memcmp(chunk, "fmt ", 4) == 0 && !haveFormat) {
                uint8_t fmt[16];
                if (size < 16 || body + 16 > uint64_t(fileSize) || !ReadAt(f, body, fmt, 16)) {
                    problem = "short \"fmt \" chunk";
                    break;
                }
                m_format.formatTag = Le16(fmt);
                m_format.channels = Le16(fmt + 2);
                m_format.samplesPerSec = Le32(fmt + 4);
                m_format.avgBytesPerSec = Le32(fmt + 8);
                m_format.blockAlign = Le16(fmt + 12);
                m_format.bitsPerSample = Le16(fmt + 14);
                m_format.extraSize = 0;
                haveFormat = true;
            } else if (std::memcmp(chunk, "data", 4) == 0 && !haveData) {
                m_dataOffset = long(body);
                const uint64_t present = uint64_t(fileSize) > body ? uint64_t(fileSize) - body : 0;
                if (present < size)
                    errLog("Sound file %s: the data chunk is cut short (%u of %u bytes)\n", name,
                           unsigned(present), unsigned(size));
                // Example: a chunk that claims 2000 bytes from offset 44 of a 1000-byte file keeps
                // 956.
                m_dataSize = uint32_t(std::min<uint64_t>(size, present));
                haveData = true;
            }
            // A 5-byte chunk whose body starts at 20 has a pad byte, so the next chunk starts at
            // 26. The sum is 64-bit, so a huge size ends the walk instead of wrapping back.
            at = body + size + (size & 1);
        }
        if (!problem) {
            if (!haveFormat)
                problem = "no \"fmt \" chunk";
            else if (!haveData)
                problem = "no \"data\" chunk";
            else if (m_dataSize == 0)
                problem = "no sound data";
        }
    }
    if (problem) {
        errLog("Sound file %s: %s\n", name, problem);
        std::fclose(f);
        m_dataSize = 0;
        m_format = sWaveFormat{};
        return 1;
    }
    m_file = f;
    Rewind();
    return 0;
}

void CFileWAV::Rewind() {
    m_position = 0;
    if (m_file)
        std::fseek(m_file, m_dataOffset, SEEK_SET);
}

uint32_t CFileWAV::Read(void *buffer, uint32_t bytes, int loop) {
    uint8_t *out = static_cast<uint8_t *>(buffer);
    uint32_t done = 0;
    bool gotThisPass = true;
    while (m_file && done < bytes) {
        if (m_position >= m_dataSize) {
            // A pass that gave nothing would give nothing again: stop there.
            if (!loop || !gotThisPass)
                break;
            Rewind();
            gotThisPass = false;
            continue;
        }
        // Capped at the end of the sound data, so chunks that follow it in the file are not
        // delivered as sound.
        const uint32_t want = std::min(bytes - done, m_dataSize - m_position);
        const size_t got = std::fread(out + done, 1, want, m_file);
        done += uint32_t(got);
        m_position += uint32_t(got);
        if (got > 0)
            gotThisPass = true;
        if (got < want)
            m_position = m_dataSize; // the file ended or failed: treat as the end
    }
    if (done < bytes)
        std::memset(out + done, SilenceByte(m_format), bytes - done);
    return done;
}

int CFileWAV::Close(int value) {
    if (m_file) {
        std::fclose(m_file);
        m_file = nullptr;
    }
    return value;
}

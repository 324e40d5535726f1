/*
 * Opens an Ogg Vorbis file through vorbisfile and serves it as a run of 16-bit PCM bytes. Open
 * checks the stream and fills in the wave format and the decoded size; Read then decodes on demand
 * and counts its position in decoded bytes against that size. m_open tells whether the decoder
 * holds a file, and Rewind, Read and Close depend on it.
 */
#include "engine/sound/ogg_file.h"

#include "engine/data/error_log.h"
#include "engine/platform/fs/file_system.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>
#include <string>

CFileOGG::CFileOGG() : m_vorbis(new OggVorbis_File()) {}

CFileOGG::~CFileOGG() {
    CFileOGG::Close(0);
}

int CFileOGG::Open(const char *name) {
    Close(0);
    m_name = name ? name : "";
    std::FILE *f = OpenDiskFile(name);
    if (!f)
        return 1;
    // On success the decoder owns the file and closes it in ov_clear.
    if (ov_open(f, m_vorbis.get(), nullptr, 0) < 0) {
        // When ov_open fails the file still belongs to the caller.
        std::fclose(f);
        errLog("Sound file %s: not an Ogg Vorbis stream\n", name);
        return 2;
    }
    const vorbis_info *info = ov_info(m_vorbis.get(), -1);
    const ogg_int64_t samples = ov_pcm_total(m_vorbis.get(), 0);
    // The decoded size must fit 32 bits. In stereo a sample takes 4 bytes, so 1073741823 samples
    // (4294967292 bytes) pass and one more is too long.
    const char *problem = nullptr;
    if (!info || info->channels < 1 || info->rate < 1)
        problem = "no stream information";
    else if (samples <= 0)
        problem = "no samples";
    else if (uint64_t(samples) * 2 * uint64_t(info->channels) > 0xFFFFFFFFull)
        problem = "too long";
    if (problem) {
        errLog("Sound file %s: %s\n", name, problem);
        // Cleared by hand, since m_open is not set yet and Close would skip it.
        ov_clear(m_vorbis.get());
        return 2;
    }
    m_open = true;
    const uint16_t channels = uint16_t(info->channels);
    m_format.formatTag = kWaveFormatPcm;
    m_format.channels = channels;
    m_format.samplesPerSec = uint32_t(info->rate);
    m_format.blockAlign = uint16_t(channels * 2);
    m_format.avgBytesPerSec = m_format.samplesPerSec * m_format.blockAlign;
    m_format.bitsPerSample = 16;
    m_format.extraSize = 0;
    // One second at 44100 Hz in stereo gives 44100 * 16 * 2 / 8 = 176400 bytes.
    m_dataSize = uint32_t(uint64_t(samples) * 16 * channels / 8);
    Rewind();
    return 0;
}

void CFileOGG::Rewind() {
    m_position = 0;
    if (m_open)
        ov_pcm_seek(m_vorbis.get(), 0);
}

uint32_t CFileOGG::Read(void *buffer, uint32_t bytes, int loop) {
    char *out = static_cast<char *>(buffer);
    uint32_t done = 0;
    bool gotThisPass = true;
    while (m_open && done < bytes) {
        if (m_position >= m_dataSize) {
            // A pass that gave nothing would give nothing again: stop there.
            if (!loop || !gotThisPass)
                break;
            Rewind();
            gotThisPass = false;
            continue;
        }
        // A request ends at the stated end of the data and asks for 64 KB at most. ov_read may
        // give less than asked, so the loop goes on until the buffer is full.
        const uint32_t want = std::min({bytes - done, m_dataSize - m_position, 0x10000u});
        int section = 0;
        const long got = ov_read(m_vorbis.get(), out + done, int(want), 0, 2, 1, &section);
        if (got <= 0) {
            // A decoder fault, or a stream that ends before its stated length:
            // the reading ends here. Told once per file, on the first fault.
            if (!m_fault) {
                m_fault = true;
                m_faultPosition = m_position;
                errLog("Sound file %s: %s after %u of %u bytes; the rest is not played\n",
                       m_name.c_str(), got == 0 ? "the stream ends" : "decoder fault",
                       unsigned(m_position), unsigned(m_dataSize));
            }
            // Counts as the end of this pass. If 600 of 1000 bytes came, the position jumps to
            // 1000, and a looping read starts again from the beginning.
            m_position = m_dataSize;
            continue;
        }
        done += uint32_t(got);
        m_position += uint32_t(got);
        gotThisPass = true;
    }
    if (done < bytes)
        std::memset(out + done, 0, bytes - done);
    return bytes;
}

int CFileOGG::Close(int value) {
    if (m_open) {
        ov_clear(m_vorbis.get());
        m_open = false;
    }
    return value;
}

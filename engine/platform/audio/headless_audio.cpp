/*
 * Turns clock time into frames, pulls them from the mixer in blocks of up to 1024 and hands each
 * block to a memory capture and a WAV file. AdvanceTo splits clock readings into Advance steps,
 * Advance works out how many frames are due, and AdvanceFrames does the mixing and writing. The
 * mixer and the WAV file are attached separately, so without a mixer the file stays open but
 * receives nothing.
 */
#include "engine/platform/audio/headless_audio.h"

#include "engine/platform/audio/sound_mixer.h"
#include "engine/platform/fs/file_system.h"

#include <algorithm>

namespace {

constexpr uint32_t kBlockFrames = 1024;
constexpr uint32_t kWavHeaderBytes = 44;
// The RIFF size field holds 36 plus the data length in 32 bits, so the data may not exceed
// 4,294,967,259 bytes.
constexpr uint64_t kWavDataMax = 0xFFFFFFFFull - 36;

void Put16(uint8_t *p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

void Put32(uint8_t *p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

// The 44-byte header of a 44,100 Hz 16-bit stereo PCM file of dataBytes.
void MakeHeader(uint8_t *h, uint32_t dataBytes) {
    const uint32_t block = kAudioOutputChannels * 2;
    std::copy_n("RIFF", 4, h);
    Put32(h + 4, 36 + dataBytes);
    std::copy_n("WAVEfmt ", 8, h + 8);
    Put32(h + 16, 16);
    Put16(h + 20, kWaveFormatPcm);
    Put16(h + 22, kAudioOutputChannels);
    Put32(h + 24, kAudioOutputRate);
    Put32(h + 28, kAudioOutputRate * block);
    Put16(h + 32, block);
    Put16(h + 34, 16);
    std::copy_n("data", 4, h + 36);
    Put32(h + 40, dataBytes);
}

} // namespace

CHeadlessAudioSink::~CHeadlessAudioSink() {
    Close();
    CloseWav();
}

// The WAV file outlives the sound device: the back end opens it before the
// game starts its sound, and a game that stops and restarts its sound keeps
// writing into the same file.
bool CHeadlessAudioSink::Open(CSoundMixer *mixer) {
    Close();
    if (!mixer)
        return false;
    m_mixer = mixer;
    m_elapsedMs = 0;
    m_frames = 0;
    m_extraFrames = 0;
    // The next AdvanceTo sets a new start, so clock time that passed while closed is not mixed.
    m_haveClock = false;
    return true;
}

void CHeadlessAudioSink::Close() {
    m_mixer = nullptr;
}

void CHeadlessAudioSink::Advance(uint32_t ms) {
    if (!m_mixer)
        return;
    m_elapsedMs += ms;
    // Worked out from the total time, so rounding does not add up: steps of 1 ms give targets of
    // 44, 88 and 132 frames, and the tenth gives 441. Extra frames raise the target, so they do
    // not use up clock time.
    const uint64_t target = m_elapsedMs * kAudioOutputRate / 1000 + m_extraFrames;
    uint64_t left = target > m_frames ? target - m_frames : 0;
    while (left > 0) {
        const uint32_t n = uint32_t(std::min<uint64_t>(left, kBlockFrames));
        AdvanceFrames(n);
        // AdvanceFrames counted these as extra, but they belong to the clock; left there, they
        // would raise the next target and mix too much.
        m_extraFrames -= n;
        left -= n;
    }
}

void CHeadlessAudioSink::AdvanceTo(uint64_t clockMs) {
    if (!m_mixer)
        return;
    if (!m_haveClock) {
        m_haveClock = true;
        m_clockMs = clockMs;
        return;
    }
    while (clockMs > m_clockMs) {
        const uint64_t step = std::min<uint64_t>(clockMs - m_clockMs, 0x7fffffff);
        Advance(uint32_t(step));
        m_clockMs += step;
    }
}

void CHeadlessAudioSink::AdvanceFrames(uint32_t frames) {
    if (!m_mixer)
        return;
    m_block.resize(size_t(kBlockFrames) * kAudioOutputChannels);
    while (frames > 0) {
        const uint32_t n = std::min(frames, kBlockFrames);
        m_mixer->Mix(m_block.data(), n);
        const size_t samples = size_t(n) * kAudioOutputChannels;
        if (m_capture)
            m_captured.insert(m_captured.end(), m_block.begin(), m_block.begin() + samples);
        if (m_wav && !m_wavFailed) {
            const uint64_t bytes = samples * 2;
            // Tested before the write, so the 32-bit sizes in the header cannot wrap. After a
            // failure mixing and capture go on, and CloseWav reports it.
            if (m_wavBytes + bytes > kWavDataMax) {
                m_wavFailed = true;
            } else {
                uint8_t le[kBlockFrames * kAudioOutputChannels * 2];
                for (size_t i = 0; i < samples; ++i)
                    Put16(le + 2 * i, uint16_t(m_block[i]));
                if (std::fwrite(le, 1, bytes, m_wav) != bytes)
                    m_wavFailed = true;
                else
                    m_wavBytes += bytes;
            }
        }
        m_frames += n;
        m_extraFrames += n;
        frames -= n;
    }
}

bool CHeadlessAudioSink::OpenWav(const std::string &path) {
    CloseWav();
    // Opened without following a link in the file's place.
    m_wav = fsOpenForWriting(path, "wb");
    if (!m_wav)
        return false;
    m_wavBytes = 0;
    m_wavFailed = false;
    uint8_t header[kWavHeaderBytes];
    // The data length is not known yet; CloseWav writes the header again over this one.
    MakeHeader(header, 0);
    if (std::fwrite(header, 1, sizeof header, m_wav) != sizeof header)
        m_wavFailed = true;
    return true;
}

bool CHeadlessAudioSink::CloseWav() {
    if (!m_wav)
        return true;
    bool ok = !m_wavFailed;
    uint8_t header[kWavHeaderBytes];
    MakeHeader(header, uint32_t(m_wavBytes));
    if (std::fseek(m_wav, 0, SEEK_SET) != 0 ||
        std::fwrite(header, 1, sizeof header, m_wav) != sizeof header)
        ok = false;
    // Buffered data may be written out only here, so a failed close counts as a failed write.
    if (std::fclose(m_wav) != 0)
        ok = false;
    m_wav = nullptr;
    return ok;
}

#pragma once

// The headless audio output: nothing plays, the mixer is pulled as the
// virtual clock advances, exactly 44,100 frames per second of clock time, so
// play cursors move the same way in every run. What it mixes can be written
// to a WAV file (44,100 Hz, 16-bit stereo) and kept in memory for tests.

#include "engine/platform/audio/audio_output.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class CHeadlessAudioSink : public CAudioOutput {
public:
    CHeadlessAudioSink() = default;
    ~CHeadlessAudioSink() override;

    bool Open(CSoundMixer *mixer) override;
    void Close() override; // the WAV file stays open (see OpenWav)
    bool IsOpen() const override { return m_mixer != nullptr; }

    // The clock moved on by ms milliseconds: mixes the frames of that time.
    // Over any sequence of calls the total is floor(total ms x 44100 / 1000).
    void Advance(uint32_t ms);
    // The clock reads clockMs: mixes the frames since the last reading. The
    // first reading after Open only sets the start; a clock that goes back
    // mixes nothing.
    void AdvanceTo(uint64_t clockMs);
    // Mixes a number of frames directly.
    void AdvanceFrames(uint32_t frames);

    // Writes everything mixed from now on into a WAV file, replacing it,
    // across any Close and Open of the mixer; the header is completed on
    // CloseWav and when the sink is destroyed. False when the file cannot be
    // created.
    bool OpenWav(const std::string &path);
    // Completes the file. False when writing failed at any point.
    bool CloseWav();

    // Keeps the mixed samples (interleaved stereo) in memory.
    void SetCapture(bool on) { m_capture = on; }
    const std::vector<int16_t> &Captured() const { return m_captured; }
    void ClearCaptured() { m_captured.clear(); }

    // Clock time mixed since Open, in milliseconds, and frames.
    uint64_t ElapsedMs() const { return m_elapsedMs; }
    uint64_t FramesMixed() const { return m_frames; }

private:
    CSoundMixer *m_mixer = nullptr;
    uint64_t m_elapsedMs = 0;
    uint64_t m_frames = 0;
    uint64_t m_extraFrames = 0; // mixed by AdvanceFrames
    bool m_haveClock = false;
    uint64_t m_clockMs = 0;
    bool m_capture = false;
    std::vector<int16_t> m_captured;
    std::vector<int16_t> m_block;
    std::FILE *m_wav = nullptr;
    uint64_t m_wavBytes = 0;
    bool m_wavFailed = false;
};

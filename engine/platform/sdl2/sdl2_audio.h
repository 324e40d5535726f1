#pragma once

// Audio output through SDL2: a device opened at 44,100 Hz, 16-bit stereo,
// whose callback pulls every block from the mixer. SDL converts when the
// device wants another format.

#include "engine/platform/audio/audio_output.h"

#include <atomic>
#include <cstdint>
#include <string>

class CSdl2AudioOutput : public CAudioOutput {
public:
    CSdl2AudioOutput() = default;
    ~CSdl2AudioOutput() override;
    CSdl2AudioOutput(const CSdl2AudioOutput &) = delete;
    CSdl2AudioOutput &operator=(const CSdl2AudioOutput &) = delete;

    // Starts SDL's audio subsystem when needed and opens the default device.
    // False (with LastError set) when there is none.
    bool Open(CSoundMixer *mixer) override;
    // Closes the device; the callback has finished when it returns.
    void Close() override;
    bool IsOpen() const override { return m_device != 0; }

    // Frames handed to the device since Open.
    uint64_t FramesPlayed() const { return m_frames.load(); }
    // SDL's message for the last failed Open.
    const std::string &LastError() const { return m_error; }

private:
    static void Callback(void *self, uint8_t *stream, int len);

    CSoundMixer *m_mixer = nullptr;
    uint32_t m_device = 0;
    bool m_subsystem = false;
    std::atomic<uint64_t> m_frames{0};
    std::string m_error;
};

/*
 * Plays the mixer's output through an SDL audio device. Open closes any earlier device, starts the
 * audio subsystem, stores the mixer and unpauses the device; from then on SDL calls Callback from
 * its own audio thread for each block. Callback and Close share m_mixer, so the mixer has to
 * outlive the open device.
 */
#include "engine/platform/sdl2/sdl2_audio.h"

#include "engine/platform/audio/sound_mixer.h"

#include <SDL.h>

namespace {
constexpr Uint16 kDeviceSamples = 1024; // about 23 ms a block
}

CSdl2AudioOutput::~CSdl2AudioOutput() {
    CSdl2AudioOutput::Close();
}

bool CSdl2AudioOutput::Open(CSoundMixer *mixer) {
    Close();
    m_error.clear();
    if (!mixer) {
        m_error = "no mixer";
        return false;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        m_error = SDL_GetError();
        return false;
    }
    m_subsystem = true;
    SDL_AudioSpec want{};
    want.freq = int(kAudioOutputRate);
    want.format = AUDIO_S16SYS;
    want.channels = Uint8(kAudioOutputChannels);
    want.samples = kDeviceSamples;
    want.callback = &CSdl2AudioOutput::Callback;
    want.userdata = this;
    // Set before the device is unpaused, because Callback uses m_mixer without a null check.
    m_mixer = mixer;
    m_frames = 0;
    // No changes allowed: SDL converts to whatever the device plays.
    SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (id == 0) {
        m_error = SDL_GetError();
        m_mixer = nullptr;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        m_subsystem = false;
        return false;
    }
    m_device = id;
    SDL_PauseAudioDevice(id, 0);
    return true;
}

void CSdl2AudioOutput::Close() {
    if (m_device != 0) {
        // Waits for a running callback to end, so m_mixer may be cleared only after this.
        SDL_CloseAudioDevice(m_device);
        m_device = 0;
    }
    m_mixer = nullptr;
    if (m_subsystem) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        m_subsystem = false;
    }
}

void CSdl2AudioOutput::Callback(void *self, uint8_t *stream, int len) {
    CSdl2AudioOutput *out = static_cast<CSdl2AudioOutput *>(self);
    // len counts bytes: at 4 bytes per stereo frame, 4096 bytes make 1024 frames.
    const uint32_t frames = uint32_t(len) / (kAudioOutputChannels * sizeof(int16_t));
    out->m_mixer->Mix(reinterpret_cast<int16_t *>(stream), frames);
    out->m_frames += frames;
}

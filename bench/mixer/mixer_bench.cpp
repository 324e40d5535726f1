// The software mixer against SDL_mixer: 64 looping voices, each with its own
// volume and pan, mixed for 10 s of 44,100 Hz 16-bit stereo audio.
//
// Line 1: our mixer while every voice also changes its frequency (SDL_mixer
// cannot do that): CPU time per second of audio and the share of one core.
// Line 2: both mixers on the same 64 voices at their own rate: our CPU time
// per second of audio, SDL_mixer's, the ratio ours / SDL_mixer's, and our
// share of one core.
//
// SDL_mixer mixes in SDL's audio thread; its cost is that thread's CPU time
// between the first and the last block it mixed, read from a post-mix hook.
// Where no audio device is there, SDL's dummy driver drives it.

#include "engine/platform/audio/sound_mixer.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <thread>
#include <vector>

namespace {

constexpr int kVoices = 64;
constexpr uint32_t kSeconds = 10;
constexpr uint32_t kTotalFrames = kSeconds * kAudioOutputRate;
constexpr uint32_t kBlock = 1024;

double ThreadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

struct sVoice {
    std::vector<int16_t> samples; // interleaved stereo at 44,100 Hz
    int volume;                   // hundredths of a dB
    int pan;
};

// 64 different looping sounds between 0.5 and 2 s: two detuned partials with
// a little noise, each with its own volume and pan.
std::vector<sVoice> MakeVoices() {
    std::vector<sVoice> voices(kVoices);
    uint32_t noise = 12345;
    for (int v = 0; v < kVoices; ++v) {
        sVoice &voice = voices[size_t(v)];
        const uint32_t frames = 22050 + uint32_t(v) * 1050;
        voice.samples.resize(size_t(frames) * 2);
        const double f1 = 110.0 + 17.0 * v, f2 = f1 * 1.5 + 3.0;
        for (uint32_t i = 0; i < frames; ++i) {
            noise = noise * 1664525u + 1013904223u;
            const double t = double(i) / kAudioOutputRate;
            const double a =
                0.45 * std::sin(2 * M_PI * f1 * t) + 0.25 * std::sin(2 * M_PI * f2 * t);
            const double n = (double(noise >> 16) / 65536.0 - 0.5) * 0.05;
            voice.samples[2 * size_t(i)] = int16_t(std::lround((a + n) * 12000));
            voice.samples[2 * size_t(i) + 1] = int16_t(std::lround((a - n) * 12000));
        }
        voice.volume = -((v * 137) % 2500);
        voice.pan = (v * 613) % 20001 - 10000;
    }
    return voices;
}

std::vector<CSoundBuffer *> LoadOurs(CSoundMixer &mixer, const std::vector<sVoice> &voices) {
    const sWaveFormat format{kWaveFormatPcm, 2, kAudioOutputRate, kAudioOutputRate * 4, 4, 16, 0};
    std::vector<CSoundBuffer *> buffers;
    for (const sVoice &v : voices) {
        const uint32_t bytes = uint32_t(v.samples.size() * sizeof(int16_t));
        const sSoundBufferDesc desc{kAudioBufCtrlFrequency | kAudioBufCtrlPan |
                                        kAudioBufCtrlVolume | kAudioBufStatic,
                                    bytes, &format};
        CSoundBuffer *b = nullptr;
        if (mixer.CreateBuffer(desc, &b) != kAudioOk)
            return {};
        void *p1, *p2;
        uint32_t n1, n2;
        b->Lock(0, bytes, &p1, &n1, &p2, &n2, 0);
        std::memcpy(p1, v.samples.data(), n1);
        b->Unlock(p1, n1, p2, n2);
        b->SetVolume(v.volume);
        b->SetPan(v.pan);
        b->Play(kAudioPlayLooping);
        buffers.push_back(b);
    }
    return buffers;
}

// CPU seconds our mixer takes for the whole run; with retune, every voice
// gets a new frequency before every block.
double RunOurs(const std::vector<sVoice> &voices, bool retune) {
    CSoundMixer mixer;
    std::vector<CSoundBuffer *> buffers = LoadOurs(mixer, voices);
    if (buffers.size() != voices.size())
        return -1;
    std::vector<int16_t> out(size_t(kBlock) * 2);
    uint32_t block = 0;
    const double start = ThreadCpuSeconds();
    for (uint32_t done = 0; done < kTotalFrames; done += kBlock, ++block) {
        if (retune) {
            for (int v = 0; v < kVoices; ++v) {
                // A slow sweep between 0.5x and 1.5x, different for each voice.
                const uint32_t phase = (block * 3 + uint32_t(v) * 41) % 400;
                const uint32_t tri = phase < 200 ? phase : 400 - phase;
                buffers[size_t(v)]->SetFrequency(22050 + tri * 220 + uint32_t(v));
            }
        }
        mixer.Mix(out.data(), std::min(kBlock, kTotalFrames - done));
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    return ThreadCpuSeconds() - start;
}

// The post-mix hook's view of SDL_mixer's thread.
struct sSdlMeasure {
    std::atomic<bool> ready{false}; // every voice plays
    std::atomic<bool> done{false};
    bool started = false;
    int warmup = 4; // blocks mixed before the measurement starts
    double startCpu = 0;
    double endCpu = 0;
    uint64_t measuredFrames = 0;
};
sSdlMeasure g_sdl;

void PostMix(void *, Uint8 *stream, int len) {
    benchmark::DoNotOptimize(stream);
    if (!g_sdl.ready.load() || g_sdl.done.load())
        return;
    if (!g_sdl.started) {
        if (--g_sdl.warmup > 0)
            return;
        g_sdl.started = true;
        g_sdl.startCpu = ThreadCpuSeconds();
        return;
    }
    g_sdl.measuredFrames += uint64_t(len) / 4;
    if (g_sdl.measuredFrames >= kTotalFrames) {
        g_sdl.endCpu = ThreadCpuSeconds();
        g_sdl.done.store(true);
    }
}

bool OpenSdlMixer() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 &&
        Mix_OpenAudio(int(kAudioOutputRate), AUDIO_S16SYS, 2, kBlock) == 0)
        return true;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    return SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 &&
           Mix_OpenAudio(int(kAudioOutputRate), AUDIO_S16SYS, 2, kBlock) == 0;
}

// A WAV file in memory, so that SDL_mixer converts it to its device format.
std::vector<uint8_t> WavBytes(const std::vector<int16_t> &samples) {
    const uint32_t data = uint32_t(samples.size() * 2);
    std::vector<uint8_t> w(44 + data);
    auto put = [&](size_t at, uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            w[at + size_t(i)] = uint8_t(v >> (8 * i));
    };
    std::memcpy(&w[0], "RIFF", 4);
    put(4, 36 + data, 4);
    std::memcpy(&w[8], "WAVEfmt ", 8);
    put(16, 16, 4);
    put(20, 1, 2);
    put(22, 2, 2);
    put(24, kAudioOutputRate, 4);
    put(28, kAudioOutputRate * 4, 4);
    put(32, 4, 2);
    put(34, 16, 2);
    std::memcpy(&w[36], "data", 4);
    put(40, data, 4);
    for (size_t i = 0; i < samples.size(); ++i)
        put(44 + 2 * i, uint16_t(samples[i]), 2);
    return w;
}

// CPU seconds SDL_mixer's thread takes for the whole run, or a negative value.
double RunSdlMixer(const std::vector<sVoice> &voices) {
    if (!OpenSdlMixer()) {
        std::fprintf(stderr, "bench_mixer: SDL_mixer cannot open audio: %s\n", Mix_GetError());
        return -1;
    }
    Mix_AllocateChannels(kVoices);
    std::vector<Mix_Chunk *> chunks;
    for (const sVoice &v : voices) {
        const std::vector<uint8_t> wav = WavBytes(v.samples);
        Mix_Chunk *c = Mix_LoadWAV_RW(SDL_RWFromConstMem(wav.data(), int(wav.size())), 1);
        if (!c) {
            std::fprintf(stderr, "bench_mixer: SDL_mixer cannot load: %s\n", Mix_GetError());
            return -1;
        }
        chunks.push_back(c);
    }
    Mix_SetPostMix(PostMix, nullptr);
    for (int v = 0; v < kVoices; ++v) {
        int32_t left, right, gain;
        audioPanGainsQ16(voices[size_t(v)].volume, voices[size_t(v)].pan, &left, &right);
        audioPanGainsQ16(voices[size_t(v)].volume, 0, &gain, &gain);
        Mix_Volume(v, int(std::lround(gain * 128.0 / 65536.0)));
        // Panning relative to the voice's own volume, as the attenuation of
        // one side.
        const int32_t l = gain ? int32_t(int64_t(left) * 255 / gain) : 0;
        const int32_t r = gain ? int32_t(int64_t(right) * 255 / gain) : 0;
        Mix_SetPanning(v, Uint8(l), Uint8(r));
        Mix_PlayChannel(v, chunks[size_t(v)], -1);
    }
    g_sdl.ready.store(true);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!g_sdl.done.load() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const bool ok = g_sdl.done.load();
    Mix_SetPostMix(nullptr, nullptr);
    Mix_HaltChannel(-1);
    Mix_CloseAudio();
    for (Mix_Chunk *c : chunks)
        Mix_FreeChunk(c);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    if (!ok) {
        std::fprintf(stderr, "bench_mixer: SDL_mixer did not mix 10 s of audio in time\n");
        return -1;
    }
    return (g_sdl.endCpu - g_sdl.startCpu) * double(kTotalFrames) / double(g_sdl.measuredFrames);
}

} // namespace

int main() {
    const std::vector<sVoice> voices = MakeVoices();
    // The best of three runs for our mixer; SDL_mixer runs once, in real time.
    double retuned = 1e9, plain = 1e9;
    for (int i = 0; i < 3; ++i) {
        retuned = std::min(retuned, RunOurs(voices, true));
        plain = std::min(plain, RunOurs(voices, false));
    }
    const double sdl = RunSdlMixer(voices);
    if (retuned < 0 || plain < 0 || sdl <= 0)
        return 1;
    const double perSecondRetuned = retuned / kSeconds;
    const double perSecondOurs = plain / kSeconds;
    const double perSecondSdl = sdl / kSeconds;
    std::printf("ours, 64 voices each changing frequency: %.3f ms CPU per second of audio, %.3f %% "
                "of one core\n",
                perSecondRetuned * 1e3, perSecondRetuned * 100);
    std::printf("64 voices at their own rate: ours %.3f ms, SDL_mixer %.3f ms CPU per second of "
                "audio, ratio ours / SDL_mixer %.3f, ours %.3f %% of one core\n",
                perSecondOurs * 1e3, perSecondSdl * 1e3, perSecondOurs / perSecondSdl,
                perSecondOurs * 100);
    return 0;
}

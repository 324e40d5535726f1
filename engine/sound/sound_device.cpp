/*
 * Opens the audio output, keeps a background thread that tops up streaming sounds, and converts
 * volumes, pans and pitch factors to mixer units. sndInit builds the mixer and starts the thread,
 * and sndDone undoes both in reverse. In between, sndUpdate, called by the thread or through the
 * engine hooks, walks the registry, refills each stream's ring buffer and steps its fade. All of
 * this shares one device record guarded by a recursive lock. A sound variant passes through
 * sndStreamStart, then sndStreamUpdate while it streams, and ends in sndReleaseVariant.
 */
#include "engine/sound/sound_device.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <thread>

#include "engine/app/app_frame.h"
#include "engine/data/error_log.h"
#include "engine/data/settings.h"
#include "engine/platform/audio/audio_output.h"
#include "engine/platform/audio/sound_mixer.h"
#include "engine/sound/sound_file.h"
#include "engine/sound/sound_internal.h"

namespace {

// Streams also ask for position reporting, because sndStreamUpdate decides from the play position
// how much of the ring to rewrite.
constexpr uint32_t kStreamCaps = kAudioBufCtrlFrequency | kAudioBufCtrlPan | kAudioBufCtrlVolume |
                                 kAudioBufGlobalFocus | kAudioBufGetCurrentPosition2;
constexpr uint32_t kStaticCaps = kAudioBufCtrlFrequency | kAudioBufCtrlPan | kAudioBufCtrlVolume |
                                 kAudioBufGlobalFocus | kAudioBufStatic | kAudioBufLocSoftware;
constexpr int kThreadSleepMs = 100;

// Milliseconds, rounded. Zero, negative or NaN readings give 0, since a negative value cast to
// unsigned would become a huge time.
uint64_t DefaultClock() {
    const float ms = sysGetTime();
    return ms > 0.0f ? uint64_t(std::llround(double(ms))) : 0;
}

struct sSoundDevice {
    // Recursive because sndInit calls sndDone while holding it, and code run from within sndUpdate
    // may call sound functions that take it again.
    std::recursive_mutex lock;
    CSoundMixer *mixer = nullptr;
    CAudioOutput *output = nullptr;
    int64_t lastUpdate = 0;

    std::thread thread;
    // Separate from the sound lock, so the thread sleeps without holding up callers of sound
    // functions.
    std::mutex waitLock;
    std::condition_variable wake;
    bool stopRequested = false; // under waitLock

    std::atomic<SndClockFn> clock{&DefaultClock};
    std::atomic<bool> threadEnabled{true};
    std::atomic<bool> threadRunning{false};
    std::atomic<uint32_t> threadSleepMs{kThreadSleepMs};
};

// Built on first use, so it exists whichever static initializer or hook asks for it first.
sSoundDevice &Device() {
    static sSoundDevice device;
    return device;
}

// The update returns with the sound lock released before waitLock is taken, so the two are not
// held together here. The sleep time is read anew each round, and a stop request ends the sleep
// early.
void ThreadMain() {
    sSoundDevice &d = Device();
    for (;;) {
        sndUpdate(1);
        std::unique_lock<std::mutex> wait(d.waitLock);
        if (d.stopRequested)
            break;
        d.wake.wait_for(wait, std::chrono::milliseconds(d.threadSleepMs.load()),
                        [&d] { return d.stopRequested; });
        if (d.stopRequested)
            break;
    }
}

void StopThread() {
    sSoundDevice &d = Device();
    if (!d.thread.joinable())
        return;
    {
        // Set under waitLock, so the thread cannot test the flag, miss the notify and then sleep
        // its full time.
        std::lock_guard<std::mutex> wait(d.waitLock);
        d.stopRequested = true;
    }
    d.wake.notify_all();
    d.thread.join();
    d.threadRunning.store(false);
}

// exit() called while the game runs (Xlib does so when the X server goes
// away) would destroy the device with its thread still mixing: it is
// stopped before the statics it uses are gone.
void StopThreadAtExit() {
    // If exit() runs on the update thread itself, a join would make the thread wait for itself, so
    // it is skipped.
    if (std::this_thread::get_id() != Device().thread.get_id()) {
        StopThread();
    }
}

void InstallHooks() {
    sSysEngineHooks &hooks = sysGetEngineHooks();
    hooks.sndUpdate = &sndUpdate;
    hooks.sndOnActivate = &sndOnActivate;
    hooks.sndIsInited = &sndIsInited;
    hooks.sndDBGOut = &sndDBGOut;
}

// Reads into the locked region; returns the bytes the file delivered.
uint32_t ReadRegion(CFileSND *file, void *part, uint32_t bytes, bool loop) {
    if (part == nullptr || bytes == 0)
        return 0;
    return file->Read(part, bytes, loop ? 1 : 0);
}

// Writes the ring from offset over bytes (wrapping) from the file.
uint32_t FillRing(sSoundVariant &v, uint32_t offset, uint32_t bytes, bool loop) {
    // The ring region may wrap, so the lock hands back two parts, filled in order from consecutive
    // file data. A failed lock returns 0, which leaves the caller's streamed count as it was, and
    // the next update tries the same region again.
    void *p1 = nullptr, *p2 = nullptr;
    uint32_t b1 = 0, b2 = 0;
    const uint32_t flags = bytes >= kSndStreamBufferBytes ? kAudioLockEntireBuffer : 0;
    if (v.buffer->Lock(offset, bytes, &p1, &b1, &p2, &b2, flags) != kAudioOk)
        return 0;
    uint32_t got = ReadRegion(v.file, p1, b1, loop);
    got += ReadRegion(v.file, p2, b2, loop);
    v.buffer->Unlock(p1, b1, p2, b2);
    return got;
}

} // namespace

std::recursive_mutex &sndLock() {
    return Device().lock;
}

// ---------------------------------------------------------------------------
// Conversions
// ---------------------------------------------------------------------------

int sndVolumeToDecibels(float volume) {
    // Result is in hundredths of a decibel, from -10000 to 0, on a doubly logarithmic curve over
    // 256 steps. Volume 1 gives n = 255, a = 8, log10(10) = 1, so 0. Volume 0.5 gives n = 128, a =
    // 7.011, log10(8.888) = 0.9488, so -512. Volume 0 gives -10000.
    double v = double(volume);
    // Written as a negated test so that NaN also becomes 0.
    if (!(v > 0.0))
        v = 0.0;
    if (v > 1.0)
        v = 1.0;
    const double n = double(std::lround(v * 255.0));
    const double a = std::log2(n + 1.0);
    return int(std::lround(std::log10(a * 9.0 / 8.0 + 1.0) * 10000.0)) - 10000;
}

// Inverse of sndVolumeToDecibels, exact only to the 256 steps: -512 comes back as 128/255, about
// 0.502, not 0.5.
float sndDecibelsToVolume(int hundredthsDb) {
    const double e = std::pow(10.0, double(hundredthsDb + 10000) / 10000.0);
    const double n = double(std::lround(std::pow(2.0, (e - 1.0) * 8.0 / 9.0) - 1.0));
    return float(n / 255.0);
}

// The result is the attenuation of the side turned away from, signed by direction: pan 0.5 gives
// 512, -0.5 gives -512. Magnitudes above 1 end at 10000, because the volume conversion clamps.
int sndPanToDecibels(float pan) {
    const float magnitude = std::fabs(pan);
    const int b = sndVolumeToDecibels(1.0f - magnitude);
    if (pan > 0.0f)
        return -b;
    if (pan < 0.0f)
        return b;
    return 0;
}

// The factor is relative to the sound's own sample rate, and the result is held to 100..100000 Hz:
// 1.5 at 44100 gives 66150, 3 at 44100 gives 100000. NaN fails the first test and gives 100.
uint32_t sndFactorToFrequency(float factor, uint32_t ownRate) {
    const double hz = double(factor) * double(ownRate);
    if (!(hz >= 100.0))
        return 100;
    if (hz >= 100000.0)
        return 100000;
    return uint32_t(std::lround(hz));
}

// ---------------------------------------------------------------------------
// Device
// ---------------------------------------------------------------------------

void sndInit(sysHWnd) {
    sSoundDevice &d = Device();
    InstallHooks();
    {
        std::lock_guard<std::recursive_mutex> guard(d.lock);
        // A repeated call keeps the existing mixer but can still start the thread below, if it was
        // disabled before.
        if (d.mixer == nullptr) {
            CAudioOutput *output = audioGetOutput();
            if (output == nullptr) {
                sndDone();
                return;
            }
            d.mixer = new CSoundMixer();
            sWaveFormat primary{};
            primary.formatTag = kWaveFormatPcm;
            primary.channels = 2;
            primary.samplesPerSec = 44100;
            primary.bitsPerSample = 16;
            // One frame is 2 channels of 2 bytes, so 4 bytes, and 44100 frames of 4 bytes make
            // 176400 bytes per second.
            primary.blockAlign = 4;
            primary.avgBytesPerSec = 176400;
            if (d.mixer->SetPrimaryFormat(primary) != kAudioOk || !output->Open(d.mixer)) {
                sndDone();
                return;
            }
            // Stored only once the output is open, so the sndDone calls above do not close an
            // output that never opened.
            d.output = output;
            d.lastUpdate = 0;
        }
    }
    if (d.threadEnabled.load() && !d.thread.joinable()) {
        {
            std::lock_guard<std::mutex> wait(d.waitLock);
            // Still true after an earlier StopThread; left so, the new thread would quit after its
            // first update.
            d.stopRequested = false;
        }
        d.threadRunning.store(true);
        d.thread = std::thread(ThreadMain);
        // Registered once, and after the device static was built, so at exit it runs before that
        // static is destroyed.
        static const bool stopAtExit = std::atexit(StopThreadAtExit) == 0;
        (void)stopAtExit;
    }
}

void sndDone() {
    sSoundDevice &d = Device();
    // The thread must be gone before any sound is deleted; it is joined
    // without the lock, which its update may be waiting for.
    StopThread();
    std::lock_guard<std::recursive_mutex> guard(d.lock);
    if (settingsPathsReady() != 0) {
        int snddbg = 0; // read as the settings layer expects; it changes nothing
        iniGetSettingInt("main", "snddbg", &snddbg, 0);
    }
    // Order matters: sounds hold buffers created by the mixer, and the output was opened on the
    // mixer, so both go before the mixer is deleted.
    sndDeleteAllSounds();
    if (d.output != nullptr) {
        d.output->Close();
        d.output = nullptr;
    }
    delete d.mixer;
    d.mixer = nullptr;
}

int sndIsInited() {
    std::lock_guard<std::recursive_mutex> guard(Device().lock);
    return Device().mixer != nullptr ? 1 : 0;
}

// The lock is released on return, so the pointer holds only until sndDone; keep sndLock while
// using it.
CSoundMixer *sndGetMixer() {
    std::lock_guard<std::recursive_mutex> guard(Device().lock);
    return Device().mixer;
}

void sndSetClock(SndClockFn clock) {
    Device().clock.store(clock != nullptr ? clock : &DefaultClock);
}

// Read only by sndInit; a thread already running goes on.
void sndSetThreadEnabled(bool enabled) {
    Device().threadEnabled.store(enabled);
}

// Zero restores the default of 100 ms. A sleep in progress is not shortened.
void sndSetThreadSleep(uint32_t milliseconds) {
    Device().threadSleepMs.store(milliseconds > 0 ? milliseconds : uint32_t(kThreadSleepMs));
}

int sndIsThreadRunning() {
    return Device().threadRunning.load() ? 1 : 0;
}

void sndUpdate(int fromThread) {
    sSoundDevice &d = Device();
    std::lock_guard<std::recursive_mutex> guard(d.lock);
    if (d.mixer == nullptr)
        return;
    const int64_t now = int64_t(d.clock.load()());
    const int64_t elapsed = now - d.lastUpdate;
    // The thread leaves room for direct callers. With the last update at 1000, a direct call
    // passes from 1050, the thread only from 1100.
    if (elapsed < 50 || (fromThread != 0 && elapsed < 100))
        return;
    d.lastUpdate = now;
    // Slots are re-read each time: a fade end action may add or free sounds.
    for (int i = 0; i < sndRegistryCount(); ++i) {
        sSound *s = sndRegistryAt(i);
        if (s == nullptr || (s->flags & kSndFlagNeedsUpdate) == 0)
            continue;
        sSoundVariant *v = s->Current();
        if (v == nullptr || v->file == nullptr || v->buffer == nullptr)
            continue;
        // Refill first: the fade step may free the sound, so s must not be used after it.
        sndStreamUpdate(s);
        sndFadeStep(s, 100);
    }
}

// ---------------------------------------------------------------------------
// Streams
// ---------------------------------------------------------------------------

void sndStreamStart(sSoundVariant &v, int category, bool loop) {
    // Does nothing for a variant that already has a buffer. The mixer is read without locking, so
    // the caller must hold sndLock.
    CSoundMixer *mixer = Device().mixer;
    if (mixer == nullptr || v.buffer != nullptr || v.fileName.Empty())
        return;
    const char *name = v.fileName.c_str();
    CFileSND *file = sndCreateSoundFile(name);
    if (file == nullptr) {
        errLog("Sound: \"%s\" is neither a WAV nor an Ogg file\n", name);
        return;
    }
    if (file->Open(name) != 0) {
        errLog("Sound: cannot open \"%s\"\n", name);
        delete file;
        return;
    }
    const sWaveFormat &format = file->GetFormat();
    if (audioCheckFormat(format) != kAudioOk) {
        errLog("Sound: \"%s\" has an unsupported format (tag %u, %u channels, %u bits)\n", name,
               unsigned(format.formatTag), unsigned(format.channels),
               unsigned(format.bitsPerSample));
        file->Close(0);
        delete file;
        return;
    }
    const uint32_t dataSize = file->GetDataSize();
    // Music streams whatever its size; other sounds only above the limit.
    const bool streaming = dataSize > kSndStaticLimitBytes || category == kSndCategoryMusic;
    sSoundBufferDesc desc{};
    desc.flags = streaming ? kStreamCaps : kStaticCaps;
    desc.bufferBytes = streaming ? kSndStreamBufferBytes : dataSize;
    desc.format = &format;
    CSoundBuffer *buffer = nullptr;
    if (dataSize == 0 || mixer->CreateBuffer(desc, &buffer) != kAudioOk || buffer == nullptr) {
        errLog("Sound: no buffer for \"%s\"\n", name);
        file->Close(0);
        delete file;
        return;
    }
    // From here the variant owns both, and sndReleaseVariant frees them. The failures above leave
    // it untouched, so a later call can try again.
    v.buffer = buffer;
    v.file = file;
    if (streaming) {
        sndStreamRefill(v, loop);
        return;
    }
    // Static: decoded once, then the file goes.
    void *p1 = nullptr, *p2 = nullptr;
    uint32_t b1 = 0, b2 = 0;
    file->Rewind();
    if (buffer->Lock(0, dataSize, &p1, &b1, &p2, &b2, kAudioLockEntireBuffer) == kAudioOk) {
        ReadRegion(file, p1, b1, false);
        ReadRegion(file, p2, b2, false);
        buffer->Unlock(p1, b1, p2, b2);
    }
    file->Close(0);
    delete file;
    // A null file marks a static variant, which the stream functions then skip.
    v.file = nullptr;
}

// Restarts the stream and fills the whole ring from offset 0. With both counts at 0, the buffer is
// expected to play from its start too.
void sndStreamRefill(sSoundVariant &v, bool loop) {
    if (v.file == nullptr || v.buffer == nullptr)
        return;
    v.file->Rewind();
    v.streamed = 0;
    v.played = 0;
    v.streamed += FillRing(v, 0, kSndStreamBufferBytes, loop);
}

void sndStreamUpdate(sSound *s) {
    sSoundVariant *v = s->Current();
    if (v == nullptr || v->file == nullptr || v->buffer == nullptr)
        return;
    const uint32_t ring = kSndStreamBufferBytes;
    uint32_t cursor = 0;
    if (v->buffer->GetCurrentPosition(&cursor, nullptr) != kAudioOk)
        return;
    const uint32_t playedAt = v->played % ring;
    // The position wraps, the counts do not. With a ring of 1000, played 2900 and position 100,
    // the advance is 100 + 1000 - 900 = 200. A full lap between updates would read as 0, so
    // updates must come more often than that.
    uint32_t advance = cursor >= playedAt ? cursor - playedAt : cursor + ring - playedAt;
    v->played += advance;
    const uint32_t dataSize = v->file->GetDataSize();
    // Byte k of the data sits at k modulo the ring size, so holding the count at the data size
    // makes the next write start right after the sound's last byte.
    if (!s->Loops() && v->streamed > dataSize)
        v->streamed = dataSize;
    const uint32_t from = v->streamed % ring;
    const uint32_t to = v->played % ring;
    // The part already played is free to overwrite: with streamed 3900 and played now 3100, 200
    // bytes are written from offset 900, wrapping to 100.
    const uint32_t bytes = to >= from ? to - from : to + ring - from;
    if (bytes == 0)
        return;
    v->streamed += FillRing(*v, from, bytes, s->Loops());
}

// Cleared pointers and counts make a second call do nothing and let sndStreamStart load the
// variant again; its file name and settings stay.
void sndReleaseVariant(sSoundVariant &v) {
    if (v.buffer != nullptr) {
        v.buffer->Release();
        v.buffer = nullptr;
    }
    if (v.file != nullptr) {
        v.file->Close(0);
        delete v.file;
        v.file = nullptr;
    }
    v.streamed = 0;
    v.played = 0;
}

#pragma once

// The software sound device: sound buffers in the PCM format of the file they
// came from, mixed into one 44,100 Hz 16-bit stereo stream.
//
// A buffer is either static (it holds a whole sound) or a streaming ring that
// the sound layer refills behind the play cursor; the mixer treats both the
// same way. Duplicates share the sample data of their original and keep their
// own play cursor, volume, pan, frequency and state. Volume and pan are in
// hundredths of a decibel, frequency in Hz.
//
// Every buffer operation and the mixing itself take the mixer's lock, so a
// mixing thread (the audio output) and the thread that plays, stops and
// refills buffers may run at the same time. The result is deterministic: the
// same calls give the same samples, however the output cuts the stream into
// blocks.

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

// The format of PCM data, field by field as sound files store it.
struct sWaveFormat {
    uint16_t formatTag;
    uint16_t channels;
    uint32_t samplesPerSec;
    uint32_t avgBytesPerSec;
    uint16_t blockAlign;
    uint16_t bitsPerSample;
    uint16_t extraSize;
};

constexpr uint16_t kWaveFormatPcm = 1;

// The mixed output: 44,100 frames a second, two interleaved 16-bit channels.
constexpr uint32_t kAudioOutputRate = 44100;
constexpr uint32_t kAudioOutputChannels = 2;

// Results of the device and buffer operations.
enum eAudioResult : int {
    kAudioOk = 0,
    kAudioErrInvalidParam = 1,       // an argument out of range
    kAudioErrBadFormat = 2,          // not 8/16-bit PCM, mono or stereo
    kAudioErrControlUnavailable = 3, // the buffer was created without that control
    kAudioErrInvalidCall = 4,        // not allowed in the buffer's current state
    kAudioErrOutOfMemory = 5,
};

// Creation flags of a buffer. The control flags enable the matching Set call;
// the others are accepted and change nothing (every buffer is mixed in
// software and keeps playing when the window loses the focus).
enum : uint32_t {
    kAudioBufStatic = 0x0002,
    kAudioBufLocSoftware = 0x0008,
    kAudioBufCtrlFrequency = 0x0020,
    kAudioBufCtrlPan = 0x0040,
    kAudioBufCtrlVolume = 0x0080,
    kAudioBufGlobalFocus = 0x8000,
    kAudioBufGetCurrentPosition2 = 0x10000,
};

// Play flags.
constexpr uint32_t kAudioPlayLooping = 0x1;

// Status bits. A buffer is never lost: the status never reports it.
constexpr uint32_t kAudioStatusPlaying = 0x1;
constexpr uint32_t kAudioStatusLooping = 0x4;

// Lock flags: lock the whole buffer, ignoring offset and size.
constexpr uint32_t kAudioLockEntireBuffer = 0x2;

// Ranges.
constexpr int kAudioVolumeMin = -10000; // silence
constexpr int kAudioVolumeMax = 0;
constexpr int kAudioPanLeft = -10000;
constexpr int kAudioPanRight = 10000;
constexpr uint32_t kAudioFrequencyOriginal = 0; // back to the buffer's own rate
constexpr uint32_t kAudioFrequencyMin = 100;
constexpr uint32_t kAudioFrequencyMax = 200000;
constexpr uint32_t kAudioBufferBytesMax = 0x0FFFFFFF;

// What a buffer is created from.
struct sSoundBufferDesc {
    uint32_t flags;
    uint32_t bufferBytes;      // at least one block of the format
    const sWaveFormat *format; // copied; checked by audioCheckFormat
};

// Gain of an attenuation in hundredths of a decibel (0 or less): 10^(V/2000)
// in 16.16 fixed point, so 0 gives 65536. -10000 and below give exact silence.
int32_t audioGainQ16(int hundredthsDb);

// Left and right gains (16.16) of a volume and a pan: a negative pan
// attenuates the right channel by |pan| hundredths of a decibel, a positive
// one the left channel, on top of the volume.
void audioPanGainsQ16(int volume, int pan, int32_t *left, int32_t *right);

// kAudioOk when the format can back a buffer: PCM, 1 or 2 channels, 8-bit
// unsigned or 16-bit signed samples, a block align of channels x bytes per
// sample and a rate of 1 to 1,000,000 Hz; else kAudioErrBadFormat.
int audioCheckFormat(const sWaveFormat &format);

class CSoundMixer;
struct sSoundData;

// One sound buffer of a mixer. Created by CSoundMixer::CreateBuffer or
// DuplicateBuffer, destroyed by Release. All byte offsets are within the
// buffer; positions are rounded down to whole blocks.
class CSoundBuffer {
public:
    CSoundBuffer(const CSoundBuffer &) = delete;
    CSoundBuffer &operator=(const CSoundBuffer &) = delete;

    // Stops the buffer, takes it out of its mixer and deletes it. Its data
    // lives on while a duplicate uses it.
    void Release();

    // Starts playing from the play cursor, once or with kAudioPlayLooping
    // forever. A buffer played once stops at its end and its cursor returns
    // to 0. Playing a playing buffer changes only the looping state.
    int Play(uint32_t flags);
    // Stops where it is; the cursor stays.
    int Stop();

    // The play cursor in bytes, and a write cursor (the same position: every
    // part of the buffer may be written at any time). Either may be null.
    int GetCurrentPosition(uint32_t *play, uint32_t *write) const;
    // Moves the play cursor; the offset must lie inside the buffer.
    int SetCurrentPosition(uint32_t offset);

    int GetStatus(uint32_t *status) const;
    // Buffers are never lost; nothing to restore.
    int Restore() { return kAudioOk; }

    // Gives one or two regions to write (a region running over the end of the
    // buffer continues at its start). The pointers stay valid until Unlock,
    // which copies what was written into the buffer. One lock at a time.
    int Lock(uint32_t offset, uint32_t bytes, void **part1, uint32_t *bytes1, void **part2,
             uint32_t *bytes2, uint32_t flags);
    // Ends the lock; the byte counts say how much of each region was written
    // (at most what Lock gave).
    int Unlock(void *part1, uint32_t bytes1, void *part2, uint32_t bytes2);

    int SetVolume(int volume); // kAudioVolumeMin..kAudioVolumeMax
    int GetVolume(int *volume) const;
    int SetPan(int pan); // kAudioPanLeft..kAudioPanRight
    int GetPan(int *pan) const;
    // kAudioFrequencyMin..kAudioFrequencyMax Hz, or kAudioFrequencyOriginal.
    int SetFrequency(uint32_t hz);
    int GetFrequency(uint32_t *hz) const;

    int GetFormat(sWaveFormat *format) const;
    uint32_t GetSize() const { return m_size; }
    uint32_t GetFlags() const { return m_flags; }

private:
    friend class CSoundMixer;
    CSoundBuffer(CSoundMixer *mixer, std::shared_ptr<sSoundData> data, uint32_t flags);
    ~CSoundBuffer();

    void UpdateGains();
    void MixInto(int32_t *acc, uint32_t frames);
    void StopAtEnd();

    CSoundMixer *m_mixer;
    std::shared_ptr<sSoundData> m_data;
    uint32_t m_flags;
    uint32_t m_size;       // bytes
    uint32_t m_frameCount; // whole blocks
    uint32_t m_blockAlign;
    uint64_t m_pos = 0;   // play position in frames, 32.32 fixed point
    uint64_t m_step = 0;  // position advance per output frame, 32.32
    uint32_t m_frequency; // Hz
    int m_volume = 0;
    int m_pan = 0;
    int32_t m_gainLeft = 65536;
    int32_t m_gainRight = 65536;
    bool m_playing = false;
    bool m_looping = false;
    size_t m_slot = 0; // index in the mixer's list

    // The open lock: a private copy of the locked bytes.
    bool m_locked = false;
    uint32_t m_lockOffset = 0;
    uint32_t m_lockBytes1 = 0;
    uint32_t m_lockBytes2 = 0;
    std::unique_ptr<uint8_t[]> m_lockCopy;
};

// The device. Owns its buffers; destroying it releases those still alive.
class CSoundMixer {
public:
    CSoundMixer();
    ~CSoundMixer();
    CSoundMixer(const CSoundMixer &) = delete;
    CSoundMixer &operator=(const CSoundMixer &) = delete;

    // A new stopped buffer filled with silence, at volume 0, pan 0 and the
    // format's own rate.
    int CreateBuffer(const sSoundBufferDesc &desc, CSoundBuffer **buffer);
    // A new stopped buffer at cursor 0 that shares the source's data, flags,
    // volume, pan and frequency.
    int DuplicateBuffer(CSoundBuffer *source, CSoundBuffer **buffer);

    // The primary format is always the output format; any valid PCM format is
    // accepted, as a sound card would, and changes nothing.
    int SetPrimaryFormat(const sWaveFormat &format);

    // Mixes the next frames of every playing buffer into interleaved 16-bit
    // stereo, saturating, and advances the play cursors. Called by the output.
    void Mix(int16_t *out, uint32_t frames);

    // Frames mixed since creation.
    uint64_t FramesMixed() const;
    // Buffers alive.
    size_t BufferCount() const;

private:
    friend class CSoundBuffer;
    void Remove(CSoundBuffer *buffer);

    mutable std::mutex m_lock;
    std::vector<CSoundBuffer *> m_buffers;
    std::vector<int32_t> m_acc;
    uint64_t m_framesMixed = 0;
};

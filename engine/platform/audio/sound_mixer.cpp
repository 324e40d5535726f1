/*
 * Plays PCM buffers at their own rates and sums them into one stereo stream. Mix clears a 32-bit
 * accumulator, lets each playing buffer add to it through MixInto, and clamps the sums to 16 bits
 * at the end. MixInto hands a copy of the play state to the MixVoice variant for the buffer's
 * format, then stores the new cursor and stops a voice that has ended. Cursors and steps are
 * frames in 32.32 fixed point, gains are 16.16. Buffers lock their mixer's mutex and are freed
 * through it, so the mixer must outlive their use.
 */
#include "engine/platform/audio/sound_mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

// Sample data shared by a buffer and its duplicates.
struct sSoundData {
    std::unique_ptr<uint8_t[]> bytes;
    uint32_t size = 0;
    sWaveFormat format{};
};

namespace {

constexpr uint64_t kOne = uint64_t(1) << 32; // one frame in 32.32 fixed point

uint64_t StepFor(uint32_t hz) {
    // A 22,050 Hz buffer advances half a frame per output frame (0x80000000). At 44,100 Hz the
    // result is exactly kOne, which MixVoice tests for.
    return (uint64_t(hz) << 32) / kAudioOutputRate;
}

inline int32_t Clamp16(int32_t v) {
    return v < -32768 ? -32768 : (v > 32767 ? 32767 : v);
}

// Reads frame i of the data as a left and right sample in the 16-bit range.
template <int Channels, int Bits> struct Frame {
    static inline void Get(const uint8_t *data, uint32_t i, int32_t *l, int32_t *r) {
        if constexpr (Bits == 16) {
            const int16_t *__restrict s = reinterpret_cast<const int16_t *>(data);
            if constexpr (Channels == 2) {
                *l = s[2 * i];
                *r = s[2 * i + 1];
            } else {
                *l = *r = s[i];
            }
        } else {
            // 8-bit samples are unsigned around 128: 0 becomes -32768, 128 becomes 0 and 255
            // becomes 32512.
            if constexpr (Channels == 2) {
                *l = (int32_t(data[2 * i]) - 128) * 256;
                *r = (int32_t(data[2 * i + 1]) - 128) * 256;
            } else {
                *l = *r = (int32_t(data[i]) - 128) * 256;
            }
        }
    }
};

// Linear interpolation with a 15-bit fraction; stays in the 16-bit range.
inline int32_t Lerp(int32_t a, int32_t b, int32_t frac15) {
    // With 15 bits of fraction the largest product, 65535 x 32767 = 2,147,385,345, still fits a
    // signed 32-bit integer; a 16-bit fraction would overflow.
    return a + (((b - a) * frac15) >> 15);
}

// Working copy of a buffer's play state. MixVoice changes only pos, which MixInto then writes
// back.
struct sVoiceState {
    uint64_t pos;
    uint64_t step;
    uint32_t frameCount;
    int32_t gainLeft;
    int32_t gainRight;
    bool looping;
};

// Mixes up to `frames` output frames of one voice into acc. Returns the
// frames mixed; fewer than asked only when a voice played once reaches its
// end (then vs.pos is at or past the end).
template <int Channels, int Bits>
uint32_t MixVoice(const uint8_t *data, sVoiceState &vs, int32_t *acc, uint32_t frames) {
    using F = Frame<Channels, Bits>;
    const uint64_t end = uint64_t(vs.frameCount) << 32;
    const int32_t gl = vs.gainLeft;
    const int32_t gr = vs.gainRight;
    uint32_t done = 0;
    while (done < frames) {
        if (vs.pos >= end) {
            if (!vs.looping)
                return done;
            // A remainder rather than one subtraction, because a step can be longer than a short
            // buffer: at frame 5.5 of a 2-frame buffer the voice goes on at 1.5. The fraction is
            // kept, so the pitch does not drift.
            vs.pos %= end;
        }
        const uint32_t left = frames - done;
        int32_t *__restrict out = acc + 2 * size_t(done);
        // Both tests are needed: at the output rate a cursor that stands between two frames, left
        // there by an earlier frequency, still has to be interpolated.
        if (vs.step == kOne && (vs.pos & 0xffffffffu) == 0) {
            // The buffer's rate is the output rate: no interpolation.
            const uint32_t idx = uint32_t(vs.pos >> 32);
            const uint32_t n = std::min(left, vs.frameCount - idx);
            if constexpr (Channels == 2 && Bits == 16) {
                const int16_t *s = reinterpret_cast<const int16_t *>(data) + 2 * size_t(idx);
                for (uint32_t k = 0; k < n; ++k) {
                    // A gain of at most 65536 keeps the product in 32 bits: -32768 x 65536 is
                    // exactly the smallest value. A gain above 1.0 would overflow here.
                    out[2 * k] += (int32_t(s[2 * k]) * gl) >> 16;
                    out[2 * k + 1] += (int32_t(s[2 * k + 1]) * gr) >> 16;
                }
            } else {
                for (uint32_t k = 0; k < n; ++k) {
                    int32_t l, r;
                    F::Get(data, idx + k, &l, &r);
                    out[2 * k] += (l * gl) >> 16;
                    out[2 * k + 1] += (r * gr) >> 16;
                }
            }
            vs.pos += uint64_t(n) << 32;
            done += n;
            continue;
        }
        const uint64_t last = end - kOne; // position of the last frame
        if (vs.pos < last) {
            // Every frame of this run has its next frame inside the buffer.
            const uint64_t n64 = (last - vs.pos + vs.step - 1) / vs.step;
            // n64 is rounded up to count each position before the last frame. With the last frame
            // 3 frames ahead and a step of 2, it is 2: the run mixes at 0 and 2 and leaves pos at
            // 4. That may be past the end, which the top of the loop handles.
            const uint32_t n = uint32_t(std::min<uint64_t>(left, n64));
            uint64_t pos = vs.pos;
            const uint64_t step = vs.step;
            if constexpr (Channels == 2 && Bits == 16) {
                const int16_t *__restrict s = reinterpret_cast<const int16_t *>(data);
                for (uint32_t k = 0; k < n; ++k) {
                    const int16_t *f = s + 2 * size_t(pos >> 32);
                    // The top 15 of the 32 fraction bits: half a frame, 0x80000000, gives 16384.
                    const int32_t frac = int32_t(uint32_t(pos) >> 17);
                    out[2 * k] += (Lerp(f[0], f[2], frac) * gl) >> 16;
                    out[2 * k + 1] += (Lerp(f[1], f[3], frac) * gr) >> 16;
                    pos += step;
                }
            } else {
                for (uint32_t k = 0; k < n; ++k) {
                    const uint32_t idx = uint32_t(pos >> 32);
                    const int32_t frac = int32_t(uint32_t(pos) >> 17);
                    int32_t l0, r0, l1, r1;
                    F::Get(data, idx, &l0, &r0);
                    F::Get(data, idx + 1, &l1, &r1);
                    out[2 * k] += (Lerp(l0, l1, frac) * gl) >> 16;
                    out[2 * k + 1] += (Lerp(r0, r1, frac) * gr) >> 16;
                    pos += step;
                }
            }
            vs.pos = pos;
            done += n;
            continue;
        }
        // On the last frame: a looping voice leads into its first frame, a
        // voice played once holds its last sample.
        const int32_t frac = int32_t((vs.pos >> 17) & 0x7fff);
        int32_t l0, r0, l1, r1;
        // Reading frameCount as the next index would run past the data, so the neighbour is chosen
        // by hand. A one-frame buffer that is interpolated is mixed entirely here.
        F::Get(data, vs.frameCount - 1, &l0, &r0);
        if (vs.looping)
            F::Get(data, 0, &l1, &r1);
        else {
            l1 = l0;
            r1 = r0;
        }
        out[0] += (Lerp(l0, l1, frac) * gl) >> 16;
        out[1] += (Lerp(r0, r1, frac) * gr) >> 16;
        // One output frame per pass; with a step below one frame the voice can stay on the last
        // frame for several passes.
        vs.pos += vs.step;
        ++done;
    }
    return done;
}

using MixFn = uint32_t (*)(const uint8_t *, sVoiceState &, int32_t *, uint32_t);

// Relies on audioCheckFormat having passed the format: whatever is not 16-bit is read as 8-bit,
// and whatever is not stereo as mono.
MixFn MixFnFor(const sWaveFormat &f) {
    if (f.bitsPerSample == 16)
        return f.channels == 2 ? MixVoice<2, 16> : MixVoice<1, 16>;
    return f.channels == 2 ? MixVoice<2, 8> : MixVoice<1, 8>;
}

} // namespace

int32_t audioGainQ16(int hundredthsDb) {
    // The formula alone would not be silent here: at -10000 it gives 0.655, which rounds to 1.
    if (hundredthsDb <= kAudioVolumeMin)
        return 0;
    if (hundredthsDb >= 0)
        return 65536;
    // For example, -2000 is a tenth of the amplitude: 6553.6, rounded to 6554.
    return int32_t(std::lround(65536.0 * std::pow(10.0, hundredthsDb / 2000.0)));
}

void audioPanGainsQ16(int volume, int pan, int32_t *left, int32_t *right) {
    // Only the side away from the pan is cut. Volume -1000 with pan 2000 gives -3000 on the left
    // and -1000 on the right; a sum below -10000 ends as silence.
    const int leftCut = pan > 0 ? pan : 0;
    const int rightCut = pan < 0 ? -pan : 0;
    *left = audioGainQ16(volume - leftCut);
    *right = audioGainQ16(volume - rightCut);
}

int audioCheckFormat(const sWaveFormat &f) {
    if (f.formatTag != kWaveFormatPcm)
        return kAudioErrBadFormat;
    if (f.channels != 1 && f.channels != 2)
        return kAudioErrBadFormat;
    if (f.bitsPerSample != 8 && f.bitsPerSample != 16)
        return kAudioErrBadFormat;
    // Frame positions are turned into bytes with blockAlign while the samples are read by channel
    // and width, so the two must agree: 16-bit stereo needs 4.
    if (f.blockAlign != f.channels * f.bitsPerSample / 8)
        return kAudioErrBadFormat;
    // The lower bound keeps the step above zero, since MixVoice divides by it; 1 Hz still gives
    // 97391.
    if (f.samplesPerSec < 1 || f.samplesPerSec > 1000000)
        return kAudioErrBadFormat;
    return kAudioOk;
}

// ---------------------------------------------------------------------------
// CSoundBuffer
// ---------------------------------------------------------------------------

CSoundBuffer::CSoundBuffer(CSoundMixer *mixer, std::shared_ptr<sSoundData> data, uint32_t flags)
    : m_mixer(mixer), m_data(std::move(data)), m_flags(flags) {
    m_size = m_data->size;
    m_blockAlign = m_data->format.blockAlign;
    // Trailing bytes short of a block are not played: 10 bytes in blocks of 4 make 2 frames.
    // CreateBuffer demands at least one block, so the count is 1 or more, and the remainders taken
    // by buffer length depend on that.
    m_frameCount = m_size / m_blockAlign;
    m_frequency = m_data->format.samplesPerSec;
    m_step = StepFor(m_frequency);
}

CSoundBuffer::~CSoundBuffer() = default;

// The pointer is invalid afterwards. Remove takes the mixer's lock, so the caller must not hold
// it.
void CSoundBuffer::Release() {
    m_mixer->Remove(this);
}

// Has to follow each change of volume or pan, because mixing reads only the gains. Once the buffer
// is in the mixer's list, call it with the lock held.
void CSoundBuffer::UpdateGains() {
    audioPanGainsQ16(m_volume, m_pan, &m_gainLeft, &m_gainRight);
}

int CSoundBuffer::Play(uint32_t flags) {
    std::lock_guard<std::mutex> guard(m_mixer->m_lock);
    m_looping = (flags & kAudioPlayLooping) != 0;
    m_playing = true;
    return kAudioOk;
}

int CSoundBuffer::Stop() {
    std::lock_guard<std::mutex> guard(m_mixer->m_lock);
    m_playing = false;
    return kAudioOk;
}

int CSoundBuffer::GetCurrentPosition(uint32_t *play, uint32_t *write) const {
    std::lock_guard<std::mutex> guard(m_mixer->m_lock);
    // The fraction is dropped: at frame 2.75 of a 16-bit stereo buffer the cursor reads 8 bytes.
    const uint32_t bytes = uint32_t(m_pos >> 32) * m_blockAlign;
    if (play)
        *play = bytes;
    if (write)
        *write = bytes;
    return kAudioOk;
}

int CSoundBuffer::SetCurrentPosition(uint32_t offset) {
    if (offset >= m_size)
        return kAudioErrInvalidParam;
    std::lock_guard<std::mutex> guard(m_mixer->m_lock);
    // An offset in a trailing partial block would give a frame past the last one: in 10 bytes with
    // blocks of 4, offset 9 gives 2 and is held at 1.
    const uint32_t frame = std::min(offset / m_blockAlign, m_frameCount - 1);
    m_pos = uint64_t(frame) << 32;
    return kAudioOk;
}

int CSoundBuffer::GetStatus(uint32_t *status) const {
    if (!status)
        return kAudioErrInvalidParam;
    std::lock_guard<std::mutex> guard(m_mixer->m_lock);
    *status = 0;
    if (m_playing)
        *status = kAudioStatusPlaying | (m_looping ? kAudioStatusLooping : 0);
    return kAudioOk;
}

int CSoundBuffer::Lock(uint32_t offset, uint32_t bytes, void **part1, uint32_t *bytes1,
                       void **part2, uint32_t *bytes2, uint32_t flags) {
    if (!part1 || !bytes1)
        return kAudioErrInvalidParam;
    if (flags & kAudioLockEntireBuffer) {
        offset = 0;
        bytes = m_size;
    }
    // Checking the offset first keeps m_size - offset below from wrapping around.
    if (offset >= m_size || bytes == 0 || bytes > m_size)
        return kAudioErrInvalidParam;
    // In a buffer of 1000 bytes, 300 bytes from offset 900 split into 100 at the end and 200 at
    // the start.
    const uint32_t n1 = std::min(bytes, m_size - offset);
    const uint32_t n2 = bytes - n1;
    if (n2 > 0 && (!part2 || !bytes2))
        return kAudioErrInvalidParam;
    std::lock_guard<std::mutex> guard(m_mixer->m_lock);
    if (m_locked)
        return kAudioErrInvalidCall;
    // One allocation serves both regions, the second starting n1 bytes in. The caller writes to
    // this copy without the lock, while the mixer goes on reading the old data until Unlock.
    std::unique_ptr<uint8_t[]> copy(new (std::nothrow) uint8_t[bytes]);
    if (!copy)
        return kAudioErrOutOfMemory;
    // The regions start with what the buffer holds.
    std::memcpy(copy.get(), m_data->bytes.get() + offset, n1);
    if (n2)
        std::memcpy(copy.get() + n1, m_data->bytes.get(), n2);
    m_lockCopy = std::move(copy);
    m_locked = true;
    m_lockOffset = offset;
    m_lockBytes1 = n1;
    m_lockBytes2 = n2;
    *part1 = m_lockCopy.get();
    *bytes1 = n1;
    if (part2)
        *part2 = n2 ? m_lockCopy.get() + n1 : nullptr;
    if (bytes2)
        *bytes2 = n2;
    return kAudioOk;
}

int CSoundBuffer::Unlock(void *part1, uint32_t bytes1, void *part2, uint32_t bytes2) {
    std::lock_guard<std::mutex> guard(m_mixer->m_lock);
    // The pointers must be the ones Lock gave out. A refused call leaves the lock open, so it can
    // be tried again.
    if (!m_locked || part1 != m_lockCopy.get())
        return kAudioErrInvalidCall;
    if (part2 && (m_lockBytes2 == 0 || part2 != m_lockCopy.get() + m_lockBytes1))
        return kAudioErrInvalidCall;
    const uint32_t n1 = std::min(bytes1, m_lockBytes1);
    // With a null part2 the second region is dropped and the buffer keeps its old bytes there.
    const uint32_t n2 = part2 ? std::min(bytes2, m_lockBytes2) : 0;
    // Copied under the mixer's lock, so a block is mixed from the old or the new data, not from a
    // half-written region. Duplicates share these bytes and play the change too.
    std::memcpy(m_data->bytes.get() + m_lockOffset, m_lockCopy.get(), n1);
    if (n2)
        std::memcpy(m_data->bytes.get(), m_lockCopy.get() + m_lockBytes1, n2);
    m_locked = false;
    m_lockCopy.reset();
    return kAudioOk;
}

int CSoundBuffer::SetVolume(int volume) {
    if (!(m_flags & kAudioBufCtrlVolume))
        return kAudioErrControlUnavailable;
    if (volume < kAudioVolumeMin || volume > kAudioVolumeMax)
        return kAudioErrInvalidParam;
    std::lock_guard<std::mutex> guard(m_mixer->m_lock);
    m_volume = volume;
    // Done under the same lock as the new volume, so a block is mixed with one set of gains
    // throughout.
    UpdateGains();
    return kAudioOk;
}

int CSoundBuffer::GetVolume(int *volume) const {
    if (!volume)
        return kAudioErrInvalidParam;
    if (!(m_flags & kAudioBufCtrlVolume))
        return kAudioErrControlUnavailable;
    std::lock_guard<std::mutex> guard(m_mixer->m_lock);
    *volume = m_volume;
    return kAudioOk;
}

int CSoundBuffer::SetPan(int pan) {
    if (!(m_flags & kAudioBufCtrlPan))
        return kAudioErrControlUnavailable;
    if (pan < kAudioPanLeft || pan > kAudioPanRight)
        return kAudioErrInvalidParam;
    std::lock_guard<std::mutex> guard(m_mixer->m_lock);
    m_pan = pan;
    UpdateGains();
    return kAudioOk;
}

int CSoundBuffer::GetPan(int *pan) const {
    if (!pan)
        return kAudioErrInvalidParam;
    if (!(m_flags & kAudioBufCtrlPan))
        return kAudioErrControlUnavailable;
    std::lock_guard<std::mutex> guard(m_mixer->m_lock);
    *pan = m_pan;
    return kAudioOk;
}

int CSoundBuffer::SetFrequency(uint32_t hz) {
    if (!(m_flags & kAudioBufCtrlFrequency))
        return kAudioErrControlUnavailable;
    // Tested before the range, because this value lies below the minimum. The format's own rate
    // may also be outside the range that can be set by hand.
    if (hz == kAudioFrequencyOriginal)
        hz = m_data->format.samplesPerSec;
    else if (hz < kAudioFrequencyMin || hz > kAudioFrequencyMax)
        return kAudioErrInvalidParam;
    std::lock_guard<std::mutex> guard(m_mixer->m_lock);
    m_frequency = hz;
    // The cursor is left alone, so a playing sound changes pitch without a jump.
    m_step = StepFor(hz);
    return kAudioOk;
}

int CSoundBuffer::GetFrequency(uint32_t *hz) const {
    if (!hz)
        return kAudioErrInvalidParam;
    if (!(m_flags & kAudioBufCtrlFrequency))
        return kAudioErrControlUnavailable;
    std::lock_guard<std::mutex> guard(m_mixer->m_lock);
    *hz = m_frequency;
    return kAudioOk;
}

// Takes no lock: the format is filled in before the buffer joins the mixer's list and is not
// changed after that.
int CSoundBuffer::GetFormat(sWaveFormat *format) const {
    if (!format)
        return kAudioErrInvalidParam;
    *format = m_data->format;
    return kAudioOk;
}

// Called under the mixer's lock, for playing buffers only.
void CSoundBuffer::MixInto(int32_t *acc, uint32_t frames) {
    sVoiceState vs{m_pos, m_step, m_frameCount, m_gainLeft, m_gainRight, m_looping};
    uint32_t done;
    // This shortcut has to move the cursor just as MixVoice would, so that a muted sound ends on
    // the same frame and is in step when its volume comes back.
    if (vs.gainLeft == 0 && vs.gainRight == 0) {
        // Silent: only the cursor moves.
        const uint64_t end = uint64_t(m_frameCount) << 32;
        const uint64_t need = end - std::min(end, vs.pos);
        const uint64_t fit = need == 0 ? 0 : (need + vs.step - 1) / vs.step;
        // fit is the number of output frames up to the end, rounded up: 5 frames at a step of 2
        // take 3. A voice played once that needs exactly the frames asked for goes to the other
        // branch and ends in this block.
        if (m_looping || fit > frames) {
            vs.pos += uint64_t(frames) * vs.step;
            if (vs.pos >= end)
                vs.pos %= end;
            done = frames;
        } else {
            vs.pos = end;
            done = uint32_t(fit);
        }
    } else {
        done = MixFnFor(m_data->format)(m_data->bytes.get(), vs, acc, frames);
    }
    m_pos = vs.pos;
    // The second test catches a voice that ends exactly with the block. Without it the buffer
    // would report playing until the next Mix, and its state would depend on the block size.
    if (done < frames || (!m_looping && m_pos >= (uint64_t(m_frameCount) << 32)))
        StopAtEnd();
}

void CSoundBuffer::StopAtEnd() {
    m_playing = false;
    // Back to the start, so the next Play begins the sound again.
    m_pos = 0;
}

// ---------------------------------------------------------------------------
// CSoundMixer
// ---------------------------------------------------------------------------

CSoundMixer::CSoundMixer() = default;

// Takes no lock, so the output must have stopped pulling by now. Buffer pointers still held
// elsewhere become invalid.
CSoundMixer::~CSoundMixer() {
    for (CSoundBuffer *b : m_buffers)
        delete b;
}

int CSoundMixer::CreateBuffer(const sSoundBufferDesc &desc, CSoundBuffer **buffer) {
    if (!buffer)
        return kAudioErrInvalidParam;
    *buffer = nullptr;
    if (!desc.format)
        return kAudioErrInvalidParam;
    const int check = audioCheckFormat(*desc.format);
    if (check != kAudioOk)
        return check;
    if (desc.bufferBytes < desc.format->blockAlign || desc.bufferBytes > kAudioBufferBytesMax)
        return kAudioErrInvalidParam;
    auto data = std::make_shared<sSoundData>();
    data->bytes.reset(new (std::nothrow) uint8_t[desc.bufferBytes]);
    if (!data->bytes)
        return kAudioErrOutOfMemory;
    data->size = desc.bufferBytes;
    data->format = *desc.format;
    data->format.extraSize = 0;
    // The caller's figure is not checked, so it is worked out afresh; at most 1,000,000 x 4 fits
    // easily.
    data->format.avgBytesPerSec = data->format.samplesPerSec * data->format.blockAlign;
    // Silence: 0 for signed 16-bit samples, 128 for unsigned 8-bit ones.
    std::memset(data->bytes.get(), desc.format->bitsPerSample == 8 ? 128 : 0, desc.bufferBytes);
    CSoundBuffer *b = new CSoundBuffer(this, std::move(data), desc.flags);
    // No lock is needed yet: other threads cannot reach the buffer until it is in the list.
    b->UpdateGains();
    std::lock_guard<std::mutex> guard(m_lock);
    // Keeps the rule that m_buffers[b->m_slot] is b, which Remove uses to find a buffer without a
    // search.
    b->m_slot = m_buffers.size();
    m_buffers.push_back(b);
    *buffer = b;
    return kAudioOk;
}

int CSoundMixer::DuplicateBuffer(CSoundBuffer *source, CSoundBuffer **buffer) {
    if (!buffer)
        return kAudioErrInvalidParam;
    *buffer = nullptr;
    // A buffer of another mixer is guarded by that mixer's lock, so its settings could change
    // while they are read here.
    if (!source || source->m_mixer != this)
        return kAudioErrInvalidParam;
    std::lock_guard<std::mutex> guard(m_lock);
    CSoundBuffer *b = new CSoundBuffer(this, source->m_data, source->m_flags);
    // The constructor starts from the format's rate and default volume and pan, so the current
    // settings are copied over it. The cursor and the playing state stay at their defaults.
    b->m_volume = source->m_volume;
    b->m_pan = source->m_pan;
    b->m_frequency = source->m_frequency;
    b->m_step = source->m_step;
    b->UpdateGains();
    b->m_slot = m_buffers.size();
    m_buffers.push_back(b);
    *buffer = b;
    return kAudioOk;
}

int CSoundMixer::SetPrimaryFormat(const sWaveFormat &format) {
    return audioCheckFormat(format);
}

void CSoundMixer::Remove(CSoundBuffer *buffer) {
    {
        std::lock_guard<std::mutex> guard(m_lock);
        const size_t slot = buffer->m_slot;
        if (slot >= m_buffers.size() || m_buffers[slot] != buffer)
            return;
        // The last buffer fills the gap: removing A from A, B, C leaves C, B. The new order does
        // not affect the sound, because the voices are summed. Removing the last entry just
        // assigns it to itself.
        m_buffers[slot] = m_buffers.back();
        m_buffers[slot]->m_slot = slot;
        m_buffers.pop_back();
    }
    // Out of the list, the buffer can no longer be reached by Mix, so it is freed without holding
    // up the mixing.
    delete buffer;
}

void CSoundMixer::Mix(int16_t *out, uint32_t frames) {
    std::lock_guard<std::mutex> guard(m_lock);
    const size_t samples = size_t(frames) * kAudioOutputChannels;
    // The accumulator only grows, so blocks of a steady size allocate once.
    if (m_acc.size() < samples)
        m_acc.resize(samples);
    int32_t *acc = m_acc.data();
    std::fill(acc, acc + samples, 0);
    for (CSoundBuffer *b : m_buffers)
        if (b->m_playing)
            b->MixInto(acc, frames);
    // Clamping waits for the full sum: 30000 + 10000 - 20000 gives 20000, while clamping after
    // each voice would give 12767.
    for (size_t i = 0; i < samples; ++i)
        out[i] = int16_t(Clamp16(acc[i]));
    m_framesMixed += frames;
}

uint64_t CSoundMixer::FramesMixed() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_framesMixed;
}

size_t CSoundMixer::BufferCount() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_buffers.size();
}

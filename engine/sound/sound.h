#pragma once

// The sound registry, sound scripts and the play operations.
//
// Every sound the engine knows lives in one registry: sounds registered from
// sound scripts (ini files whose sections describe a sound or a set of up to
// eight random variants) and the playing instances handed out from them,
// which share the buffers of the registered sound (streams open their own).
// Volumes are 0..1 and are scaled by a per-category volume; pans are -1..1.

#include <cstdint>

#include "engine/util/registry.h"
#include "engine/util/strings.h"

class CSoundBuffer;
class CFileSND;
struct sSound;

// sSound flag bits.
enum : uint32_t {
    kSndFlagPlaying = 1u << 0,
    kSndFlagLoop = 1u << 1,
    kSndCategoryShift = 2, // two bits: 0 effects, 1 music, 2 and 3 free
    kSndCategoryMask = 3u << kSndCategoryShift,
    kSndFlagNeedsUpdate = 1u << 4, // streaming or fading
    kSndFlagReleaseWhenStopped = 1u << 5,
    kSndFadeShift = 6, // six bits of fade mode
    kSndFadeMask = 0x3Fu << kSndFadeShift,
    kSndVariantShift = 12, // current variant
    kSndVariantMask = 0xFu << kSndVariantShift,
    kSndVariantCountShift = 16,
    kSndVariantCountMask = 0xFu << kSndVariantCountShift,
    kSndFlagPaused = 1u << 20, // paused by deactivation
    kSndFlagOnce = 1u << 21,
};

// Categories.
constexpr int kSndCategoryEffects = 0;
constexpr int kSndCategoryMusic = 1;

// Fade modes (sndSetFade).
enum : int {
    kSndFadeStreamIn = 1,   // over the first fade-time seconds of the stream
    kSndFadeStreamOut = 2,  // over its last fade-time seconds
    kSndFadeTimedIn = 4,    // from now, over the fade time
    kSndFadeTimedOut = 8,   // from now, over the fade time, then stop
    kSndFadeEndOnTime = 16, // end the fade when its time is over
    kSndFadeEndOnStream = 32,
};

constexpr int kSndMaxVariants = 8;

using SndFadeCallback = void (*)(sSound *sound);

// One variant of a sound.
struct sSoundVariant {
    int radiusSquared = 0;
    gHeapStr fileName;
    float minVolume = 0.0f;
    float maxVolume = 1.0f;
    float minFrequency = 1.0f;
    float maxFrequency = 1.0f;
    float panFactor = 0.0f;
    CSoundBuffer *buffer = nullptr;
    CFileSND *file = nullptr; // open only while the variant streams
    uint32_t streamed = 0;    // bytes written into the ring so far
    uint32_t played = 0;      // bytes played so far
};

// A registered sound or a playing instance: one variant or up to eight.
struct sSound : public gRefCounter {
    uint32_t flags = 0;
    float volume = 1.0f;
    gHeapStr name;
    int fadeTimeLeft = 0;
    SndFadeCallback fadeCallback = nullptr;
    int variantSlots = 1; // 1 or kSndMaxVariants
    sSoundVariant *variants = nullptr;

    explicit sSound(int slots);
    ~sSound() override;
    sSound(const sSound &) = delete;
    sSound &operator=(const sSound &) = delete;

    int Category() const { return int((flags & kSndCategoryMask) >> kSndCategoryShift); }
    int FadeMode() const { return int((flags & kSndFadeMask) >> kSndFadeShift); }
    int CurrentVariant() const { return int((flags & kSndVariantMask) >> kSndVariantShift); }
    int VariantCount() const {
        return int((flags & kSndVariantCountMask) >> kSndVariantCountShift);
    }
    bool Loops() const { return (flags & kSndFlagLoop) != 0; }
    bool IsOnce() const { return (flags & kSndFlagOnce) != 0; }

    void SetCategory(int category);
    void SetFadeMode(int mode);
    void SetCurrentVariant(int index);
    void SetVariantCount(int count);

    // The current variant (null when its index is not below the count).
    sSoundVariant *Current();
    CSoundBuffer *GetDSBuffer();
    CFileSND *GetFile();

    const char *RegistryName() const;
};

// ---- scripts ----
void sndLoadScript(sFilePath file);
void sndUnloadScript(sFilePath file);
sSound *sndLoadScriptSound(sFilePath file, const char *section);

// ---- instances and playing ----
sSound *sndGetSound(const char *name, int category);
sSound *sndPlay(const char *name, int category);
sSound *sndPlayEx(const char *name, int category, float volume, float pan, float frequency);
void sndPlaySound(sSound *sound, int loop);
void sndStop(sSound *sound);
void sndStopAndRelease(sSound *sound);
int sndIsPlaying(sSound *sound);
void sndStopCategory(int category);

// ---- volume, pan, frequency ----
void sndSetVolume(sSound *sound, float volume);
void sndSetPan(sSound *sound, float pan);
void sndSetFrequency(sSound *sound, float factor);
float sndGetVolume(sSound *sound);
void sndSetCategoryVolume(float volume, int category);
float sndGetCategoryVolume(int category);

// ---- fades ----
void sndSetFadeTime(int milliseconds);
int sndGetFadeTime();
void sndSetFade(sSound *sound, int mode, SndFadeCallback callback);

// ---- the rest ----
void sndOnActivate(int active);
sSound *sndGetMusic(const char *name);
void sndDBGOut();

// The registered sound in a slot (null for an empty slot) and the slot count,
// for inspection.
sSound *sndRegistryAt(int slot);
int sndRegistryCount();
// 1 when the sound is registered.
int sndIsRegistered(const sSound *sound);

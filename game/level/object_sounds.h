#pragma once

#include <cstdint>

#include "engine/util/strings.h"
#include "game/core/timers.h"

// Object sound scripts: up to ten timed channels that a map object plays at
// its own screen position, and the registry that lets one object take the
// full volume while the sounds of all others fade out.

namespace Map {

constexpr int kObjectSoundChannels = 10;

struct sObjectSound {
    gFixedStr<100> sound; // empty: the channel never plays
    sTimer window;        // how long the channel stays active
    float phase = 0.0f;   // delay before the first play
    sTimer firstPlay;
    float period = 0.0f; // interval between repeats
    sTimer repeat;
    bool isCycle = false;
    bool isRepeat = false;
    bool absoluteTime = false; // phase and period in ms, not fractions
};

struct sObjectSoundScript {
    float volume = 1.0f;
    uint8_t fading = 0; // the volume falls by 0.01 per update while set
    gFixedStr<100> section;
    int32_t x = INT32_MIN; // INT32_MIN: no position
    sObjectSound slots[kObjectSoundChannels];

    // Channel i; any index outside 0..9 reaches one shared empty channel.
    sObjectSound &Slot(int i);
};

// Reads the channels of a section: 0 when the file does not exist, 1 when
// read; nothing (0) for an empty section or file name.
int LoadObjectSoundScript(const char *section, sObjectSoundScript &script, sFilePath ini);
// Starts channel i for a duration (0: the phase is in seconds); returns the
// repeat period in ms.
int StartObjectSound(int channel, sObjectSoundScript &script, int x, int durationMs);
void UpdateObjectSoundScript(sObjectSoundScript &script, int ms);
void InitObjectSoundSlots(sObjectSoundScript &script);

// The registry of (object, volume) pairs: object sound scripts and animation
// scripts alike, each with its volume and fading flag.
void RegisterObjectSoundScript(const void *object, sObjectSoundScript *script);
void RegisterObjectSoundVolume(const void *object, float *volume, uint8_t *fading);
void UnregisterObjectSounds(const void *object);
// The object's pairs get volume 1 and stop fading, all others start fading.
// Returns the object when it has a pair, else null.
const void *FocusObjectSounds(const void *object);
int CountObjectSoundPairs();

} // namespace Map

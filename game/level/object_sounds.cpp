/*
 * Plays the timed sounds of map objects and fades them when another object takes the focus. A
 * script is filled from an ini section, its channels are started one by one, and regular updates
 * then advance the timers and play what is due at the script's x and current volume. The registry
 * is separate from this: it holds pointers to volumes and fading flags, and focusing only sets
 * those values. For a script, the actual fall in volume happens in its update.
 */
#include "game/level/object_sounds.h"

#include <cmath>

#include "engine/data/files.h"
#include "engine/data/ini_file.h"
#include "engine/util/containers.h"
#include "game/level/level_context.h"

namespace Map {

namespace {

sObjectSound g_emptyChannel;

// The pointers are borrowed, so the volume and the flag must stay alive until the object is
// unregistered.
struct sSoundPair {
    const void *object;
    float *volume;
    uint8_t *fading;
};

// The array is built on first use, so it is ready even for a caller that runs during static
// initialisation.
gSmallArray<sSoundPair, 40> &Pairs() {
    static gSmallArray<sSoundPair, 40> pairs;
    return pairs;
}

int RoundToInt(float value) {
    return static_cast<int>(std::lround(value));
}

// The volume is read at the moment a play starts, so each repeat of a fading script starts quieter
// until the volume reaches 0.
void Play(const sObjectSound &channel, const sObjectSoundScript &script) {
    if (channel.sound.Empty()) {
        return;
    }
    PlayLevelSound(channel.sound.c_str(), script.x, script.volume);
}

} // namespace

sObjectSound &sObjectSoundScript::Slot(int i) {
    if (i < 0 || i >= kObjectSoundChannels) {
        // The shared channel is reset on every such access, so values written through an earlier
        // reference do not show up for the next caller.
        g_emptyChannel = sObjectSound();
        return g_emptyChannel;
    }
    return slots[i];
}

// Only the channels are reset; volume, fading flag, section and position keep their values.
void InitObjectSoundSlots(sObjectSoundScript &script) {
    for (sObjectSound &slot : script.slots) {
        slot = sObjectSound();
    }
}

int LoadObjectSoundScript(const char *section, sObjectSoundScript &script, sFilePath ini) {
    if (section == nullptr || section[0] == 0 || ini.IsNull() || ini.Length() == 0) {
        return 0;
    }
    if (fileExists(ini) == 0) {
        return 0;
    }
    script.section.FromText(section);
    gFixedStr<32> key;
    for (int i = 0; i < kObjectSoundChannels; ++i) {
        sObjectSound &slot = script.slots[i];
        key.Format("sound%d", i);
        const char *sound = iniGetString(ini, section, key.c_str(), "");
        // A missing sound key keeps the name the slot already had, whereas the timing fields below
        // fall back to 0 or false. Reset the slots first when a script is reused for another
        // section.
        if (sound[0] != 0) {
            slot.sound.FromText(sound);
        }
        key.Format("phase%d", i);
        slot.phase = iniGetFloat(ini, section, key.c_str(), 0.0f);
        key.Format("period%d", i);
        slot.period = iniGetFloat(ini, section, key.c_str(), 0.0f);
        key.Format("isCycle%d", i);
        slot.isCycle = iniGetInt(ini, section, key.c_str(), 0) != 0;
        key.Format("isRepeat%d", i);
        slot.isRepeat = iniGetInt(ini, section, key.c_str(), 0) != 0;
        key.Format("absoluteTime%d", i);
        slot.absoluteTime = iniGetInt(ini, section, key.c_str(), 0) != 0;
    }
    return 1;
}

int StartObjectSound(int channel, sObjectSoundScript &script, int x, int durationMs) {
    sObjectSound &slot = script.Slot(channel);
    if (slot.sound.Empty()) {
        return 0;
    }
    script.x = x;
    // With a duration, the phase is a fraction of it unless absoluteTime is set: 0.25 of 2000 ms
    // gives a first play at 500 ms, while an absolute phase of 300 gives 300 ms.
    if (durationMs > 0) {
        slot.window.period = durationMs;
        slot.window.Restart();
        slot.firstPlay.period = slot.absoluteTime ? static_cast<int>(slot.phase)
                                                  : RoundToInt(slot.phase * float(durationMs));
        slot.firstPlay.Restart();
    } else {
        // Without a duration, the phase counts in seconds whatever absoluteTime says. A phase of
        // 1.5 plays at 1500 ms and the window lasts 2500 ms, so it does not close before the first
        // play is due.
        slot.firstPlay.period = RoundToInt(slot.phase * 1000.0f);
        slot.firstPlay.Restart();
        slot.window.period = slot.firstPlay.period + 1000;
        slot.window.Restart();
    }
    // Only the period is set here; the repeat timer is restarted by the update once the first play
    // is due. A fractional period of 0.5 over 2000 ms gives 1000 ms, and without a duration it
    // gives 0, which means no repeats.
    if (slot.absoluteTime) {
        slot.repeat.period = static_cast<int>(slot.period);
    } else {
        slot.repeat.period = durationMs > 0 ? RoundToInt(float(durationMs) * slot.period) : 0;
    }
    return slot.repeat.period;
}

void UpdateObjectSoundScript(sObjectSoundScript &script, int ms) {
    // The fade goes by calls, not by ms: from full volume it takes about 100 updates to reach 0.
    if (script.fading != 0) {
        script.volume -= 0.01f;
        if (script.volume < 0.0f) {
            script.volume = 0.0f;
        }
    }
    for (sObjectSound &slot : script.slots) {
        // The window comes first, so that its end stops both other timers before they are advanced
        // in this step.
        if (slot.window.Update(ms)) {
            slot.firstPlay.Stop();
            slot.repeat.Stop();
        }
        // Repeats are advanced before the first play, so a repeat timer started below does not
        // also lose this step's ms.
        if (slot.repeat.Update(ms)) {
            slot.repeat.Restart();
            Play(slot, script);
        }
        if (slot.firstPlay.Update(ms)) {
            // A repeat of no period would play on every step: it plays once.
            if (slot.isRepeat && slot.repeat.period > 0) {
                slot.repeat.Restart();
            }
            Play(slot, script);
        }
    }
}

void RegisterObjectSoundScript(const void *object, sObjectSoundScript *script) {
    if (script != nullptr) {
        RegisterObjectSoundVolume(object, &script->volume, &script->fading);
    }
}

void RegisterObjectSoundVolume(const void *object, float *volume, uint8_t *fading) {
    if (object == nullptr || volume == nullptr || fading == nullptr) {
        return;
    }
    // Duplicates are not filtered: one object may own several pairs, and focusing or unregistering
    // it handles them all.
    Pairs().PushBack(sSoundPair{object, volume, fading});
}

void UnregisterObjectSounds(const void *object) {
    gSmallArray<sSoundPair, 40> &pairs = Pairs();
    // Going backwards keeps the indices still to be visited valid after a removal.
    for (int i = pairs.Count() - 1; i >= 0; --i) {
        if (pairs[i].object == object) {
            pairs.RemoveAt(i);
        }
    }
}

// An object without a pair still makes all registered pairs fade. Null has the same effect, since
// no pair is ever stored under a null object.
const void *FocusObjectSounds(const void *object) {
    bool found = false;
    gSmallArray<sSoundPair, 40> &pairs = Pairs();
    for (int i = 0; i < pairs.Count(); ++i) {
        if (pairs[i].object == object) {
            *pairs[i].volume = 1.0f;
            *pairs[i].fading = 0;
            found = true;
        } else {
            *pairs[i].fading = 1;
        }
    }
    return found ? object : nullptr;
}

int CountObjectSoundPairs() {
    return Pairs().Count();
}

} // namespace Map

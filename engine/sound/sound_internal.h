#pragma once

// What the sound device, the registry and the music player share inside the
// sound library.

#include <cstdint>
#include <mutex>

#include "engine/sound/sound.h"

// The lock over the registry, every sound, its counters and its buffers.
std::recursive_mutex &sndLock();

// Opens a variant's file and makes its buffer: a ring for long files and
// for music, a static buffer otherwise (the file is then closed). Nothing
// while sound is off or when the variant has a buffer; a file that cannot
// be opened or played leaves the variant silent.
void sndStreamStart(sSoundVariant &variant, int category, bool loop);
// Rewinds a streaming variant, zeroes its counters and fills its whole ring.
void sndStreamRefill(sSoundVariant &variant, bool loop);
// Steps 1-3 of a sound's update: counts the bytes played and refills the
// ring behind the play cursor. Nothing unless the current variant streams.
void sndStreamUpdate(sSound *sound);
// Releases a variant's buffer and closes its file.
void sndReleaseVariant(sSoundVariant &variant);

// The fade-and-end step with an elapsed time (ms).
void sndFadeStep(sSound *sound, int elapsedMs);

// Deletes every registered sound, last slot first.
void sndDeleteAllSounds();

// The music player forgets a sound that is being deleted (null: everything).
void sndMusicForget(const sSound *sound);

#pragma once

// The sound device: the mixer opened on the process's audio output, the
// sound thread and the periodic update that refills streaming buffers and
// advances fades, and the conversions from the engine's 0..1 volumes and
// -1..1 pans to hundredths of a decibel.
//
// Streaming buffers are rings of kSndStreamBufferBytes; sounds over
// kSndStaticLimitBytes of sound data, and every music sound, stream. Shorter
// sounds are decoded whole into a static buffer and their file is closed.
//
// Threads: the main loop calls sndUpdate(0), the sound thread sndUpdate(1)
// every 100 ms. The registry, the sounds and their buffers are guarded by
// one recursive lock, so the update never runs on both threads at once and
// the fade end actions may call the play operations from inside the update.

#include <cstdint>

#include "engine/platform/platform.h"

class CSoundMixer;

constexpr uint32_t kSndStreamBufferBytes = 0x20000;
constexpr uint32_t kSndStaticLimitBytes = 0x100000;

// Opens the mixer on the audio output (audioGetOutput) and starts the sound
// thread when none runs. The window is accepted for the callers' sake. Any
// failure (no output, the output refuses to open) leaves sound off.
void sndInit(sysHWnd window);
// Ends the sound thread (a stop request, then a wait for it), deletes every
// registered sound (last to first) and closes the output and the mixer.
void sndDone();
// 1 while the mixer is open.
int sndIsInited();
// The periodic update: the main loop's call (fromThread 0) acts at most every
// 50 ms, the thread's (1) only when no update ran for 100 ms.
void sndUpdate(int fromThread);

// Conversions.
// Volume 0..1 to hundredths of a decibel: -10000 (silence) .. 0.
int sndVolumeToDecibels(float volume);
// A buffer volume read back as 0..1.
float sndDecibelsToVolume(int hundredthsDb);
// Pan -1..1 to the buffer pan -10000 (left) .. 10000 (right).
int sndPanToDecibels(float pan);
// A frequency factor times the buffer's own rate, clamped to 100..100000 Hz.
uint32_t sndFactorToFrequency(float factor, uint32_t ownRate);

// ---- seams for tests and the headless runs ----
// The engine clock in milliseconds the update reads (null restores the
// default: the frame's timer, rounded). The function may be called from the
// sound thread.
using SndClockFn = uint64_t (*)();
void sndSetClock(SndClockFn clock);
// Whether sndInit starts the sound thread (default true). A test that drives
// the update by hand turns it off before sndInit.
void sndSetThreadEnabled(bool enabled);
// How long the sound thread sleeps between its updates (default 100 ms; a
// stress test shortens it). Read at each sleep.
void sndSetThreadSleep(uint32_t milliseconds);
// 1 while the sound thread runs.
int sndIsThreadRunning();
// The open mixer (null while sound is off).
CSoundMixer *sndGetMixer();

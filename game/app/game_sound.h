#pragma once

#include <cstdint>

#include "game/core/timers.h"

struct sSound;

// The music playlist of the levels and the game's thin layer over the
// engine's sound services: sound start-up with the default volumes, the
// stereo pan of a screen position, positioned plays and the timed looped
// sound of burning buildings.
//
// Inside levels four tracks play in turn, picked from the thirteen general
// tracks (numbers 0..12, music "music1" .. "music13"); some levels give one
// slot to an episode track (13..15, "music14" .. "music16").

constexpr int kPlaylistSlots = 4;
constexpr int kGeneralTracks = 13;
// No position: a play without pan.
constexpr int kNoSoundPosition = INT32_MIN;

struct sMusicPlaylist {
    int index = 0; // the next slot, 0..3
    int tracks[kPlaylistSlots] = {};
    bool first = true; // the next reshuffle is the first of the run
};

// The playlist of the run.
sMusicPlaylist &GetMusicPlaylist();
// The playlist, the level it is chosen for and the cached pan factor as at
// program start.
void ResetGameSound();

// The level whose episode track the reshuffle places (the running level; 0
// when none runs). The level flow sets it when a level loads.
void SetMusicLevel(int level);
int GetMusicLevel();

// True for the levels that get the special track (1..6 and 23); levels
// outside 1..44 never do.
bool IsSpecialMusicLevel(int level);

// The fade time becomes 2000 ms; with the flag the playlist is reshuffled;
// the track of the current slot is played with a cross-fade, not looped, and
// the slot moves on (back to 0 after 3). Returns sndPlayMusic's result.
int PlayNextMusicTrack(bool reshuffle);
void ReshufflePlaylist();
// For the music level: 12..22 track 14, 34..44 track 13, another special
// level track 15, replacing a random slot (visual stream); else nothing.
void ChooseEpisodeTrack();

// Sound device with its thread, the scripts "data/snd/sounds.ini" and
// "data/snd/music.ini", and the default volumes of effects (category 0) and
// music (1), both 0 with the switch Game_No_Sound.
void InitGameSound();
// The music stops at once, both scripts are unloaded and the device closes.
void UnloadSoundScripts();

// (x - 512) / 512 x "pan_factor" of "data/snd/sounds.ini" [main] (read once),
// limited to -1 .. 1.
float GetSoundPan(int x);
// Plays a script sound by name once; without a position plainly, else with
// the volume and the pan of x. Null for a null or empty name.
sSound *PlaySoundAt(int x, const char *name, float volume);
// Plays a handle once with the volume and, with a position, the pan of x.
void PlaySoundHandleAt(int x, sSound *sound, float volume);

// Routes the positioned plays of the animations and of the screen effects
// through the calls above.
void InstallGameSoundCalls();

// A looped sound that stops 3000 ms after it was last started (burning
// buildings).
struct sTimedSound {
    sSound *sound = nullptr; // not owned
    sTimer timer;

    // Plays the sound looped and restarts the 3000 ms timer when the sound
    // is not playing; a playing sound and its timer are left alone.
    void Play();
    // Advances the timer; when it completes the playing sound stops.
    void Update(int ms);
};

/*
 * Keeps a four-slot music playlist and places sounds in stereo by their screen x. A reshuffle
 * fills the slots, may give one to the track of the music level's episode and rewinds the index;
 * PlayNextMusicTrack then walks the slots round. Positioned plays, by name or by handle, take
 * their pan from one factor cached out of the sound script. InstallGameSoundCalls hands these
 * plays to the animations, the effects and the map objects.
 */
#include "game/app/game_sound.h"

#include <algorithm>

#include "engine/app/app_frame.h"
#include "engine/data/ini_file.h"
#include "engine/sound/music.h"
#include "engine/sound/sound.h"
#include "engine/sound/sound_device.h"
#include "engine/util/strings.h"
#include "game/core/animation_calls.h"
#include "game/core/random_streams.h"
#include "game/core/test_switches.h"
#include "game/level/level_context.h"
#include "game/objects/effects/effect_links.h"

namespace {

constexpr const char *kSoundScript = "data/snd/sounds.ini";
constexpr const char *kMusicScript = "data/snd/music.ini";
constexpr int kMusicFadeMs = 2000;
constexpr int kTimedSoundMs = 3000;
constexpr int kEpisodeTrackAfrica = 13; // levels 34..44
constexpr int kEpisodeTrackEgypt = 14;  // levels 12..22
constexpr int kSpecialTrack = 15;

sMusicPlaylist g_playlist;
int g_musicLevel = 0;
bool g_panRead = false;
float g_panFactor = 0.0f;

float PanFactor() {
    if (!g_panRead) {
        g_panFactor = iniGetFloat(kSoundScript, "main", "pan_factor", 0.0f);
        g_panRead = true;
    }
    return g_panFactor;
}

bool InPlaylist(int track) {
    return std::find(std::begin(g_playlist.tracks), std::end(g_playlist.tracks), track) !=
           std::end(g_playlist.tracks);
}

// The effects' play by name, with their argument order.
void PlayEffectSound(const char *name, int x, float volume) {
    PlaySoundAt(x, name, volume);
}

} // namespace

sMusicPlaylist &GetMusicPlaylist() {
    return g_playlist;
}

void ResetGameSound() {
    g_playlist = sMusicPlaylist();
    g_musicLevel = 0;
    // Clearing the flag makes the next PanFactor call read the script again.
    g_panRead = false;
    g_panFactor = 0.0f;
}

void SetMusicLevel(int level) {
    g_musicLevel = level;
}

int GetMusicLevel() {
    return g_musicLevel;
}

bool IsSpecialMusicLevel(int level) {
    return (level >= 1 && level <= 6) || level == 23;
}

int PlayNextMusicTrack(bool reshuffle) {
    sndSetFadeTime(kMusicFadeMs);
    if (reshuffle) {
        ReshufflePlaylist();
    }
    gFixedStr<32> name;
    // Tracks count from 0 and music names from 1, so track 13 plays "music14". Before the first
    // reshuffle the slots hold 0, which is "music1".
    name.Format("music%d", g_playlist.tracks[g_playlist.index & 3] + 1);
    const int result = sndPlayMusic(name.c_str(), 3, 0); // cross-fade
    g_playlist.index = (g_playlist.index + 1) % kPlaylistSlots;
    return result;
}

void ReshufflePlaylist() {
    const bool first = g_playlist.first;
    if (first) {
        int all[kGeneralTracks];
        for (int i = 0; i < kGeneralTracks; ++i) {
            all[i] = i;
        }
        Random::ShuffleTrackList(all);
        std::copy(all, all + kPlaylistSlots, g_playlist.tracks);
        g_playlist.first = false;
    } else {
        // Later reshuffles keep part of the old list: n slots, one to four of them, get tracks
        // that were not in it.
        const int n = Random::get(kPlaylistSlots, 1) + 1;
        int fresh[kGeneralTracks];
        int count = 0;
        // At least 9 of the 13 general tracks are outside the four slots, so there are enough for
        // the largest n, 4.
        for (int track = 0; track < kGeneralTracks; ++track) {
            if (!InPlaylist(track)) {
                fresh[count++] = track;
            }
        }
        Random::Shuffle(fresh, count, 1);
        for (int i = 0; i < n && i < count; ++i) {
            g_playlist.tracks[i] = fresh[i];
        }
    }
    ChooseEpisodeTrack();
    // The new tracks sit in the first n slots, so the order is mixed once more; the first list
    // comes from a full shuffle and needs no second one.
    if (!first) {
        Random::Shuffle(g_playlist.tracks, kPlaylistSlots, 1);
    }
    g_playlist.index = 0;
}

void ChooseEpisodeTrack() {
    const int level = g_musicLevel;
    int track = -1;
    if (level >= 12 && level <= 22) {
        track = kEpisodeTrackEgypt;
    } else if (level >= 34 && level <= 44) {
        track = kEpisodeTrackAfrica;
    } else if (IsSpecialMusicLevel(level)) {
        track = kSpecialTrack;
    }
    if (track >= 0) {
        g_playlist.tracks[Random::get(kPlaylistSlots, 1)] = track;
    }
}

void InitGameSound() {
    sndInit(sysGetWindow());
    sndLoadScript(kSoundScript);
    sndLoadScript(kMusicScript);
    if (GetTestSwitch(Game_No_Sound) != 0) {
        sndSetCategoryVolume(0.0f, 0);
        sndSetCategoryVolume(0.0f, 1);
    } else {
        // A missing key reads as 0, which starts that category silent.
        sndSetCategoryVolume(iniGetFloat(kSoundScript, "main", "defaultSoundVolume", 0.0f), 0);
        sndSetCategoryVolume(iniGetFloat(kSoundScript, "main", "defaultMusicVolume", 0.0f), 1);
    }
}

void UnloadSoundScripts() {
    sndStopMusicNow();
    sndUnloadScript(kSoundScript);
    sndUnloadScript(kMusicScript);
    sndDone();
}

float GetSoundPan(int x) {
    // The middle, 512, gives 0. With a factor of 0.5, x = 768 gives 256 / 512 * 0.5 = 0.25;
    // without a factor in the script the pan stays 0 for any x.
    const float pan = (float(x) - 512.0f) / 512.0f * PanFactor();
    return std::clamp(pan, -1.0f, 1.0f);
}

sSound *PlaySoundAt(int x, const char *name, float volume) {
    if (name == nullptr || name[0] == '\0') {
        return nullptr;
    }
    if (x == kNoSoundPosition) {
        // The volume is unused on this path, unlike in PlaySoundHandleAt, which sets it with or
        // without a position.
        return sndPlay(name, 0);
    }
    return sndPlayEx(name, 0, volume, GetSoundPan(x), -1.0f);
}

void PlaySoundHandleAt(int x, sSound *sound, float volume) {
    if (sound == nullptr) {
        return;
    }
    if (x != kNoSoundPosition) {
        sndSetPan(sound, GetSoundPan(x));
    }
    sndSetVolume(sound, volume);
    sndPlaySound(sound, 0);
}

void InstallGameSoundCalls() {
    // A copy of the installed calls is changed and put back, so the other entries stay as they
    // were.
    sAnimEngineCalls calls = animEngineCalls();
    calls.playSoundAt = PlaySoundHandleAt;
    animSetEngineCalls(calls);
    FxManager::SetPlaySoundAt(PlayEffectSound);
    // The map objects' sounds, panned by their screen x.
    Map::SetPlayLevelSound(PlayEffectSound);
}

void sTimedSound::Play() {
    // Repeated calls do not prolong a playing sound: started at 0 ms and asked for again at 2000
    // ms, it is still due to stop at 3000 ms.
    if (sound == nullptr || sndIsPlaying(sound) != 0) {
        return;
    }
    sndPlaySound(sound, 1);
    timer.period = kTimedSoundMs;
    timer.Restart();
}

void sTimedSound::Update(int ms) {
    // The timer comes first in the condition, so its time advances even when the sound is null or
    // already silent.
    if (timer.Update(ms) && sound != nullptr && sndIsPlaying(sound) != 0) {
        sndStop(sound);
    }
}

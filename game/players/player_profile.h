#pragma once

#include <cstdint>

#include "engine/util/containers.h"
#include "engine/util/strings.h"

// One player's progress and settings, kept in "profile.ini": the chosen game
// mode and, for each of the four modes, the current and highest level, the
// started, won and gold flags, scores, times, achievement counters and the
// artefacts found; beside them the player-wide settings (volumes, sound and
// music switches, tips, cursor).
//
// In "profile.ini" a player named P (UTF-8) has the section [P] with the
// player-wide keys "P_music", "P_tips1", ... and one section [P_M] per mode M
// with the keys "P_M_level", "P_M_s1", ...

constexpr int kProfileLevelCount = 44;
constexpr int kProfileModeCount = 4;
constexpr int kAchievementCount = 29;
// Bounds of the numeric keys read back from "profile.ini".
constexpr int kProfileValueMax = 1048575;

// The 29 achievement counters of one game mode.
struct sAchievementCounters {
    int32_t values[kAchievementCount] = {};

    // The counter, or a shared zero for an index outside 0..28 (a write there
    // is lost).
    int32_t &operator[](int i);
    int32_t operator[](int i) const;
};

// An artefact or rune found: its id (a name hash) and the level it was found on.
struct sArtefactRecord {
    uint32_t id = 0;
    int32_t level = 0;
    bool operator==(const sArtefactRecord &other) const {
        return id == other.id && level == other.level;
    }
};

class cPlayerProfile {
public:
    cPlayerProfile();

    // ---- fields (read and written by the menus and the level flow) ----
    gHeapStr name; // UTF-8, whole; empty: an anonymous profile never read or written
    int mode = 1;  // 0 Hard, 1 Normal, 2 Easy, 3 NoTime, 4 none
    uint8_t isChooseMode = 0;
    int level[kProfileModeCount];
    int levelMax[kProfileModeCount];
    int lft[kProfileModeCount][kProfileLevelCount];    // level started
    int lw[kProfileModeCount][kProfileLevelCount];     // level won
    int s[kProfileModeCount][kProfileLevelCount + 1];  // score total after level n (entry n - 1)
    int sl[kProfileModeCount][kProfileLevelCount];     // score of level n
    uint8_t lp[kProfileModeCount][kProfileLevelCount]; // level played to gold
    int t[kProfileModeCount][kProfileLevelCount];      // playing time in seconds
    sAchievementCounters achiv[kProfileModeCount];
    gSmallArray<sArtefactRecord, 80> artefacts[kProfileModeCount];
    int tips[kProfileLevelCount]; // tip n (1..44) shown: entry n - 1
    float musicVolume = 1.0f;
    float soundVolume = 1.0f;
    uint8_t isMusic = 1;
    uint8_t isSound = 1;
    uint8_t tipsOn = 1;
    uint8_t cursor = 1;

    // Every value back to its default (the name stays).
    void Reset();
    // The name, UTF-8.
    void SetName(const char *utf8);

    // ---- settings ----
    // Volumes to the sound categories, the sound and music switches, the
    // cursor switch to the game cursor; with the test switch
    // Game_Open_All_Levels every mode's levelMax becomes 44.
    void ApplySettings();
    // Switching on while off first resets the volume (sound 1.0, music 0.7);
    // then the category volume and the stored volume become that volume (on)
    // or 0 (off).
    void SetSoundOn(bool on);
    void SetMusicOn(bool on);
    void SetSoundVolume(float volume);
    void SetMusicVolume(float volume);
    void SetCursor(uint8_t on);
    // The game-mode screen's choice (0..3): marks the mode as chosen (saving
    // the player-wide part), then on a change saves the whole profile, takes
    // the new mode and loads and saves that mode's part.
    void SetGameMode(int newMode);
    // Tip n (1..44) already shown; false outside.
    bool IsTipShown(int n) const;
    void SetTipShown(int n, bool shown);

    // ---- progress of the current mode (levels 1..44; outside: 0, writes lost) ----
    int GetLevel() const;
    int GetLevelMax() const;
    // level[mode] = n, levelMax[mode] = the larger of the two; with started
    // and n >= 1 the level is flagged as started.
    void SetLevel(int n, bool started);
    // Level 44 current, levelMax at least 44.
    void OpenLastLevel();
    void SetLevelWon(int n, bool won);
    void SetLevelScore(int n, int score);
    void SetLevelGold(int n, bool gold);
    void SetLevelTime(int n, int seconds);
    bool IsLevelWon(int n) const;
    bool IsLevelStarted(int n) const;
    bool IsLevelNotStarted(int n) const { return !IsLevelStarted(n); }
    bool IsLevelGold(int n) const;
    int GetLevelScore(int n) const;
    int GetLevelTime(int n) const;
    // The score total after level n (1..45), 0 outside.
    int GetScoreTotal(int n) const;
    // Sets the total after level n; every later total up to levelMax - 1
    // moves by the same difference.
    void SetScoreTotal(int n, int value);
    // All ten levels b - 10 .. b - 1 played to gold.
    bool IsBonusLevelOpen(int bonusLevel) const;

    // ---- artefacts of the current mode ----
    void AddArtefact(uint32_t id, int foundOnLevel);
    bool HasArtefact(uint32_t id) const;
    void RemoveArtefact(uint32_t id);
    int CountArtefactsOfLevel(int n) const;
    // All five of name + "_1" .. name + "_5" found.
    bool HasArtefactSet(const char *setName) const;
    int GetArtefactCount() const;
    const sArtefactRecord *GetArtefact(int i) const;

    // The achievement counters of the current mode (a shared scratch record
    // for mode 4).
    sAchievementCounters &GetAchievementCounters();
    const sAchievementCounters &GetAchievementCounters() const;

    // 1 for a mode of 0..3.
    bool HasValidMode() const { return mode >= 0 && mode < kProfileModeCount; }
};

// Parts of a profile for SaveProfile and ProfileLoad.
enum eProfilePart {
    kProfileAll = 0,
    kProfilePlayer = 1, // the player-wide keys (saving only)
    kProfileMode = 2,   // the current mode's keys
};

// Writes the part into "profile.ini" and saves it atomically. Nothing (true)
// for a profile without a name. Returns false when a write or the save failed
// (logged); the file on disk is then the old one, whole.
bool SaveProfile(cPlayerProfile *profile, int part);

// Reads the part (kProfileAll or kProfileMode) from "profile.ini": each value
// outside its range falls back to its default, a refused value is logged.
void ProfileLoad(cPlayerProfile *profile, int part);

// Makes the section of that name current; a section whose "version" is not 0
// is first kept in a copy of "profile.ini" beside it, then emptied. Writes
// "version" = 0 and saves. False for an empty prefix or a failed save.
bool CheckProfileVersion(const char *prefix);

// The calls into the game's cursor: the cursor switch of the profile. Null
// until the game sets it.
using tProfileCursorFn = void (*)(bool drawOwnCursor);
void SetProfileCursorHandler(tProfileCursorFn fn);

#pragma once

#include "engine/util/containers.h"
#include "engine/util/strings.h"
#include "game/players/player_profile.h"

// The players: at most 8 names, one of them current, kept in section
// "Players" of the user's game settings ("amount", "player1" .. "playerN",
// "current"); the current player's profile is owned here.

constexpr int kMaxPlayers = 8;
constexpr int kMaxPlayerNameLength = 8; // UTF-16 units

using tPlayerName = gFixedWStr<10>;

class cPlayerList {
public:
    cPlayerList() = default;
    ~cPlayerList();
    cPlayerList(const cPlayerList &) = delete;
    cPlayerList &operator=(const cPlayerList &) = delete;

    // The list of the run.
    static cPlayerList &Instance();

    int GetCount() const { return m_names.Count(); }
    // The name, or a shared empty name outside the list.
    const char16_t *GetName(int i) const;
    // -1 for none.
    int GetCurrent() const { return m_current; }

    // The first index whose name equals the given one (ASCII letters without
    // case, '/' equal to '\'); -1 for a null or empty name, one of 9 or more
    // units, or none found.
    int FindPlayer(const char16_t *name) const;
    // Appends the name; false (nothing done) for a name that breaks the name
    // rule (IsValidPlayerName), is already present, or when 8 players exist.
    // The list is not saved here.
    bool AddPlayer(const char16_t *name);
    // Saves the current profile, makes player i current (stored at once) and
    // loads and applies its profile.
    void SelectPlayer(int i);
    void SelectPlayerByName(const char16_t *name);
    // Removes the player with the sections of its profile; the current index
    // follows. Returns 0 when the list is now empty, else 1.
    int DeletePlayer(int i);
    // The current profile; a default one is created when none exists.
    cPlayerProfile *GetCurrentProfile();
    // Writes the list and, with a current player, the whole profile. False
    // when a write or save failed (logged).
    bool Save();
    // Reads the list (names that break the name rule or repeat one before
    // them are skipped and logged) and selects the stored current player.
    void Load();

    // Forgets names, selection and profile (the state at program start).
    void Clear();

private:
    gSmallArray<tPlayerName, 8> m_names;
    int m_current = -1;
    cPlayerProfile *m_profile = nullptr;

    void FreeProfile();
    void LoadCurrentProfile();
};

// The name rule: 1 to 8 UTF-16 units, no white space, '=' or ']' anywhere and
// no ';', '[' or '"' first (the name is a section name and key prefix of
// "profile.ini").
bool IsValidPlayerName(const char16_t *name);

// The names of a player's sections in "profile.ini": the player-wide one is
// the name itself, the mode sections are name + "_" + the mode's name.
void GetProfileModeSection(const char *playerUtf8, int mode, gHeapStr *out);

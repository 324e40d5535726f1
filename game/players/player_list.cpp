/*
 * Keeps the list of player names with one of them current, and moves that player's profile between
 * memory and the profile file. Load passes each stored name through AddPlayer, which applies the
 * name rule, and ends in SelectPlayer, which stores the choice and has LoadCurrentProfile read and
 * apply the profile. A name in UTF-8 is also the name of the player's section, so the name rule
 * protects the layout of that file. The current index and the owned profile object belong
 * together: code that moves the index must save or drop the old profile first.
 */
#include "game/players/player_list.h"

#include "engine/data/error_log.h"
#include "engine/data/ini_file.h"
#include "engine/data/settings.h"
#include "engine/util/memory.h"
#include "game/core/test_switches.h"

#include <string>

namespace {

const char kPlayersSection[] = "Players";
// Stored names read at most: the game writes 8, and a damaged count must not
// make the loading read keys for ever.
constexpr int kMaxStoredNames = 1000;
const tPlayerName gEmptyName;

bool IsSpace(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r';
}

// Small ASCII letters fold to capitals, so 'b' becomes 'B', and a backslash becomes '/'. Other
// characters, accented letters included, compare as they are.
char16_t FoldForCompare(char16_t c) {
    if (c >= u'a' && c <= u'z') {
        return char16_t(c - u'a' + u'A');
    }
    if (c == u'\\') {
        return u'/';
    }
    return c;
}

bool EqualNoCaseAscii(const char16_t *a, const char16_t *b) {
    for (;; ++a, ++b) {
        if (FoldForCompare(*a) != FoldForCompare(*b)) {
            return false;
        }
        // Zero folds to itself and nothing else folds to zero, so equality here means both texts
        // end together and neither is read past its end.
        if (*a == 0) {
            return true;
        }
    }
}

// True when the text ends with "_" and a mode name, ASCII letters without case:
// such a name is the mode section of the shorter name before it.
bool EndsWithModeSuffix(const char16_t *name, int length) {
    for (int m = 0; m < kGameModeCount; ++m) {
        const char *mode = GetGameModeName(m);
        const int n = int(std::char_traits<char>::length(mode));
        // With length 8 and a mode name of 3 characters, start is 4: the underscore must be at
        // index 4 and the mode name at 5 to 7. A start below 1 would leave no shorter name in
        // front of it.
        const int start = length - n - 1;
        if (start < 1 || name[start] != u'_') {
            continue;
        }
        bool same = true;
        for (int k = 0; k < n && same; ++k) {
            same = FoldForCompare(name[start + 1 + k]) == FoldForCompare(char16_t(mode[k]));
        }
        if (same) {
            return true;
        }
    }
    return false;
}

std::string ToUtf8(const char16_t *text) {
    char *utf8 = strWideToUtf8Alloc(text);
    std::string out = utf8;
    memFree(utf8);
    return out;
}

std::string PlayerKey(int n) {
    return "player" + std::to_string(n);
}

// The stored name under "player" + n, converted; empty when it does not read
// back as the same UTF-8 or is longer than a name may be.
bool ReadStoredName(int n, tPlayerName *out, std::string *utf8) {
    char buffer[kIniReadBufferSize];
    iniGetSettingString(kPlayersSection, PlayerKey(n).c_str(), buffer, sizeof(buffer), "");
    *utf8 = buffer;
    out->Clear();
    const int units = strUtf8ToWideLength(buffer, -1);
    if (units < 1 || units > kMaxPlayerNameLength) {
        return false;
    }
    out->length = strUtf8ToWide(buffer, out->text, tPlayerName::Capacity());
    // Bytes that the conversion changes or drops make the texts differ. Such a name is refused
    // because it would no longer lead to the section it was stored under.
    return ToUtf8(out->text) == *utf8;
}

} // namespace

bool IsValidPlayerName(const char16_t *name) {
    const int length = strLenW(name);
    if (length < 1 || length > kMaxPlayerNameLength) {
        return false;
    }
    if (name[0] == u';' || name[0] == u'[' || name[0] == u'"') {
        return false;
    }
    for (int i = 0; i < length; ++i) {
        const char16_t c = name[i];
        if (IsSpace(c) || c == u'=' || c == u']') {
            return false;
        }
        // Only whole surrogate pairs convert to UTF-8 and back.
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 >= length || name[i + 1] < 0xDC00 || name[i + 1] > 0xDFFF) {
                return false;
            }
            // Steps over the low half of the pair, which the branch below would otherwise refuse
            // as a lone one.
            ++i;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            return false;
        }
    }
    return !EndsWithModeSuffix(name, length);
}

void GetProfileModeSection(const char *playerUtf8, int mode, gHeapStr *out) {
    out->Assign(playerUtf8);
    out->Append("_");
    out->Append(GetGameModeName(mode));
}

// ---------------------------------------------------------------------------
// cPlayerList
// ---------------------------------------------------------------------------

cPlayerList::~cPlayerList() {
    // Nothing is saved here: changes made since the last save are lost unless Save ran before.
    FreeProfile();
}

cPlayerList &cPlayerList::Instance() {
    static cPlayerList list;
    return list;
}

// The pointer leads into the list entry, so use it before the list changes.
const char16_t *cPlayerList::GetName(int i) const {
    if (i < 0 || i >= m_names.Count()) {
        return gEmptyName.c_str();
    }
    return m_names[i].c_str();
}

int cPlayerList::FindPlayer(const char16_t *name) const {
    const int length = strLenW(name);
    if (length < 1 || length > kMaxPlayerNameLength) {
        return -1;
    }
    for (int i = 0; i < m_names.Count(); ++i) {
        if (EqualNoCaseAscii(m_names[i].c_str(), name)) {
            return i;
        }
    }
    return -1;
}

bool cPlayerList::AddPlayer(const char16_t *name) {
    if (!IsValidPlayerName(name) || m_names.Count() >= kMaxPlayers || FindPlayer(name) >= 0) {
        return false;
    }
    tPlayerName entry;
    entry.Append(name);
    m_names.PushBack(entry);
    return true;
}

void cPlayerList::SelectPlayer(int i) {
    if (i < 0 || i >= m_names.Count()) {
        return;
    }
    // Must run before the index and the profile object change. Selecting the same player again
    // also comes through here, so the reload below reads back what was just saved.
    if (m_current != -1 && m_profile != nullptr) {
        SaveProfile(m_profile, kProfileAll);
    }
    if (i != m_current) {
        FreeProfile();
    }
    m_current = i;
    if (iniSetGameInt(kPlayersSection, "current", i, 1) == 0) {
        errLog("The current player was not saved\n");
    }
    LoadCurrentProfile();
}

void cPlayerList::SelectPlayerByName(const char16_t *name) {
    const int i = FindPlayer(name);
    if (i >= 0) {
        SelectPlayer(i);
    }
}

int cPlayerList::DeletePlayer(int i) {
    if (i < 0 || i >= m_names.Count()) {
        return m_current >= 0 ? 1 : 0;
    }
    // The profile that stays current is read again below: keep what it holds.
    if (i != m_current && m_profile != nullptr) {
        SaveProfile(m_profile, kProfileAll);
    }
    // Taken before RemoveAt, since the section names and the log text still need it.
    const std::string name = ToUtf8(m_names[i].c_str());
    bool saved = iniDeleteProfile(name.c_str()) != 0;
    for (int m = 0; m < kGameModeCount; ++m) {
        gHeapStr section;
        GetProfileModeSection(name.c_str(), m, &section);
        // The delete call stands left of && so that it still runs after an earlier failure.
        saved = iniDeleteProfile(section.c_str()) != 0 && saved;
    }
    if (!saved) {
        errLog("The sections of player %s were not all removed from the profile file\n",
               name.c_str());
    }
    m_names.RemoveAt(i);
    // With player 3 current, deleting 1 gives 2, the same player at its new place. Deleting the
    // current player 2 selects 1; deleting current player 0 keeps 0, where the next name now
    // stands.
    if (m_current >= 1 && m_current >= i) {
        m_current -= 1;
    }
    // Dropped without saving: if the deleted player was the current one, a save would write its
    // sections back.
    FreeProfile();
    if (m_names.Empty()) {
        m_current = -1;
        return 0;
    }
    LoadCurrentProfile();
    return 1;
}

// A profile created here has no name until LoadCurrentProfile sets one, and SaveProfile skips a
// nameless profile. The list keeps ownership, so callers must not delete it or hold it across a
// change of player.
cPlayerProfile *cPlayerList::GetCurrentProfile() {
    if (m_profile == nullptr) {
        m_profile = new cPlayerProfile();
    }
    return m_profile;
}

bool cPlayerList::Save() {
    // Names stored above this count by an earlier, longer list may stay in the file; Load stops at
    // "amount" and does not read them.
    bool ok = iniSetGameInt(kPlayersSection, "amount", m_names.Count(), 0) != 0;
    for (int i = 0; i < m_names.Count(); ++i) {
        const std::string name = ToUtf8(m_names[i].c_str());
        ok =
            iniSetGameString(kPlayersSection, PlayerKey(i + 1).c_str(), name.c_str(), 0) != 0 && ok;
    }
    ok = iniSetGameInt(kPlayersSection, "current", m_current, 0) != 0 && ok;
    // One atomic save of the whole list.
    if (iniSave(settingsGetProfgameIniPath()) == 0) {
        errLog("The players list was not saved\n");
        ok = false;
    }
    if (m_current != -1 && m_profile != nullptr) {
        ok = SaveProfile(m_profile, kProfileAll) && ok;
    }
    return ok;
}

void cPlayerList::Load() {
    int amount = 0;
    iniGetSettingInt(kPlayersSection, "amount", &amount, 0);
    for (int n = 1; n <= amount; ++n) {
        // With 12 stored names and 8 accepted, the loop stops at n = 9 and logs 12 - 9 + 1 = 4
        // names skipped.
        if (m_names.Count() >= kMaxPlayers || n > kMaxStoredNames) {
            errLog("Players list: %d further stored names skipped\n", amount - n + 1);
            break;
        }
        tPlayerName name;
        std::string utf8;
        if (!ReadStoredName(n, &name, &utf8)) {
            errLog("Players list: stored name %s=%.64s skipped, not a valid name\n",
                   PlayerKey(n).c_str(), utf8.c_str());
            continue;
        }
        if (!AddPlayer(name.c_str())) {
            errLog("Players list: stored name %s=%.64s skipped, not a valid name or a repeat\n",
                   PlayerKey(n).c_str(), utf8.c_str());
        }
    }
    int current = 0;
    iniGetSettingInt(kPlayersSection, "current", &current, 0);
    if (amount < 1 || current == -1) {
        return;
    }
    if (current < 0 || current >= amount) {
        errLog("Players list: current player %d outside the list\n", current);
        return;
    }
    tPlayerName name;
    std::string utf8;
    // "current" counts stored entries from 0, skipped ones included, so it is resolved by name. If
    // player1 was refused and current is 1, player2 is read and found at index 0.
    if (!ReadStoredName(current + 1, &name, &utf8)) {
        return;
    }
    const int i = FindPlayer(name.c_str());
    if (i >= 0) {
        SelectPlayer(i);
    }
}

void cPlayerList::Clear() {
    FreeProfile();
    m_names.Clear();
    m_current = -1;
}

void cPlayerList::FreeProfile() {
    delete m_profile;
    m_profile = nullptr;
}

void cPlayerList::LoadCurrentProfile() {
    cPlayerProfile *profile = GetCurrentProfile();
    // The name comes first because ProfileLoad takes its sections from it and does nothing when it
    // is empty. The settings are applied last, from the loaded values.
    profile->SetName(ToUtf8(GetName(m_current)).c_str());
    ProfileLoad(profile, kProfileAll);
    profile->ApplySettings();
}

/*
 * Holds the test switches in one array of 16-bit values and turns modes, episodes and levels into
 * names, captions and paths. LoadTestSwitches walks the key table and stores through
 * SetTestSwitch; the level switch goes through ReadTestLevel, which checks the number first. The
 * captions look up a translation and copy it into static buffers with CopyWide. Index checks guard
 * the tables, so a bad index gives a neutral result instead of a read outside the array.
 */
#include "game/core/test_switches.h"

#include <cstdio>
#include <cstring>

#include "engine/data/bounded_ini.h"
#include "engine/data/data_limits.h"
#include "engine/data/error_log.h"
#include "engine/data/ini_file.h"

namespace {

// The position in this table is the switch index, so the order must match eTestSwitch. A key
// inserted in the middle would shift the ones after it onto the wrong switches.
const char *const kSwitchKeys[kTestSwitchCount] = {
    "Game_No_Binary_Load",
    "Game_Visible_Playback",
    "Game_Map_Test_Path_Find",
    "Game_Dump_Memory_Statistics",
    "Game_Hide_Interface",
    "Game_Thunder",
    "Game_Dump_Map_Statistics",
    "Game_Map_Show_Object_Bound",
    "Game_Map_Show_Artefact_Always",
    "Game_Map_Ignore_Path_Find",
    "Game_Map_Menu",
    "Game_Map_Plant_Test",
    "Game_Map_Show_Bonus_Place",
    "Game_No_Time",
    "Game_No_Sound",
    "Game_Dump_Animations",
    "Game_Playback_Time",
    "Game_Map_Show_Path",
    "Game_Map_Show_Object_Id",
    "Game_Playback",
    "Game_Test_Level",
    "Game_Map_Show_Artefact_Place",
    "Game_Map_Show_Artefact_At_Once",
    "Game_Map_Show_Snow_Drifts",
    "Game_Write_Statistics",
    "Game_Map_Show_Object_Fog_Area",
    "Game_Map_Show_Rain_Drop_Area",
    "Game_Map_Object_Id",
    "Game_Map_Show_Path_Find_Grid",
    "Game_Map_Show_Bonus_Score_Place",
    "Game_Sledge_Test",
    "Game_Edit_Wnd",
    "Game_Profile",
    "Game_Meteor",
    "Game_Many_Resources",
    "Game_Save",
    "Game_Log_On_Playback",
    "Game_Chit",
    "Game_Delay_Load_Animations",
    "Came_Map_Ignore_Path_Obstacles",
    "Game_No_Save",
    "Game_Rain",
    "Game_Open_All_Levels",
    "Game_No_Menu",
    "Game_Map_Show_Path_Cache",
    "Game_Map_Hide_Fog",
    "Game_Map_Show_Object_Support_Point",
    "Game_Show_Fps",
    "Game_Tips_Always",
};

// Indexed by mode number, and also used to build the translation keys, so renaming an entry
// changes both the accepted text and the caption lookup.
const char *const kModeNames[kGameModeCount] = {"Hard", "Normal", "Easy", "NoTime"};
const char *const kEpisodeNames[4] = {"Africa", "Egypt", "Vikings", "China"};

int16_t g_switches[kTestSwitchCount] = {};

char ToLowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

bool EqualsIgnoringAsciiCase(const char *a, const char *b) {
    for (; *a != '\0' && *b != '\0'; a++, b++) {
        if (ToLowerAscii(*a) != ToLowerAscii(*b)) {
            return false;
        }
    }
    // The loop ends when either text runs out; the two are equal only if both ended together, so
    // "Hard" does not match "Hardy".
    return *a == *b;
}

} // namespace

const char *GetTestSwitchKey(int index) {
    // The cast turns a negative index into a very large one, so a single comparison rejects both
    // ends of the range.
    if (unsigned(index) >= unsigned(kTestSwitchCount)) {
        return nullptr;
    }
    return kSwitchKeys[index];
}

int GetTestSwitch(int index) {
    if (unsigned(index) >= unsigned(kTestSwitchCount)) {
        return 0;
    }
    return g_switches[index];
}

void SetTestSwitch(int index, int value) {
    if (unsigned(index) >= unsigned(kTestSwitchCount)) {
        return;
    }
    // Only the low 16 bits survive and they are read back as signed: 65537 is stored as 1, and
    // 40000 comes back as -25536.
    g_switches[index] = int16_t(uint16_t(uint32_t(value) & 0xffffu));
}

void ClearTestSwitches() {
    for (int16_t &s : g_switches) {
        s = 0;
    }
}

int GameModeFromName(const char *name) {
    if (name == nullptr) {
        return kGameModeUnknown;
    }
    for (int i = 0; i < kGameModeCount; i++) {
        if (EqualsIgnoringAsciiCase(name, kModeNames[i])) {
            return i;
        }
    }
    return kGameModeUnknown;
}

const char *GetGameModeName(int mode) {
    if (unsigned(mode) >= unsigned(kGameModeCount)) {
        return "";
    }
    return kModeNames[mode];
}

const char *GetEpisodeName(int episode) {
    if (unsigned(episode) >= 4u) {
        return "";
    }
    return kEpisodeNames[episode];
}

const char *GetLevelStatisticsPath(int level) {
    static char s_path[100];
    // Test levels (above 99) live in the test maps' folder, as their maps do.
    snprintf(s_path, sizeof(s_path), "%s%d/statistics.ini",
             level > 99 ? "dataTest/maps/" : "data/maps/", level);
    return s_path;
}

namespace {

const char *const kTranslationFile = "data/translation.ini";
constexpr int kCaptionSize = 100;

// Copies a wide text into a fixed buffer, cut to fit and terminated.
int CopyWide(char16_t *dst, int room, int at, const char16_t *src) {
    // Writing starts at index at and the new end index is returned, so a caller can append more
    // text after it. A null source still terminates the buffer.
    if (src == nullptr) {
        dst[at] = u'\0';
        return at;
    }
    // One place is held back for the terminator, so at stays at or below room - 1.
    while (at < room - 1 && *src != u'\0') {
        dst[at++] = *src++;
    }
    dst[at] = u'\0';
    return at;
}

// The level to open: a whole decimal number that names a campaign or a test
// level, or 0 for none. Anything else opens no level and is logged.
int ReadTestLevel(const char *file) {
    const char *key = kSwitchKeys[Game_Test_Level];
    const char *text = iniGetString(file, "main", key, nullptr);
    if (text == nullptr || text[std::strspn(text, " \t")] == 0) {
        return 0; // missing or empty: no level, as an empty value reads 0
    }
    long long n = 0;
    const bool number = iniParseIntStrict(text, &n);
    // A written 0 is accepted here and means no level, without the log line that other unplayable
    // numbers cause.
    if (number && (n == 0 || IsPlayableLevelNumber(n))) {
        return int(n);
    }
    errLog("Data: \"%s\" [main] \"%s\" = \"%s\" %s (levels %d..%d and test levels %d..%d); "
           "no level is opened\n",
           file, key, text, number ? "names no level" : "is not a whole number",
           kCampaignLevelFirst, kCampaignLevelLast, kTestLevelFirst, kTestLevelLast);
    return 0;
}

} // namespace

int LoadTestSwitches(const char *iniFile) {
    // An empty path falls back to the default file just as null does.
    const char *file = (iniFile != nullptr && iniFile[0] != '\0') ? iniFile : "data/test.ini";
    int last = 0;
    for (int i = 0; i < kTestSwitchCount; i++) {
        last =
            i == Game_Test_Level ? ReadTestLevel(file) : iniGetInt(file, "main", kSwitchKeys[i], 0);
        // The array gets the truncated value while last keeps the full one, so the function
        // returns the untruncated number read for the final key, Game_Tips_Always.
        SetTestSwitch(i, last);
    }
    return last;
}

const char16_t *GetGameModeCaption(int mode) {
    // The translation whole: only the key has a 100-character buffer. The ini
    // layer's wide values are never longer than this.
    static char16_t s_caption[kIniMaxWideValue + 1];
    s_caption[0] = u'\0';
    if (unsigned(mode) >= unsigned(kGameModeCount)) {
        return s_caption;
    }
    char key[kCaptionSize];
    // Mode 0 looks up "#GAMEMODE_Hard".
    snprintf(key, sizeof(key), "#GAMEMODE_%s", kModeNames[mode]);
    CopyWide(s_caption, kIniMaxWideValue + 1, 0, iniTranslate(kTranslationFile, key));
    return s_caption;
}

const char16_t *GetLevelCaption(int level) {
    static char16_t s_caption[kCaptionSize];
    s_caption[0] = u'\0';
    // Every eleventh level is a bonus level and shows no number; 0 also takes this branch.
    if (level % 11 == 0) {
        CopyWide(s_caption, kCaptionSize, 0, iniTranslate(kTranslationFile, "#BONUS_LEVEL"));
        return s_caption;
    }
    int at = CopyWide(s_caption, kCaptionSize, 0, iniTranslate(kTranslationFile, "#LEVEL"));
    char number[24];
    // Subtracting the bonus levels passed keeps the shown numbers unbroken: level 10 shows 10,
    // level 11 is a bonus, and level 12 shows 12 - 1 = 11.
    snprintf(number, sizeof(number), " %d", level - level / 11);
    // The digits are plain ASCII, so widening each char gives the right UTF-16 unit. The bound
    // leaves room for the terminator after a long translation.
    for (const char *p = number; *p != '\0' && at < kCaptionSize - 1; p++) {
        s_caption[at++] = char16_t(*p);
    }
    s_caption[at] = u'\0';
    return s_caption;
}

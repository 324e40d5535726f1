/*
 * Serves typed reads and writes of ini settings by picking a file and a section, then handing the
 * work to the ini and file layers. Layered reads go from the shipped file through the platform
 * sections to the user's file; game writes go to that last file, so they win the next read. The
 * per-player calls share one piece of state, the current profile name, which doubles as their
 * section name, so iniSetCurrentProfile has to come before them. Resetting the paths also forgets
 * that name.
 */
#include "engine/data/settings.h"

#include "engine/data/error_log.h"
#include "engine/data/files.h"
#include "engine/data/ini_file.h"
#include "engine/util/strings.h"

#include <cstring>
#include <string>

namespace {

// Platform sections that override "game.ini" sections, looked up in order.
const char *const kPlatformSuffixes[] = {"win", nullptr};

// Counts the whole built name: prefix, underscore and key.
constexpr size_t kMaxProfileKey = 255;
// Characters without the terminator, hence the + 1 where a buffer size is compared with it.
constexpr int kMaxSettingString = 65534;

// Empty means no current profile. Pointers handed out by ProfileSection and iniGetCurrentProfile
// point into this string, so they don't outlive a change of it.
std::string gCurrentProfile;

// The file layer computes the paths at start-up; a caller that comes first
// (a tool, a test) gets them computed here.
void EnsurePaths() {
    // An empty "profile.ini" path stands for the whole set not being computed yet;
    // settingsPathsReady uses the same test.
    if (fileGetProfileIniPath()[0] == 0) {
        fileInitPaths();
    }
}

// Cuts text to fit and always terminates a usable buffer: "hello" with size 4 stores "hel" and
// returns 3. Null text counts as empty; a null buffer or a size below 1 writes nothing.
int CopyOut(char *buffer, int size, const char *text) {
    if (!buffer || size <= 0) {
        return 0;
    }
    const size_t room = static_cast<size_t>(size) - 1;
    size_t n = text ? strlen(text) : 0;
    if (n > room) {
        n = room;
    }
    if (n > 0) {
        memcpy(buffer, text, n);
    }
    buffer[n] = 0;
    return static_cast<int>(n);
}

// The per-player key, or false (logged) when it does not fit.
bool ProfileKey(const char *prefix, const char *key, std::string *out) {
    *out = prefix ? prefix : "";
    *out += '_';
    if (key) {
        *out += key;
    }
    if (out->size() > kMaxProfileKey) {
        errLog("Profile key refused, longer than %d chars (%.64s...)\n",
               static_cast<int>(kMaxProfileKey), out->c_str());
        return false;
    }
    return true;
}

bool HasProfile() {
    return !gCurrentProfile.empty();
}

const char *ProfileSection() {
    return gCurrentProfile.c_str();
}

} // namespace

// ---------------------------------------------------------------------------
// Paths
// ---------------------------------------------------------------------------

const char *settingsGetGameIniPath() {
    return fileGetGameIniPath();
}
const char *settingsGetProfileDir() {
    EnsurePaths();
    // One buffer shared by all callers: the next call overwrites the text an earlier one returned.
    static char dir[4096];
    fileGetProfileDir(dir, sizeof(dir));
    return dir;
}
const char *settingsGetProfgameIniPath() {
    EnsurePaths();
    return fileGetProfGameIniPath();
}
const char *settingsGetProfileIniPath() {
    EnsurePaths();
    return fileGetProfileIniPath();
}
const char *settingsGetScoresIniPath() {
    EnsurePaths();
    return fileGetScoresIniPath();
}
// Only looks, without EnsurePaths, since computing the paths here would make the answer
// meaningless.
int settingsPathsReady() {
    return fileGetProfileIniPath()[0] != 0 ? 1 : 0;
}
void settingsResetPaths() {
    fileResetPaths();
    // The name is a section of the old "profile.ini", so it must be chosen again once the paths
    // may have changed.
    gCurrentProfile.clear();
}

// ---------------------------------------------------------------------------
// Layered settings
// ---------------------------------------------------------------------------

int iniGetSettingInt(const char *section, const char *key, int *out, int defaultValue) {
    const char *game = settingsGetGameIniPath();
    int value = iniGetInt(game, section, key, defaultValue);
    for (int i = 0; kPlatformSuffixes[i]; ++i) {
        // A null section has to become "" first, because a std::string can't be built from a null
        // pointer.
        const std::string platform =
            std::string(section ? section : "") + "_" + kPlatformSuffixes[i];
        value = iniGetInt(game, platform.c_str(), key, value);
    }
    value = iniGetInt(settingsGetProfgameIniPath(), section, key, value);
    if (out) {
        *out = value;
    }
    return value;
}

int iniGetSettingBool(const char *section, const char *key, bool *out, bool defaultValue) {
    int value = 0;
    // Goes through the int layers, so any non-zero number in the winning layer counts as true.
    iniGetSettingInt(section, key, &value, defaultValue ? 1 : 0);
    if (out) {
        *out = value != 0;
    }
    return value != 0 ? 1 : 0;
}

int iniGetSettingString(const char *section, const char *key, char *buffer, int size,
                        const char *defaultValue) {
    const char *game = settingsGetGameIniPath();
    // Copied at each layer: a later read may reuse the buffer of an earlier one.
    std::string value = defaultValue ? defaultValue : "";
    // The null default tells a missing key from a found one. Any non-null result replaces the
    // value, even an empty string, so a later layer can blank an earlier text.
    const char *v = iniGetString(game, section, key, nullptr);
    if (v) {
        value = v;
    }
    for (int i = 0; kPlatformSuffixes[i]; ++i) {
        const std::string platform =
            std::string(section ? section : "") + "_" + kPlatformSuffixes[i];
        v = iniGetString(game, platform.c_str(), key, nullptr);
        if (v) {
            value = v;
        }
    }
    v = iniGetString(settingsGetProfgameIniPath(), section, key, nullptr);
    if (v) {
        value = v;
    }
    // Limits the copy even when the caller's buffer is larger; the extra unit is for the
    // terminator.
    if (size > kMaxSettingString + 1) {
        size = kMaxSettingString + 1;
    }
    return CopyOut(buffer, size, value.c_str());
}

int iniSetGameInt(const char *section, const char *key, int value, int save) {
    return iniSetInt(settingsGetProfgameIniPath(), section, key, value, save);
}

int iniSetGameString(const char *section, const char *key, const char *text, int save) {
    return iniSetString(settingsGetProfgameIniPath(), section, key, text, save);
}

// ---------------------------------------------------------------------------
// Per-player store
// ---------------------------------------------------------------------------

int iniGetProfileInt(const char *prefix, const char *key, int *out, int min, int max,
                     int defaultValue) {
    std::string name;
    // HasProfile is tested first, so a call without a profile logs nothing. A refused key still
    // returns 1 while a profile is set, so the result alone doesn't prove that *out was written.
    if (!HasProfile() || !ProfileKey(prefix, key, &name)) {
        return HasProfile() ? 1 : 0;
    }
    // With "" as default, a missing key and an empty value look alike, and both end in
    // defaultValue.
    const char *v = iniGetString(settingsGetProfileIniPath(), ProfileSection(), name.c_str(), "");
    int value = defaultValue;
    if (v && *v) {
        const int parsed = iniParseInt(v);
        // An out-of-range number is dropped, not clamped: a stored 12 with range 0 to 10 and
        // default 5 yields 5. The default itself isn't checked against the range.
        if (parsed >= min && parsed <= max) {
            value = parsed;
        }
    }
    if (out) {
        *out = value;
    }
    return 1;
}

int iniGetProfileFloat(const char *prefix, const char *key, float *out, float min, float max,
                       float defaultValue) {
    std::string name;
    if (!HasProfile() || !ProfileKey(prefix, key, &name)) {
        return HasProfile() ? 1 : 0;
    }
    const char *v = iniGetString(settingsGetProfileIniPath(), ProfileSection(), name.c_str(), "");
    float value = defaultValue;
    if (v && *v) {
        const float parsed = iniParseFloat(v);
        // A NaN fails both comparisons, so it gives the default too.
        if (parsed >= min && parsed <= max) {
            value = parsed;
        }
    }
    if (out) {
        *out = value;
    }
    return 1;
}

int iniGetProfileString(const char *prefix, const char *key, char *buffer, int size) {
    std::string name;
    if (!HasProfile() || !ProfileKey(prefix, key, &name)) {
        // The buffer stays untouched here, unlike for a missing key, which also returns 0 but
        // stores an empty string.
        return 0;
    }
    const char *v = iniGetString(settingsGetProfileIniPath(), ProfileSection(), name.c_str(), "");
    return CopyOut(buffer, size, v);
}

int iniSetProfileInt(const char *prefix, const char *key, int value, int save) {
    std::string name;
    if (!HasProfile() || !ProfileKey(prefix, key, &name)) {
        return 0;
    }
    return iniSetInt(settingsGetProfileIniPath(), ProfileSection(), name.c_str(), value, save);
}

int iniSetProfileFloat(const char *prefix, const char *key, float value, int save) {
    std::string name;
    if (!HasProfile() || !ProfileKey(prefix, key, &name)) {
        return 0;
    }
    return iniSetFloat(settingsGetProfileIniPath(), ProfileSection(), name.c_str(), value, save);
}

int iniSetProfileString(const char *prefix, const char *key, const char *text, int save) {
    std::string name;
    if (!HasProfile() || !ProfileKey(prefix, key, &name)) {
        return 0;
    }
    return iniSetString(settingsGetProfileIniPath(), ProfileSection(), name.c_str(), text, save);
}

// Writes out what earlier iniSetProfile calls changed with save set to 0.
int iniSaveProfile() {
    return iniSave(settingsGetProfileIniPath());
}

int iniSetCurrentProfile(const char *name) {
    if (!name || !*name) {
        return 0;
    }
    // The whole name is checked before anything is assigned, so a refused name leaves the former
    // profile current.
    for (const char *p = name; *p; ++p) {
        const char c = *p;
        if (c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == '=' ||
            c == ']') {
            errLog("Profile name refused, it holds white space, '=' or ']' (%s)\n", name);
            return 0;
        }
    }
    // Must precede the write below, which takes its section from gCurrentProfile; the other way
    // round, the name would land in the former player's section.
    gCurrentProfile = name;
    return iniSetProfileString("main", "name", name, 1);
}

const char *iniGetCurrentProfile() {
    return gCurrentProfile.c_str();
}

int iniDeleteProfile(const char *name) {
    if (!name || !*name) {
        return 0;
    }
    const int saved = iniDeleteSection(settingsGetProfileIniPath(), name);
    // Ignores case, so deleting "ANNA" also forgets a current "Anna". This happens even if the
    // save failed, and the comparison comes before the clear because name may point into
    // gCurrentProfile.
    if (HasProfile() && strCmpNoCase(gCurrentProfile.c_str(), name) == 0) {
        gCurrentProfile.clear();
    }
    return saved;
}

// ---------------------------------------------------------------------------
// Scores
// ---------------------------------------------------------------------------

int iniSetScoreStringW(const char *section, const char *key, const char16_t *text, int save) {
    return iniSetStringW(settingsGetScoresIniPath(), section, key, text, save);
}

int iniSetScoreInt(const char *section, const char *key, int value, int save) {
    return iniSetInt(settingsGetScoresIniPath(), section, key, value, save);
}

int iniGetScoreStringW(const char *section, const char *key, char16_t *buffer, int size,
                       const char16_t *defaultValue) {
    // Checked before the read, since the null branch below writes buffer[0]. The size counts
    // char16_t units, not bytes.
    if (!buffer || size <= 0) {
        return 0;
    }
    const char16_t *v = iniGetStringW(settingsGetScoresIniPath(), section, key, defaultValue);
    // Reached when there is neither a value nor a default; the caller still gets a terminated,
    // empty string.
    if (!v) {
        buffer[0] = 0;
        return 0;
    }
    return strCopyW(buffer, static_cast<size_t>(size), v);
}

int iniGetScoreInt(const char *section, const char *key, int *out, int defaultValue) {
    const int value = iniGetInt(settingsGetScoresIniPath(), section, key, defaultValue);
    if (out) {
        *out = value;
    }
    return value;
}

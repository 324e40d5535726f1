/*
 * Holds one player's settings and per-mode progress in memory, and stores them in the profile file
 * as a player-wide section plus one section for each mode used. SaveProfile and ProfileLoad both
 * pass through UseProfileSection, which makes a section current and empties one of another
 * version, before the Write and Read helpers handle the keys. The progress methods work on the
 * mode held in the profile; with a mode outside the tables they read zeros and write nowhere that
 * lasts. Changing the mode therefore goes through SetGameMode, which saves the old mode before it
 * loads the new one. ApplySettings passes loaded settings on to the sound engine and the cursor
 * handler.
 */
#include "game/players/player_profile.h"

#include "engine/data/error_log.h"
#include "engine/data/files.h"
#include "engine/data/ini_file.h"
#include "engine/data/settings.h"
#include "engine/sound/sound.h"
#include "game/core/name_hash.h"
#include "game/core/profiler.h"
#include "game/core/test_switches.h"
#include "game/players/player_list.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr int kSoundCategoryEffects = 0;
constexpr int kSoundCategoryMusic = 1;
constexpr float kDefaultMusicVolume = 0.7f;
constexpr float kDefaultSoundVolume = 1.0f;
// A stored artefact count above this is refused: no game holds as many, and
// each entry costs two key look-ups.
constexpr int kMaxStoredArtefacts = 4096;

// Where reads outside the profile's arrays land and writes are lost.
int32_t gScratchCounter = 0;
sAchievementCounters gScratchCounters;
const gSmallArray<sArtefactRecord, 80> gNoArtefacts;

// Null until SetProfileCursorHandler is called; both places that call it test for that.
tProfileCursorFn gCursorHandler = nullptr;

// Index of level n (1..count) or -1.
int LevelIndex(int n, int count = kProfileLevelCount) {
    return (n >= 1 && n <= count) ? n - 1 : -1;
}

// The entry of level n (1..N) of a per-mode table, or null outside the table
// and for a mode other than 0..3.
template <typename T, int N> T *Entry(T (&table)[kProfileModeCount][N], int mode, int n) {
    // N comes from the table itself, so the score totals, which have one entry more than the other
    // tables, accept a level one higher. Level 1 is entry 0.
    if (mode < 0 || mode >= kProfileModeCount || LevelIndex(n, N) < 0) {
        return nullptr;
    }
    return &table[mode][n - 1];
}

template <typename T, int N> bool Flag(const T (&table)[kProfileModeCount][N], int mode, int n) {
    const T *e = Entry(table, mode, n);
    return e != nullptr && *e != 0;
}

// A result of 0 means either a stored zero or a level or mode outside the table; callers cannot
// tell them apart.
template <typename T, int N> int Value(const T (&table)[kProfileModeCount][N], int mode, int n) {
    const T *e = Entry(table, mode, n);
    return e != nullptr ? int(*e) : 0;
}

// ---- reading one value of the current profile section ----

// The stored text of a key ("" when missing).
std::string ReadText(const char *prefix, const char *key) {
    char buffer[kIniReadBufferSize];
    // Keeps the result an empty text if the read leaves the buffer untouched.
    buffer[0] = 0;
    iniGetProfileString(prefix, key, buffer, sizeof(buffer));
    return buffer;
}

// The key's value within [min, max]; the default when it is missing, and when
// it is out of range (logged as refused).
template <typename T, typename Parse>
T ReadValue(const char *prefix, const char *key, T min, T max, T defaultValue, Parse parse) {
    const std::string text = ReadText(prefix, key);
    if (text.empty()) {
        return defaultValue;
    }
    const T value = parse(text.c_str());
    // Written as a negated test so that a float that is not a number, for which both comparisons
    // are false, is refused too. Values are not clamped: a music volume of 1.5 gives the default
    // 0.7, not 1.0.
    if (!(value >= min && value <= max)) {
        errLog("Profile value refused: %s_%s = %.32s, outside %s..%s\n", prefix, key, text.c_str(),
               std::to_string(min).c_str(), std::to_string(max).c_str());
        return defaultValue;
    }
    return value;
}

int ReadInt(const char *prefix, const char *key, int min, int max, int defaultValue) {
    return ReadValue(prefix, key, min, max, defaultValue, iniParseInt);
}

float ReadFloat(const char *prefix, const char *key, float min, float max, float defaultValue) {
    return ReadValue(prefix, key, min, max, defaultValue, iniParseFloat);
}

std::string NumberedKey(const char *base, int n) {
    return std::string(base) + std::to_string(n);
}

// A 44-character text of '1' and '0': characters up to the first missing one
// set or clear the flags; the rest stay as they are.
template <typename T> void ReadFlags(const char *prefix, const char *key, T *flags) {
    const std::string text = ReadText(prefix, key);
    // A stored "101" sets the first flag, clears the second, sets the third and leaves the others
    // alone. A character other than '1' clears its flag.
    for (int i = 0; i < kProfileLevelCount && i < int(text.size()); ++i) {
        flags[i] = text[size_t(i)] == '1' ? 1 : 0;
    }
}

template <typename T> std::string FlagsText(const T *flags) {
    // Starts as zeros at full length, so a later ReadFlags of this text overwrites each flag
    // instead of leaving old ones behind.
    std::string text(kProfileLevelCount, '0');
    for (int i = 0; i < kProfileLevelCount; ++i) {
        if (flags[i] != 0) {
            text[size_t(i)] = '1';
        }
    }
    return text;
}

// ---- writing: every key of one save, failures counted ----

// The keys of one section (whose name is also the key prefix) go into the
// cached file without saving: the whole profile is saved once, at the end, so
// that the file on disk never holds half of it.
struct sProfileWriter {
    // Borrowed, not copied: the section text has to outlive the writer.
    const char *section;
    bool ok = true;

    // Section "abc" and key "music" give "abc_music", the same joined form the reading side asks
    // for with prefix and key.
    std::string Key(const char *key) const { return std::string(section) + "_" + key; }
    void Int(const char *key, int value) {
        // The write stands left of && in these three methods, so one failure is remembered but
        // does not stop the remaining keys from being written.
        ok = iniSetInt(settingsGetProfileIniPath(), section, Key(key).c_str(), value, 0) != 0 && ok;
    }
    void Float(const char *key, float value) {
        ok = iniSetFloat(settingsGetProfileIniPath(), section, Key(key).c_str(), value, 0) != 0 &&
             ok;
    }
    void Text(const char *key, const char *value) {
        ok = iniSetString(settingsGetProfileIniPath(), section, Key(key).c_str(), value, 0) != 0 &&
             ok;
    }
};

// Copies the profile file on disk beside it under a name not yet taken
// (".old", then ".old.1", ...), so that a section about to be emptied is
// kept. True when the file is safe (also when there is no file on disk yet).
bool KeepCopyOfProfileFile() {
    const char *path = settingsGetProfileIniPath();
    gFile *file = fileOpen(path, kFileRead);
    if (file == nullptr) {
        return true;
    }
    const int size = fileGetSize(file);
    // A negative size gives an empty buffer and no read. The check below then sees 0 against the
    // negative size and reports failure, while an empty file passes as 0 against 0.
    std::string bytes(size_t(size > 0 ? size : 0), '\0');
    const int read = size > 0 ? fileRead(file, bytes.data(), size) : 0;
    fileClose(file);
    if (read != size) {
        errLog("Cannot read %s to keep a copy of it\n", path);
        return false;
    }
    char copy[4096];
    if (fileKeepBeside(path, ".old", bytes.data(), size, copy, sizeof(copy)) == 0) {
        return false; // logged
    }
    errLog("Kept %s as %s before resetting a profile section\n", path, copy);
    return true;
}

// The key "mode" also lives in the player's section but is not written here: SaveProfile writes it
// with the mode part. A save of the player part alone leaves the stored mode as it was.
void WritePlayerPart(const cPlayerProfile &p, sProfileWriter *w) {
    w->Int("isChooseMode", p.isChooseMode);
    w->Float("music", p.musicVolume);
    w->Float("sound", p.soundVolume);
    w->Int("isSound", p.isSound);
    w->Int("isMusic", p.isMusic);
    w->Int("tips", p.tipsOn);
    w->Int("cursor", p.cursor);
    for (int n = 1; n <= kProfileLevelCount; ++n) {
        // "tips" without a number is the on/off switch; "tips1" and up are the marks for each
        // level.
        w->Int(NumberedKey("tips", n).c_str(), p.tips[n - 1]);
    }
}

void WriteModePart(const cPlayerProfile &p, int m, sProfileWriter *w) {
    const int levelMax = p.levelMax[m];
    w->Int("level", p.level[m]);
    w->Int("levelMax", levelMax);
    w->Text("lft", FlagsText(p.lft[m]).c_str());
    w->Text("lw", FlagsText(p.lw[m]).c_str());
    w->Text("lp", FlagsText(p.lp[m]).c_str());
    // With levelMax 3 this writes s1 to s4, while the loops below stop at sl3 and t3. The second
    // limit keeps the index inside the table, since SetLevel stores a level without a range check.
    for (int n = 1; n <= levelMax + 1 && n <= kProfileLevelCount + 1; ++n) {
        w->Int(NumberedKey("s", n).c_str(), p.s[m][n - 1]);
    }
    for (int n = 1; n <= levelMax && n <= kProfileLevelCount; ++n) {
        w->Int(NumberedKey("sl", n).c_str(), p.sl[m][n - 1]);
    }
    for (int n = 1; n <= levelMax && n <= kProfileLevelCount; ++n) {
        w->Int(NumberedKey("t", n).c_str(), p.t[m][n - 1]);
    }
    // Achievements and artefacts are numbered from 0, unlike the level keys, which start at 1.
    // ReadModePart relies on the same numbering.
    for (int i = 0; i < kAchievementCount; ++i) {
        w->Int(NumberedKey("achiv", i).c_str(), p.achiv[m].values[i]);
    }
    const gSmallArray<sArtefactRecord, 80> &list = p.artefacts[m];
    // After an artefact is removed, higher "a" and "al" keys of the longer list may remain in the
    // file. They do no harm because loading stops at this count.
    w->Int("artefactsAmount", list.Count());
    for (int i = 0; i < list.Count(); ++i) {
        // The unsigned id is stored as a signed decimal: 0xFFFFFFFF becomes -1, and the cast on
        // loading turns it back.
        w->Int(NumberedKey("a", i).c_str(), int(list[i].id));
    }
    for (int i = 0; i < list.Count(); ++i) {
        w->Int(NumberedKey("al", i).c_str(), list[i].level);
    }
}

// Fills each field from the file or from the default given here, so the values set by Reset do not
// survive for these fields. A missing music volume becomes 0.7, not the 1.0 of a fresh profile.
void ReadPlayerPart(cPlayerProfile *p, const char *prefix) {
    p->musicVolume = ReadFloat(prefix, "music", 0.0f, 1.0f, kDefaultMusicVolume);
    p->soundVolume = ReadFloat(prefix, "sound", 0.0f, 1.0f, kDefaultSoundVolume);
    p->isSound = uint8_t(ReadInt(prefix, "isSound", 0, 1, 1));
    p->isMusic = uint8_t(ReadInt(prefix, "isMusic", 0, 1, 1));
    p->tipsOn = uint8_t(ReadInt(prefix, "tips", 0, 1, 1));
    for (int n = 1; n <= kProfileLevelCount; ++n) {
        // Any number other than 0 in the accepted range counts as shown and is reduced to 1; a
        // missing or refused one counts as not shown.
        p->tips[n - 1] = ReadInt(prefix, NumberedKey("tips", n).c_str(), -kProfileValueMax,
                                 kProfileValueMax, 0) != 0
                             ? 1
                             : 0;
    }
    p->cursor = ReadInt(prefix, "cursor", -255, 255, 1) != 0 ? 1 : 0;
    // Decides which mode section ProfileLoad reads next. The range also admits kGameModeUnknown,
    // so HasValidMode has to be asked before the mode is used as an index.
    p->mode = ReadInt(prefix, "mode", 0, kGameModeUnknown, 1);
    p->isChooseMode =
        ReadInt(prefix, "isChooseMode", -kProfileValueMax, kProfileValueMax, 0) != 0 ? 1 : 0;
}

void ReadModePart(cPlayerProfile *p, int m, const char *prefix) {
    p->level[m] = ReadInt(prefix, "level", 1, kProfileLevelCount, 1);
    p->levelMax[m] = ReadInt(prefix, "levelMax", 1, kProfileLevelCount, 1);
    ReadFlags(prefix, "lft", p->lft[m]);
    ReadFlags(prefix, "lw", p->lw[m]);
    ReadFlags(prefix, "lp", p->lp[m]);
    // Already limited to 1 up to kProfileLevelCount by the read above, so levelMax + 1 still fits
    // the score totals. Entries of higher levels are not read and keep what memory holds.
    const int levelMax = p->levelMax[m];
    for (int n = 1; n <= levelMax + 1; ++n) {
        p->s[m][n - 1] =
            ReadInt(prefix, NumberedKey("s", n).c_str(), -kProfileValueMax, kProfileValueMax, 0);
    }
    for (int n = 1; n <= levelMax; ++n) {
        p->sl[m][n - 1] =
            ReadInt(prefix, NumberedKey("sl", n).c_str(), -kProfileValueMax, kProfileValueMax, 0);
        p->t[m][n - 1] =
            ReadInt(prefix, NumberedKey("t", n).c_str(), -kProfileValueMax, kProfileValueMax, 0);
    }
    for (int i = 0; i < kAchievementCount; ++i) {
        p->achiv[m].values[i] = ReadInt(prefix, NumberedKey("achiv", i).c_str(), -kProfileValueMax,
                                        kProfileValueMax, 0);
    }
    // The list holds the entries the file has: a count without its entries
    // makes no empty artefacts (which the next save would store as found).
    gSmallArray<sArtefactRecord, 80> &list = p->artefacts[m];
    // Entries are appended below, so without this a second load of the same mode would list its
    // artefacts twice.
    list.Clear();
    // A negative count is accepted and simply makes the loop below run zero times.
    int amount = ReadInt(prefix, "artefactsAmount", -kProfileValueMax, kProfileValueMax, 0);
    if (amount > kMaxStoredArtefacts) {
        errLog("Profile value refused: %s_artefactsAmount = %d, more than %d artefacts; the "
               "first %d entries are read\n",
               prefix, amount, kMaxStoredArtefacts, kMaxStoredArtefacts);
        amount = kMaxStoredArtefacts;
    }
    int missing = 0;
    for (int i = 0; i < amount; ++i) {
        const std::string id = ReadText(prefix, NumberedKey("a", i).c_str());
        // With a count of 5 and "a1" missing, four records are read and the gap is closed. The
        // next save numbers them a0 to a3 and stores a count of 4.
        if (id.empty()) {
            missing += 1;
            continue;
        }
        sArtefactRecord record;
        // Any 32-bit value: a name hash is stored as a signed decimal.
        record.id = uint32_t(iniParseInt(id.c_str()));
        record.level =
            ReadInt(prefix, NumberedKey("al", i).c_str(), -kProfileValueMax, kProfileValueMax, 0);
        list.PushBack(record);
    }
    if (missing > 0) {
        errLog("Profile value refused: %s_artefactsAmount = %d, but %d of its entries are "
               "missing; %d artefacts read\n",
               prefix, amount, missing, list.Count());
    }
}

} // namespace

// ---------------------------------------------------------------------------
// sAchievementCounters
// ---------------------------------------------------------------------------

int32_t &sAchievementCounters::operator[](int i) {
    if (i >= 0 && i < kAchievementCount) {
        return values[i];
    }
    // Set to zero on each such access, so a value written through an earlier bad index is not read
    // back later. The references share this one variable.
    gScratchCounter = 0;
    return gScratchCounter;
}

// Returns by value, so a bad index needs no scratch variable here.
int32_t sAchievementCounters::operator[](int i) const {
    return (i >= 0 && i < kAchievementCount) ? values[i] : 0;
}

// ---------------------------------------------------------------------------
// cPlayerProfile
// ---------------------------------------------------------------------------

cPlayerProfile::cPlayerProfile() {
    Reset();
}

// Gives the state of a new player with level 1 open in each mode. The name is left alone, so the
// object still belongs to the same sections.
void cPlayerProfile::Reset() {
    mode = 1;
    isChooseMode = 0;
    for (int m = 0; m < kProfileModeCount; ++m) {
        level[m] = 1;
        levelMax[m] = 1;
        for (int i = 0; i < kProfileLevelCount; ++i) {
            lft[m][i] = 0;
            lw[m][i] = 0;
            sl[m][i] = 0;
            lp[m][i] = 0;
            t[m][i] = 0;
        }
        // The score totals have one entry more than the other level tables, hence <= here.
        for (int i = 0; i <= kProfileLevelCount; ++i) {
            s[m][i] = 0;
        }
        achiv[m] = sAchievementCounters();
        artefacts[m].Clear();
    }
    for (int i = 0; i < kProfileLevelCount; ++i) {
        tips[i] = 0;
    }
    musicVolume = 1.0f;
    soundVolume = 1.0f;
    isMusic = 1;
    isSound = 1;
    tipsOn = 1;
    cursor = 1;
}

// The name selects the sections for later loads and saves, so set it before either; with an empty
// name both do nothing.
void cPlayerProfile::SetName(const char *utf8) {
    name.Assign(utf8);
}

// Run after loading. The switches are applied after the volumes because a switch that is off must
// end with its category at 0.
void cPlayerProfile::ApplySettings() {
    sndSetCategoryVolume(musicVolume, kSoundCategoryMusic);
    sndSetCategoryVolume(soundVolume, kSoundCategoryEffects);
    // Passing the stored switch back in keeps a loaded volume: with isSound 1 the channel counts
    // as already on, so the reset value is not used. With isSound 0 both the heard and the stored
    // volume become 0.
    SetSoundOn(isSound != 0);
    SetMusicOn(isMusic != 0);
    if (gCursorHandler != nullptr) {
        gCursorHandler(cursor != 0);
    }
    if (GetTestSwitch(Game_Open_All_Levels) != 0) {
        for (int m = 0; m < kProfileModeCount; ++m) {
            // Raises the open levels in memory for each mode, whatever was loaded; a later save of
            // a mode stores the raised value too.
            levelMax[m] = kProfileLevelCount;
        }
    }
}

namespace {

// A sound switch: turned on while off, the volume first goes back to its
// reset value; then the category plays at the volume (on) or at 0 (off),
// which is also the stored volume.
void SwitchCategory(bool on, uint8_t *isOn, float *volume, float resetVolume, int category) {
    // Music playing at 0.5 and switched off is stored as 0, so switching it on again gives 0.7,
    // not 0.5. Switching on what is already on keeps the volume. The test must come before *isOn
    // is overwritten.
    if (on && *isOn == 0) {
        *volume = resetVolume;
    }
    *isOn = on ? 1 : 0;
    *volume = on ? *volume : 0.0f;
    sndSetCategoryVolume(*volume, category);
}

} // namespace

void cPlayerProfile::SetSoundOn(bool on) {
    SwitchCategory(on, &isSound, &soundVolume, kDefaultSoundVolume, kSoundCategoryEffects);
}

void cPlayerProfile::SetMusicOn(bool on) {
    SwitchCategory(on, &isMusic, &musicVolume, kDefaultMusicVolume, kSoundCategoryMusic);
}

// Does not look at or change isSound. Keep the volume within 0 to 1: a stored value outside that
// range is refused on the next load and replaced by the default.
void cPlayerProfile::SetSoundVolume(float volume) {
    sndSetCategoryVolume(volume, kSoundCategoryEffects);
    soundVolume = volume;
}

void cPlayerProfile::SetMusicVolume(float volume) {
    sndSetCategoryVolume(volume, kSoundCategoryMusic);
    musicVolume = volume;
}

void cPlayerProfile::SetCursor(uint8_t on) {
    // Kept as given; loading later reduces any nonzero value it accepts to 1.
    cursor = on;
    if (gCursorHandler != nullptr) {
        gCursorHandler(on != 0);
    }
}

void cPlayerProfile::SetGameMode(int newMode) {
    if (newMode < 0 || newMode >= kProfileModeCount) {
        return;
    }
    // The first choice is recorded at once, even when the chosen mode is the one already set and
    // nothing below runs.
    if (isChooseMode == 0) {
        isChooseMode = 1;
        SaveProfile(this, kProfilePlayer);
    }
    if (newMode != mode) {
        // The order matters. The old mode is saved first because coming back to it reads it from
        // the file again. Only then does the mode change, so that the load takes the new mode's
        // section, and the last save stores the new "mode" for the next start.
        SaveProfile(this, kProfileAll);
        mode = newMode;
        ProfileLoad(this, kProfileMode);
        SaveProfile(this, kProfileMode);
    }
}

bool cPlayerProfile::IsTipShown(int n) const {
    const int i = LevelIndex(n);
    return i >= 0 && tips[i] != 0;
}

void cPlayerProfile::SetTipShown(int n, bool shown) {
    const int i = LevelIndex(n);
    if (i >= 0) {
        tips[i] = shown ? 1 : 0;
    }
}

// Levels start at 1, so the 0 returned without a valid mode cannot be mistaken for a level.
int cPlayerProfile::GetLevel() const {
    return HasValidMode() ? level[mode] : 0;
}

int cPlayerProfile::GetLevelMax() const {
    return HasValidMode() ? levelMax[mode] : 0;
}

// Going back to an earlier level keeps the highest one: with levelMax 5, SetLevel(3, true) sets
// level 3, leaves 5 and marks level 3 as started. The level is stored unchecked; only the started
// mark is skipped outside the table.
void cPlayerProfile::SetLevel(int n, bool started) {
    if (!HasValidMode()) {
        return;
    }
    level[mode] = n;
    if (n > levelMax[mode]) {
        levelMax[mode] = n;
    }
    int *startedFlag = Entry(lft, mode, n);
    if (started && startedFlag != nullptr) {
        *startedFlag = 1;
    }
}

// Moves to the last level and opens it without marking any level as started or won.
void cPlayerProfile::OpenLastLevel() {
    if (!HasValidMode()) {
        return;
    }
    level[mode] = kProfileLevelCount;
    if (levelMax[mode] < kProfileLevelCount) {
        levelMax[mode] = kProfileLevelCount;
    }
}

void cPlayerProfile::SetLevelWon(int n, bool won) {
    // Entry returns null for a bad level or mode, so this setter and the three after it ignore
    // such calls without a check of their own.
    if (int *e = Entry(lw, mode, n)) {
        *e = won ? 1 : 0;
    }
}

void cPlayerProfile::SetLevelScore(int n, int score) {
    if (int *e = Entry(sl, mode, n)) {
        *e = score;
    }
}

void cPlayerProfile::SetLevelGold(int n, bool gold) {
    if (uint8_t *e = Entry(lp, mode, n)) {
        *e = gold ? 1 : 0;
    }
}

void cPlayerProfile::SetLevelTime(int n, int seconds) {
    if (int *e = Entry(t, mode, n)) {
        *e = seconds;
    }
}

bool cPlayerProfile::IsLevelWon(int n) const {
    return Flag(lw, mode, n);
}

bool cPlayerProfile::IsLevelStarted(int n) const {
    return Flag(lft, mode, n);
}

bool cPlayerProfile::IsLevelGold(int n) const {
    return Flag(lp, mode, n);
}

int cPlayerProfile::GetLevelScore(int n) const {
    return Value(sl, mode, n);
}

int cPlayerProfile::GetLevelTime(int n) const {
    return Value(t, mode, n);
}

// Accepts a level one above kProfileLevelCount, because the totals have that extra entry.
int cPlayerProfile::GetScoreTotal(int n) const {
    return Value(s, mode, n);
}

// Totals run on from level to level, so a change is carried to the later levels reached. With
// levelMax 4, raising level 2 from 100 to 150 adds 50 to levels 3 and 4, which are entries 2 and
// 3.
void cPlayerProfile::SetScoreTotal(int n, int value) {
    int *total = Entry(s, mode, n);
    if (total == nullptr) {
        return;
    }
    const int delta = value - *total;
    // Starting at k = n skips the entry of level n itself, which is n - 1 and gets the new value
    // below.
    for (int k = n; k <= levelMax[mode] - 1 && k <= kProfileLevelCount; ++k) {
        s[mode][k] += delta;
    }
    *total = value;
}

bool cPlayerProfile::IsBonusLevelOpen(int bonusLevel) const {
    // Needs gold on the ten levels just before: bonus level 11 needs levels 1 to 10. Below 11 the
    // range reaches level 0 or lower, which has no gold mark, so the answer is false.
    for (int n = bonusLevel - 10; n <= bonusLevel - 1; ++n) {
        if (!IsLevelGold(n)) {
            return false;
        }
    }
    return true;
}

void cPlayerProfile::AddArtefact(uint32_t id, int foundOnLevel) {
    // An id already held in this mode is not added again, so the level of the first find stays.
    if (!HasValidMode() || HasArtefact(id)) {
        return;
    }
    artefacts[mode].PushBack(sArtefactRecord{id, foundOnLevel});
}

bool cPlayerProfile::HasArtefact(uint32_t id) const {
    const int n = GetArtefactCount();
    for (int i = 0; i < n; ++i) {
        // The index is below the count, so GetArtefact cannot return null here. Without a valid
        // mode the count is 0 and the loop does not run.
        if (GetArtefact(i)->id == id) {
            return true;
        }
    }
    return false;
}

void cPlayerProfile::RemoveArtefact(uint32_t id) {
    const int n = GetArtefactCount();
    for (int i = 0; i < n; ++i) {
        if (artefacts[mode][i].id == id) {
            artefacts[mode].RemoveAt(i);
            // Leaves at the first match, since n no longer fits the list after the removal.
            return;
        }
    }
}

int cPlayerProfile::CountArtefactsOfLevel(int n) const {
    int count = 0;
    for (int i = 0; i < GetArtefactCount(); ++i) {
        if (GetArtefact(i)->level == n) {
            count += 1;
        }
    }
    return count;
}

bool cPlayerProfile::HasArtefactSet(const char *setName) const {
    const std::string base = std::string(setName ? setName : "") + "_";
    for (int k = 1; k <= 5; ++k) {
        // A set is complete when the five names base_1 to base_5 are held; for k = 3 the character
        // is '0' + 3 = '3'. Only hashes are stored, so the set name must be spelled exactly as
        // when the ids were made.
        if (!HasArtefact(HashString((base + char('0' + k)).c_str()))) {
            return false;
        }
    }
    return true;
}

int cPlayerProfile::GetArtefactCount() const {
    return HasValidMode() ? artefacts[mode].Count() : 0;
}

// The pointer leads into the list itself, so take it again after artefacts are added, removed or
// loaded.
const sArtefactRecord *cPlayerProfile::GetArtefact(int i) const {
    const gSmallArray<sArtefactRecord, 80> &list = HasValidMode() ? artefacts[mode] : gNoArtefacts;
    if (i < 0 || i >= list.Count()) {
        return nullptr;
    }
    return list.At(i);
}

// Without a valid mode the caller gets a shared block, cleared on each such call, so what is
// written there is lost and callers need no null check.
sAchievementCounters &cPlayerProfile::GetAchievementCounters() {
    if (HasValidMode()) {
        return achiv[mode];
    }
    gScratchCounters = sAchievementCounters();
    return gScratchCounters;
}

const sAchievementCounters &cPlayerProfile::GetAchievementCounters() const {
    // Borrows the other version to keep one rule for bad modes. Casting const away is sound here
    // because that method changes the shared block at most, not the profile.
    return const_cast<cPlayerProfile *>(this)->GetAchievementCounters();
}

// ---------------------------------------------------------------------------
// profile.ini
// ---------------------------------------------------------------------------

namespace {

// Makes the section current, emptied first (after a copy of the file is kept)
// when its "version" is not 0, and writes "version" = 0. True when the section
// can be used; *saved is false when a save on the way failed.
bool UseProfileSection(const char *prefix, bool *saved) {
    *saved = false;
    if (prefix == nullptr || prefix[0] == 0) {
        return false;
    }
    bool ok = iniSetCurrentProfile(prefix) != 0;
    // Compares the section now current with the one asked for, because the result above also turns
    // false when only a save failed and the section can still be used.
    if (strcmp(iniGetCurrentProfile(), prefix) != 0) {
        return false; // a name that cannot be a section
    }
    int version = 0;
    // A missing "version" reads as 0, so a section just created is not taken for an old one and
    // emptied.
    iniGetProfileInt(prefix, "version", &version, INT32_MIN, INT32_MAX, 0);
    if (version != 0) {
        // Without a copy the section stays untouched and is reported as unusable, so callers
        // neither read from it nor write into it.
        if (!KeepCopyOfProfileFile()) {
            errLog("Profile section [%s] of version %d left as it is\n", prefix, version);
            return false;
        }
        errLog("Profile section [%s] of version %d emptied\n", prefix, version);
        ok = iniDeleteProfile(prefix) != 0 && ok;
        // Deleting removed the section, so it has to be made current again before its version is
        // written.
        ok = iniSetCurrentProfile(prefix) != 0 && ok;
    }
    ok = iniSetProfileInt(prefix, "version", 0, 1) != 0 && ok;
    *saved = ok;
    return true;
}

} // namespace

// More than a test: a section of another version is copied aside and emptied, and the version is
// written. False also means that the section is usable but a save failed.
bool CheckProfileVersion(const char *prefix) {
    bool saved = false;
    return UseProfileSection(prefix, &saved) && saved;
}

bool SaveProfile(cPlayerProfile *profile, int part) {
    // A profile without a name has no section, such as the default one GetCurrentProfile creates.
    // That counts as success, so saving it is harmless.
    if (profile == nullptr || profile->name.Empty()) {
        return true;
    }
    cProfileScope scope("SaveProfile");
    const char *player = profile->name.c_str();
    bool ok = false;
    // Needed for a save of the mode part as well, since the key "mode" goes into the player's
    // section.
    if (!UseProfileSection(player, &ok)) {
        errLog("Profile of %s not saved: no usable section\n", player);
        return false;
    }
    // Both sections are checked (each check saves on its own) before a value
    // of the new profile enters the cache.
    const bool withMode = (part == kProfileAll || part == kProfileMode) && profile->HasValidMode();
    // Declared at this level because the mode writer further down keeps a pointer to its text.
    gHeapStr section;
    if (withMode) {
        GetProfileModeSection(player, profile->mode, &section);
        bool sectionSaved = false;
        if (!UseProfileSection(section.c_str(), &sectionSaved)) {
            errLog("Profile of %s not saved: no usable mode section\n", player);
            return false;
        }
        ok = sectionSaved && ok;
    }
    sProfileWriter w{player};
    if (part == kProfileAll || part == kProfilePlayer) {
        WritePlayerPart(*profile, &w);
    }
    if (withMode) {
        // Goes through the player's writer, not the mode's, because ReadPlayerPart looks for it
        // there to learn which mode section to load.
        w.Int("mode", profile->mode);
        sProfileWriter mw{section.c_str()};
        WriteModePart(*profile, profile->mode, &mw);
        ok = mw.ok && ok;
    }
    ok = w.ok && ok;
    // The one save of all values written above. It runs even after a failed write, so the keys
    // that did reach the cache are still stored, while the result stays false.
    ok = iniSaveProfile() != 0 && ok;
    if (!ok) {
        errLog("Profile of %s not saved whole\n", player);
    }
    return ok;
}

void ProfileLoad(cPlayerProfile *profile, int part) {
    if (profile == nullptr || profile->name.Empty()) {
        return;
    }
    cProfileScope scope("ProfileLoad");
    const char *player = profile->name.c_str();
    bool saved = false;
    // Only the usable state counts here: if the version could not be saved, the values can still
    // be read, so loading goes on.
    if (!UseProfileSection(player, &saved)) {
        errLog("Profile of %s not loaded: no usable section\n", player);
        return;
    }
    // A load of the mode part skips this on purpose of order: SetGameMode has just set the new
    // mode, and reading the player part would put the stored old one back.
    if (part == kProfileAll) {
        ReadPlayerPart(profile, player);
    }
    // Tested after the player part is read, because a full load takes the mode from there.
    if ((part == kProfileAll || part == kProfileMode) && profile->HasValidMode()) {
        gHeapStr section;
        GetProfileModeSection(player, profile->mode, &section);
        // Makes the mode section current before its keys are read. If that fails, the player
        // settings already read stay and the mode's progress keeps its values in memory.
        if (!UseProfileSection(section.c_str(), &saved)) {
            errLog("Profile of %s: mode section not loaded\n", player);
            return;
        }
        ReadModePart(profile, profile->mode, section.c_str());
    }
}

void SetProfileCursorHandler(tProfileCursorFn fn) {
    // The handler is not called here: it first hears the cursor state at the next ApplySettings or
    // SetCursor. Null switches the calls off.
    gCursorHandler = fn;
}

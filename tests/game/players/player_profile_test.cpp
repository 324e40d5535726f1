/*
 * Checks how player profiles are kept in the profile ini file and how their accessors treat
 * levels, scores, artefacts, volumes and game modes. The tests mostly build a profile under a
 * name, save it, drop the cached ini data and load a second profile of the same name to compare.
 * The name picks the player section and the current mode picks a second section such as
 * Anna_Normal, so the mode must be set before a load or save of mode values. The later tests feed
 * damaged, outdated or half-written files and check what is read, logged and kept beside the file.
 * The shared fixture gives each test an empty profile folder, and its Stored helper unloads the
 * cache first, so it reports what is on disk.
 */
#include "game/players/player_profile.h"

#include "engine/sound/sound.h"
#include "game/core/name_hash.h"
#include "tests/game/players/players_fixture.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

using playerstest::kBom;
using playerstest::PlayersTest;

// Fills the player-wide values and mode m's values with numbers that depend
// on the seed, so that two profiles made with different seeds differ
// everywhere.
void FillMode(cPlayerProfile *p, int m, int seed) {
    // The highest level lands in 5 to 34, which keeps the loops below inside the arrays, and the
    // current level lands in 1 to that maximum. Seed 3 with mode 0 gives levelMax 8 and level 1 +
    // 21 % 8 = 6.
    p->levelMax[m] = 5 + (seed + m) % 30;
    p->level[m] = 1 + (seed * 7 + m) % p->levelMax[m];
    // The three flag arrays follow different patterns, so a load that mixed up two of them would
    // not compare equal.
    for (int i = 0; i < kProfileLevelCount; ++i) {
        p->lft[m][i] = (i + seed + m) % 2;
        p->lw[m][i] = (i + seed + m) % 3 == 0 ? 1 : 0;
        p->lp[m][i] = uint8_t((i * seed + m) % 5 == 1 ? 1 : 0);
    }
    // Level scores and times are filled only up to levelMax because a save stores no more of them;
    // values beyond it would be lost on the way back.
    for (int i = 0; i < p->levelMax[m]; ++i) {
        p->sl[m][i] = 100 * seed + 10 * m + i;
        p->t[m][i] = 60 + seed + m + i;
    }
    // Score totals have one entry more than there are reached levels, hence the <=. Seeds below 5
    // start them under zero, so negative numbers go through the file as well: seed 3 with mode 0
    // starts at -2000.
    for (int i = 0; i <= p->levelMax[m]; ++i) {
        p->s[m][i] = -5000 + 1000 * seed + 37 * m + i;
    }
    for (int i = 0; i < kAchievementCount; ++i) {
        p->achiv[m].values[i] = seed * 1000 + m * 100 + i;
    }
    // PushBack appends, so the list has to be emptied first or a second fill would add to the
    // artefacts of the first.
    p->artefacts[m].Clear();
    for (int i = 0; i < 3 + seed % 4; ++i) {
        // The ids have their top bit set, which covers values that do not fit a positive signed
        // int. Seeds are 16 ids apart and a seed adds at most 6 artefacts, so two seeds share no
        // id.
        p->artefacts[m].PushBack(sArtefactRecord{0x80000000u + uint32_t(seed * 16 + i), m + i});
    }
}

void FillPlayer(cPlayerProfile *p, int seed) {
    p->isChooseMode = uint8_t(seed % 2);
    // Multiples of a quarter are exact both in a float and in the six decimals the file uses, so
    // the comparison below can use == on them.
    p->musicVolume = 0.25f * float(seed % 4);
    p->soundVolume = 0.5f;
    p->isSound = uint8_t(seed % 2);
    p->isMusic = uint8_t((seed + 1) % 2);
    p->tipsOn = uint8_t(seed % 2);
    p->cursor = uint8_t((seed + 1) % 2);
    for (int i = 0; i < kProfileLevelCount; ++i) {
        p->tips[i] = (i + seed) % 4 == 0 ? 1 : 0;
    }
}

// The player-wide values and those of the current mode are the same.
bool SamePlayerAndMode(const cPlayerProfile &a, const cPlayerProfile &b) {
    bool same = a.mode == b.mode && a.isChooseMode == b.isChooseMode &&
                a.musicVolume == b.musicVolume && a.soundVolume == b.soundVolume &&
                a.isSound == b.isSound && a.isMusic == b.isMusic && a.tipsOn == b.tipsOn &&
                a.cursor == b.cursor;
    for (int i = 0; i < kProfileLevelCount; ++i) {
        same = same && a.tips[i] == b.tips[i];
    }
    // Only the section of the current mode is compared. With a mode outside 0 to 3 there is none,
    // and the per-mode arrays must not be indexed, so the player-wide result stands alone.
    const int m = a.mode;
    if (!same || m < 0 || m > 3) {
        return same;
    }
    // levelMax and the artefact count are compared before the loops, because those loops take
    // their bounds from a and use them on b too.
    same = a.level[m] == b.level[m] && a.levelMax[m] == b.levelMax[m] &&
           a.artefacts[m].Count() == b.artefacts[m].Count();
    for (int i = 0; same && i < kProfileLevelCount; ++i) {
        same = a.lft[m][i] == b.lft[m][i] && a.lw[m][i] == b.lw[m][i] && a.lp[m][i] == b.lp[m][i];
    }
    // Entries past levelMax are left out, since they are not stored and may differ after a load.
    for (int i = 0; same && i < a.levelMax[m]; ++i) {
        same = a.sl[m][i] == b.sl[m][i] && a.t[m][i] == b.t[m][i];
    }
    for (int i = 0; same && i <= a.levelMax[m]; ++i) {
        same = a.s[m][i] == b.s[m][i];
    }
    for (int i = 0; same && i < kAchievementCount; ++i) {
        same = a.achiv[m].values[i] == b.achiv[m].values[i];
    }
    for (int i = 0; same && i < a.artefacts[m].Count(); ++i) {
        same = a.artefacts[m][i] == b.artefacts[m][i];
    }
    return same;
}

// Returns a profile that has default values and a name; without a name neither saving nor loading
// does anything.
cPlayerProfile Named(const char *name) {
    cPlayerProfile p;
    p.SetName(name);
    return p;
}

TEST_F(PlayersTest, ProgressOfEveryModeIsWrittenAndReadBack) {
    cPlayerProfile saved = Named("Anna");
    FillPlayer(&saved, 3);
    // One save writes the player section and the section of the current mode, so it takes a save
    // per mode to get every mode into the file.
    for (int m = 0; m < kProfileModeCount; ++m) {
        saved.mode = m;
        FillMode(&saved, m, 3);
        ASSERT_TRUE(SaveProfile(&saved, kProfileAll)) << m;
    }
    // Without this the load could be answered from the cached ini data and would prove nothing
    // about the file.
    iniUnloadAll();
    cPlayerProfile loaded = Named("Anna");
    ProfileLoad(&loaded, kProfileAll);
    EXPECT_EQ(loaded.mode, 3); // the mode of the last save
    for (int m = 0; m < kProfileModeCount; ++m) {
        loaded.mode = m;
        // The first load brought in only the section of the stored mode. This one reads a mode
        // section alone, chosen by the mode set just before.
        ProfileLoad(&loaded, kProfileMode);
        // The comparison includes the mode itself, so both profiles have to be switched.
        saved.mode = m;
        EXPECT_TRUE(SamePlayerAndMode(saved, loaded)) << m;
    }
    // Another player's sections are its own.
    cPlayerProfile other = Named("Bob");
    ProfileLoad(&other, kProfileAll);
    EXPECT_EQ(other.GetLevelMax(), 1);
    EXPECT_EQ(other.GetArtefactCount(), 0);
}

TEST_F(PlayersTest, KeysOfAModeSectionFollowItsHighestLevel) {
    cPlayerProfile p = Named("Anna");
    p.mode = 1;
    // Level 3 becomes the current level, is marked as started and raises levelMax to 3, which
    // decides how many numbered keys are written below.
    p.SetLevel(3, true);
    p.SetLevelScore(3, 700);
    p.SetScoreTotal(4, 900);
    ASSERT_TRUE(SaveProfile(&p, kProfileAll));
    EXPECT_STREQ(Stored("Anna", "main_name"), "Anna");
    EXPECT_STREQ(Stored("Anna", "Anna_version"), "0");
    EXPECT_STREQ(Stored("Anna", "Anna_mode"), "1");
    EXPECT_STREQ(Stored("Anna", "Anna_tips44"), "0");
    EXPECT_STREQ(Stored("Anna_Normal", "main_name"), "Anna_Normal");
    EXPECT_STREQ(Stored("Anna_Normal", "Anna_Normal_version"), "0");
    EXPECT_STREQ(Stored("Anna_Normal", "Anna_Normal_levelMax"), "3");
    // Flags are stored as one text of 44 digits with level 1 first, so the started level 3 is the
    // third digit.
    EXPECT_STREQ(Stored("Anna_Normal", "Anna_Normal_lft"),
                 "00100000000000000000000000000000000000000000");
    // Keys count from 1. With levelMax 3 the totals run to s4, one past the level, while scores
    // and times stop at sl3 and t3.
    EXPECT_STREQ(Stored("Anna_Normal", "Anna_Normal_s4"), "900");
    EXPECT_EQ(Stored("Anna_Normal", "Anna_Normal_s5"), nullptr);
    EXPECT_STREQ(Stored("Anna_Normal", "Anna_Normal_sl3"), "700");
    EXPECT_EQ(Stored("Anna_Normal", "Anna_Normal_sl4"), nullptr);
    EXPECT_NE(Stored("Anna_Normal", "Anna_Normal_t3"), nullptr);
    EXPECT_EQ(Stored("Anna_Normal", "Anna_Normal_t4"), nullptr);
    EXPECT_STREQ(Stored("Anna_Normal", "Anna_Normal_achiv28"), "0");
    EXPECT_STREQ(Stored("Anna_Normal", "Anna_Normal_artefactsAmount"), "0");
    // A mode that was never saved gets no section.
    EXPECT_EQ(Stored("Anna_Hard", "main_name"), nullptr);
}

TEST_F(PlayersTest, SavingWithoutAModeWritesOnlyThePlayerWideKeys) {
    cPlayerProfile p = Named("Anna");
    // With no valid mode there is no mode section to write, and the mode key is left out as well,
    // yet the save still reports success.
    p.mode = kGameModeUnknown;
    p.musicVolume = 0.5f;
    ASSERT_TRUE(SaveProfile(&p, kProfileAll));
    EXPECT_STREQ(Stored("Anna", "Anna_music"), "0.500000");
    EXPECT_EQ(Stored("Anna", "Anna_mode"), nullptr);
    for (int m = 0; m < kProfileModeCount; ++m) {
        const std::string section = std::string("Anna_") + GetGameModeName(m);
        EXPECT_EQ(Stored(section.c_str(), "main_name"), nullptr) << section;
    }
    // Without a name nothing is read or written.
    cPlayerProfile anonymous;
    anonymous.level[1] = 9;
    // A nameless save counts as a success although it writes nothing, and the load after it leaves
    // the values in memory untouched.
    EXPECT_TRUE(SaveProfile(&anonymous, kProfileAll));
    ProfileLoad(&anonymous, kProfileAll);
    EXPECT_EQ(anonymous.level[1], 9);
    EXPECT_FALSE(std::filesystem::exists(ProfileFile() + ".old"));
}

TEST_F(PlayersTest, PerLevelValuesOutsideTheLevelsReadZeroAndLoseWrites) {
    cPlayerProfile p;
    // Valid levels are 1 to 44, so 0 and 45 are the nearest misses. INT32_MIN is there because
    // subtracting 1 from it before the range check would overflow.
    for (int n : {0, -1, 45, 1000, INT32_MIN}) {
        p.SetLevelWon(n, true);
        p.SetLevelScore(n, 5);
        p.SetLevelGold(n, true);
        p.SetLevelTime(n, 5);
        p.SetTipShown(n, true);
        EXPECT_FALSE(p.IsLevelWon(n)) << n;
        EXPECT_FALSE(p.IsLevelGold(n)) << n;
        EXPECT_FALSE(p.IsLevelStarted(n)) << n;
        EXPECT_FALSE(p.IsTipShown(n)) << n;
        EXPECT_EQ(p.GetLevelScore(n), 0) << n;
        EXPECT_EQ(p.GetLevelTime(n), 0) << n;
    }
    // Mode 4 (or any bad mode) stores nothing per mode.
    for (int mode : {4, -1, 99}) {
        p.mode = mode;
        p.SetLevel(7, true);
        p.SetLevelScore(2, 50);
        p.AddArtefact(42, 1);
        // The counters can still be indexed and assigned in a bad mode, but the value is dropped:
        // the next read gives 0.
        p.GetAchievementCounters()[3] = 12;
        EXPECT_EQ(p.GetLevel(), 0) << mode;
        EXPECT_EQ(p.GetLevelScore(2), 0) << mode;
        EXPECT_FALSE(p.HasArtefact(42)) << mode;
        EXPECT_EQ(p.GetAchievementCounters()[3], 0) << mode;
    }
    // Mode 1 still has its defaults, which shows that the writes made under the bad modes did not
    // spill into a real one.
    p.mode = 1;
    EXPECT_EQ(p.GetLevel(), 1);
    EXPECT_EQ(p.GetLevelScore(2), 0);
    EXPECT_EQ(p.GetAchievementCounters()[29], 0);
    // A bad index acts like a bad mode: the write is accepted and forgotten.
    p.GetAchievementCounters()[-1] = 5;
    EXPECT_EQ(p.GetAchievementCounters()[-1], 0);
}

TEST_F(PlayersTest, ScoreTotalsForEveryLevel) {
    cPlayerProfile p;
    p.mode = 2;
    p.levelMax[2] = 44;
    for (int n = 1; n <= 45; ++n) {
        // The total of level n is kept at index n - 1 and set to 10 * n, so level 31 reads index
        // 30 and gives 310. Totals are valid for 1 to 45, one more than the levels.
        p.s[2][n - 1] = 10 * n;
    }
    // Totals after the later levels count as well: a won level's total builds
    // on the one before it.
    EXPECT_EQ(p.GetScoreTotal(31), 310);
    EXPECT_EQ(p.GetScoreTotal(45), 450);
    EXPECT_EQ(p.GetScoreTotal(0), 0);
    EXPECT_EQ(p.GetScoreTotal(46), 0);
    // Raising one total moves the later ones up to levelMax - 1 by the same.
    p.levelMax[2] = 5;
    // The change of +5 is carried to indexes 2 to 4, so 30 becomes 35 and 50 becomes 55. Index 5
    // is beyond levelMax - 1 and stays 60.
    p.SetScoreTotal(2, 25); // was 20
    EXPECT_EQ(p.s[2][1], 25);
    EXPECT_EQ(p.s[2][2], 35);
    EXPECT_EQ(p.s[2][4], 55);
    EXPECT_EQ(p.s[2][5], 60);
    // 46 is out of range, so the last total must stay as it was.
    p.SetScoreTotal(46, 1);
    EXPECT_EQ(p.s[2][44], 450);
}

TEST_F(PlayersTest, LevelsArtefactsAndBonusLevels) {
    cPlayerProfile p;
    p.mode = 0;
    // Passing false moves to the level without marking it as started, but it still raises the
    // highest level.
    p.SetLevel(5, false);
    EXPECT_EQ(p.GetLevelMax(), 5);
    EXPECT_TRUE(p.IsLevelNotStarted(5));
    // Going back to an earlier level changes the current level and leaves the highest one at 5.
    p.SetLevel(3, true);
    EXPECT_EQ(p.GetLevel(), 3);
    EXPECT_EQ(p.GetLevelMax(), 5);
    EXPECT_TRUE(p.IsLevelStarted(3));
    p.OpenLastLevel();
    EXPECT_EQ(p.GetLevel(), 44);
    EXPECT_EQ(p.GetLevelMax(), 44);

    // A bonus level opens when the ten levels before it are all gold. For 11 these are 1 to 10, so
    // nine golds are one short; 22 would need 12 to 21.
    for (int n = 1; n <= 9; ++n) {
        p.SetLevelGold(n, true);
    }
    EXPECT_FALSE(p.IsBonusLevelOpen(11));
    p.SetLevelGold(10, true);
    EXPECT_TRUE(p.IsBonusLevelOpen(11));
    EXPECT_FALSE(p.IsBonusLevelOpen(22));
    EXPECT_FALSE(p.IsBonusLevelOpen(5)); // levels -5 .. 4 do not exist

    for (int k = 1; k <= 4; ++k) {
        p.AddArtefact(HashString(("Egypt_" + std::to_string(k)).c_str()), 13);
    }
    p.AddArtefact(HashString("Egypt_1"), 14); // already found
    EXPECT_EQ(p.GetArtefactCount(), 4);
    // Still 4, so adding Egypt_1 again neither made a second entry nor moved the first one to
    // level 14.
    EXPECT_EQ(p.CountArtefactsOfLevel(13), 4);
    EXPECT_FALSE(p.HasArtefactSet("Egypt"));
    // The set is complete only with the fifth piece, and it does not matter that this one was
    // found on another level.
    p.AddArtefact(HashString("Egypt_5"), 15);
    EXPECT_TRUE(p.HasArtefactSet("Egypt"));
    p.RemoveArtefact(HashString("Egypt_2"));
    EXPECT_FALSE(p.HasArtefactSet("Egypt"));
    // Pieces 1, 3 and 4 remain on level 13; piece 5 belongs to level 15.
    EXPECT_EQ(p.CountArtefactsOfLevel(13), 3);
    // Artefacts are per mode.
    p.mode = 1;
    EXPECT_FALSE(p.HasArtefact(HashString("Egypt_1")));
}

TEST_F(PlayersTest, SoundAndMusicSwitches) {
    cPlayerProfile p;
    p.SetSoundVolume(0.4f);
    EXPECT_FLOAT_EQ(sndGetCategoryVolume(0), 0.4f);
    p.SetSoundOn(false);
    EXPECT_EQ(p.soundVolume, 0.0f);
    EXPECT_EQ(sndGetCategoryVolume(0), 0.0f);
    // Switching sound back on sets a fixed volume because switching it off overwrote the old one
    // with 0. Music works the same way but returns at 0.7.
    p.SetSoundOn(true);
    EXPECT_EQ(p.soundVolume, 1.0f); // not the earlier 0.4
    EXPECT_EQ(sndGetCategoryVolume(0), 1.0f);
    p.SetSoundOn(true);
    EXPECT_EQ(p.soundVolume, 1.0f);

    p.SetMusicVolume(0.2f);
    p.SetMusicOn(false);
    EXPECT_EQ(p.musicVolume, 0.0f);
    p.SetMusicOn(true);
    EXPECT_FLOAT_EQ(p.musicVolume, 0.7f);
    EXPECT_FLOAT_EQ(sndGetCategoryVolume(1), 0.7f);
}

bool gCursorSeen = false;
// The handler is given to the profile code as a plain function, so what it receives has to go into
// a variable outside the test. The fixture removes the handler after the test.
void RecordCursor(bool on) {
    gCursorSeen = on;
}

TEST_F(PlayersTest, ApplyingSettingsReachesSoundCursorAndOpensLevelsOnRequest) {
    cPlayerProfile p;
    p.musicVolume = 0.3f;
    p.soundVolume = 0.6f;
    p.isMusic = 1;
    p.isSound = 0;
    p.cursor = 1;
    SetProfileCursorHandler(RecordCursor);
    gCursorSeen = false;
    p.ApplySettings();
    EXPECT_FLOAT_EQ(sndGetCategoryVolume(1), 0.3f);
    // The stored volume is 0.6, but the sound switch is off and wins, so the sound category goes
    // silent. Music is on and gets its own volume.
    EXPECT_EQ(sndGetCategoryVolume(0), 0.0f);
    EXPECT_TRUE(gCursorSeen);
    EXPECT_EQ(p.levelMax[0], 1);
    SetTestSwitch(Game_Open_All_Levels, 1);
    // The switch is read when the settings are applied, so they must be applied again. It then
    // opens the levels of every mode, not just the current one.
    p.ApplySettings();
    for (int m = 0; m < kProfileModeCount; ++m) {
        EXPECT_EQ(p.levelMax[m], 44) << m;
    }
}

TEST_F(PlayersTest, ChoosingAGameModeKeepsEachModesProgress) {
    cPlayerProfile p = Named("Anna");
    p.mode = 1;
    p.SetLevel(6, true);
    // Changing the mode also stores the profile. No save is called in this test, yet the profile
    // loaded at the end finds mode 0 with level 2 on disk.
    p.SetGameMode(0);
    EXPECT_EQ(p.isChooseMode, 1);
    EXPECT_EQ(p.GetLevel(), 1); // Hard starts afresh
    p.SetLevel(2, true);
    p.SetGameMode(1);
    EXPECT_EQ(p.GetLevel(), 6);
    p.SetGameMode(0);
    EXPECT_EQ(p.GetLevel(), 2);
    // Forces the last load to read the file instead of the cache.
    iniUnloadAll();
    cPlayerProfile back = Named("Anna");
    ProfileLoad(&back, kProfileAll);
    EXPECT_EQ(back.isChooseMode, 1);
    EXPECT_EQ(back.mode, 0);
    EXPECT_EQ(back.GetLevel(), 2);
}

// A section of another version is reset, but only after the file was kept.
TEST_F(PlayersTest, AnOldVersionIsKeptBesideTheFileBeforeItIsReset) {
    const std::string old = kBom +
                            "[Anna]\r\nmain_name=Anna\r\nAnna_version=3\r\nAnna_mode=0\r\n"
                            "Anna_music=0.25\r\n[Anna_Hard]\r\nmain_name=Anna_Hard\r\n"
                            "Anna_Hard_version=3\r\nAnna_Hard_level=9\r\nAnna_Hard_levelMax=9\r\n";
    PutProfileFile(old);
    cPlayerProfile p = Named("Anna");
    ProfileLoad(&p, kProfileAll);
    // The copy is the file byte for byte as it was before the reset, including the mode section
    // that has not been looked at yet.
    EXPECT_EQ(Disk(ProfileFile() + ".old"), old);
    EXPECT_FLOAT_EQ(p.musicVolume, 0.7f);
    EXPECT_EQ(p.mode, 1); // the reset section gives the default mode
    EXPECT_STREQ(Stored("Anna", "Anna_version"), "0");
    // The reset empties the section on disk too, so the old volume is gone from the file and the
    // profile shows the default 0.7.
    EXPECT_EQ(Stored("Anna", "Anna_music"), nullptr);
    // The mode section of the old version is kept as well before its reset.
    p.mode = 0;
    ProfileLoad(&p, kProfileMode);
    EXPECT_EQ(p.GetLevel(), 1);
    // A copy does not replace an earlier one; since .old is taken, the next gets the suffix .1.
    EXPECT_TRUE(std::filesystem::exists(ProfileFile() + ".old.1"));
    EXPECT_NE(Log().find("version 3 emptied"), std::string::npos);
    // The section now has the current version, so the check passes without another copy. An empty
    // name fails it and makes no copy either.
    EXPECT_TRUE(CheckProfileVersion("Anna"));
    EXPECT_FALSE(CheckProfileVersion(""));
    EXPECT_FALSE(std::filesystem::exists(ProfileFile() + ".old.2"));
}

TEST_F(PlayersTest, AnOldVersionThatCannotBeKeptIsLeftAlone) {
    const std::string old =
        kBom + "[Anna]\r\nmain_name=Anna\r\nAnna_version=2\r\nAnna_music=0.25\r\n";
    PutProfileFile(old);
    // The second replacement is the copy (the first stores the section name).
    fsInjectFailure(kFsStepOpen, 1);
    cPlayerProfile p = Named("Anna");
    p.musicVolume = 0.9f;
    // If the old content cannot be copied, the section is not reset and the save reports failure,
    // so version 2 and its volume remain in the file and 0.9 is not written.
    EXPECT_FALSE(SaveProfile(&p, kProfileAll));
    fsClearInjectedFailures();
    EXPECT_EQ(Disk(ProfileFile()), old);
    EXPECT_NE(Log().find("left as it is"), std::string::npos);
}

// What a file the game did not write (or wrote partly) gives: every value
// that can be read is taken, every refused one is logged and falls back.
TEST_F(PlayersTest, ACorruptProfileLoadsAsFarAsItCan) {
    const std::string good =
        kBom + "[Anna]\r\nmain_name=Anna\r\nAnna_version=0\r\nAnna_mode=2\r\nAnna_music=0.5\r\n"
               "Anna_tips3=1\r\n[Anna_Easy]\r\nmain_name=Anna_Easy\r\nAnna_Easy_version=0\r\n"
               "Anna_Easy_level=4\r\nAnna_Easy_levelMax=6\r\nAnna_Easy_lw=110\r\n"
               "Anna_Easy_s7=300\r\nAnna_Easy_achiv5=17\r\nAnna_Easy_artefactsAmount=1\r\n"
               "Anna_Easy_a0=-12\r\nAnna_Easy_al0=3\r\n";
    // A file's bytes and the values expected after loading them in full for Anna.
    struct Case {
        const char *what;
        std::string bytes;
        int mode, level, levelMax, achiv5;
        float music;
        int artefacts;
        const char *logged; // null: nothing refused
    };
    const Case cases[] = {
        {"whole", good, 2, 4, 6, 17, 0.5f, 1, nullptr},
        {"truncated in the mode section", good.substr(0, good.find("Anna_Easy_s7") + 6), 2, 4, 6, 0,
         0.5f, 0, nullptr},
        {"truncated in the player section", good.substr(0, good.find("Anna_music") + 8), 2, 1, 1, 0,
         0.7f, 0, nullptr},
        {"binary junk", std::string("\x00\xff\xfe[\x01\x02]==\x7f\n\x80\x81", 13), 1, 1, 1, 0, 0.7f,
         0, nullptr},
        {"values out of range",
         kBom + "[Anna]\r\nAnna_mode=9\r\nAnna_music=7\r\n[Anna_Normal]\r\n"
                "Anna_Normal_level=99\r\nAnna_Normal_levelMax=-3\r\nAnna_Normal_achiv5=2000000\r\n"
                "Anna_Normal_artefactsAmount=999999\r\n",
         1, 1, 1, 0, 0.7f, 0, "refused"},
        {"keys missing", kBom + "[Anna]\r\n[Anna_Normal]\r\nAnna_Normal_level=3\r\n", 1, 3, 1, 0,
         0.7f, 0, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        PutProfileFile(c.bytes);
        // Every case starts with an empty log, so a refusal found there belongs to this case.
        errLogReset();
        unlink("gerr.log");
        cPlayerProfile p = Named("Anna");
        ProfileLoad(&p, kProfileAll);
        EXPECT_EQ(p.mode, c.mode);
        EXPECT_EQ(p.GetLevel(), c.level);
        EXPECT_EQ(p.GetLevelMax(), c.levelMax);
        EXPECT_EQ(p.GetAchievementCounters()[5], c.achiv5);
        EXPECT_FLOAT_EQ(p.musicVolume, c.music);
        EXPECT_EQ(p.GetArtefactCount(), c.artefacts);
        if (c.logged != nullptr) {
            EXPECT_NE(Log().find(c.logged), std::string::npos);
        }
        // Whatever it held, saving and loading again gives the same profile.
        ASSERT_TRUE(SaveProfile(&p, kProfileAll));
        iniUnloadAll();
        cPlayerProfile again = Named("Anna");
        ProfileLoad(&again, kProfileAll);
        EXPECT_TRUE(SamePlayerAndMode(p, again));
    }
    // A flags text shorter than 44 sets its own flags and leaves the rest.
    PutProfileFile(good);
    cPlayerProfile p = Named("Anna");
    p.mode = 2;
    // Odd levels are won before the load. The stored text 110 then turns level 2 on and level 3
    // off, while 4 and 5 lie past its end and keep what they had.
    for (int n = 1; n <= 44; ++n) {
        p.SetLevelWon(n, n % 2 == 1);
    }
    ProfileLoad(&p, kProfileMode);
    EXPECT_TRUE(p.IsLevelWon(1));
    EXPECT_TRUE(p.IsLevelWon(2));
    EXPECT_FALSE(p.IsLevelWon(3));
    EXPECT_FALSE(p.IsLevelWon(4));
    EXPECT_TRUE(p.IsLevelWon(5));
    // Ids are written as signed numbers, so -12 in the file comes back as 4294967284.
    EXPECT_EQ(p.GetArtefact(0)->id, uint32_t(-12));
    EXPECT_EQ(p.GetArtefact(0)->level, 3);
}

// Zero bytes in "profile.ini" (a write cut by a crash leaves them) cost no
// key after them: the profile loads whole, the error log names the file, and
// the next save keeps the damaged file beside the new one.
TEST_F(PlayersTest, ZeroBytesInTheProfileFileLoseNoLaterKey) {
    cPlayerProfile saved = Named("Anna");
    saved.musicVolume = 0.5f;
    saved.SetLevel(2, true);
    saved.SetLevelScore(1, 800);
    saved.SetScoreTotal(1, 800);
    saved.AddArtefact(77, 1);
    ASSERT_TRUE(SaveProfile(&saved, kProfileAll));
    // The bytes of the intact file, from which each case makes its own damaged version.
    const std::string good = Disk(ProfileFile());
    struct Case {
        const char *what;
        const char *before; // the zero bytes go in front of this text
        std::string zeros;
        bool replaceLineEnd; // the zeros take the place of the line end before it
    };
    const Case cases[] = {
        {"one zero byte in the player section", "Anna_sound=", std::string(1, '\0'), false},
        {"a run of zero bytes before the mode section", "[Anna_Normal]", std::string(64, '\0'),
         false},
        {"a zero byte for a line end", "Anna_Normal_levelMax=", std::string(1, '\0'), true},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::string damaged = good;
        size_t at = damaged.find(c.before);
        ASSERT_NE(at, std::string::npos);
        // Steps back over the two bytes of the line end and removes them, so the zero byte
        // inserted next is all that separates the two keys.
        if (c.replaceLineEnd) {
            at -= 2;
            damaged.erase(at, 2);
        }
        damaged.insert(at, c.zeros);
        PutProfileFile(damaged);
        cPlayerProfile p = Named("Anna");
        ProfileLoad(&p, kProfileAll);
        EXPECT_TRUE(SamePlayerAndMode(p, saved));
        EXPECT_EQ(p.GetLevelMax(), 2);
        EXPECT_EQ(p.GetLevelScore(1), 800);
        EXPECT_NE(Log().find("Ini file (" + ProfileFile() + ") holds zero bytes"),
                  std::string::npos);
        // The next save keeps the damaged file, whole, beside the new one.
        ASSERT_TRUE(SaveProfile(&p, kProfileAll));
        // The folder is not emptied between cases, so the copies pile up as .broken, .broken.1 and
        // .broken.2, and n follows that numbering.
        const std::string copy = ProfileFile() + ".broken" + (n > 0 ? "." + std::to_string(n) : "");
        EXPECT_EQ(Disk(copy), damaged);
        iniUnloadAll();
        cPlayerProfile again = Named("Anna");
        ProfileLoad(&again, kProfileAll);
        EXPECT_TRUE(SamePlayerAndMode(again, saved));
        // The zero bytes went into the copy only; the file just written reads as intact.
        EXPECT_EQ(iniIsBroken(ProfileFile().c_str()), 0);
        n += 1;
    }
}

// A count of artefacts is no artefact: only the entries the file holds are
// read, the rest are refused and logged, and the next save stores what was
// read.
TEST_F(PlayersTest, AnArtefactCountWithoutItsEntriesMakesNoArtefacts) {
    const std::string head = kBom + "[Anna]\r\nmain_name=Anna\r\nAnna_version=0\r\nAnna_mode=1\r\n"
                                    "[Anna_Normal]\r\nmain_name=Anna_Normal\r\n"
                                    "Anna_Normal_version=0\r\n";
    // Keys added to a valid Anna_Normal section, and the artefacts that should come out of them in
    // order.
    struct Case {
        const char *what;
        std::string keys;
        std::vector<sArtefactRecord> read;
    };
    const Case cases[] = {
        {"a count and no entries", "Anna_Normal_artefactsAmount=5\r\n", {}},
        {"a count with some entries",
         "Anna_Normal_artefactsAmount=3\r\nAnna_Normal_a1=-12\r\nAnna_Normal_al1=4\r\n",
         {{uint32_t(-12), 4}}},
        {"a level without its id",
         "Anna_Normal_artefactsAmount=2\r\nAnna_Normal_al0=4\r\n"
         "Anna_Normal_a1=9\r\n",
         {{9, 0}}},
        {"a count beyond every game's",
         "Anna_Normal_artefactsAmount=900000\r\nAnna_Normal_a0=5\r\n"
         "Anna_Normal_al0=2\r\n",
         {{5, 2}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        PutProfileFile(head + c.keys);
        cPlayerProfile p = Named("Anna");
        ProfileLoad(&p, kProfileAll);
        // Must stop the test on a mismatch, because the count is the bound for indexing the
        // expected list below.
        ASSERT_EQ(p.GetArtefactCount(), int(c.read.size()));
        for (int i = 0; i < p.GetArtefactCount(); ++i) {
            EXPECT_EQ(*p.GetArtefact(i), c.read[size_t(i)]) << i;
        }
        EXPECT_NE(Log().find("artefactsAmount"), std::string::npos);
        ASSERT_TRUE(SaveProfile(&p, kProfileAll));
        // The count is written from the list in memory, so a 3 with one readable entry becomes 1
        // in the file.
        const char *amount = Stored("Anna_Normal", "Anna_Normal_artefactsAmount");
        ASSERT_NE(amount, nullptr);
        EXPECT_EQ(std::string(amount), std::to_string(c.read.size()));
        cPlayerProfile again = Named("Anna");
        ProfileLoad(&again, kProfileAll);
        EXPECT_TRUE(SamePlayerAndMode(again, p));
    }
}

// The save is cut at every step of every file replacement it makes: the file
// on disk always holds the old profile or the new one, whole, and a cut save
// says so.
TEST_F(PlayersTest, AnInterruptedSaveLeavesTheOldOrTheNewProfileWhole) {
    // The old profile uses seed 1 and the new one seed 2, in the same mode. They differ in
    // levelMax (8 and 9) and in artefact count (4 and 5), among others, so a mixture of the two
    // would match neither.
    cPlayerProfile before = Named("Anna");
    FillPlayer(&before, 1);
    before.mode = 2;
    FillMode(&before, 2, 1);
    ASSERT_TRUE(SaveProfile(&before, kProfileAll));
    const std::string oldFile = Disk(ProfileFile());

    cPlayerProfile after = Named("Anna");
    FillPlayer(&after, 2);
    after.mode = 2;
    FillMode(&after, 2, 2);

    int cuts = 0;
    for (int step = kFsStepOpen; step < kFsStepCount; ++step) {
        // A save replaces the file more than once, so skip lets that many passes of the step
        // succeed before one fails. The loop ends when a save gets through; the limit of 100 stops
        // the test if none ever does.
        for (int skip = 0;; ++skip) {
            ASSERT_LT(skip, 100);
            // Every attempt starts from the old file with nothing cached, or an earlier attempt
            // could already have stored part of the new profile.
            PutProfileFile(oldFile);
            fsInjectFailure(static_cast<eFsStep>(step), skip);
            // The save takes a pointer it may write through, so it works on a copy and the
            // expected profile stays unchanged.
            cPlayerProfile saving = after;
            const bool ok = SaveProfile(&saving, kProfileAll);
            fsClearInjectedFailures();
            // Drops what the cut save left in memory, so the load shows only what reached the
            // disk.
            iniUnloadAll();
            cPlayerProfile onDisk = Named("Anna");
            onDisk.mode = 2;
            ProfileLoad(&onDisk, kProfileAll);
            const bool isOld = SamePlayerAndMode(onDisk, before);
            const bool isNew = SamePlayerAndMode(onDisk, after);
            EXPECT_TRUE(isOld || isNew) << "step " << step << " skip " << skip;
            if (ok) {
                // A save that reports success must have stored the new profile; the old one is
                // acceptable only after a reported failure.
                EXPECT_TRUE(isNew) << "step " << step << " skip " << skip;
                break; // the failure came after the last replacement
            }
            cuts += 1;
        }
    }
    // Guards against a loop that never interrupted anything, in which case the checks above would
    // pass without testing a cut.
    EXPECT_GE(cuts, kFsStepCount);
    EXPECT_NE(Log().find("not saved whole"), std::string::npos);
}

} // namespace

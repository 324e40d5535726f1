/*
 * Checks reading and writing of settings against real ini files: game.ini in the working folder,
 * and profgame.ini, profile.ini and scores.ini in the profile folder. Game settings are read
 * through layers and written to profgame.ini, while profile values live in profile.ini in a
 * section named after the current profile. Loaded files stay in memory, so the tests call
 * iniUnloadAll when a read has to come from the disk. Saves can be made to fail at a chosen step,
 * and reported errors are looked up in gerr.log.
 */
#include "engine/data/error_log.h"
#include "engine/data/ini_file.h"
#include "engine/data/settings.h"
#include "engine/platform/fs/atomic_file.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

namespace {

using qvtest::ReadFile;
using qvtest::WriteFile;

// The UTF-8 byte order mark. Saved files begin with it, so even one without sections holds these
// three bytes.
const std::string kBom = "\xEF\xBB\xBF";

// The result of ReadFile is not checked: a log that cannot be read shows up as a message the test
// does not find.
std::string ErrLogText() {
    std::string text;
    ReadFile("gerr.log", &text);
    return text;
}

class SettingsTest : public ::testing::Test {
protected:
    // The order matters: game.ini must be on disk before the paths are reset, because its name key
    // names the profile folder, and the paths must be right before the files there are removed.
    void SetUp() override {
        iniUnloadAll();
        fsClearInjectedFailures();
        logSetLevel(-1);
        ASSERT_TRUE(WriteFile("game.ini", kBom + "[main]\nname=SettingsTest\n"));
        settingsResetPaths();
        unlink(settingsGetProfgameIniPath());
        unlink(settingsGetProfileIniPath());
        unlink(settingsGetScoresIniPath());
        // Asking for the paths may have loaded game.ini. Dropping it lets a test write its own
        // game.ini and have that one read.
        iniUnloadAll();
    }
    // Runs even when a test stops at an ASSERT, so an injected failure or a loaded file does not
    // reach the next test.
    void TearDown() override {
        fsClearInjectedFailures();
        iniUnloadAll();
        settingsResetPaths();
    }
    static std::string Disk(const char *path) {
        std::string text;
        ReadFile(path, &text);
        return text;
    }
};

TEST_F(SettingsTest, PathsAreInTheProfileFolder) {
    const std::string dir = settingsGetProfileDir();
    // The last part comes from name=SettingsTest in game.ini. XDG_DATA_HOME must be set, since
    // getenv would otherwise give a null pointer, from which no std::string can be built.
    EXPECT_EQ(dir, std::string(getenv("XDG_DATA_HOME")) + "/SettingsTest");
    EXPECT_EQ(std::string(settingsGetProfileIniPath()), dir + "/profile.ini");
    EXPECT_EQ(std::string(settingsGetProfgameIniPath()), dir + "/profgame.ini");
    EXPECT_EQ(std::string(settingsGetScoresIniPath()), dir + "/scores.ini");
}

TEST_F(SettingsTest, LayersOverrideInOrder) {
    struct Case {
        const char *game;
        const char *profgame;
        int expected;
    };
    // The game text continues the [main] section, so an xs before the next header belongs there.
    // In the first case 800 from [main] gives way to 1024 from [main_win], and that to 1280 from
    // profgame.ini. With none of them set the default 5 is left.
    for (const Case &c :
         {Case{"xs=800\n[main_win]\nxs=1024\n", "[main]\nxs=1280\n", 1280},
          Case{"xs=800\n[main_win]\nxs=1024\n", "[main]\nys=1\n", 1024}, Case{"xs=800\n", "", 800},
          Case{"", "", 5}, Case{"", "[main]\nxs=7\n", 7}, Case{"[main_win]\nxs=9\n", "", 9}}) {
        // Without this a case could still see the loaded files of the one before.
        iniUnloadAll();
        ASSERT_TRUE(WriteFile("game.ini", kBom + "[main]\nname=SettingsTest\n" + c.game));
        ASSERT_TRUE(WriteFile(settingsGetProfgameIniPath(), kBom + c.profgame));
        int out = -1;
        EXPECT_EQ(iniGetSettingInt("main", "xs", &out, 5), c.expected) << c.game << c.profgame;
        EXPECT_EQ(out, c.expected);
        char text[16];
        iniGetSettingString("main", "xs", text, sizeof(text), "5");
        EXPECT_EQ(std::string(text), std::to_string(c.expected));
    }
}

TEST_F(SettingsTest, BoolAndStringSettings) {
    ASSERT_TRUE(WriteFile("game.ini", kBom + "[main]\nname=SettingsTest\nfull=1\n"
                                             "title=A long window title\n"));
    ASSERT_TRUE(WriteFile(settingsGetProfgameIniPath(), kBom + "[main]\nfull=0\n"));
    bool b = true;
    // The 0 in profgame.ini beats both the 1 in game.ini and the default true: a stored 0 is not
    // taken for a missing value.
    EXPECT_EQ(iniGetSettingBool("main", "full", &b, true), 0);
    EXPECT_FALSE(b);
    EXPECT_EQ(iniGetSettingBool("main", "none", &b, true), 1);
    EXPECT_TRUE(b);
    char small[7];
    // Seven bytes hold six characters and the zero. The return value is the length of the cut
    // text, not of the 19 characters stored.
    EXPECT_EQ(iniGetSettingString("main", "title", small, sizeof(small), ""), 6);
    EXPECT_STREQ(small, "A long");
    EXPECT_EQ(iniGetSettingString("main", "none", small, sizeof(small), "dflt"), 4);
    EXPECT_STREQ(small, "dflt");
}

TEST_F(SettingsTest, GameSettingsAreWrittenToProfgame) {
    EXPECT_EQ(iniSetGameInt("main", "x", 12, 0), 1);
    EXPECT_EQ(iniSetGameString("main", "name", "w", 1), 1);
    // The save asked for by the second call writes both values. The key set last stands first in
    // the section.
    EXPECT_EQ(Disk(settingsGetProfgameIniPath()), kBom + "[main]\r\nname=w\r\nx=12\r\n");
    int x = 0;
    EXPECT_EQ(iniGetSettingInt("main", "x", &x, 0), 12);
}

TEST_F(SettingsTest, NoCurrentProfileTouchesNothing) {
    int out = 42;
    EXPECT_EQ(iniGetProfileInt("main", "level", &out, 0, 100, 5), 0);
    // Differs from the default 5 as well: without a current profile not even the default is
    // stored.
    EXPECT_EQ(out, 42);
    EXPECT_EQ(iniSetProfileInt("main", "level", 3, 1), 0);
    char text[8] = "keep";
    iniGetProfileString("main", "x", text, sizeof(text));
    EXPECT_STREQ(text, "keep");
    std::string text2;
    EXPECT_FALSE(ReadFile(settingsGetProfileIniPath(), &text2));
}

TEST_F(SettingsTest, CurrentProfileIsSavedAndNamesAreChecked) {
    EXPECT_EQ(iniSetCurrentProfile("Anna"), 1);
    EXPECT_STREQ(iniGetCurrentProfile(), "Anna");
    // Section and key are joined by '_' to make the key in profile.ini, so main and name give
    // main_name.
    EXPECT_EQ(Disk(settingsGetProfileIniPath()), kBom + "[Anna]\r\nmain_name=Anna\r\n");
    // Blanks, '=', ']', control characters and an empty name are refused, and the earlier profile
    // must then stay current.
    for (const char *bad : {"My Name", "a=b", "x]", "tab\t", "line\n", ""}) {
        EXPECT_EQ(iniSetCurrentProfile(bad), 0) << bad;
        EXPECT_STREQ(iniGetCurrentProfile(), "Anna") << bad;
    }
    EXPECT_EQ(iniSetCurrentProfile(nullptr), 0);
    EXPECT_NE(ErrLogText().find("Profile name refused"), std::string::npos);
    // Names the editor allows read back as their own section.
    EXPECT_EQ(iniSetCurrentProfile("[B;o\xC3\xB6"), 1);
    iniSetProfileInt("main", "n", 3, 1);
    // Forces the name through the disk: if its header were parsed as another section, the default
    // -1 would come back.
    iniUnloadAll();
    int n = 0;
    iniGetProfileInt("main", "n", &n, 0, 10, -1);
    EXPECT_EQ(n, 3);
}

TEST_F(SettingsTest, ProfileReadsAreRangeChecked) {
    ASSERT_EQ(iniSetCurrentProfile("P"), 1);
    iniSetProfileString("v", "eleven", "11", 0);
    iniSetProfileString("v", "ten", "10", 0);
    iniSetProfileString("v", "neg", "-1", 0);
    iniSetProfileString("v", "empty", "", 0);
    iniSetProfileString("v", "word", "abc", 0);
    iniSetProfileFloat("v", "f", 0.25f, 0);
    struct Case {
        const char *key;
        int expected;
    };
    // Both ends of 0 to 10 are allowed, so 10 passes, while 11 and -1 give 99. The default itself
    // is not held to the range. An empty value counts as missing, but "abc" reads as 0, which is
    // in range.
    for (const Case &c : {Case{"eleven", 99}, Case{"ten", 10}, Case{"neg", 99}, Case{"empty", 99},
                          Case{"word", 0}, Case{"missing", 99}}) {
        int out = -7;
        EXPECT_EQ(iniGetProfileInt("v", c.key, &out, 0, 10, 99), 1);
        EXPECT_EQ(out, c.expected) << c.key;
    }
    float f = 0;
    iniGetProfileFloat("v", "f", &f, 0.0f, 1.0f, 9.0f);
    EXPECT_FLOAT_EQ(f, 0.25f);
    // The same stored 0.25 now lies below the minimum of 0.5, so the default is used.
    iniGetProfileFloat("v", "f", &f, 0.5f, 1.0f, 9.0f);
    EXPECT_FLOAT_EQ(f, 9.0f);
    char text[4];
    EXPECT_EQ(iniGetProfileString("v", "eleven", text, sizeof(text)), 2);
    EXPECT_STREQ(text, "11");
    // Null section and key count as empty texts, which leaves only the '_' that joins them.
    iniSetProfileString(nullptr, nullptr, "bare", 0);
    EXPECT_STREQ(iniGetString(settingsGetProfileIniPath(), "P", "_", ""), "bare");
    // With a current profile a missing string empties the buffer; without one the buffer is left
    // as it was.
    iniGetProfileString("v", "missing", text, sizeof(text));
    EXPECT_STREQ(text, "");
}

TEST_F(SettingsTest, OverlongProfileKeysAreRefused) {
    ASSERT_EQ(iniSetCurrentProfile("P"), 1);
    const std::string fits(250, 'k'); // "main_" + 250 = 255
    const std::string over(251, 'k');
    EXPECT_EQ(iniSetProfileInt("main", fits.c_str(), 1, 0), 1);
    // At 256 characters the key is refused, not cut: cut to 255 it would equal the key above and
    // overwrite its 1.
    EXPECT_EQ(iniSetProfileInt("main", over.c_str(), 2, 0), 0);
    int out = -1;
    iniGetProfileInt("main", over.c_str(), &out, 0, 10, 5);
    // A refused key leaves the variable alone; the default 5 is not stored.
    EXPECT_EQ(out, -1);
    iniGetProfileInt("main", fits.c_str(), &out, 0, 10, 5);
    EXPECT_EQ(out, 1);
    EXPECT_NE(ErrLogText().find("Profile key refused"), std::string::npos);
}

TEST_F(SettingsTest, DeletingProfiles) {
    ASSERT_EQ(iniSetCurrentProfile("A"), 1);
    ASSERT_EQ(iniSetCurrentProfile("B"), 1);
    EXPECT_EQ(iniDeleteProfile("A"), 1);
    EXPECT_STREQ(iniGetCurrentProfile(), "B");
    // The name is matched without case. Deleting the current profile leaves none current, whereas
    // deleting A above left B in place.
    EXPECT_EQ(iniDeleteProfile("b"), 1);
    EXPECT_STREQ(iniGetCurrentProfile(), "");
    EXPECT_EQ(Disk(settingsGetProfileIniPath()), kBom);
    EXPECT_EQ(iniDeleteProfile(""), 0);
}

TEST_F(SettingsTest, FailedProfileSaveIsReportedAndLosesNothing) {
    ASSERT_EQ(iniSetCurrentProfile("P"), 1);
    ASSERT_EQ(iniSetProfileInt("main", "level", 1, 1), 1);
    const std::string before = Disk(settingsGetProfileIniPath());
    // Fails the save at one step after another. Each time the file must stay byte for byte the old
    // one, while the new value 2 remains in memory.
    for (int step = kFsStepOpen; step < kFsStepCount; ++step) {
        fsInjectFailure(static_cast<eFsStep>(step), 0);
        EXPECT_EQ(iniSetProfileInt("main", "level", 2, 1), 0) << step;
        EXPECT_EQ(Disk(settingsGetProfileIniPath()), before) << step;
        fsClearInjectedFailures();
    }
    // No value is set again here: the 2 from the failed saves is still waiting to be written.
    EXPECT_EQ(iniSaveProfile(), 1);
    iniUnloadAll();
    int level = 0;
    iniGetProfileInt("main", "level", &level, 0, 10, 0);
    EXPECT_EQ(level, 2);
}

// A settings file of binary junk is no settings file: its defaults are read,
// the error log names it, and every save that replaces it keeps the junk
// beside it first, each under a name of its own.
TEST_F(SettingsTest, JunkInASettingsFileIsKeptBesideItBeforeItIsReplaced) {
    // The lengths are given because the data contains zero bytes, at which a plain literal would
    // end.
    const std::string junk[] = {
        std::string("\x7F\x45\x4C\x46\x02\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x03\x00", 18),
        std::string("\xFF\xFE\x01\x00\x00\x00\xD8\x00", 8),
        std::string("\x1F\x8B\x08\x00\xC3\xA9\x99\x10\x00\x03", 10),
    };
    const char *profgame = settingsGetProfgameIniPath();
    // Copies left by an earlier run would push the numbering on, and the names expected below
    // would not match.
    for (const char *suffix : {".broken", ".broken.1", ".broken.2"}) {
        unlink((std::string(profgame) + suffix).c_str());
    }
    const std::string copies[] = {std::string(profgame) + ".broken",
                                  std::string(profgame) + ".broken.1",
                                  std::string(profgame) + ".broken.2"};
    for (int i = 0; i < 3; ++i) {
        iniUnloadAll();
        ASSERT_TRUE(WriteFile(profgame, junk[i]));
        int x = 0;
        // This read loads the junk and marks the file as broken, so the default 40 comes back.
        EXPECT_EQ(iniGetSettingInt("main", "x", &x, 40), 40) << i;
        EXPECT_EQ(iniIsBroken(profgame), 1) << i;
        EXPECT_EQ(iniSetGameInt("main", "x", 100 + i, 1), 1) << i;
        EXPECT_EQ(Disk(copies[i].c_str()), junk[i]) << i;
        EXPECT_NE(ErrLogText().find("kept as (" + copies[i] + ")"), std::string::npos) << i;
    }
    // Looked at again after the last round, since a later copy must not have overwritten an
    // earlier one.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Disk(copies[i].c_str()), junk[i]) << i;
    }
    iniUnloadAll();
    int x = 0;
    // The value of the last round, 100 + 2, read from the file that replaced the junk.
    EXPECT_EQ(iniGetSettingInt("main", "x", &x, 40), 102);
}

TEST_F(SettingsTest, Scores) {
    EXPECT_EQ(iniSetScoreStringW("Easy", "name0", u"\u0410nna", 0), 1);
    EXPECT_EQ(iniSetScoreInt("Easy", "score0", 1500, 1), 1);
    // The UTF-16 letter U+0410 is saved as the two UTF-8 bytes D0 90.
    EXPECT_EQ(Disk(settingsGetScoresIniPath()),
              kBom + "[Easy]\r\nscore0=1500\r\nname0=\xD0\x90nna\r\n");
    iniUnloadAll();
    // Room for three UTF-16 units and the zero, so the last of the four letters is cut and the
    // length returned is 3.
    char16_t name[4];
    EXPECT_EQ(iniGetScoreStringW("Easy", "name0", name, 4, u"-"), 3);
    EXPECT_EQ(std::u16string(name), u"\u0410nn");
    EXPECT_EQ(iniGetScoreStringW("Easy", "name9", name, 4, u"-"), 1);
    EXPECT_EQ(std::u16string(name), u"-");
    int score = 0;
    EXPECT_EQ(iniGetScoreInt("Easy", "score0", &score, -1), 1500);
    EXPECT_EQ(score, 1500);
    // A section that does not exist gives the default, which replaces the 1500 still in the
    // variable.
    iniGetScoreInt("Hard", "score0", &score, -1);
    EXPECT_EQ(score, -1);
}

} // namespace

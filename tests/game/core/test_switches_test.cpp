/*
 * Covers the table of test switches and the names and captions of levels and game modes. Loading
 * reads an ini file from the working folder and overwrites the whole table, so a key that is
 * absent turns its switch off. The tests write their own ini files, load them and read the
 * switches back by index. Both the table and the loaded ini files outlast a test, so the fixture
 * clears them. Captions come from a translation file that the tests write in the same way.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/data/error_log.h"
#include "engine/data/ini_file.h"
#include "game/core/test_switches.h"
#include "tests/support/test_support.h"

namespace {

// Writes a fixture under the data folder of the working folder.
bool WriteDataFile(const std::string &path, const std::string &text) {
    std::error_code ec;
    // A failure here is not reported by itself: the write below then fails and returns false.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    return qvtest::WriteFile(path, text);
}

// Makes a null caption equal to an empty one, so the comparisons below do not tell the two apart.
std::u16string Wide(const char16_t *text) {
    return text != nullptr ? std::u16string(text) : u"";
}

class TestSwitches : public ::testing::Test {
protected:
    void SetUp() override { ClearTestSwitches(); }
    void TearDown() override {
        ClearTestSwitches();
        // Several tests write the same paths with other contents, so no loaded file may carry over
        // to the next test.
        iniUnloadAll();
    }
};

TEST_F(TestSwitches, LoadOverwritesEverySwitchAndTruncatesTo16Bits) {
    ASSERT_TRUE(WriteDataFile("data/test.ini", "[main]\nGame_No_Time=1\nGame_Playback=70000\n"
                                               "Came_Map_Ignore_Path_Obstacles=-1\n"
                                               "Game_Tips_Always=3\n"));
    // The result matches the value of Game_Tips_Always, 3 here. The second file lacks that key and
    // gives 0.
    EXPECT_EQ(LoadTestSwitches(), 3);
    EXPECT_EQ(GetTestSwitch(Game_No_Time), 1);
    // Only the low 16 bits are kept, read as a signed number: 70000 - 65536 = 4464, while -1 stays
    // -1.
    EXPECT_EQ(GetTestSwitch(Game_Playback), 4464);
    EXPECT_EQ(GetTestSwitch(Came_Map_Ignore_Path_Obstacles), -1);

    // A level's file with only Game_Show_Fps turns every other switch off.
    ASSERT_TRUE(qvtest::WriteFile("level_test.ini", "[main]\nGame_Show_Fps=1\n"));
    EXPECT_EQ(LoadTestSwitches("level_test.ini"), 0);
    for (int i = 0; i < kTestSwitchCount; i++) {
        EXPECT_EQ(GetTestSwitch(i), i == Game_Show_Fps ? 1 : 0) << GetTestSwitchKey(i);
    }
    // A missing file reads as all zeros.
    LoadTestSwitches("missing.ini");
    EXPECT_EQ(GetTestSwitch(Game_Show_Fps), 0);
}

// The level to open is read strictly: only a whole number naming a campaign
// level or a test level is taken; anything else opens no level and is logged.
TEST_F(TestSwitches, TestLevelMustNameALevel) {
    // One row per text of the key: the level that must result and a part of the expected error
    // line.
    struct Case {
        const char *value; // null: no key
        int level;
        const char *logged; // "" for no line
    } cases[] = {
        {nullptr, 0, ""},
        {"", 0, ""},
        {"0", 0, ""},
        {"1", 1, ""},
        {" 44 ", 44, ""},
        {"100", 100, ""}, // test levels from dataTest/maps/<n>/
        {"32767", 32767, ""},
        {"65537", 0, "names no level"},       // not level 1 after truncation
        {"2abc", 0, "is not a whole number"}, // not level 2
        {"45", 0, "names no level"},
        {"99", 0, "names no level"},
        {"-3", 0, "names no level"},
        {"32768", 0, "names no level"},
        {"99999999999999999999", 0, "names no level"},
        {"1.5", 0, "is not a whole number"},
    };
    for (const Case &c : cases) {
        errLogReset();
        // Each row starts without an error log, so a line found later was written by this row.
        std::remove("gerr.log");
        std::string text = "[main]\nGame_No_Menu=1\n";
        if (c.value != nullptr) {
            text += std::string("Game_Test_Level=") + c.value + "\n";
        }
        ASSERT_TRUE(WriteDataFile("data/test.ini", text));
        iniUnloadAll();
        // A value that no row expects: a load that left the switch alone would show up as 7.
        SetTestSwitch(Game_Test_Level, 7);
        LoadTestSwitches();
        const char *label = c.value != nullptr ? c.value : "(none)";
        EXPECT_EQ(GetTestSwitch(Game_Test_Level), c.level) << label;
        // A refused level must not stop the other switches from being read.
        EXPECT_EQ(GetTestSwitch(Game_No_Menu), 1) << label;
        errLogReset();
        std::string log;
        // The result is not checked, since the file need not exist when nothing was logged. The
        // text then stays empty.
        qvtest::ReadFile("gerr.log", &log);
        if (c.logged[0] == 0) {
            EXPECT_EQ(log.find("Game_Test_Level"), std::string::npos) << label << log;
        } else {
            // The line names the file, section, key and value as written, then the reason, so the
            // entry to correct can be found from the log alone.
            EXPECT_NE(log.find("\"data/test.ini\" [main] \"Game_Test_Level\" = \"" +
                               std::string(c.value) + "\" " + c.logged),
                      std::string::npos)
                << label << log;
        }
    }
}

TEST_F(TestSwitches, IndicesOutsideTheTable) {
    // 48 is the last valid index. Writes to 49 and -1 are ignored, and reads there give 0 instead
    // of touching memory outside the table.
    SetTestSwitch(48, 9);
    SetTestSwitch(49, 9);
    SetTestSwitch(-1, 9);
    EXPECT_EQ(GetTestSwitch(48), 9);
    EXPECT_EQ(GetTestSwitch(49), 0);
    EXPECT_EQ(GetTestSwitch(-1), 0);
    EXPECT_EQ(GetTestSwitch(INT32_MIN), 0);
    EXPECT_EQ(GetTestSwitchKey(49), nullptr);
    EXPECT_STREQ(GetTestSwitchKey(0), "Game_No_Binary_Load");
    EXPECT_STREQ(GetTestSwitchKey(36), "Game_Log_On_Playback");
}

TEST_F(TestSwitches, GameModesAndEpisodes) {
    struct sCase {
        const char *name;
        int mode;
    };
    // Upper and lower case are treated alike, but the whole name must match: "No" and "NoTimes"
    // are not "notime". The result 4 means no known mode, for null as well.
    const sCase cases[] = {{"Hard", 0}, {"normal", 1}, {"EASY", 2},    {"notime", 3},
                           {"", 4},     {"No", 4},     {"NoTimes", 4}, {nullptr, 4}};
    for (const sCase &c : cases) {
        EXPECT_EQ(GameModeFromName(c.name), c.mode) << (c.name ? c.name : "null");
    }
    EXPECT_STREQ(GetGameModeName(3), "NoTime");
    // Outside the table the name is an empty string and not null, so callers can print it
    // directly.
    EXPECT_STREQ(GetGameModeName(4), "");
    EXPECT_STREQ(GetGameModeName(-1), "");
    EXPECT_STREQ(GetEpisodeName(2), "Vikings");
    EXPECT_STREQ(GetEpisodeName(4), "");
    EXPECT_STREQ(GetLevelStatisticsPath(23), "data/maps/23/statistics.ini");
    // Levels 23 and 180 show the two roots: campaign levels lie under data, test levels under
    // dataTest.
    EXPECT_STREQ(GetLevelStatisticsPath(180), "dataTest/maps/180/statistics.ini");
}

TEST_F(TestSwitches, CaptionsFromTheTranslationTable) {
    ASSERT_TRUE(WriteDataFile("data/translation.ini",
                              "[Text]\n#LEVEL=Level\n#BONUS_LEVEL=Bonus level\n"
                              "#GAMEMODE_NoTime=Relaxed\n"));
    struct sCase {
        int level;
        const char16_t *caption;
    };
    // Bonus levels get no number, so the number shown falls behind the level index: by 1 at level
    // 12, and by 3 at levels 34 and 43. Level 22 is one of those passed over in between.
    const sCase cases[] = {{1, u"Level 1"},      {10, u"Level 10"}, {12, u"Level 11"},
                           {22, u"Bonus level"}, {34, u"Level 31"}, {43, u"Level 40"},
                           {44, u"Bonus level"}};
    for (const sCase &c : cases) {
        EXPECT_EQ(Wide(GetLevelCaption(c.level)), std::u16string(c.caption)) << c.level;
    }
    EXPECT_EQ(Wide(GetGameModeCaption(3)), u"Relaxed");
    // Mode 0 is a real mode without an entry in this table, and 4 is no mode. Both read as empty.
    EXPECT_EQ(Wide(GetGameModeCaption(0)), u"");
    EXPECT_EQ(Wide(GetGameModeCaption(4)), u"");
}

TEST_F(TestSwitches, LongTranslationIsCutToTheCaptionBuffer) {
    ASSERT_TRUE(WriteDataFile("data/translation.ini",
                              "[Text]\n#LEVEL=" + std::string(150, 'L') +
                                  "\n#GAMEMODE_Easy=" + std::string(150, 'E') + "\n"));
    std::u16string caption = Wide(GetLevelCaption(5));
    // The 150 letters fill the caption by themselves, so the space and the level number after them
    // are cut off too.
    EXPECT_EQ(caption.size(), 99u);
    EXPECT_EQ(caption, std::u16string(99, u'L'));
    // A mode caption is the translation itself: only its key has a fixed buffer.
    EXPECT_EQ(Wide(GetGameModeCaption(2)), std::u16string(150, u'E'));
}

} // namespace

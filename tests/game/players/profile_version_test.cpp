/*
 * Checks through the profile ini functions that CheckProfileVersion refuses an empty or null name,
 * keeps a section whose version is 0, and wipes a section with another version before writing
 * version 0 into it.
 */
#include <gtest/gtest.h>

#include "engine/data/ini_file.h"
#include "engine/data/settings.h"
#include "game/players/player_profile.h"

namespace {

class ProfileVersion : public ::testing::Test {
protected:
    void SetUp() override {
        settingsResetPaths();
        iniUnloadAll();
    }
    void TearDown() override { iniUnloadAll(); }
};

TEST_F(ProfileVersion, OtherVersionWipesTheSectionAndWritesVersionZero) {
    EXPECT_FALSE(CheckProfileVersion(""));
    EXPECT_FALSE(CheckProfileVersion(nullptr));
    ASSERT_TRUE(CheckProfileVersion("Anna"));
    iniSetProfileInt("Anna", "music", 5, 1);
    ASSERT_TRUE(CheckProfileVersion("Anna"));
    int music = -1;
    iniGetProfileInt("Anna", "music", &music, 0, 100, -1);
    EXPECT_EQ(music, 5); // version 0 keeps the section

    // Version 1 is the mismatch: the next check drops the section, so "music" reads as the default
    // -1 passed to the getter.
    iniSetProfileInt("Anna", "version", 1, 1);
    ASSERT_TRUE(CheckProfileVersion("Anna"));
    music = -1;
    iniGetProfileInt("Anna", "music", &music, 0, 100, -1);
    EXPECT_EQ(music, -1);
    int version = -1;
    iniGetProfileInt("Anna", "version", &version, -1048575, 1048575, -1);
    EXPECT_EQ(version, 0);
}

} // namespace

// Levels played through the whole program, headless, from a copy of the
// built game folder: the fixture copies the folder, joins the program's parts
// as the game's main does, compiles small test levels and runs the program on
// an input script, handing back its game log.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game/app/game_hooks.h"
#include "game/app/game_parts.h"
#include "game/level/map_compiler.h"
#include "game/level/map_loader.h"
#include "game/ui/interface/level_interface.h"
#include "game/ui/menus/menu_screens.h"
#include "game/ui/overlays/overlays.h"
#include "game/ui/story/story_windows.h"
#include "tests/support/test_support.h"

namespace playtest {

inline constexpr const char *kBom = "\xEF\xBB\xBF";

// A data file as the content build writes it: with its UTF-8 signature.
inline void WriteData(const std::string &path, const std::string &text) {
    ASSERT_TRUE(qvtest::WriteFile(path, kBom + text)) << path;
}

class GamePlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        namespace fs = std::filesystem;
        const fs::path built = qvtest::BinaryPath("game");
        ASSERT_TRUE(fs::is_directory(built)) << built << " is missing: build the content first";
        fs::copy(built, ".", fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        InstallProgramParts();
    }
    void TearDown() override { ResetAppState(); }

    // Every table as the program fills it (the watchers of a run before are
    // replaced); the game parts bind the classes the map compiler writes.
    static void InstallProgramParts() {
        InstallMenuScreens();
        InstallStoryWindows();
        InstallOverlays();
        Interface::InstallLevelInterface();
        InstallGameParts();
    }

    // "data/test.ini" that opens the level at once, with the game log on.
    static void OpenTestLevel(int level) {
        WriteData("data/test.ini", "[main]\nGame_No_Menu=1\nGame_Test_Level=" +
                                       std::to_string(level) + "\nGame_Log_On_Playback=1\n");
    }

    // A level folder: its map compiled from the source, its balance, its tasks.
    static void WriteLevel(const std::string &folder, const std::string &map,
                           const std::string &balance, const std::string &tasks) {
        std::filesystem::create_directories(folder);
        WriteData(folder + "/map.ini", map);
        Map::sMapTail tail;
        tail.SetEmpty();
        Map::tMapError error;
        ASSERT_GT(Map::CompileMapSource((folder + "/map.ini").c_str(), tail,
                                        (folder + "/map.bin").c_str(), error),
                  0)
            << error.c_str();
        WriteData(folder + "/balance.ini", balance);
        WriteData(folder + "/task.ini", tasks);
    }

    // Runs the program on the script for a number of frames (seed 1); the
    // lines of its game log.
    static std::vector<std::string> Play(int frames, const std::string &script) {
        EXPECT_TRUE(qvtest::WriteFile("input.script", script));
        const std::string framesArg = "--frames=" + std::to_string(frames);
        const char *argv[] = {"waystone", "--backend=headless", "--seed=1", "--script=input.script",
                              framesArg.c_str()};
        EXPECT_EQ(RunWaystone(5, argv), 0);
        return qvtest::ReadLines("log.txt");
    }

    static std::string ErrorLog() {
        std::string text;
        qvtest::ReadFile("gerr.log", &text);
        return text;
    }
};

} // namespace playtest

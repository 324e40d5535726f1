#pragma once

#include "engine/data/error_log.h"
#include "engine/data/ini_file.h"
#include "engine/data/settings.h"
#include "engine/platform/fs/atomic_file.h"
#include "game/core/test_switches.h"
#include "game/players/player_profile.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace playerstest {

inline const std::string kBom = "\xEF\xBB\xBF";

// Every test starts with an empty profile folder of its own name, nothing
// cached, no failure pending and a fresh error log.
class PlayersTest : public ::testing::Test {
protected:
    void SetUp() override {
        iniUnloadAll();
        fsClearInjectedFailures();
        ClearTestSwitches();
        errLogReset();
        unlink("gerr.log");
        ASSERT_TRUE(qvtest::WriteFile("game.ini", kBom + "[main]\nname=PlayersTest\n"));
        settingsResetPaths();
        std::error_code ec;
        std::filesystem::remove_all(settingsGetProfileDir(), ec);
        std::filesystem::create_directories(settingsGetProfileDir(), ec);
        iniUnloadAll();
    }
    void TearDown() override {
        fsClearInjectedFailures();
        iniUnloadAll();
        settingsResetPaths();
        ClearTestSwitches();
        SetProfileCursorHandler(nullptr);
    }

    static std::string Disk(const std::string &path) {
        std::string text;
        qvtest::ReadFile(path, &text);
        return text;
    }
    static std::string ProfileFile() { return settingsGetProfileIniPath(); }
    static std::string ProfgameFile() { return settingsGetProfgameIniPath(); }
    // The error log so far.
    static std::string Log() {
        errLogReset();
        return Disk("gerr.log");
    }
    // Replaces profile.ini on disk and forgets the cached copy.
    static void PutProfileFile(const std::string &bytes) {
        iniUnloadAll();
        ASSERT_TRUE(qvtest::WriteFile(ProfileFile(), bytes));
    }
    static void PutProfgameFile(const std::string &bytes) {
        iniUnloadAll();
        ASSERT_TRUE(qvtest::WriteFile(ProfgameFile(), bytes));
    }
    // The stored value of a key of profile.ini as on disk now (null: missing).
    static const char *Stored(const char *section, const char *key) {
        iniUnloadAll();
        return iniGetString(settingsGetProfileIniPath(), section, key, nullptr);
    }
};

} // namespace playerstest

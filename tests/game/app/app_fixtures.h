#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/ui_wnd.h"
#include "game/app/app_seams.h"

namespace apptest {

// What the fake parts of the game saw, in order ("setupGame 0", "cursor", ...).
extern std::vector<std::string> g_calls;

// A window that counts its updates and keys and can run a step action.
class cRecordingScreen : public UIWnd {
public:
    explicit cRecordingScreen(const char *screenName);
    int Update(int ms) override;
    int OnKeyDown(int key, int lParam) override;
    int OnKeyUp(int key, int lParam) override;
    int OnMouseMove(int buttons, int position) override;

    int updates = 0;
    std::vector<std::string> input;
    void (*onUpdate)(cRecordingScreen *self) = nullptr;
};

// Every game state the application touches set back to program start, with
// the seams recording into g_calls: screens are cRecordingScreens named after
// what they show ("logo", "main menu", "global map", "comics 3", "level
// loading 5 hint 4", "last 1", "book 2"); the fake level model makes a view
// named "view L" at set-up stage 0 and frees it at release.
class AppTest : public ::testing::Test {
public:
    void SetUp() override;
    void TearDown() override;

    // A fresh root window (owned by the root pointer); an old one is deleted.
    UIWnd *MakeRoot();
    // The name of the root's only child ("" when none, "?" for several).
    std::string Shown() const;
    // Every error-log line written so far.
    std::string ErrorLog() const;
    // Writes "data/animations.bin" with `records` definitions and the count
    // `declared` in its head.
    static constexpr int kTrueCount = -2147483647 - 1;
    void WriteAnimationTable(int records, int declared = kTrueCount);
};

// Resets every piece of global game state (also used between program runs).
void ResetGameState();
// The seams of AppTest.
sAppSeams RecordingSeams();
// The fake level's view (null when no level is set up).
UIWnd *FakeLevelView();

} // namespace apptest

#pragma once

// The story window tests: a 1024 x 768 headless screen with the game's book
// and comics layouts and translations copied into the test's folder (the
// block font of the widget tests stands in for the baked fonts), the story
// windows installed, and the global map and the level loading replaced by
// marker screens that record how they were reached. Input and steps go
// through the application frame. Reference images live in
// tests/game/ui/story/ref (QV_UPDATE_REFERENCES=1 rewrites them).

#include <gtest/gtest.h>

#include <string>

#include "engine/platform/headless_backend.h"
#include "engine/ui/ui_wnd.h"

namespace storytest {

// The marker screens' names.
constexpr const char *kMapScreen = "TestGlobalMap";
constexpr const char *kLoadingScreen = "TestLevelLoading";

class StoryTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    static void Steps(int n);
    static void Key(int key);
    static void ClickAt(int x, int y);
    static void Click(const UIWnd *window);
    static void MoveTo(int x, int y);

    // The root's only child (null when none or several).
    static UIWnd *Screen();
    static bool ScreenIs(const char *name);
    static std::string Text(const UIWnd *window);
    // The level the marker loading screen was made for (0: not shown).
    static int LoadingLevel();

    // Replaces a file of the test's data folder (an ini gets the signature).
    static void WriteData(const std::string &path, const std::string &text);

    void DrawFrame();
    ::testing::AssertionResult MatchesReference(const char *name) const;

    CHeadlessBackend *backend = nullptr;
};

} // namespace storytest

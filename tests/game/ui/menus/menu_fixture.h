#pragma once

// The menu tests: a 1024 x 768 headless screen, the game's own layouts from
// content/data (menu, logo, translation) copied into the test's folder with
// the block font of the widget tests standing in for the baked fonts, the
// menu screens installed, and input and steps handed to the root window as
// the application frame hands them on. Reference images live in
// tests/game/ui/menus/ref (QV_UPDATE_REFERENCES=1 rewrites them).

#include <gtest/gtest.h>

#include <string>

#include "engine/platform/headless_backend.h"
#include "engine/ui/ui_wnd.h"

namespace menutest {

class MenuTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // n fixed 25 ms steps through the frame.
    static void Steps(int n);
    // Through the frame's input hook.
    static void Key(int key);
    static void Type(const char16_t *text);
    static void MoveTo(int x, int y);
    static void ClickAt(int x, int y);
    // A click on the centre of a window.
    static void Click(const UIWnd *window);

    // The root's only child (null when none or several).
    static UIWnd *Screen();
    // The first window of that name in the tree under `from` (the screen
    // when null), searching each popup held by a menu too.
    static UIWnd *Find(const char *name, UIWnd *from = nullptr);
    static std::string Text(const UIWnd *window);
    // Every error-log line written so far.
    static std::string ErrorLog();

    // Replaces a file of the test's data folder.
    static void WriteData(const std::string &path, const std::string &text);
    // Reads a file of the test's data folder.
    static bool ReadData(const std::string &path, std::string *text);
    // A solid picture of that colour (ARGB).
    static void WritePicture(const std::string &path, int w, int h, uint32_t argb);

    void DrawFrame();
    // A pixel of the last frame drawn, RGB.
    uint32_t Pixel(int x, int y) const;
    ::testing::AssertionResult MatchesReference(const char *name) const;

    CHeadlessBackend *backend = nullptr;
};

} // namespace menutest

#pragma once

// Widget tests: a drawing device on the headless back end, sprite and font
// files written into the test's own folder, layouts copied from
// tests/engine/ui/layouts, a root window that records what reaches it, and
// input handed on as the frame hands it to the game.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/platform/headless_backend.h"
#include "engine/ui/ui_switches.h"

namespace uitest {

// A window that records the commands and notifications reaching it.
class cRecorder : public UIWnd {
public:
    std::vector<std::string> commands; // sender names
    std::vector<std::pair<std::string, int>> notes;
    int focusChanges = 0;
    // When set, a command from a window of this name removes that window.
    std::string removeOnCommand;
    // When set, a command removes the named child of this window.
    std::string removeChildOnCommand;

    int OnCommand(UIWnd *sender) override;
    int OnNotify(UIWnd *sender, int code) override;
    void OnFocusChanged() override;
    int OnMouseMove(int buttons, int position) override;
};

// Creates the children listed in the section's keys "child0", "child1" ...
// (each naming a section with a "type"), loads and adds them.
void LoadLayout(UIWnd *window, const char *file, const char *section);

// Hands an input event to the root as the game's input hook does.
void SendEvent(UIWnd *root, int code, int a, int b);
// A left click (down and up) at a point, with the mouse moved there first.
void Click(UIWnd *root, int x, int y);
void KeyPress(UIWnd *root, int key, int keyData = 0);

// Sets the "uibound" / "uiedit" modes by typing their words.
void SetEditMode(bool on);
void SetBoundsMode(bool on);

// Writes an ARGB picture as an RGBA PNG in the current folder.
void WriteSprite(const std::string &name, int width, int height, const std::vector<uint32_t> &argb);
// A solid picture with a one-pixel border of another colour.
std::vector<uint32_t> Framed(int width, int height, uint32_t fill, uint32_t border);

class UiTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Copies tests/engine/ui/layouts/<name> into the current folder.
    std::string Layout(const std::string &name);
    void DrawFrame(UIWnd *root, uint32_t background = 0xFF202830u);
    uint32_t Pixel(int x, int y) const;
    ::testing::AssertionResult MatchesReference(const char *name) const;

    CHeadlessBackend *backend = nullptr;
    static constexpr int kWidth = 200;
    static constexpr int kHeight = 120;
};

} // namespace uitest

#pragma once

// The game widget tests: the engine widget tests' fixture (a 200 x 120
// headless screen, the block font "font.png" with glyphs 5 wide and lines 8
// high, the engine test sprites), with layouts from
// tests/game/core/widgets/layouts and reference images in
// tests/game/core/widgets/ref (QV_UPDATE_REFERENCES=1 rewrites them).

#include <string>

#include "tests/engine/ui/ui_fixture.h"

namespace widgettest {

class WidgetTest : public uitest::UiTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // Copies tests/game/core/widgets/layouts/<name> into the current folder.
    std::string GameLayout(const std::string &name);
    ::testing::AssertionResult MatchesWidgetReference(const char *name) const;
    // Runs n fixed steps of 25 ms on the window.
    static void Steps(UIWnd *window, int n);
    // Deletes the window's children (before the drawing layer goes down).
    static void RemoveChildren(UIWnd *window);
};

} // namespace widgettest

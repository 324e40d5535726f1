/*
 * Gives the game widget tests their sprites, layout files and fixed clock on top of the engine
 * fixture. SetUp() writes the sprites once the base class is ready, and TearDown() clears state
 * kept outside the fixture before the base class shuts down. In between, a test copies a layout
 * with GameLayout(), creates widgets from it and moves time on with Steps().
 */
#include "tests/game/core/widgets/widget_fixture.h"

#include <cstdint>
#include <vector>

#include "engine/data/ini_file.h"
#include "game/core/animation_manager.h"
#include "game/core/widgets/game_root.h"
#include "game/core/widgets/widget_factory.h"
#include "tests/support/test_support.h"

namespace widgettest {

namespace {

// The frame pieces: left 4 x 8, up 8 x 4, centre 8 x 8 and corner 6 x 6,
// each with a darker first row and column so that mirroring shows.
void WriteFramePieces() {
    struct Piece {
        const char *name;
        int w, h;
        uint32_t colour;
    } pieces[] = {{"fl", 4, 8, 0xFFC04040u},
                  {"fu", 8, 4, 0xFF40C040u},
                  {"fc", 8, 8, 0xFF304080u},
                  {"fk", 6, 6, 0xFFE0C020u}};
    for (const Piece &p : pieces) {
        // The edge pixels get each channel halved. The mask drops the bit that the shift carries
        // over from the neighbouring channel, and alpha is set back to full: 0xFFC04040 becomes
        // 0xFF602020.
        std::vector<uint32_t> img(static_cast<size_t>(p.w) * p.h, p.colour);
        for (int y = 0; y < p.h; ++y)
            for (int x = 0; x < p.w; ++x)
                if (x == 0 || y == 0)
                    img[static_cast<size_t>(y) * p.w + x] =
                        (p.colour >> 1 & 0x7F7F7Fu) | 0xFF000000u;
        uitest::WriteSprite(std::string(p.name) + ".png", p.w, p.h, img);
    }
}

} // namespace

void WidgetTest::SetUp() {
    UiTest::SetUp();
    WriteFramePieces();
    // A 40 x 16 strip whose every column has its own colour.
    std::vector<uint32_t> strip(40 * 16);
    // Red rises and green falls by 6 a column. The last column gives 39 * 6 = 234, so neither
    // channel leaves its byte.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 40; ++x)
            strip[static_cast<size_t>(y) * 40 + x] = 0xFF000080u |
                                                     static_cast<uint32_t>(x * 6) << 16 |
                                                     static_cast<uint32_t>(255 - x * 6) << 8;
    uitest::WriteSprite("strip.png", 40, 16, strip);
}

// The pending switch, the registered widgets and the animation manager outlive the fixture object
// and would carry over into the next test.
void WidgetTest::TearDown() {
    CancelPendingScreenSwitch();
    ClearRegisteredGameWidgets();
    Core::cAnimationManager::Instance().Clear();
    UiTest::TearDown();
}

std::string WidgetTest::GameLayout(const std::string &name) {
    std::string bytes;
    EXPECT_TRUE(
        qvtest::ReadFile(qvtest::SourcePath("tests/game/core/widgets/layouts/" + name), &bytes))
        << name;
    // Written under the bare name, so the returned name works as a path relative to the current
    // folder.
    EXPECT_TRUE(qvtest::WriteFile(name, bytes));
    return name;
}

::testing::AssertionResult WidgetTest::MatchesWidgetReference(const char *name) const {
    // The engine fixture's comparison, pointed at this folder's references.
    const std::string relative = std::string("../../../game/core/widgets/ref/") + name;
    return MatchesReference(relative.c_str());
}

// Sends n separate updates, since one long update would hide the step in which a timer ends.
void WidgetTest::Steps(UIWnd *window, int n) {
    UIWndGuard guard(window);
    for (int i = 0; i < n; ++i)
        window->Update(25);
}

} // namespace widgettest

namespace widgettest {

void WidgetTest::RemoveChildren(UIWnd *window) {
    // Taking the last child keeps the index valid while the count shrinks.
    while (window->GetChildCount() > 0)
        window->RemoveChild(window->GetChild(window->GetChildCount() - 1));
}

} // namespace widgettest

// The game menu as the player sees it once it has slid in: the logo, its
// plate, the board and the five buttons, the one under the mouse lit.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/data/ini_file.h"
#include "game/ui/overlays/game_menu.h"
#include "tests/engine/ui/ui_fixture.h"
#include "tests/game/ui/overlays/overlay_reference.h"
#include "tests/support/test_support.h"

namespace {

// Draws the open game menu with plain framed rectangles as its art and compares the result with a
// stored image. The fixture puts the shipped layout and texts, a block font and generated sprites
// in place, then unloads the ini data so that the menu is built from these copies. The test runs
// the slide to its end, lights one button with the mouse and collects the menu's column in tiles.
class GameMenuDrawTest : public uitest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        for (const char *folder : {"data/interface", "data/logo"}) {
            std::filesystem::create_directories(folder);
        }
        ASSERT_TRUE(
            overlaytest::CopyContentFiles({"data/menu/gameMenu.ini", "data/translation.ini"}));
        overlaytest::UseBlockFont({"main18"});
        // Each state has its own face colour, so a button drawn in the wrong state changes the
        // picture.
        const struct {
            const char *state;
            uint32_t face;
        } buttons[] = {{"ignore", 0xFF8A8A86u},
                       {"normal", 0xFF4F9A3Au},
                       {"active", 0xFF72C256u},
                       {"press", 0xFF3A7A2Au}};
        for (const auto &b : buttons) {
            uitest::WriteSprite(std::string("data/menu/button_") + b.state + ".png", 240, 56,
                                uitest::Framed(240, 56, b.face, 0xFF2A1C12u));
        }
        for (const char *piece : {"left", "up", "corner"}) {
            // Face and rim share one colour, which makes each piece a flat tile that shows no
            // seams when repeated.
            uitest::WriteSprite(std::string("data/interface/frame_") + piece + ".png", 8, 8,
                                uitest::Framed(8, 8, 0xFFA8743Fu, 0xFFA8743Fu));
        }
        uitest::WriteSprite("data/interface/frame_center.png", 8, 8,
                            uitest::Framed(8, 8, 0xFFF2E2B8u, 0xFFF2E2B8u));
        // At the size the layout draws it, so that no scaling comes in.
        uitest::WriteSprite("data/logo/logo.png", 256, 128,
                            uitest::Framed(256, 128, 0xFFF2C230u, 0xFF2A1C12u));
        iniUnloadAll();
    }
    void TearDown() override {
        // Keeps this test's ini data from staying loaded for the next one.
        iniUnloadAll();
        UiTest::TearDown();
    }
};

TEST_F(GameMenuDrawTest, TheOpenMenuWithTheMouseOnContinue) {
    Menu::UIGameMenu *menu = Menu::CreateGameMenu();
    ASSERT_NE(menu, nullptr);
    menu->Start();
    // The limit of 100 updates, 2500 ms of menu time, keeps a menu that never opens from hanging
    // the test; the check after the loop reports it.
    for (int i = 0; i < 100 && menu->menuState != Menu::UIGameMenu::kOpen; ++i) {
        menu->Update(25);
    }
    ASSERT_EQ(menu->menuState, Menu::UIGameMenu::kOpen);
    const UIWnd *button = menu->FindChild("Continue");
    ASSERT_NE(button, nullptr);
    // Sent after the slide, because the button's x changes until the menu is open.
    menu->OnMouseMove(0, uiPackPoint(button->x + button->xs / 2, button->y + button->ys / 2));
    EXPECT_EQ(button->state, kUIStateActive);
    // The menu's column at the right of the screen.
    const int left = 700;
    const int top = 236;
    // The area spans x 700 to 1000 and y 236 to 764. One callback shifts the whole menu and the
    // other draws it, so that part after part can be brought into view.
    const std::vector<uint32_t> picture = overlaytest::DrawInTiles(
        *backend, left, top, 300, 528, [menu](int dx, int dy) { menu->Move(dx, dy); },
        [&] { DrawFrame(menu); });
    EXPECT_TRUE(overlaytest::MatchesOverlayImage(picture, 300, 528, "game_menu.png"));
    // The menu was given no parent, so the test frees it.
    delete menu;
}

} // namespace

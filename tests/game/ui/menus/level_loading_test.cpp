// The level loading screen: one stage a step after the opening fade, the
// bar reaching 1 at the last stage, the wait for a key or for "waitPeriod",
// the caption, the hint and the bonus levels without runes.

#include <string>

#include "engine/platform/sys_codes.h"
#include "game/core/widgets/game_root.h"
#include "game/players/player_list.h"
#include "game/ui/menus/loading_screens.h"
#include "tests/game/ui/menus/menu_fixture.h"

namespace {

class LevelLoadingTest : public menutest::MenuTest {
protected:
    Menu::UILevelLoading *Show(int hint, int level) {
        cPlayerList::Instance().GetCurrentProfile()->SetLevel(level, false);
        auto *screen =
            dynamic_cast<Menu::UILevelLoading *>(Menu::CreateLevelLoading(nullptr, hint, level));
        SwitchRootScreen(screen, 0);
        return screen;
    }
    // Steps until the stages are done; their number.
    int RunStages(Menu::UILevelLoading *screen) {
        int steps = 0;
        while (screen->phase == Menu::UILoadingMenu::kLoading && steps < 1000) {
            Steps(1);
            ++steps;
        }
        return steps;
    }
};

TEST_F(LevelLoadingTest, WithPressAnyKeyItWaitsForAKeyAfterTheLastStage) {
    Menu::UILevelLoading *screen = Show(1, 3);
    ASSERT_NE(screen, nullptr);
    EXPECT_GT(screen->stageTotal, 8);
    EXPECT_TRUE(Find("PressAnyKey")->IsHidden());
    Steps(20);
    // Keys during the opening fade and the stages close nothing.
    Key(VK_SPACE);
    EXPECT_EQ(screen->phase, Menu::UILoadingMenu::kLoading);
    const int steps = RunStages(screen);
    // The fade's last 20 steps, then one stage a step.
    EXPECT_GE(steps, 20 + screen->stageTotal - 1);
    EXPECT_FLOAT_EQ(Find("Bar")->GetValue(), 1.0f);
    EXPECT_FALSE(Find("PressAnyKey")->IsHidden());
    EXPECT_TRUE(Find("Level")->IsHidden());
    Steps(200);
    EXPECT_EQ(screen->phase, Menu::UILoadingMenu::kWaiting);
    Key(VK_LBUTTON);
    EXPECT_EQ(screen->phase, Menu::UILoadingMenu::kClosingPhase);
}

TEST_F(LevelLoadingTest, WithoutPressAnyKeyTheWaitPeriodCloses) {
    WriteData("data/menu/levelLoading.ini",
              "[Main]\nxs=1024\nys=768\nwaitPeriod=500\n[Bar]\ntype=progress\nxs=100\nys=10\n");
    Menu::UILevelLoading *screen = Show(0, 2);
    RunStages(screen);
    Steps(19);
    EXPECT_EQ(screen->phase, Menu::UILoadingMenu::kWaiting);
    Steps(1);
    EXPECT_EQ(screen->phase, Menu::UILoadingMenu::kClosingPhase);
}

TEST_F(LevelLoadingTest, TheCaptionAndTheHintAreShown) {
    WriteData(
        "data/menu/LoadingHints/hint2.ini",
        "[Main]\n[Words]\ntype=text\nname=Build "
        "roads\nfont=data/fonts/small14.png\nx=5\ny=5\nxs=200\nys=20\n"
        "[More]\ntype=text\nname=More\nfont=data/fonts/small14.png\nx=5\ny=30\nxs=200\nys=20\n");
    Menu::UILevelLoading *screen = Show(2, 5);
    ASSERT_NE(screen, nullptr);
    // The loaded text, a blank, the caption.
    const std::string caption = Text(Find("Level"));
    EXPECT_TRUE(caption.size() > 8 && caption.ends_with(" Level 5")) << caption;
    UIWnd *hint = Find("Hint");
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->x, 212);
    ASSERT_NE(hint->FindChild("Words"), nullptr);
    EXPECT_EQ(hint->FindChild("Words")->x, 217) << "moved by the hint's position";
    EXPECT_NE(hint->FindChild("More"), nullptr);
    Steps(41);
    DrawFrame();
    EXPECT_TRUE(MatchesReference("level_loading"));
    // Hint 0: the hints file's frame only.
    auto *none = dynamic_cast<Menu::UILoadingHint *>(Menu::CreateLoadingHint(0));
    EXPECT_EQ(none->FindChild("Words"), nullptr);
    delete none;
}

TEST_F(LevelLoadingTest, BonusLevelsShowNoRunes) {
    const struct {
        int level;
        bool runes;
    } cases[] = {{11, false}, {44, false}, {12, true}, {1, true}};
    for (const auto &c : cases) {
        Menu::UILevelLoading *screen = Show(1, c.level);
        EXPECT_EQ(screen->FindChild("Runes") != nullptr, c.runes) << c.level;
        // No level names an artefact while the artefact panel does not exist.
        EXPECT_EQ(screen->FindChild("Artefact"), nullptr);
    }
}

} // namespace

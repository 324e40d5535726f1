// The statistics page at the end of its show, as the player sees it: every
// score on its labelled row, the gained resources, the buttons and the gold
// seal, drawn on the headless device with the pictures and fonts of the game.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/data/ini_file.h"
#include "game/core/random_streams.h"
#include "game/level/resources.h"
#include "game/ui/overlays/statistics_window.h"
#include "tests/engine/ui/ui_fixture.h"
#include "tests/game/ui/overlays/overlay_reference.h"
#include "tests/support/test_support.h"

namespace {

class StatisticsDrawTest : public uitest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        ASSERT_TRUE(overlaytest::CopyContentFiles({"data/interface/statistics.ini",
                                                   "data/interface/UIDiamondsStatistics.ini",
                                                   "data/translation.ini"}));
        for (const char *folder : {"data/interface", "data/menu", "data/art/icons", "data/fonts"}) {
            ASSERT_TRUE(qvtest::CopyBuiltGameFiles(folder, {".png", ".fh"})) << folder;
        }
        iniUnloadAll();
    }

    // The device is smaller than the page: the page is drawn in tiles.
    std::vector<uint32_t> DrawTiled(Interface::UILevelStatistics *window, int width, int height) {
        auto shift = [window](int dx, int dy) {
            window->Move(dx, dy);
            window->seal.x.current += float(dx);
            window->seal.y.current += float(dy);
        };
        return overlaytest::DrawInTiles(*backend, window->x, window->y, width, height, shift,
                                        [&] { DrawFrame(window); });
    }
};

TEST_F(StatisticsDrawTest, TheWonPageAtTheEndOfItsShow) {
    Random::Init(5);
    Interface::UILevelStatistics *window = Interface::CreateStatisticsWindow();
    ASSERT_NE(window, nullptr);
    sLevelStatistics r;
    r.won = 1;
    r.gold = 1;
    r.taskScore = 300;
    r.resourceScore = 120;
    r.timeScore = 250;
    r.previousTotal = 1000;
    r.newTotal = 1670;
    const sResourceKinds &kinds = GetResourceKinds();
    r.kindsGathered[FindResourceKind(&kinds, "Wood")] = 1;
    r.kindsGathered[FindResourceKind(&kinds, "Stone")] = 1;
    window->ShowResults(1, "Tester", r, nullptr);
    for (int i = 0; i < 1000 && window->phase != Interface::UILevelStatistics::kWaiting; ++i) {
        window->Update(25);
    }
    ASSERT_EQ(window->phase, Interface::UILevelStatistics::kWaiting);
    for (const char *kind : {"Wood", "Stone"}) {
        const UIWnd *icon = window->FindChild(kind);
        ASSERT_NE(icon, nullptr) << kind;
        EXPECT_FALSE(icon->IsHidden()) << kind;
    }
    // Every number shown stands on a row whose caption is shown and says
    // something.
    int numbers = 0;
    for (int i = 0; i < window->GetChildCount(); ++i) {
        const UIWnd *number = window->GetChild(i);
        const std::string name = number->name;
        if (number->IsHidden() || name.size() < 8 ||
            name.compare(name.size() - 8, 8, "ScoreNum") != 0) {
            continue;
        }
        ++numbers;
        const UIWnd *caption = window->FindChild(name.substr(0, name.size() - 3).c_str());
        ASSERT_NE(caption, nullptr) << name;
        EXPECT_FALSE(caption->IsHidden()) << name;
        EXPECT_FALSE(caption->text.Empty()) << name;
    }
    EXPECT_EQ(numbers, 5);
    const int width = window->xs;
    const int height = window->ys;
    EXPECT_TRUE(overlaytest::MatchesOverlayImage(DrawTiled(window, width, height), width, height,
                                                 "statistics_end.png"));
    uiDeleteWnd(window);
}

} // namespace

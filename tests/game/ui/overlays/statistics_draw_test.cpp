// The statistics page at the end of its show, as the player sees it: every
// score, the gained resources and the gold seal, drawn on the headless device.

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

// A round medal of the colour on a clear ground.
std::vector<uint32_t> Disc(int size, uint32_t colour) {
    std::vector<uint32_t> pixels(size_t(size) * size_t(size), 0u);
    const int r = size / 2;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const int dx = x - r;
            const int dy = y - r;
            if (dx * dx + dy * dy < r * r) {
                pixels[size_t(y) * size_t(size) + size_t(x)] = colour;
            }
        }
    }
    return pixels;
}

class StatisticsDrawTest : public uitest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        namespace fs = std::filesystem;
        for (const char *folder : {"data/menu", "data/art/icons"}) {
            fs::create_directories(folder);
        }
        ASSERT_TRUE(overlaytest::CopyContentFiles({"data/interface/statistics.ini",
                                                   "data/interface/UIDiamondsStatistics.ini",
                                                   "data/translation.ini"}));
        overlaytest::UseBlockFont({"main18", "title32", "small14"});
        uitest::WriteSprite("data/menu/panel.png", 640, 560,
                            uitest::Framed(640, 560, 0xFF8A5A32u, 0xFF2A1C12u));
        uitest::WriteSprite("data/interface/frame_center.png", 200, 80,
                            uitest::Framed(200, 80, 0xFFF2E2B8u, 0xFF2A1C12u));
        uitest::WriteSprite("data/interface/frame_up.png", 8, 8,
                            uitest::Framed(8, 8, 0xFFE8D8A0u, 0xFFE8D8A0u));
        uitest::WriteSprite("data/interface/horn.png", 160, 256,
                            uitest::Framed(160, 256, 0xFF3FC4D8u, 0xFF2A1C12u));
        uitest::WriteSprite("data/interface/seal_gold.png", 128, 128, Disc(128, 0xFFF2C230u));
        uitest::WriteSprite("data/interface/seal_silver.png", 128, 128, Disc(128, 0xFFA9B3BBu));
        for (const char *icon : {"wood", "stone", "water", "food", "gold", "worker"}) {
            uitest::WriteSprite(std::string("data/art/icons/") + icon + ".png", 32, 32,
                                uitest::Framed(32, 32, 0xFF3FC4D8u, 0xFF2A1C12u));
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
    const int width = window->xs;
    const int height = window->ys;
    EXPECT_TRUE(overlaytest::MatchesOverlayImage(DrawTiled(window, width, height), width, height,
                                                 "statistics_end.png"));
    uiDeleteWnd(window);
}

} // namespace

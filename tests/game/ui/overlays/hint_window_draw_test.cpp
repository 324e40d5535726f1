// The hint window as the player sees it: a building's name, its state, what
// its operation costs and yields, drawn on the headless device.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/data/ini_file.h"
#include "game/level/resources.h"
#include "game/level/subject_object.h"
#include "game/ui/overlays/hint_window.h"
#include "tests/engine/ui/ui_fixture.h"
#include "tests/game/ui/overlays/overlay_reference.h"
#include "tests/support/test_support.h"

namespace {

// Draws the hint window for a made-up building and compares the frame with a stored image. The
// owner below supplies what the window asks for: an offer that can be carried out, a key for the
// state text and no hint about a click. The fixture adds the shipped layout and texts, a block
// font and flat sprites. The test then fills the window from the owner and draws it twice, first
// to settle its height and then for the picture.
class cHintOwner : public Map::cSubjectObject {
public:
    bool GetOperationOffer(sResourceAmounts *gain, sResourceAmounts *cost) override {
        *gain = offerGain;
        *cost = offerCost;
        return true;
    }
    const char *GetStateHint() override { return "#OBJECT_HINT_BROKEN"; }
    const char *GetHint() override { return nullptr; }
    // Public, so that the test can set single amounts before the window asks for the offer.
    sResourceAmounts offerGain;
    sResourceAmounts offerCost;
};

class HintWindowDrawTest : public uitest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        namespace fs = std::filesystem;
        ASSERT_TRUE(overlaytest::CopyContentFiles(
            {"data/hint/hint.ini", "data/hint/hintResources.ini", "data/translation.ini"}));
        overlaytest::UseBlockFont({"small14"});
        const uint32_t fill = 0xFF6A4A2Au;
        const uint32_t rim = 0xFFE8D8A0u;
        for (const char *piece : {"left", "up", "corner"}) {
            uitest::WriteSprite(std::string("data/hint/frame_") + piece + ".png", 8, 8,
                                uitest::Framed(8, 8, rim, rim));
        }
        uitest::WriteSprite("data/hint/frame_center.png", 8, 8, uitest::Framed(8, 8, fill, fill));
        // The pictures of the resource cells.
        fs::create_directories("data/art/icons");
        // Pictures are made for the three kinds that the test's offer uses.
        for (const char *icon : {"wood", "water", "stone"}) {
            uitest::WriteSprite(std::string("data/art/icons/") + icon + ".png", 18, 18,
                                uitest::Framed(18, 18, 0xFF3FC4D8u, 0xFF2A1C12u));
        }
        // Comes after the copying, so that the window reads the layout files just put in place.
        iniUnloadAll();
    }

    ::testing::AssertionResult MatchesOverlayReference(const char *name) const {
        // Takes the last frame drawn and its size from the device, so a draw has to come before
        // the call.
        return overlaytest::MatchesOverlayImage(backend->LastFrame(), backend->LastFrameWidth(),
                                                backend->LastFrameHeight(), name);
    }
};

TEST_F(HintWindowDrawTest, BuildingHintWithCostsAndYields) {
    Icon::cHintInfo window;
    window.Load(Icon::kHintIni, "Main");
    const sResourceKinds &kinds = GetResourceKinds();
    cHintOwner owner;
    owner.displayName.SetUtf8("Saw mill");
    owner.offerCost[FindResourceKind(&kinds, "Wood")] = 2;
    // A one-digit and a two-digit amount share the cost row, so the picture also shows how they
    // line up.
    owner.offerCost[FindResourceKind(&kinds, "Water")] = 12;
    owner.offerGain[FindResourceKind(&kinds, "Stone")] = 4;
    // The first point is half the size and the second the middle: 95 around x 100 puts the window
    // at x 5 to 195. The alpha of 255 is fully opaque.
    window.FillForOwner(owner, sPoint{95, 40}, sPoint{100, 60}, 255);
    window.Draw(); // lays out once: the height the icon takes
    const int height = window.ys;
    EXPECT_GT(height, 40);
    DrawFrame(&window);
    // A second draw must keep the height; if each layout changed it, the picture would depend on
    // the number of draws.
    EXPECT_EQ(window.ys, height);
    EXPECT_TRUE(MatchesOverlayReference("hint_window.png"));
}

} // namespace

// A building drawn at each stage of its presentation on the headless device:
// the construction reveal, standing, the upgrade reveal over its scaffold,
// burning and frozen, compared with a reference image
// (QV_UPDATE_REFERENCES=1 rewrites it).

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/gfx/draw_batch.h"
#include "engine/gfx/graphics.h"
#include "engine/platform/draw/png_file.h"
#include "engine/platform/headless_backend.h"
#include "engine/platform/platform.h"
#include "game/core/animation_calls.h"
#include "game/core/animation_manager.h"
#include "game/core/animation_table.h"
#include "game/core/event_hub.h"
#include "game/objects/buildings/building.h"
#include "tests/support/screen_test.h"
#include "tests/support/test_support.h"

namespace {

// Five buildings stand side by side, 64 pixels apart from x = 32 to x = 288. The widest picture is
// 52 pixels, so neighbours do not overlap.
constexpr int kWidth = 320;
constexpr int kHeight = 80;

// A w x h picture in one colour with a darker band along its top, so that
// the reveals show which part is drawn.
std::vector<uint32_t> Block(int w, int h, uint32_t colour) {
    std::vector<uint32_t> px(size_t(w) * size_t(h), colour);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < w; ++x) {
            // Clears the top bit of each colour channel and keeps alpha, so 0xFF3070D0 becomes
            // 0xFF307050. Channels below 0x80 stay as they are. The band is four rows deep, so h
            // must be at least 4.
            px[size_t(y * w + x)] = colour & 0xFF7F7F7Fu;
        }
    }
    return px;
}

const char *const kSource = "[stand]\npath=stand.png\n"
                            "[site]\npath=site.png\n"
                            "[burn]\npath=burn.png\n"
                            "[scaffold]\npath=scaffold.png\n"
                            "[Building_Frozen1]\npath=frost_back.png\n"
                            "[Building_Frozen2]\npath=frost_front.png\n";

// Makes its own pictures and animation table, so the tests need no game assets. The buildings, the
// animation manager and the screen depend on one another, which fixes the order of setting up and
// of clearing away.
class BuildingDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        animSetEngineCalls(sAnimEngineCalls());
        // The manager is a single shared instance, so animations loaded by an earlier test are
        // dropped before this one loads its own.
        Core::cAnimationManager::Instance().Clear();
        backend = qvtest::OpenHeadlessScreen(kWidth, kHeight, u"buildings");
        // A fatal failure in SetUp skips the test body but still runs TearDown, which then finds
        // an empty list of buildings.
        ASSERT_NE(backend, nullptr);
        struct Picture {
            const char *file;
            int w, h;
            uint32_t colour;
        } pictures[] = {
            {"stand.png", 40, 40, 0xFF3070D0u},      {"site.png", 40, 40, 0xFFC09040u},
            {"burn.png", 40, 40, 0xFF803020u},       {"scaffold.png", 48, 48, 0xFF806040u},
            {"frost_back.png", 52, 52, 0xFFB0E0FFu}, {"frost_front.png", 20, 20, 0xFFFFFFFFu},
        };
        for (const Picture &p : pictures) {
            const std::vector<uint32_t> px = Block(p.w, p.h, p.colour);
            // The second p.w is the row length, equal to the width because Block packs its rows
            // without gaps.
            ASSERT_TRUE(drawWritePng(p.file, px.data(), p.w, p.h, p.w, true));
        }
        ASSERT_TRUE(qvtest::WriteFile("building_anims.ini", kSource));
        // The table has one entry for each of the six pictures, and the pictures are already on
        // disk by now. LoadStage below must follow BeginLoad and come before Make, which takes the
        // animations out by name.
        ASSERT_EQ(CompileAnimationTable("building_anims.ini", "building_anims.bin"), 6);
        ASSERT_TRUE(Core::cAnimationManager::Instance().BeginLoad("building_anims.bin"));
        Core::cAnimationManager::Instance().LoadStage();
    }
    void TearDown() override {
        // Goes backwards through the setup: the buildings first, then the animations they were
        // given, then graphics and platform.
        for (Map::cBuilding *b : buildings) {
            delete b;
        }
        Core::cAnimationManager::Instance().Clear();
        grDone(0);
        platShutdown();
    }

    // The fixture owns the building and deletes it in TearDown, so a test must not. The state is
    // set before OnLoaded, which chooses the animation from it: a burning building comes out
    // already showing its burning picture.
    Map::cBuilding *Make(int x, int state) {
        auto *b = new Map::cBuilding();
        buildings.push_back(b);
        Core::cAnimationManager &m = Core::cAnimationManager::Instance();
        // Get is dereferenced without a test, so the four names here have to match sections of
        // kSource.
        b->SetAnimPlayer(Map::kBuildingAnimStanding, *m.Get("stand"));
        b->SetAnimPlayer(Map::kBuildingAnimSite, *m.Get("site"));
        b->SetAnimPlayer(Map::kBuildingAnimBurning, *m.Get("burn"));
        b->SetAnimPlayer(Map::kBuildingAnimScaffold, *m.Get("scaffold"));
        b->SetPosition(sPointF{float(x), 40.0f});
        b->state = state;
        b->OnLoaded();
        return b;
    }

    CHeadlessBackend *backend = nullptr;
    std::vector<Map::cBuilding *> buildings;
};

TEST_F(BuildingDrawTest, EveryStageOfThePresentation) {
    Map::cBuilding *building = Make(32, Map::kBuildingOrdered);
    building->ChangeState(false, Map::kBuildingBuilding);
    building->operation.endTimer.period = 1000;
    // Set after ChangeState, so these values hold whatever the change of state did to the timer.
    // No time passes before drawing, which keeps the reveal at 250 / 1000 = 0.25 here and at 0.75
    // for the upgrade.
    building->operation.endTimer.value = 250; // a quarter built
    Map::cBuilding *normal = Make(96, Map::kBuildingNormal);
    Map::cBuilding *upgrading = Make(160, Map::kBuildingNormal);
    upgrading->ChangeState(false, Map::kBuildingUpgrading);
    upgrading->operation.endTimer.period = 1000;
    upgrading->operation.endTimer.value = 750;
    Map::cBuilding *burning = Make(224, Map::kBuildingBurning);
    Map::cBuilding *frozen = Make(288, Map::kBuildingFrozen);
    EXPECT_EQ(burning->currentAnimation, Map::kBuildingAnimBurning);

    sObjectDrawContext ctx;
    ctx.valid = 1;
    grBeginScene();
    // Fills the whole frame, so the pixels no building covers are fixed too and can be compared
    // with the reference.
    grFillRect(0, 0, float(kWidth), float(kHeight), 0xFF204020u);
    for (Map::cBuilding *b : {building, normal, upgrading, burning, frozen}) {
        b->Draw(&ctx);
    }
    grEndScene(nullptr, nullptr);

    // Read only after grEndScene, when the frame is complete.
    const std::vector<uint32_t> &frame = backend->LastFrame();
    ASSERT_EQ(frame.size(), size_t(kWidth) * size_t(kHeight));
    EXPECT_TRUE(qvtest::MatchesReferenceImage(
        frame, kWidth, kHeight, qvtest::SourcePath("tests/game/objects/buildings/ref/stages.png")));
}

TEST_F(BuildingDrawTest, RevealEndsShowOnlyOneOfSiteAndBuilding) {
    // At f = 0 only the site, at f = 1 only the building: sample the centre.
    for (int value : {0, 1000}) {
        // Each pass makes a new building at the same spot. The one from the first pass still
        // exists but is not drawn, and the black fill wipes its picture.
        Map::cBuilding *b = Make(160, Map::kBuildingOrdered);
        b->ChangeState(false, Map::kBuildingBuilding);
        b->operation.endTimer.period = 1000;
        b->operation.endTimer.value = value;
        sObjectDrawContext ctx;
        ctx.valid = 1;
        grBeginScene();
        grFillRect(0, 0, float(kWidth), float(kHeight), 0xFF000000u);
        b->Draw(&ctx);
        grEndScene(nullptr, nullptr);
        // Rows are kWidth long, so this is the pixel at x = 160, y = 50, index 16160. The mask
        // drops alpha. The expected colours are the undarkened ones, since the point lies below
        // the band.
        const uint32_t centre = backend->LastFrame()[size_t(50 * kWidth + 160)] & 0xFFFFFF;
        EXPECT_EQ(centre, value == 0 ? 0xC09040u : 0x3070D0u) << value;
    }
}

} // namespace

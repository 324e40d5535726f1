// The fire family's objects drawn on the headless device in their main
// states: a totem broken, fading in its paint and repaired, and a lava blob
// fading under its steam, compared with a reference image
// (QV_UPDATE_REFERENCES=1 rewrites it).

#include <gtest/gtest.h>

#include <vector>

#include "engine/gfx/draw_batch.h"
#include "engine/gfx/graphics.h"
#include "engine/platform/draw/png_file.h"
#include "engine/platform/headless_backend.h"
#include "engine/platform/platform.h"
#include "game/core/animation_calls.h"
#include "game/core/animation_manager.h"
#include "game/core/animation_table.h"
#include "game/objects/fire/lava_blob.h"
#include "game/objects/fire/totem.h"
#include "tests/support/screen_test.h"
#include "tests/support/test_support.h"

namespace {

constexpr int kWidth = 256;
constexpr int kHeight = 64;
constexpr uint32_t kGround = 0xFF204020u;

// The steam is the one animation that runs once, for 1000 ms. Its length sets the lava's fade, so
// a tick of 500 lands in the middle.
const char *const kSource = "[broken]\npath=broken.png\n"
                            "[mended]\npath=mended.png\n"
                            "[paint]\npath=paint.png\n"
                            "[blob]\npath=blob.png\n"
                            "[steam]\npath=steam.png\nloop=0\nperiod=1000\n";

class FireDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Default engine calls and an empty manager keep hooks and animations of earlier tests out
        // of this one.
        animSetEngineCalls(sAnimEngineCalls());
        Core::cAnimationManager::Instance().Clear();
        backend = qvtest::OpenHeadlessScreen(kWidth, kHeight, u"fire");
        ASSERT_NE(backend, nullptr);
        // Flat colours make one pixel enough to tell which picture lies on top. The paint, 12 by
        // 20, is smaller than the 20 by 40 pole, which leaves bare pole around it to probe.
        struct Picture {
            const char *file;
            int w, h;
            uint32_t colour;
        } pictures[] = {
            {"broken.png", 20, 40, 0xFF3070D0u}, {"mended.png", 20, 40, 0xFF806040u},
            {"paint.png", 12, 20, 0xFFFFFFFFu},  {"blob.png", 30, 20, 0xFFD04020u},
            {"steam.png", 16, 16, 0xFFE0E0E0u},
        };
        for (const Picture &p : pictures) {
            const std::vector<uint32_t> px(size_t(p.w) * size_t(p.h), p.colour);
            ASSERT_TRUE(drawWritePng(p.file, px.data(), p.w, p.h, p.w, true));
        }
        ASSERT_TRUE(qvtest::WriteFile("fire_anims.ini", kSource));
        // The count returned has to match the five sections of kSource.
        ASSERT_EQ(CompileAnimationTable("fire_anims.ini", "fire_anims.bin"), 5);
        ASSERT_TRUE(Core::cAnimationManager::Instance().BeginLoad("fire_anims.bin"));
        Core::cAnimationManager::Instance().LoadStage();
    }
    void TearDown() override {
        // Objects go first, then the manager with its animations, then graphics and platform, the
        // reverse of the order in which they were set up.
        for (Map::cObject *o : objects) {
            delete o;
        }
        Core::cAnimationManager::Instance().Clear();
        grDone(0);
        platShutdown();
    }
    // The result is dereferenced without a check, so the name must be one of those in kSource and
    // the table must be loaded.
    const sAnimInstance &Anim(const char *name) {
        return *Core::cAnimationManager::Instance().Get(name);
    }
    // The animations are assigned before OnLoaded. The fixture keeps the pointer and deletes the
    // totem in TearDown.
    Map::cTotem *Totem(int x) {
        auto *t = new Map::cTotem();
        objects.push_back(t);
        t->SetAnimPlayer(0, Anim("broken"));
        t->SetAnimPlayer(1, Anim("mended"));
        t->SetAnimPlayer(2, Anim("paint"));
        t->SetPosition(sPointF{float(x), 32.0f});
        t->OnLoaded();
        return t;
    }
    // The frame after drawing the objects over the ground.
    const std::vector<uint32_t> &Frame(std::initializer_list<Map::cObject *> drawn) {
        sObjectDrawContext ctx;
        ctx.valid = 1;
        grBeginScene();
        grFillRect(0, 0, float(kWidth), float(kHeight), kGround);
        for (Map::cObject *o : drawn) {
            o->Draw(&ctx);
        }
        grEndScene(nullptr, nullptr);
        return backend->LastFrame();
    }
    // Reads the last finished frame, so Frame must have run before. Pixels lie row by row, so (24,
    // 40) is index 40 * 256 + 24 = 10264; the mask drops alpha to leave plain RGB.
    uint32_t At(int x, int y) const {
        return backend->LastFrame()[size_t(y * kWidth + x)] & 0xFFFFFF;
    }

    CHeadlessBackend *backend = nullptr;
    std::vector<Map::cObject *> objects;
};

TEST_F(FireDrawTest, TotemAndLavaInTheirMainStates) {
    Map::cTotem *broken = Totem(24);
    Map::cTotem *fading = Totem(72);
    fading->RepairTotem();
    fading->Tick(750); // the paint half faded in
    Map::cTotem *repaired = Totem(120);
    repaired->RepairTotem();
    // Ticks in small steps to a little past the fade, so the totem has surely changed state before
    // it is drawn.
    for (int t = 0; t < Map::cTotem::kFadeMs + 50; t += 25) {
        repaired->Tick(25);
    }
    ASSERT_EQ(repaired->state, Map::cTotem::kRepaired);
    repaired->SetFlipX(true);

    auto *lava = new Map::cLavaBlob();
    objects.push_back(lava);
    lava->SetAnimPlayer(0, Anim("blob"));
    lava->SetAnimPlayer(1, Anim("steam"));
    // Moves the steam's centre from y = 40 up to 26. The steam then covers about 18 to 34 and the
    // blob 30 to 50, so each has rows of its own to probe.
    lava->SetAnimOffset(1, sPoint{0, -14});
    lava->SetPosition(sPointF{200.0f, 40.0f});
    lava->StartSteam();
    lava->Tick(500); // half faded under the steam

    const std::vector<uint32_t> &frame = Frame({broken, fading, repaired, lava});
    ASSERT_EQ(frame.size(), size_t(kWidth) * size_t(kHeight));
    EXPECT_EQ(At(24, 40), 0x3070D0u) << "broken";
    // The paint is centred at y = 32 and reaches down to about 42, so row 48 shows the pole alone.
    EXPECT_EQ(At(120, 48), 0x806040u) << "repaired, below the paint";
    EXPECT_EQ(At(120, 32), 0xFFFFFFu) << "repaired, the paint at full alpha";
    const uint32_t half = At(72, 32);
    // Blue is compared because the pole has 0x40 there and the paint 0xFF: a value strictly
    // between them means both are mixed, while an even mix would give about 0x9F.
    EXPECT_GT(half & 0xFF, 0x40u) << "the paint is fading in over the mended pole";
    EXPECT_LT(half & 0xFF, 0xFFu);
    EXPECT_EQ(At(200, 26), 0xE0E0E0u) << "the steam at full alpha";
    // Row 46 lies below the steam, so the colour is a mix of blob and ground and must equal
    // neither.
    const uint32_t blob = At(200, 46);
    EXPECT_NE(blob, 0xD04020u) << "the blob fades under the steam";
    EXPECT_NE(blob, kGround & 0xFFFFFF);
    // The single pixels name the state that went wrong; the image covers the edges and positions
    // they leave out.
    EXPECT_TRUE(qvtest::MatchesReferenceImage(
        frame, kWidth, kHeight, qvtest::SourcePath("tests/game/objects/fire/ref/states.png")));
}

} // namespace

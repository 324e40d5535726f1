// The scenery drawn on the headless device: the swaying tree's quadrilateral,
// the caustic light over its water shape, the flies' fallback dots, and every
// decoration in one picture compared with a reference image
// (QV_UPDATE_REFERENCES=1 rewrites it).

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/gfx/draw_batch.h"
#include "engine/gfx/graphics.h"
#include "engine/gfx/sprites.h"
#include "engine/platform/draw/png_file.h"
#include "engine/platform/headless_backend.h"
#include "engine/platform/platform.h"
#include "game/core/animation_calls.h"
#include "game/core/animation_manager.h"
#include "game/core/animation_table.h"
#include "game/objects/scenery/ambient_fx.h"
#include "game/objects/scenery/caustic.h"
#include "game/objects/scenery/decorations.h"
#include "game/objects/scenery/water_animals.h"
#include "tests/support/screen_test.h"
#include "tests/support/test_support.h"

namespace {

// The reference picture and the pixel lookup below both depend on this size, so a change here also
// calls for a new reference image.
constexpr int kWidth = 320;
constexpr int kHeight = 120;

// A w x h picture in one colour with a darker band along its top.
std::vector<uint32_t> Block(int w, int h, uint32_t colour) {
    std::vector<uint32_t> px(size_t(w) * size_t(h), colour);
    // The band is four rows high, so h must be at least 4 or the writes run past the end of the
    // vector.
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < w; ++x) {
            // The mask keeps the opacity and clears the top bit of each colour channel, so
            // 0xFFFFFFFF becomes 0xFF7F7F7F. A channel below 0x80 stays as it is.
            px[size_t(y * w + x)] = colour & 0xFF7F7F7Fu;
        }
    }
    return px;
}

// Stripes of light one texel wide every four texels, for the caustic.
std::vector<uint32_t> Stripes(int size) {
    // The ground is opaque black, which adds no light. In the 16 texel picture columns 0, 4, 8 and
    // 12 are white, a quarter of it.
    std::vector<uint32_t> px(size_t(size) * size_t(size), 0xFF000000u);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; x += 4) {
            px[size_t(y * size + x)] = 0xFFFFFFFFu;
        }
    }
    return px;
}

// Each section names one animation and its picture. The number of sections is checked when the
// table is compiled, so an added one changes the expected 4 in SetUp.
const char *const kSource = "[tree]\npath=tree.png\n"
                            "[surface]\npath=surface.png\n"
                            "[glint]\npath=glint.png\n"
                            "[crab]\npath=crab.png\n";

// Gives each test a headless screen, small pictures written to disk and an animation table
// compiled from them. Objects are created through Make, set up by hand and drawn by DrawFrame,
// whose pixels the tests then read.
class SceneryDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        animSetEngineCalls(sAnimEngineCalls());
        // The manager is shared by the whole program, so animations left from an earlier test are
        // dropped first.
        Core::cAnimationManager::Instance().Clear();
        backend = qvtest::OpenHeadlessScreen(kWidth, kHeight, u"scenery");
        ASSERT_NE(backend, nullptr);
        struct Picture {
            const char *file;
            int w, h;
            uint32_t colour;
        } pictures[] = {
            {"tree.png", 40, 60, 0xFF3070D0u},
            {"surface.png", 48, 32, 0xFFFFFFFFu},
            {"glint.png", 40, 20, 0xFFE0F0FFu},
            {"crab.png", 20, 12, 0xFFD04030u},
        };
        // The pictures must be on disk before the animation table that names them is loaded.
        for (const Picture &p : pictures) {
            const std::vector<uint32_t> px = Block(p.w, p.h, p.colour);
            ASSERT_TRUE(drawWritePng(p.file, px.data(), p.w, p.h, p.w, true));
        }
        std::filesystem::create_directories("data/fx");
        const std::vector<uint32_t> stripes = Stripes(16);
        // The caustic's path is fixed in its class, so the stripes have to be written under that
        // very name.
        ASSERT_TRUE(drawWritePng(Fx::cCaustic::kCausticSprite, stripes.data(), 16, 16, 16, true));
        caustic = grLoadSprite(Fx::cCaustic::kCausticSprite);
        ASSERT_NE(caustic, nullptr);
        ASSERT_TRUE(qvtest::WriteFile("scenery_anims.ini", kSource));
        ASSERT_EQ(CompileAnimationTable("scenery_anims.ini", "scenery_anims.bin"), 4);
        ASSERT_TRUE(Core::cAnimationManager::Instance().BeginLoad("scenery_anims.bin"));
        Core::cAnimationManager::Instance().LoadStage();
        ctx.valid = 1;
    }
    void TearDown() override {
        // Things go in the reverse of the order they came: first the objects, then the sprite and
        // the animations they draw with, then the graphics and last the platform.
        for (Map::cObject *o : objects) {
            delete o;
        }
        grReleaseSprite(caustic);
        Core::cAnimationManager::Instance().Clear();
        grDone(0);
        platShutdown();
    }

    // The fixture owns the new object and deletes it in TearDown. OnLoaded is not called, so a
    // test sets by hand the fields it relies on. A name must be one of those in kSource, since the
    // result of Get is used unchecked; null leaves the object without a picture.
    template <class T> T *Make(float x, float y, const char *animation) {
        T *o = new T();
        objects.push_back(o);
        o->SetPosition(sPointF{x, y});
        if (animation != nullptr) {
            o->SetAnimPlayer(0, *Core::cAnimationManager::Instance().Get(animation));
        }
        return o;
    }
    // The frame is cleared to black first, so anything not 0 was drawn by f. A test that draws
    // several frames copies each result before it draws the next.
    template <class F> const std::vector<uint32_t> &DrawFrame(F f) {
        grBeginScene();
        grFillRect(0, 0, float(kWidth), float(kHeight), 0xFF000000u);
        f();
        grEndScene(nullptr, nullptr);
        return backend->LastFrame();
    }
    static uint32_t At(const std::vector<uint32_t> &frame, int x, int y) {
        // The opacity is masked off so that the black ground compares equal to 0. x and y are not
        // checked and must lie on the screen.
        return frame[size_t(y * kWidth + x)] & 0xFFFFFFu;
    }
    // The first lit column of a row, or -1.
    static int FirstLit(const std::vector<uint32_t> &frame, int y) {
        for (int x = 0; x < kWidth; ++x) {
            if (At(frame, x, y) != 0) {
                return x;
            }
        }
        return -1;
    }

    CHeadlessBackend *backend = nullptr;
    CBaseSprite *caustic = nullptr;
    std::vector<Map::cObject *> objects;
    sObjectDrawContext ctx;
};

TEST_F(SceneryDrawTest, TreeTopSwaysWhileItsFootStays) {
    // The 40 x 60 picture is centred on (60, 60) and covers x from 40 to 80 and y from 30 to 90.
    // Rows 31 and 89 are therefore just inside its top and its foot.
    auto *tree = Make<Map::cTree>(60.0f, 60.0f, "tree");
    tree->ampl = 10.0f;
    tree->sway.Set(1000, 10.0f, 0.0f, 6.28f);
    tree->sway.current = 1.5707964f; // the top pushed fully right
    const std::vector<uint32_t> frame = DrawFrame([&] { tree->Draw(&ctx); });
    EXPECT_NEAR(FirstLit(frame, 31), 50, 1) << "the top edge, 10 pixels over";
    EXPECT_NEAR(FirstLit(frame, 89), 40, 1) << "the foot, where it stands";
    tree->sway.current = 0.0f;
    const std::vector<uint32_t> still = DrawFrame([&] { tree->Draw(&ctx); });
    EXPECT_EQ(FirstLit(still, 31), FirstLit(still, 89)) << "no sway: a plain rectangle";
    tree->scale = 2.0f;
    const std::vector<uint32_t> big = DrawFrame([&] { tree->Draw(&ctx); });
    // At scale 2 the tree is 80 pixels wide, so its left edge lies at 60 - 40 = 20. The sway is
    // still 0 here and does not disturb the measure.
    EXPECT_NEAR(FirstLit(big, 60), 20, 1) << "twice as wide";
}

TEST_F(SceneryDrawTest, CausticShowsItsLightOnlyOverItsShapeAndNotAtAlphaZero) {
    auto *water = Make<Fx::cCaustic>(160.0f, 60.0f, "surface");
    water->alpha = 255;
    const std::vector<uint32_t> lit = DrawFrame([&] { water->Draw(&ctx); });
    int bright = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            if (At(lit, x, y) == 0) {
                continue;
            }
            ++bright;
            // The 48 x 32 shape centred on (160, 60) covers x 136 to 183 and y 44 to 75; no light
            // may fall outside it.
            EXPECT_TRUE(x >= 136 && x < 184 && y >= 44 && y < 76) << x << "," << y;
        }
    }
    // The stripes, not the whole shape: the shape itself adds black.
    EXPECT_GT(bright, 48 * 32 / 8);
    // One column in four is lit, about 384 of the 1536 pixels. The limits of 192 and 768 leave
    // room for filtering at the stripes' edges but rule out a fully lit shape.
    EXPECT_LT(bright, 48 * 32 / 2);
    water->alpha = 0;
    const std::vector<uint32_t> dark = DrawFrame([&] { water->Draw(&ctx); });
    EXPECT_EQ(FirstLit(dark, 60), -1);
}

TEST_F(SceneryDrawTest, FliesWithoutAPictureAreSmallDotsOfTheirColour) {
    auto *flies = Make<Fx::cFlies>(100.0f, 50.0f, nullptr);
    flies->amount = 1;
    flies->color = sColor(0xFFFFE080u);
    // A zero offset puts the single fly exactly at the object's position, where the pixel is read.
    // Three pixels to the right must already be black again.
    flies->offsets[0] = sPointF{0.0f, 0.0f};
    const std::vector<uint32_t> frame = DrawFrame([&] { flies->Draw(&ctx); });
    EXPECT_EQ(At(frame, 100, 50), 0xFFE080u);
    EXPECT_EQ(At(frame, 103, 50), 0u);
    flies->amount = 0;
    EXPECT_EQ(FirstLit(DrawFrame([&] { flies->Draw(&ctx); }), 50), -1);
}

// Each object is put into a chosen moment of its motion by setting its fields, not by stepping
// time or drawing random numbers, so the picture comes out the same on every run.
TEST_F(SceneryDrawTest, EveryDecorationInItsMainState) {
    auto *tree = Make<Map::cTree>(30.0f, 60.0f, "tree");
    tree->ampl = 6.0f;
    tree->sway.Set(1000, 6.0f, 0.0f, 6.28f);
    tree->sway.current = 1.0f;
    auto *water = Make<Map::cWater>(90.0f, 30.0f, "glint");
    water->pulse.Start(1000, 0.0f, 255.0f, 1);
    water->pulse.Update(250); // half faded in
    auto *wave = Make<Map::cWave>(90.0f, 80.0f, "glint");
    wave->angle = 0.4f;
    wave->scaleX = 1.5f;
    auto *rock = Make<Map::cSimpleObject>(150.0f, 30.0f, "crab");
    rock->angle = 30.0f;
    rock->objectScale = 2.0f;
    auto *crab = Make<Map::cCrab>(150.0f, 85.0f, "crab");
    crab->scale = 1.5f;
    auto *fish = Make<Map::cFish>(200.0f, 30.0f, "crab");
    fish->waiting = 0;
    fish->walker.t = 0.25f; // half faded in
    auto *pool = Make<Fx::cCaustic>(210.0f, 85.0f, "surface");
    pool->alpha = 200;
    // 0.125 of the 16 texel wide picture is 2 texels, which moves the stripes halfway towards
    // their neighbours and makes the scrolling visible.
    pool->uScroll.current = 0.125f;
    auto *flies = Make<Fx::cFlies>(280.0f, 60.0f, nullptr);
    flies->amount = 3;
    flies->color = sColor(0xFFFFF080u);
    // Fixed offsets replace the random scatter, which would differ from the reference picture.
    flies->offsets[0] = sPointF{-10.0f, -8.0f};
    flies->offsets[1] = sPointF{6.0f, 2.0f};
    flies->offsets[2] = sPointF{-2.0f, 12.0f};
    const std::vector<uint32_t> frame = DrawFrame([&] {
        // Objects are drawn in the order they were made, so reordering the Make calls can change
        // the picture where two of them overlap.
        for (Map::cObject *o : objects) {
            o->Draw(&ctx);
        }
    });
    EXPECT_TRUE(qvtest::MatchesReferenceImage(
        frame, kWidth, kHeight,
        qvtest::SourcePath("tests/game/objects/scenery/ref/decorations.png")));
}

} // namespace

// Effects drawn through the real drawing layer on the headless device and
// compared with reference images (QV_UPDATE_REFERENCES=1 rewrites them):
// a burst at three times, a trail along its curve, fireworks at one moment
// and flying messages at their start and half-way.

#include <gtest/gtest.h>

#include <string>

#include "engine/data/ini_file.h"
#include "engine/gfx/graph_font.h"
#include "engine/gfx/sprites.h"
#include "engine/util/math.h"
#include "game/core/random_streams.h"
#include "game/objects/effects/assembled_effects.h"
#include "game/objects/effects/flying_message.h"
#include "game/objects/effects/screen_effects.h"
#include "tests/game/objects/effects/fx_fixtures.h"
#include "tests/support/test_support.h"

namespace {

using namespace FxManager;
using fxtest::FxTest;

// Provides two particle files built from the same parameters: a burst with a finite emission and a
// trail that emits without end. The trail's particles have no gravity and little speed, so they
// stay near the path of the emitter that drops them.
class DrawTest : public FxTest {
protected:
    void SetUp() override {
        FxTest::SetUp();
        fxtest::WriteParticleSheet();
        fxtest::WriteParticleFile("fx/burst.bin", fxtest::BurstParams());
        sEmitterParams trail = fxtest::BurstParams();
        trail.lifetime = -1.0f;
        trail.emission = 120;
        trail.speedMin = 5.0f;
        trail.speedMax = 15.0f;
        trail.gravityMin = trail.gravityMax = 0.0f;
        trail.particleLifeMin = 0.6f;
        trail.particleLifeMax = 0.8f;
        trail.sizeStart = 0.6f;
        trail.sizeEnd = 0.1f;
        trail.colourStart[0] = 0.6f;
        trail.colourStart[1] = 0.8f;
        trail.colourEnd[0] = 0.2f;
        trail.colourEnd[1] = 0.4f;
        fxtest::WriteParticleFile("fx/trail.bin", trail);
    }
};

TEST_F(DrawTest, BurstAtThreeTimes) {
    fxtest::WriteText("fx.ini", "[burst]\npath=fx/burst.bin\n");
    cSimpleEffect proto;
    proto.Load("fx.ini", "burst");
    const float times[3] = {0.1f, 0.4f, 0.8f};
    std::unique_ptr<cSimpleEffect> copies[3];
    for (int i = 0; i < 3; ++i) {
        // Reseeding before each copy starts gives the three the same random values, so the picture
        // shows one burst at three ages instead of three different bursts.
        mathMTInit(42); // the same burst each time
        copies[i].reset(proto.Clone());
        copies[i]->Start(float(43 + 85 * i), 80.0f);
        // The 0.001 margin absorbs rounding in the summed float t. For 0.1 s the loop runs at 0,
        // 0.025, 0.05 and 0.075 and then stops, so rounding cannot add a fifth step.
        for (float t = 0; t < times[i] - 0.001f; t += 0.025f) {
            copies[i]->Update(0.025f);
        }
    }
    const auto &frame = DrawFrame([&] {
        for (auto &c : copies) {
            c->Draw();
        }
    });
    EXPECT_TRUE(fxtest::MatchesReference(frame, Width(), Height(), "burst_times.png"));
}

TEST_F(DrawTest, TrailAlongItsCurve) {
    fxtest::WriteText("fx.ini", "[spark]\npath=fx/trail.bin\nblendModeAlpha=0\n");
    cBezierEffect spark;
    spark.Load("fx.ini", "spark");
    spark.SetFrom(sPointF{20, 170});
    spark.SetControl(sPointF{128, -60});
    spark.SetTo(sPointF{236, 170});
    // The negative y makes the effect fly from the point set above instead of being placed by the
    // arguments.
    spark.Start(0, -1000);
    // 32 steps are 0.8 s, which is t = 0.8 on the curve: x = 0.04 * 20 + 0.32 * 128 + 0.64 * 236 =
    // 192.8, so the flight is still short of its end.
    for (int i = 0; i < 32; ++i) {
        spark.Update(0.025f);
    }
    const auto &frame = DrawFrame([&] { spark.Draw(); });
    EXPECT_TRUE(fxtest::MatchesReference(frame, Width(), Height(), "trail_curve.png"));
}

TEST_F(DrawTest, FireworksAtOneMoment) {
    StartDevice(1024, 768);
    std::string ini = "[fw]\nboundX=150\nboundY=100\neffectsCount=3\nrocketsCount=1\n"
                      "iterationsCount=2\ndelay=0.4\n"
                      "[rocket]\npath=fx/trail.bin\namplitude=25\nfrequency=3\n";
    // Each burst has a single sub-effect, whose section name is the burst's name plus Fx0. The
    // sprite x of 32, 64 or 96 gives each burst its own cell of the sheet.
    for (int i = 0; i < 3; ++i) {
        const std::string name = "fwTwinFx" + std::to_string(i);
        ini += "[" + name + "]\nfxCount=1\n[" + name +
               "Fx0]\npath=fx/burst.bin\nactorSpriteX=" + std::to_string(32 * (i + 1)) +
               "\ndelay=-1\n";
    }
    fxtest::WriteText("fw.ini", ini);
    cFireWorks fw;
    fw.Load("fw.ini", "fw");
    fw.Start();
    for (int i = 0; i < 40; ++i) {
        fw.Update(0.025f);
    }
    const auto &frame = DrawFrame([&] { fw.Draw(); });
    // Guards the reference itself: when references are rewritten, an empty frame would otherwise
    // be accepted.
    EXPECT_GT(fxtest::LitPixels(frame), 2000);
    EXPECT_TRUE(fxtest::MatchesReference(frame, Width(), Height(), "fireworks.png"));
}

TEST_F(DrawTest, FlyingMessagesAtStartAndHalfWay) {
    for (const char *name : {"fonts.ini", "bold22.png", "bold22.fh"}) {
        std::string bytes;
        const std::string from = qvtest::BinaryPath(std::string("game/data/fonts/") + name);
        ASSERT_TRUE(qvtest::ReadFile(from, &bytes)) << from << " (the content build bakes it)";
        fxtest::WriteText(std::string("data/fonts/") + name, bytes);
    }
    CGraphFont *font = grLoadFont("data/fonts/bold22.png");
    ASSERT_NE(font, nullptr);
    // The messages share this font, so it is set before they start and cleared below before the
    // font is released, which leaves no pointer to a freed font.
    Fx::SetFlyingFont(font);
    Fx::cFlyingMessage start;
    start.SetPositionInt(sPoint{60, 120});
    start.Start(u"+3 Wood", nullptr);
    Fx::cFlyingMessage half;
    half.SetPositionInt(sPoint{250, 150}); // near the right edge of a 256 frame: not clamped
    half.Start(u"Well done", nullptr);
    for (int i = 0; i < 60; ++i) {
        half.Tick(25);
    }
    // 1500 ms have been ticked, of which 525 count towards the 2000 ms fade: 525 * 255 / 2000 =
    // 66.94, leaving an alpha of about 188.06.
    EXPECT_NEAR(half.Alpha(), 255.0f - 525.0f * 255.0f / 2000.0f, 0.01f);
    const auto &frame = DrawFrame([&] {
        start.Draw(sPoint{0, 0});
        half.Draw(sPoint{-100, 0});
    });
    EXPECT_TRUE(fxtest::MatchesReference(frame, Width(), Height(), "flying_message.png"));
    Fx::SetFlyingFont(nullptr);
    grReleaseFont(font);
}

} // namespace

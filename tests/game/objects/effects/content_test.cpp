// The effects of the content build: every prototype loads from
// "data/fx/effects.ini" with its particle file, and the data keeps the rules
// the game relies on.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "game/objects/effects/effect_manager.h"
#include "tests/game/objects/effects/fx_fixtures.h"
#include "tests/support/test_support.h"

namespace {

using namespace FxManager;

// Copies the built effect data to the relative path the game reads and loads it, so each test
// starts from freshly loaded prototypes made of the real data.
class ContentEffectsTest : public fxtest::FxTest {
protected:
    void SetUp() override {
        FxTest::SetUp();
        const std::filesystem::path from = qvtest::BinaryPath("game/data/fx");
        ASSERT_TRUE(std::filesystem::exists(from / "effects.ini"))
            << from << " (the content build writes it)";
        std::filesystem::create_directories("data");
        std::filesystem::copy(from, "data/fx",
                              std::filesystem::copy_options::recursive |
                                  std::filesystem::copy_options::overwrite_existing);
        // Needs the copied folder in place, because the call names no path and reads
        // data/fx/effects.ini.
        LoadEffects();
    }
};

TEST_F(ContentEffectsTest, EveryPrototypeHasItsParticles) {
    EXPECT_EQ(fxtest::ErrorLogText().find("Particle file"), std::string::npos)
        << fxtest::ErrorLogText();
    for (int slot = 0; slot < kEffectCount; ++slot) {
        cSimpleEffect *e = GetEffect(slot);
        // These three effects are checked after the loop through their own getters, not as a
        // cSimpleEffect from GetEffect.
        if (slot == kFireWorks || slot == kComicsFireworks || slot == kTaskCompleted) {
            continue;
        }
        ASSERT_NE(e, nullptr) << EffectSectionName(slot);
        if (auto *c = dynamic_cast<cCascadeEffect *>(e)) {
            // An assertion, since a cascade with no sub-effects would skip the loop below and pass
            // unchecked.
            ASSERT_GT(c->Count(), 0) << EffectSectionName(slot);
            for (int i = 0; i < c->Count(); ++i) {
                EXPECT_GT(c->Sub(i)->GetEmission(), 0) << EffectSectionName(slot) << " " << i;
                EXPECT_NE(c->Sub(i)->Actor()->sprite, nullptr);
            }
        } else {
            EXPECT_GT(e->GetEmission(), 0) << EffectSectionName(slot);
            EXPECT_NE(e->Actor()->sprite, nullptr) << EffectSectionName(slot);
        }
    }
    ASSERT_NE(GetFireWorks(), nullptr);
    EXPECT_EQ(GetFireWorks()->BurstCount(), 4);
    EXPECT_EQ(GetFireWorks()->RocketCount(), 2);
    EXPECT_EQ(GetComicsFireWorks()->BurstCount(), 4);
    EXPECT_GT(GetTaskEffect()->Spark(0)->GetLifetime(), 0.0f)
        << "a spark with an endless emission would never free its slot";
    EXPECT_NE(dynamic_cast<cBezierEffect *>(
                  static_cast<cCascadeEffect *>(GetEffect(kShamanBridge))->Sub(0)),
              nullptr);
}

TEST_F(ContentEffectsTest, TotemFireMovesFromLevelFourToFive) {
    // A copy, so that the run leaves the shared prototype alone.
    std::unique_ptr<cSimpleEffect> copy(GetEffect(kTotemFire)->Clone());
    auto *fire = dynamic_cast<cTotemFire *>(copy.get());
    ASSERT_NE(fire, nullptr);
    ASSERT_EQ(fire->Count(), 6);
    fire->Start(100, 100);
    fire->SetCurrent(4);
    // 80 steps of 0.025 s give level four at most two seconds to hand over. The cap keeps a level
    // that does not end from hanging the test.
    for (int i = 0; i < 80 && fire->GetCurrent() == 4; ++i) {
        fire->Update(0.025f);
    }
    EXPECT_EQ(fire->GetCurrent(), 5);
    for (int i = 0; i < 200; ++i) {
        fire->Update(0.025f);
    }
    EXPECT_EQ(fire->GetCurrent(), 5) << "the last level burns on";
    EXPECT_TRUE(fire->Sub(5)->IsAlive());
}

TEST_F(ContentEffectsTest, WonLevelFireworksEndByThemselves) {
    cFireWorks *fw = GetFireWorks();
    fw->Start();
    int steps = 0;
    while (fw->IsRunning() && steps < 2000) {
        // The manager's update is used instead of fw->Update, which also shows that it advances
        // the shared fireworks. The cap of 2000 steps is 50 s, and more than 100 steps means a
        // show longer than 2.5 s.
        UpdateLevelEffects(0.025f);
        ++steps;
    }
    EXPECT_FALSE(fw->IsRunning());
    EXPECT_GT(steps, 100);
}

} // namespace

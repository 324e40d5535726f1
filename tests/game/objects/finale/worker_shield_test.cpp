// The worker's own copy of the shaman shield: made when the worker is
// loaded, started where the worker falls ill and drawn with the worker.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/level/level_seams.h"
#include "tests/game/objects/finale/finale_fixture.h"

namespace finaletest {
namespace {

struct sShieldLog {
    std::vector<std::string> made;
    int starts = 0;
    int draws = 0;
};
// Global because both the effects and the function that creates them write to it, and that
// function is a plain pointer without access to the fixture.
sShieldLog g_shield;

class cCountingEffect : public Map::cPlaceEffect {
public:
    void Start(sPointF) override { g_shield.starts += 1; }
    void Update(float) override {}
    void Draw(const sObjectDrawContext *) override { g_shield.draws += 1; }
};

class WorkerShieldTest : public FinaleTest {
protected:
    void SetUp() override {
        FinaleTest::SetUp();
        // Clears the counts of an earlier test before the hook is set, so the worker's effect is
        // the first entry.
        g_shield = sShieldLog();
        Map::SetCreatePlaceEffect([](const char *name) -> Map::cPlaceEffect * {
            g_shield.made.emplace_back(name);
            return new cCountingEffect();
        });
    }
    void TearDown() override {
        // Taken out before the base class cleans up, so later tests don't get counting effects.
        Map::SetCreatePlaceEffect(nullptr);
        FinaleTest::TearDown();
    }
};

// AddWorker already loads the worker, so the shield exists before he falls ill but hasn't been
// started.
TEST_F(WorkerShieldTest, EveryWorkerCopiesTheShieldAndShowsItWhenIll) {
    AddBarn();
    Map::cPerson *worker = AddWorker();
    ASSERT_NE(worker, nullptr);
    ASSERT_EQ(g_shield.made, std::vector<std::string>{"EvilShamanShield"});
    ASSERT_NE(worker->placeEffect0, nullptr);
    EXPECT_EQ(g_shield.starts, 0);
    worker->MakeIll();
    EXPECT_EQ(g_shield.starts, 1);
    // The worker has to be visible for this check, and the context marked valid, so that the draw
    // call reaches the effect.
    worker->SetHidden(false);
    sObjectDrawContext ctx;
    ctx.valid = 1;
    worker->Draw(&ctx);
    EXPECT_EQ(g_shield.draws, 1);
}

} // namespace
} // namespace finaletest

// The eagle's eggs, carried back to the nest once the barn reaches it.

#include <gtest/gtest.h>

#include "game/level/person.h"
#include "game/objects/animals/eagle.h"
#include "tests/game/objects/animals/animals_fixture.h"

namespace animalstest {
namespace {

using Map::cEagleEgg;
using Map::cEagleNest;

// The nest is made for every test but not loaded here, so that each test can set up its map or
// files before calling OnLoaded on it.
class EagleTest : public AnimalsTest {
protected:
    void SetUp() override {
        AnimalsTest::SetUp();
        nest = Make<cEagleNest>("cEagleNest", 700.0f, 300.0f, "nest");
        GiveAllAnims(nest, 300);
        // The idle animation has to loop, so it is set again after GiveAllAnims.
        GiveAnim(nest, cEagleNest::kAnimIdle, 300, true);
        // Changes only the length and the frame count; the flags from GiveAllAnims stay as they
        // are.
        nest->GetAnimPlayer(cEagleNest::kAnimEggs).frames = 4;
        nest->GetAnimPlayer(cEagleNest::kAnimEggs).timer.period = 400;
    }
    // Eggs take 300 ms to pick up and lie at y 400, 100 px below the nest's line.
    cEagleEgg *AddEgg(float x) {
        cEagleEgg *egg = Make<cEagleEgg>("cEagleEgg", x, 400.0f, "egg");
        egg->params.time[cEagleEgg::kPickType] = 300;
        egg->OnLoaded();
        return egg;
    }
    // Opens the whole map, not just the fence. The route cache is cleared before the recheck, so
    // that no answer found while the fence stood is used again, and the recheck is what tells the
    // eggs that the nest can now be reached.
    void Unfence() {
        for (int cy = 0; cy < finder->GetHeight(); ++cy) {
            for (int cx = 0; cx < finder->GetWidth(); ++cx) {
                finder->SetCellFlags(cx, cy, 0);
            }
        }
        finder->GetCache().Clear();
        finder->RecheckUnreachedBuildings();
    }
    cEagleNest *nest = nullptr;
};

TEST_F(EagleTest, EggsWaitUntilTheBarnReachesTheNest) {
    // Closes in the nest at (700, 300) before it is loaded, so the barn has no way to it from the
    // start.
    Fence(640, 240, 760, 360);
    nest->OnLoaded();
    cEagleEgg *egg = AddEgg(300.0f);
    finder->RecheckUnreachedBuildings();
    EXPECT_EQ(egg->GetOperationState(), 3);
    EXPECT_FALSE(Click(egg));
    EXPECT_EQ(egg->nestId, nest->id) << "the hint arrow is aimed at the way to the nest";
    egg->clickInfoShown = true;
    EXPECT_STREQ(egg->GetHint(), "#EAGLEEGG_HINT_NO_PATH_TO_NEST");

    Unfence();
    EXPECT_EQ(egg->nestReachable, 1);
    // An egg added after the news starts with 0 and would need another recheck. The tests below
    // therefore add their eggs first and recheck afterwards.
    cEagleEgg *late = AddEgg(350.0f);
    EXPECT_EQ(late->nestReachable, 0) << "only the eggs present then are told";
    EXPECT_TRUE(Click(egg));
}

TEST_F(EagleTest, FourEggsCarriedHomeFillTheNest) {
    nest->OnLoaded();
    std::vector<cEagleEgg *> eggs;
    for (int i = 0; i < 4; ++i) {
        // The eggs lie at x 250, 310, 370 and 430.
        eggs.push_back(AddEgg(250.0f + 60.0f * float(i)));
    }
    finder->RecheckUnreachedBuildings();
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(Click(eggs[i]));
        // Steps until the egg has gone and keeps the last worker seen on its operation. The id
        // must be noted while the egg lives, as it cannot be asked once it has been picked up; -1
        // means that no worker ever came.
        const int carrier = [&] {
            int id = -1;
            StepUntil([&] {
                // A step frees the carried egg: ask first whether it is there.
                if (!IsAlive(eggs[i])) {
                    return true;
                }
                if (eggs[i]->operation.workers.Count() > 0) {
                    id = eggs[i]->operation.workers[0];
                }
                return false;
            });
            return id;
        }();
        const Map::cPerson *worker = Map::FindPerson(carrier);
        ASSERT_NE(worker, nullptr);
        EXPECT_EQ(worker->targetId, nest->id);
        EXPECT_EQ(worker->action, Map::kActMoveWithEgg);
        ASSERT_TRUE(StepUntil([&] { return CountEvents(85) == i + 1; }));
        EXPECT_EQ(nest->eggs, i + 1);
        // Only the egg that fills the nest, the fourth, reports value0 as 1.
        EXPECT_EQ(EventsOf(85).back().value0, i == 3 ? 1 : 0);
        EXPECT_EQ(EventsOf(85).back().objectId, -1);
    }
    EXPECT_EQ(CountSounds("CrocoJoy"), 4);
    // Ten times the 300 ms animation, so a nest that went back to idle after one round would be
    // noticed.
    StepFor(3000);
    EXPECT_EQ(nest->currentAnimation, cEagleNest::kAnimJoy) << "joy for good";
    EXPECT_TRUE(NoWorkerLost());
}

TEST_F(EagleTest, AWorkerSentWithAnEggWalksWithTheEggCarryOnAnyLevel) {
    // The carrying walk is loaded with the workers on the eagle level only;
    // a worker given an egg elsewhere takes it from its person section then.
    std::string keys = "[Worker1]\ntype=person\nsubType=worker\n";
    // Writes the keys moveWithEgg_anim0 to moveWithEgg_anim7, one for each walking direction.
    for (int d = 0; d < 8; ++d) {
        keys += "moveWithEgg_anim" + std::to_string(d) + "=walk\n";
    }
    // The workers were already made in SetUp, so they can get these animations only by reading the
    // file later, when one is sent with an egg.
    leveltest::WriteIni("data/person/persons.ini", keys + "[Woman1]\ntype=person\n");
    nest->OnLoaded();
    cEagleEgg *egg = AddEgg(300.0f);
    finder->RecheckUnreachedBuildings();
    // Proves that no worker has the carrying walk beforehand; without this the check at the end
    // could pass for the wrong reason.
    for (int i = 0; i < controller->GetWorkerCount(); ++i) {
        EXPECT_EQ(controller->GetWorker(i)->GetActionAnim(Map::kActMoveWithEgg, 2).idHash, 0u);
    }
    ASSERT_TRUE(Click(egg));
    int carrier = -1;
    ASSERT_TRUE(StepUntil([&] {
        if (!IsAlive(egg)) {
            return true;
        }
        if (egg->operation.workers.Count() > 0) {
            carrier = egg->operation.workers[0];
        }
        return false;
    }));
    Map::cPerson *worker = Map::FindPerson(carrier);
    ASSERT_NE(worker, nullptr);
    // All eight directions are checked, since a single missing one would show only when the worker
    // turns that way.
    for (int d = 0; d < 8; ++d) {
        EXPECT_NE(worker->GetActionAnim(Map::kActMoveWithEgg, d).idHash, 0u) << d;
    }
}

} // namespace
} // namespace animalstest

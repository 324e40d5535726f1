// The end scene of the last level, started through the level hooks: the good
// shaman appears, casts and posts event 90; the princess's cage fades and she
// joins the workers as a woman who cheers, then walks to "PrincessFinish"
// while the cage object goes.

#include <gtest/gtest.h>

#include "game/level/level_parts.h"
#include "game/objects/finale/end_scene.h"
#include "tests/game/objects/finale/finale_fixture.h"

namespace finaletest {
namespace {

// Places the actors under the names by which the finale functions find them, so a changed name
// would leave the scene without its actor.
class EndSceneTest : public FinaleTest {
protected:
    Map::cGoodShaman *AddGoodShaman() {
        auto *shaman = PlaceNamed<Map::cGoodShaman>("cGoodShaman", "GoodShaman", 400, 300);
        GiveAnim(shaman, 0, 800, true);
        // The casting time sets the moment of event 90: 2000 ms of appearing plus 1200 makes 3200.
        GiveAnim(shaman, 1, 1200, false);
        shaman->OnLoaded();
        return shaman;
    }
    Map::cPrincessInCage *AddPrincess() {
        auto *cage =
            PlaceNamed<Map::cPrincessInCage>("cPrincessInCage", "PrincessInCage", 500, 400);
        GiveAnim(cage, 0, 800, true);
        GiveAnim(cage, 1, 800, true);
        // The opening lasts 1500 ms, and the princess is released when it ends.
        GiveAnim(cage, 2, 1500, false);
        cage->OnLoaded();
        return cage;
    }
};

TEST_F(EndSceneTest, TheHooksRunWithoutTheActors) {
    Game::sLevelHooks hooks;
    Map::FillFinaleHooks(hooks);
    ASSERT_NE(hooks.startPrincessFinish, nullptr);
    ASSERT_NE(hooks.startGoodShamanTeleport, nullptr);
    // Objects of other classes under the names are left alone too.
    PlaceNamed<workerstest::cTestResource>("obstacle", "GoodShaman", 100, 100);
    // No princess exists, and the shaman's name belongs to a resource. The test passes if both
    // calls and the steps after them run through without a crash.
    hooks.startPrincessFinish();
    hooks.startGoodShamanTeleport();
    StepFor(5000);
}

TEST_F(EndSceneTest, TheGoodShamanFadesInCastsAndPostsNinetyOnce) {
    Map::cGoodShaman *shaman = AddGoodShaman();
    recorder.Listen(hub, {90});
    EXPECT_TRUE(shaman->IsHidden());
    // Time alone must not bring him on; he stays hidden until the hook is called.
    StepFor(1000);
    EXPECT_TRUE(shaman->IsHidden());

    Game::sLevelHooks hooks;
    Map::FillFinaleHooks(hooks);
    hooks.startGoodShamanTeleport();
    EXPECT_FALSE(shaman->IsHidden());
    EXPECT_EQ(shaman->state, Map::cGoodShaman::kAppearing);
    EXPECT_EQ(Played("GoodShamanTeleport"), 1);
    StepFor(1000);
    // Halfway through the 2000 ms fade the value is half of 255.
    EXPECT_NEAR(shaman->fade.current, 127.5f, 0.01f);
    StepFor(1000);
    EXPECT_EQ(shaman->state, Map::cGoodShaman::kCasting);
    EXPECT_EQ(shaman->currentAnimation, 1);
    // Event 90 exactly 2000 ms plus the casting animation after the start.
    StepFor(1175);
    // 1000 + 1000 + 1175 = 3175 ms have passed, so the next 25 ms step reaches 3200.
    EXPECT_TRUE(recorder.events.empty());
    Step();
    EXPECT_EQ(recorder.Ids(), std::vector<int>{90});
    EXPECT_EQ(shaman->state, Map::cGoodShaman::kDone);
    EXPECT_EQ(shaman->currentAnimation, 0);
    // A long wait after the end shows that the event is not posted again.
    StepFor(5000);
    EXPECT_EQ(recorder.events.size(), 1u);
}

TEST_F(EndSceneTest, TheFreedPrincessCheersThenWalksToHerFinishAndTheCageGoes) {
    AddBarn();
    AddWorker();
    Map::cPrincessInCage *cage = AddPrincess();
    // The princess appears at this offset from the cage: (500, 400) + (10, 30) = (510, 430), as
    // checked below.
    cage->SetSupportPoint(0, sPoint{10, 30});
    // A plain resource will do as the goal, since it is found by its name.
    Map::cObject *finish =
        PlaceNamed<workerstest::cTestResource>("obstacle", "PrincessFinish", 800, 600);
    Map::StartPrincessFinish();
    EXPECT_EQ(cage->state, Map::cPrincessInCage::kOpening);
    StepFor(500);
    // The cage is half faded after 500 ms, while its opening animation still has 1000 ms to run.
    EXPECT_NEAR(cage->cageFade.current, 127.5f, 0.01f);
    StepFor(975);
    // 500 + 975 = 1475 ms, one step before the opening ends; -1 means that no princess exists yet.
    EXPECT_EQ(cage->princessId, -1);
    Step();
    ASSERT_NE(cage->princessId, -1);
    Map::cPerson *princess = Map::FindPerson(cage->princessId);
    ASSERT_NE(princess, nullptr);
    EXPECT_EQ(princess->isWoman, 1);
    // One worker was added above, so the princess counts as the second.
    EXPECT_EQ(controller->GetWorkerCount(), 2);
    EXPECT_EQ(princess->GetPositionInt(), (sPoint{510, 430}));
    EXPECT_EQ(princess->state, Map::kPersonRejoicing);
    // The cage is hidden but stays alive, because it still has to send the princess off when her
    // cheering ends.
    EXPECT_TRUE(cage->IsHidden());
    EXPECT_FALSE(cage->IsDead());

    // Another worker's timed state leaves the cage alone.
    sEventData other(98);
    // Event 98 carries the id of the person whose state ended, and the cage must react only to
    // that of its princess.
    other.objectId = controller->GetWorkerId(0);
    hub.SendEvent(&other);
    EXPECT_FALSE(cage->IsDead());

    // The id is copied first because the cage pointer must not be used once the object is gone.
    const int cageId = cage->id;
    ASSERT_TRUE(StepUntil([&] { return Gone(cageId); }, 2000));
    EXPECT_EQ(princess->targetId, finish->id);
    EXPECT_TRUE(princess->IsWalking());
}

TEST_F(EndSceneTest, WithoutAFinishThePrincessStaysAndTheCageStillGoes) {
    AddBarn();
    Map::cPrincessInCage *cage = AddPrincess();
    const int cageId = cage->id;
    Map::StartPrincessFinish();
    ASSERT_TRUE(StepUntil([&] { return cage->princessId != -1; }, 3000));
    Map::cPerson *princess = Map::FindPerson(cage->princessId);
    ASSERT_NE(princess, nullptr);
    // Her position is noted as soon as she appears; finding it unchanged after the cage has gone
    // shows that she was not sent anywhere.
    const sPoint at = princess->GetPositionInt();
    ASSERT_TRUE(StepUntil([&] { return registry->FindById(cageId) == nullptr; }, 3000));
    EXPECT_EQ(princess->GetPositionInt(), at);
}

} // namespace
} // namespace finaletest

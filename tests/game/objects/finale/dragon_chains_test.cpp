// The chained dragon: the grandpa hands out bombs only while a chain the barn
// reaches is left, his workers carry them to the chains in slot order, each
// bomb blows its chain 2000 ms after it is placed, and the dragon breaks free
// after the fourth explosion and flies off the top of the screen.

#include <gtest/gtest.h>

#include <string>

#include "game/objects/finale/dragon_chains.h"
#include "tests/game/objects/finale/finale_fixture.h"

namespace finaletest {
namespace {

class DragonChainsTest : public FinaleTest {
protected:
    // A grandpa at (300, 300) naming Chain0..Chain3, the chains along a row
    // and the dragon above them; every object loaded.
    void Build(int chains = Map::kDragonChains) {
        grandpa = PlaceNamed<Map::cBomberGrandpa>("cBomberGrandpa", "Grandpa", 300, 300);
        grandpa->params.time[1] = 500;
        GiveAnim(grandpa, 0, 400, false);
        GiveAnim(grandpa, 2, 400, false);
        for (int i = 0; i < Map::kDragonChains; ++i) {
            const std::string name = "Chain" + std::to_string(i);
            grandpa->chainName[i].FromText(name.c_str());
        }
        for (int i = 0; i < chains; ++i) {
            const std::string name = "Chain" + std::to_string(i);
            chain[i] = PlaceNamed<Map::cDragonChain>("cDragonChain", name.c_str(),
                                                     500.0f + 60.0f * float(i), 400);
            chain[i]->explosionSound.FromText("ChainBoom");
            GiveAnim(chain[i], 1, 500, true);
            GiveAnim(chain[i], 2, 300, false);
            GiveAnim(chain[i], 3, 300, false);
        }
        dragon = PlaceNamed<Map::cChinaDragon>("cChinaDragon", "Dragon", 600, 200);
        for (int i = 0; i < Map::kDragonChains; ++i) {
            dragon->chainName[i].FromText(grandpa->chainName[i].c_str());
        }
        dragon->soundFree.FromText("DragonFree");
        GiveAnim(dragon, 0, 500, false);
        GiveAnim(dragon, 1, 500, false);
        GiveAnim(dragon, 2, 600, false);
        GiveAnim(dragon, 3, 500, true);
        for (int i = 0; i < registry->GetCount(); ++i) {
            registry->GetAt(i)->OnLoaded();
        }
        recorder.Listen(hub, {129, 131});
    }

    // Clicks the grandpa and steps until the chain blows.
    void Bomb(Map::cDragonChain *target) {
        ASSERT_TRUE(Click(grandpa));
        ASSERT_TRUE(StepUntil([&] { return target->state == Map::cDragonChain::kBlown; }));
    }

    Map::cBomberGrandpa *grandpa = nullptr;
    Map::cDragonChain *chain[Map::kDragonChains] = {};
    Map::cChinaDragon *dragon = nullptr;
};

TEST_F(DragonChainsTest, WithoutAReachableChainTheGrandpaRefusesAndSaysWhy) {
    AddBarn();
    AddWorker();
    Build();
    // The chains wait on the barn's unreached list until a path opens.
    EXPECT_EQ(finder->GetUnreachedCount(), Map::kDragonChains);
    EXPECT_EQ(grandpa->GetOperationState(), 3);
    EXPECT_FALSE(Click(grandpa));
    EXPECT_STREQ(grandpa->GetHint(), "#BOMBER_HINT_NO_PATH_TO_CHAIN");
    EXPECT_EQ(grandpa->operation.state, kOpIdle);

    finder->RecheckUnreachedBuildings();
    EXPECT_TRUE(grandpa->AnyChainReachable());
    EXPECT_NE(grandpa->GetOperationState(), 3);
}

TEST_F(DragonChainsTest, BombsGoToTheReachableChainsInSlotOrder) {
    AddBarn();
    Map::cPerson *worker = AddWorker();
    Build();
    // Only chains 1 and 3 are reached by the barn.
    chain[3]->OnReachable();
    chain[1]->OnReachable();

    ASSERT_TRUE(Click(grandpa));
    ASSERT_TRUE(StepUntil([&] { return grandpa->carrying; }));
    EXPECT_EQ(grandpa->targetChainId, chain[1]->id);
    EXPECT_EQ(worker->targetId, chain[1]->id);
    Step();
    // The worker kept by the operation walks on with the bomb.
    EXPECT_EQ(worker->action, Map::kActMoveWithBomb);
    ASSERT_TRUE(StepUntil([&] { return chain[1]->state == Map::cDragonChain::kBombPlaced; }));
    EXPECT_FALSE(grandpa->carrying);
    EXPECT_EQ(grandpa->operation.state, kOpIdle);
    // The fuse burns 2000 ms.
    StepFor(1975);
    EXPECT_EQ(chain[1]->state, Map::cDragonChain::kBombPlaced);
    Step();
    EXPECT_EQ(chain[1]->state, Map::cDragonChain::kBlown);
    ASSERT_EQ(recorder.events.size(), 1u);
    const sEventData &boom = recorder.events[0];
    EXPECT_EQ(boom.id, 131);
    EXPECT_EQ(boom.objectId, chain[1]->id);
    EXPECT_EQ(boom.tag, chain[1]->nameHash);
    EXPECT_EQ(boom.x, 560);
    EXPECT_EQ(boom.value0, 1);
    EXPECT_EQ(Played("ChainBoom"), 1);

    Bomb(chain[3]);
    EXPECT_EQ(chain[0]->state, Map::cDragonChain::kIntact);
    EXPECT_EQ(chain[2]->state, Map::cDragonChain::kIntact);
    // No chain is left reachable: the next click is refused.
    EXPECT_FALSE(Click(grandpa));
    EXPECT_EQ(dragon->explosions, 2);
    EXPECT_EQ(dragon->currentAnimation == 0 || dragon->currentAnimation == 1, true);
    EXPECT_TRUE(NoWorkerLost());
}

TEST_F(DragonChainsTest, TheFourthExplosionFreesTheDragonWhichFliesOffFasterAndFaster) {
    AddBarn();
    AddWorker();
    Build();
    finder->RecheckUnreachedBuildings();
    for (Map::cDragonChain *target : chain) {
        Bomb(target);
    }
    EXPECT_TRUE(grandpa->IsDisabled());
    EXPECT_EQ(grandpa->bombsHandedOut, 4);
    EXPECT_EQ(dragon->explosions, 4);
    EXPECT_EQ(dragon->currentAnimation, 2);
    ASSERT_TRUE(StepUntil([&] { return dragon->currentAnimation == 3; }));
    EXPECT_EQ(Played("DragonFree"), 1);

    // Each tick the dragon climbs by dt x v and v grows by 0.0002.
    const float y0 = dragon->y;
    const float v0 = dragon->speed;
    dragon->Tick(25);
    EXPECT_NEAR(y0 - dragon->y, 25.0f * v0, 1e-4f);
    dragon->Tick(50);
    EXPECT_FLOAT_EQ(dragon->speed, v0 + 2.0f * 0.0002f);
    ASSERT_TRUE(StepUntil([&] { return dragon->currentAnimation == 4; }));
    EXPECT_LE(dragon->y, -70.0f);
    const sEventData &gone = recorder.events.back();
    EXPECT_EQ(gone.id, 129);
    EXPECT_EQ(gone.objectId, dragon->id);
    EXPECT_EQ(gone.value0, 1);
    const float x = dragon->x;
    StepFor(500);
    EXPECT_EQ(dragon->x, x);
    EXPECT_EQ(recorder.Ids(), (std::vector<int>{131, 131, 131, 131, 129}));
}

TEST_F(DragonChainsTest, ADragonWhoseChainsDoNotResolveStillCountsAndFlies) {
    Build(0);
    for (auto &name : dragon->chainName) {
        name.FromText("NoSuchChain");
    }
    dragon->OnLoaded();
    Step();
    for (int i = 0; i < Map::kDragonChains; ++i) {
        EXPECT_EQ(dragon->Chain(i), nullptr);
        sEventData boom(131);
        hub.SendEvent(&boom);
    }
    ASSERT_TRUE(StepUntil([&] { return dragon->currentAnimation == 4; }));
    EXPECT_EQ(recorder.events.back().id, 129);
}

TEST_F(DragonChainsTest, TheDragonsRoarShakesTheChainsThatStillHold) {
    Build();
    chain[0]->state = Map::cDragonChain::kBlown;
    chain[0]->SetAnimation(5, false);
    Step();
    ASSERT_TRUE(dragon->resolved);
    // Idle cycles until the roar (variant 1) comes up on the visual stream.
    ASSERT_TRUE(StepUntil([&] { return dragon->currentAnimation == 1; }));
    EXPECT_EQ(chain[0]->currentAnimation, 5);
    for (int i = 1; i < Map::kDragonChains; ++i) {
        EXPECT_EQ(chain[i]->currentAnimation, 2) << i;
    }
}

} // namespace
} // namespace finaletest

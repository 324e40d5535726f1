// The barn: the workers' home.

#include <gtest/gtest.h>

#include "game/core/name_hash.h"
#include "game/level/level_context.h"
#include "tests/game/objects/buildings/buildings_fixture.h"

namespace buildingstest {
namespace {

using BarnTest = BuildingsTest;
using Map::cBuilding;

// The fixture starts with one worker, so two more make three, one for each broken building. All
// three clicks are made before any time passes, so the orders are open together.
TEST_F(BarnTest, EveryWorkerComesHome) {
    AddWorker();
    AddWorker();
    ASSERT_EQ(controller->GetWorkerCount(), 3);
    cBuilding *a = AddBuilding("sawMill", 400, 100, Map::kBuildingBroken, 300);
    cBuilding *b = AddBuilding("quarry", 300, 300, Map::kBuildingBroken, 300);
    cBuilding *c = AddBuilding("weavery", 500, 400, Map::kBuildingBroken, 300);
    for (cBuilding *target : {a, b, c}) {
        ASSERT_TRUE(Click(target));
    }
    ASSERT_TRUE(StepUntil([&] {
        return a->state == Map::kBuildingNormal && b->state == Map::kBuildingNormal &&
               c->state == Map::kBuildingNormal;
    }));
    // A second wait is needed because a building is repaired while its worker is still out. One
    // worker away from home is enough to keep it going.
    ASSERT_TRUE(StepUntil([&] {
        for (int i = 0; i < controller->GetWorkerCount(); ++i) {
            if (controller->GetWorker(i)->atHome == 0) {
                return false;
            }
        }
        return true;
    }));
    EXPECT_TRUE(NoWorkerLost());
}

TEST_F(BarnTest, ClickStartsNothingAndUpgradeBringsAWorker) {
    Map::cBarn *home = TheBarn();
    EXPECT_FALSE(home->OnClick(true));
    EXPECT_FALSE(home->IsIdle()) << "the barn never rejoices at the level end";
    EXPECT_EQ(home->GetResourceKind(), 0);
    EXPECT_EQ(home->GetResourceAmount(2), 1);
    EXPECT_FALSE(home->CanBreak(false)) << "not breakable by default";

    home->state = Map::kBuildingNormal;
    home->upgradeLevelMax = 1;
    // The upgrade is set up by hand: a standing barn, one level to gain and 300 ms of work. The
    // command alone does not put the job on site, so the test adds the barn to the queue itself.
    home->params.time[Map::kOpTypeUpgrade] = 300;
    // The barn's upgrade goes through the queue.
    ASSERT_TRUE(home->OnCommand(-1, HashString("upgradeLevel"), 1));
    EXPECT_FALSE(home->operation.onSite);
    queue->Add(home->id);
    ASSERT_TRUE(StepToState(home, Map::kBuildingUpgraded));
    EXPECT_EQ(controller->GetWorkerCount(), 2);
    EXPECT_EQ(home->upgradeLevel, 1);
}

TEST_F(BarnTest, IconsMoveAndTheDoorIsTheSupportPointByDefault) {
    Map::cBarn *home = TheBarn();
    EXPECT_EQ(home->GetDoorPoint().x, 100);
    EXPECT_EQ(home->GetDoorPoint().y, 120);
    home->workerX = 15;
    home->workerY = -5;
    // The worker offset replaces the support point and is not added to it. With the barn at (100,
    // 100), the offset (15, -5) gives (115, 95); added to the default door at (100, 120) it would
    // give (115, 115).
    EXPECT_EQ(home->GetDoorPoint().x, 115);
    EXPECT_EQ(home->GetDoorPoint().y, 95);

    Map::cObject *icon = Add("icon", "upgradeLevel", 130, 60);
    // The parent id ties the icon to this barn. It and the offsets are set before OnLoaded, which
    // does the moving: (130, 60) plus (10, -20) is (140, 40).
    icon->parentId = home->id;
    icon->SetSubType("upgradeLevel");
    home->iconsX = 10;
    home->iconsY = -20;
    home->OnLoaded();
    EXPECT_EQ(icon->GetPositionInt().x, 140);
    EXPECT_EQ(icon->GetPositionInt().y, 40);
}

} // namespace
} // namespace buildingstest

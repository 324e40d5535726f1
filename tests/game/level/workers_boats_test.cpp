// Boats and moorages: slots opened by the station, trip planning into legs,
// the ride and the return of the boat, rails, and withdrawn boats.

#include <gtest/gtest.h>

#include "game/core/name_hash.h"
#include "game/level/boats.h"
#include "game/level/level_context.h"
#include "game/level/object_manager.h"
#include "tests/game/level/workers_fixture.h"

using namespace workerstest;

namespace {

class WorkersBoats : public WorkersTest {
protected:
    // Barn at (100, 100), door (100, 120); a moorage at (300, 120) with
    // boats of orders 1 and 2 at (320, 160) and (280, 160); a shore at
    // (600, 120); the crossings are 30 px either way.
    void SetUp() override {
        WorkersTest::SetUp();
        AddBarn();
        moorage = Place<Map::cBoatMoorage>("boatMoorage", "", 300, 120);
        boat1 = Place<Map::cBoat>("boat", "", 320, 160);
        boat1->order = 1;
        boat2 = Place<Map::cBoat>("boat", "", 280, 160);
        boat2->order = 2;
        shore = Add("simple", "boatShore", 600, 120);
        shore->boundXS = 30;
        shore->boundYS = 30;
        moorage->boundXS = 30;
        moorage->boundYS = 30;
        boat1->OnLoaded();
        boat2->OnLoaded();
        moorage->OnLoaded();
        target = AddResource(800, 100);
    }
    void StationBuilt(int eventId, int upgrade = 0) {
        sEventData e(eventId);
        // Built (21) names the station in the type word.
        e.typeHash = int32_t(HashString(eventId == 21 ? "boatStation" : "building"));
        e.subTypeHash = int32_t(HashString("boatStation"));
        e.value1 = upgrade;
        PostEvent(e);
    }

    Map::cBoatMoorage *moorage = nullptr;
    Map::cBoat *boat1 = nullptr;
    Map::cBoat *boat2 = nullptr;
    Map::cObject *shore = nullptr;
    cTestResource *target = nullptr;
};

} // namespace

TEST_F(WorkersBoats, TheStationOpensSlotsAndSetsTheBoatSpeed) {
    EXPECT_EQ(moorage->slots[0].boatId, boat1->id);
    EXPECT_EQ(moorage->slots[1].boatId, boat2->id);
    EXPECT_EQ(moorage->slots[0].x, 320);
    EXPECT_FALSE(moorage->HasAvailableBoat());
    StationBuilt(16);
    EXPECT_EQ(moorage->slots[0].state, 1);
    EXPECT_EQ(moorage->slots[1].state, 0);
    EXPECT_FALSE(boat1->IsHidden());
    EXPECT_TRUE(boat2->IsHidden());
    EXPECT_FLOAT_EQ(Map::GetBoatSpeed(), 0.07f);
    StationBuilt(20, 1); // upgraded to level 2
    EXPECT_EQ(moorage->slots[1].state, 1);
    EXPECT_FLOAT_EQ(Map::GetBoatSpeed(), 0.09f);
}

TEST_F(WorkersBoats, AWorkerRidesAcrossAndTheBoatComesBackWithItsNextRider) {
    StationBuilt(16);
    Map::cPerson *worker = AddWorker();
    ASSERT_TRUE(controller->IsTargetReachable(target->id, true));
    recorder.Listen(hub, {73});
    ASSERT_TRUE(Click(target));
    Step();
    ASSERT_EQ(worker->state, Map::kPersonWalking);
    ASSERT_EQ(worker->GetBoatStopCount(), 2);
    EXPECT_EQ(worker->boatStopIds[0], moorage->id);
    EXPECT_EQ(worker->boatStopIds[1], shore->id);
    EXPECT_EQ(worker->boatId, boat1->id);
    EXPECT_EQ(moorage->slots[0].state, 2);
    // No other boat waits: the far side is out of reach for now.
    EXPECT_FALSE(controller->IsTargetReachable(target->id, true));
    // The path runs through the boat's resting place.
    bool viaSlot = false;
    for (int i = 0; i < worker->walker.path.Count(); ++i) {
        viaSlot = viaSlot || worker->walker.path[i] == sPoint{325, 165};
    }
    EXPECT_TRUE(viaSlot);

    ASSERT_TRUE(StepUntil([&] { return worker->inBoat != 0; }));
    EXPECT_FLOAT_EQ(worker->walker.speed, 0.07f);
    Step();
    EXPECT_EQ(boat1->set, Map::kBoatSetMove);
    EXPECT_NEAR(boat1->x, worker->x, 1.0f);
    ASSERT_TRUE(StepUntil([&] { return worker->inBoat == 0; }));
    ASSERT_EQ(recorder.Ids(), std::vector<int>{73});
    EXPECT_EQ(recorder.events[0].objectId, shore->id);
    EXPECT_EQ(recorder.events[0].objectId2, boat1->id);
    EXPECT_EQ(recorder.events[0].objectId3, worker->id);
    EXPECT_EQ(boat1->set, Map::kBoatSetStay);
    EXPECT_EQ(moorage->slots[0].state, 2); // the boat waits at the far shore

    // Done there, the worker rows back home and the boat is free again.
    ASSERT_TRUE(StepUntil([&] { return worker->atHome != 0; }));
    EXPECT_EQ(store.Count(2), 3);
    EXPECT_EQ(moorage->slots[0].state, 1);
    EXPECT_TRUE(controller->IsTargetReachable(target->id, true));
    EXPECT_TRUE(NoWorkerLost());
}

TEST_F(WorkersBoats, WithoutAWaitingBoatTheFarSideIsUnreachable) {
    Map::cPerson *worker = AddWorker();
    tPointPath path;
    finder->FindPathToObject(-1, worker, path, target);
    ASSERT_GT(path.Count(), 0);
    EXPECT_FALSE(Map::CanUseBoats(worker, path));
    EXPECT_FALSE(Map::PlanBoatTrip(target, worker, path));
    recorder.Listen(hub, {121});
    EXPECT_FALSE(Click(target));
    EXPECT_EQ(recorder.Ids(), std::vector<int>{121});
}

TEST_F(WorkersBoats, OnlyAShoreOnTheWayNeedsNoBoat) {
    Map::cPerson *worker = AddWorker();
    worker->SetPositionInt(sPoint{450, 120});
    tPointPath path;
    finder->FindPath(path, sPoint{450, 120}, sPoint{800, 120}, 3);
    const tPointPath before = path;
    EXPECT_TRUE(Map::PlanBoatTrip(target, worker, path));
    EXPECT_EQ(worker->GetBoatStopCount(), 0);
    EXPECT_EQ(path.Count(), before.Count());
    EXPECT_EQ(worker->boatId, -1);
}

TEST_F(WorkersBoats, ARailMoorageRidesInAStraightLineAcrossBlockedCells) {
    moorage->isRails = 1;
    StationBuilt(21 /* built */);
    Map::cPerson *worker = AddWorker();
    // A wall between the slot and the shore the rails run through.
    tPointPath path;
    finder->FindPath(path, sPoint{100, 120}, sPoint{800, 120}, 3);
    Wall(450, 130, 460, 767);
    ASSERT_TRUE(Map::PlanBoatTrip(target, worker, path));
    const int enter = worker->boatStopPoints[0];
    const int leave = worker->boatStopPoints[1];
    EXPECT_EQ(leave, enter + 1);
    EXPECT_EQ(path[enter], (sPoint{325, 165}));
    EXPECT_EQ(path[leave], (sPoint{600, 120}));
}

TEST_F(WorkersBoats, AReplannedWorkerKeepsTheBoatItHasNotBoarded) {
    StationBuilt(16);
    Map::cPerson *worker = AddWorker();
    ASSERT_TRUE(controller->SendWorker(worker->id, target->id, Map::kActMove, -1, 0.0f));
    StepFor(100);
    ASSERT_EQ(worker->inBoat, 0);
    // New work across the water before boarding: the same boat serves.
    ASSERT_TRUE(controller->SendWorker(worker->id, target->id, Map::kActMove, -1, 0.0f));
    EXPECT_EQ(worker->boatId, boat1->id);
    EXPECT_EQ(moorage->slots[0].state, 2);
    // Sent home instead: the boat goes back to its slot.
    ASSERT_TRUE(controller->SendWorkerHome(worker->id, Map::kActMove, true));
    EXPECT_EQ(moorage->slots[0].state, 1);
    EXPECT_EQ(worker->boatId, -1);
}

TEST_F(WorkersBoats, WithdrawnBoatsEndTheRideAndPlanningReportsSuccess) {
    StationBuilt(16);
    Map::cPerson *worker = AddWorker();
    ASSERT_TRUE(controller->SendWorker(worker->id, target->id, Map::kActMove, -1, 0.0f));
    ASSERT_TRUE(StepUntil([&] { return worker->inBoat != 0; }));
    sEventData withdraw(82);
    PostEvent(withdraw);
    EXPECT_EQ(worker->inBoat, 0);
    EXPECT_EQ(worker->boatId, -1);
    EXPECT_FLOAT_EQ(worker->walker.speed, 0.245f);
    EXPECT_NE(boat1->disabled, 0);
    EXPECT_TRUE(Map::AreBoatsWithdrawn());
    tPointPath path;
    path.PushBack(sPoint{100, 120});
    path.PushBack(sPoint{800, 120});
    EXPECT_TRUE(Map::PlanBoatTrip(target, worker, path));
    EXPECT_TRUE(Map::CanUseBoats(worker, path));
    EXPECT_EQ(path.Count(), 2);
}

// The production plant and the vehicle it builds, and the cargo ship and
// cargo balloon that come three times for their loads.

#include <gtest/gtest.h>

#include "game/core/test_switches.h"
#include "game/objects/fire/plant.h"
#include "game/objects/fire/vehicles.h"
#include "tests/game/objects/fire/fire_fixture.h"

namespace firetest {
namespace {

using Map::cCargoBaloon;
using Map::cCargoShip;
using Map::cPlant;
using Map::cShip;

class PlantTest : public FireTest {
protected:
    // The three costed stages differ on purpose: stage 0 takes 3 Wood, stage 1 nothing and stage 2
    // takes 1 Water. The number of stages is up to the test, and OnLoaded runs last so that it
    // sees the finished table.
    cPlant *AddPlant(int stageMax) {
        auto *plant = AddObject<cPlant>("building", "factory", 500, 300, 1000, "Factory");
        plant->stageMax = stageMax;
        plant->stageCosts.stage[0] = sResourceAmount{Kind("Wood"), 3};
        // An amount without a kind must cost nothing: the 9 here would show up in the store's
        // counts if it were charged.
        plant->stageCosts.stage[1] = sResourceAmount{kResourceNone, 9};
        plant->stageCosts.stage[2] = sResourceAmount{Kind("Water"), 1};
        plant->stageCosts.time[0] = 800;
        plant->stageCosts.time[1] = 600;
        plant->stageCosts.time[2] = 700;
        plant->state = Map::kBuildingNormal;
        plant->SetSupportPoint(1, sPoint{30, 20});
        plant->OnLoaded();
        return plant;
    }
    // A worker sent to the plant as the level's sequences send them.
    void SendWorkerTo(cPlant *plant, Map::cPerson *person) {
        // The order goes through the controller and not through a click, so it also reaches a
        // plant that is still disabled.
        controller->SendWorker(person->id, plant->id, Map::kActMove, -1, 0.0f);
    }
};

TEST_F(PlantTest, RecordReadsBackInBothForms) {
    cPlant source;
    source.SetType("building");
    source.SetSubType("factory");
    source.stageMax = 3;
    source.isBaloon = true;
    source.isShip = true;
    source.stageCosts.stage[2] = sResourceAmount{4, 11};
    source.stageCosts.time[3] = 1500;
    cPlant bin;
    BinRoundTrip(source, bin);
    leveltest::WriteIni("record.ini", "");
    source.WriteIni("record.ini", "rec");
    cPlant ini;
    ASSERT_TRUE(ini.ReadIni("record.ini", "rec"));
    for (const cPlant *p : {&bin, &ini}) {
        EXPECT_EQ(p->stageMax, 3);
        EXPECT_TRUE(p->isBaloon);
        EXPECT_TRUE(p->isShip);
        EXPECT_EQ(p->stageCosts.stage[2].kind, 4);
        EXPECT_EQ(p->stageCosts.stage[2].amount, 11);
        EXPECT_EQ(p->stageCosts.time[3], 1500);
    }
    EXPECT_FALSE(cPlant().isBreak) << "a plant is not broken by thunder unless its record says so";
}

// Disabled at load; the first worker to reach it at stage 0 enables it; each
// stage is ordered, paid and worked (event 29), completed (event 30), and
// the last one disables the plant.
TEST_F(PlantTest, StagesAreBuiltOneByOneAfterTheFirstWorkerArrives) {
    cPlant *plant = AddPlant(3);
    EXPECT_TRUE(plant->IsDisabled());
    // Support point 1 is the work point: 500 + 30 = 530 and 300 + 20 = 320.
    EXPECT_EQ(plant->operation.workPoint.x, 530);
    EXPECT_EQ(plant->operation.workPoint.y, 320);
    EXPECT_FALSE(Click(plant));
    SendWorkerTo(plant, controller->GetWorker(0));
    ASSERT_TRUE(StepUntil([&] { return !plant->IsDisabled(); }));
    // The worker who enabled the plant has to be idle again before the first stage is ordered,
    // since the level has only this one.
    ASSERT_TRUE(StepUntil([&] { return controller->CountIdleWorkers(false) == 1; }));

    const int wood = store.Count(Kind("Wood"));
    const int water = store.Count(Kind("Water"));
    for (int stage = 0; stage < 3; ++stage) {
        SCOPED_TRACE(stage);
        EXPECT_EQ(plant->stage, stage);
        // The water stage is clicked here instead of through Operate, so that the call kind can be
        // read while the order is still open.
        if (stage == 2) {
            ASSERT_TRUE(Click(plant));
            EXPECT_EQ(plant->operation.callKind, Map::kActMoveWithWater);
            ASSERT_TRUE(StepUntil([&] { return plant->operation.state == kOpIdle; }));
        } else {
            ASSERT_TRUE(Operate(plant));
        }
        ASSERT_EQ(CountEvents(29), stage + 1);
        EXPECT_EQ(EventsOf(29)[stage].value0, stage);
        ASSERT_EQ(CountEvents(30), stage + 1);
        // Listeners tell the last stage by value0: with three stages the events carry 0, 0 and 1.
        EXPECT_EQ(EventsOf(30)[stage].value0, stage == 2 ? 1 : 0);
        EXPECT_EQ(EventsOf(30)[stage].objectId, plant->id);
    }
    // Only stage 0 uses Wood and only stage 2 uses Water, so the totals are 3 and 1.
    EXPECT_EQ(store.Count(Kind("Wood")), wood - 3);
    EXPECT_EQ(store.Count(Kind("Water")), water - 1) << "the free stage took nothing";
    EXPECT_TRUE(plant->IsDisabled());
}

TEST_F(PlantTest, TheTestSwitchMakesItClickableFromTheStart) {
    // The switch is on just while the plant is loaded. The plant stays enabled after it is
    // cleared, and the next test does not inherit it.
    SetTestSwitch(Game_Map_Plant_Test, 1);
    cPlant *plant = AddPlant(1);
    SetTestSwitch(Game_Map_Plant_Test, 0);
    EXPECT_FALSE(plant->IsDisabled());
    ASSERT_TRUE(Operate(plant));
    ASSERT_EQ(CountEvents(30), 1);
    // With a single stage, stage 0 is also the last one, so its completion already carries 1.
    EXPECT_EQ(EventsOf(30)[0].value0, 1);
    EXPECT_TRUE(plant->IsDisabled());
}

TEST_F(PlantTest, AStagePastTheFourCostedOnesIsFree) {
    cPlant *plant = AddPlant(6);
    // The costs cover stages 0 to 3, so 4 is the first index past them, while a stageMax of 6
    // keeps it within the plant's own range. Both cost and time must become zero instead of being
    // read from beyond the table.
    plant->ApplyStage(4);
    EXPECT_TRUE(IsCostEmpty(plant->params.cost[cPlant::kStageType]));
    EXPECT_EQ(plant->params.time[cPlant::kStageType], 0);
}

// After the last stage every worker comes in; event 95 is posted once, when
// the count reaches the controller's workers.
TEST_F(PlantTest, EveryWorkerBoardingPostsNinetyFiveOnce) {
    // The fixture has already added one worker, so the controller now has two and the second
    // arrival completes the boarding.
    AddWorker();
    // With no stages to build, stage 0 already counts as past the last one, and arrivals are taken
    // as boarding.
    cPlant *plant = AddPlant(0);
    plant->SetDisabled(false);
    EXPECT_TRUE(plant->OnWorkerArrived(controller->GetWorker(0)->id));
    EXPECT_EQ(CountEvents(95), 0);
    EXPECT_TRUE(plant->OnWorkerArrived(controller->GetWorker(1)->id));
    EXPECT_EQ(CountEvents(95), 1);
    EXPECT_TRUE(plant->boarded);
    // A worker who comes in again is still counted, giving 3 arrivals for 2 workers, but the event
    // must not be repeated.
    plant->OnWorkerArrived(controller->GetWorker(0)->id);
    EXPECT_EQ(plant->arrivals, 3);
    EXPECT_EQ(CountEvents(95), 1);
}

class ShipTest : public FireTest {
protected:
    // A speed left at 0 is replaced by 2.5 on loading. Animation 0 has a period of 500 ms, which
    // sets how long the ship takes to appear.
    cShip *AddShip(int tx, int ty, float speed = 0.0f) {
        auto *ship = AddObject<cShip>("ship", "", 300, 400, 1000, "Boat");
        ship->targetX = tx;
        ship->targetY = ty;
        ship->speed = speed;
        ship->GetAnimPlayer(0).timer.period = 500;
        ship->OnLoaded();
        return ship;
    }
    // Takes the place of the plant: value0 is 1 for the last stage and 0 for an earlier one.
    void Post30(int last) {
        sEventData e(30);
        e.value0 = last;
        PostEvent(e);
    }
};

TEST_F(ShipTest, TheLastStageTriggersTheLevelEndAndBoardingShowsIt) {
    cShip *ship = AddShip(300, 100);
    EXPECT_TRUE(ship->IsHidden());
    EXPECT_FLOAT_EQ(ship->speed, 2.5f);
    // From (300, 400) to (300, 100) the offset is (0, -300); divided by its length of 300 it gives
    // (0, -1).
    EXPECT_FLOAT_EQ(ship->direction.y, -1.0f);
    Post30(0);
    EXPECT_EQ(CountEvents(55), 0) << "an intermediate stage does nothing";
    Post30(1);
    EXPECT_EQ(CountEvents(55), 1);
    EXPECT_TRUE(ship->IsHidden());
    PostEvent(sEventData(95));
    EXPECT_FALSE(ship->IsHidden());
    EXPECT_EQ(ship->state, cShip::kAppearing);
    // Without a boarding sprite it goes straight from appearing to leaving.
    StepFor(500);
    EXPECT_EQ(ship->state, cShip::kDeparting);
    EXPECT_EQ(ship->currentAnimation, 2);
    EXPECT_EQ(CountEvents(56), 1);
    const float y = ship->y;
    StepFor(250);
    // The 250 ms are ten steps of 25 ms, and at 2.5 px a step the ship moves 25 px up.
    EXPECT_FLOAT_EQ(ship->y, y - 25.0f);
    // After the level it keeps moving.
    ship->UpdateLevelOver(25);
    // One more tick adds 2.5 px to the 25, this time through the update used when the level is
    // over.
    EXPECT_FLOAT_EQ(ship->y, y - 27.5f);
}

TEST_F(ShipTest, ATargetOnItsPositionLeavesItStanding) {
    // The offset to the target has length zero, so there is nothing to normalise and the direction
    // must stay (0, 0). The speed of 4 makes sure that the ship stands still because of its
    // direction.
    cShip *ship = AddShip(300, 400, 4.0f);
    EXPECT_FLOAT_EQ(ship->direction.x, 0.0f);
    EXPECT_FLOAT_EQ(ship->direction.y, 0.0f);
    ship->Appear();
    // Appearing takes 500 ms, which leaves about 500 ms of departing in which any direction but
    // zero would have moved the ship.
    StepFor(1000);
    EXPECT_EQ(ship->state, cShip::kDeparting);
    EXPECT_FLOAT_EQ(ship->x, 300.0f);
    EXPECT_FLOAT_EQ(ship->y, 400.0f);
}

TEST_F(ShipTest, RecordReadsBackInBothForms) {
    cShip source;
    // A negative coordinate and a fractional speed show that neither the sign nor the fraction is
    // lost in either form.
    source.targetX = -120;
    source.targetY = 900;
    source.speed = 3.25f;
    cShip bin;
    BinRoundTrip(source, bin);
    leveltest::WriteIni("record.ini", "");
    source.WriteIni("record.ini", "rec");
    cShip ini;
    ASSERT_TRUE(ini.ReadIni("record.ini", "rec"));
    for (const cShip *s : {&bin, &ini}) {
        EXPECT_EQ(s->targetX, -120);
        EXPECT_EQ(s->targetY, 900);
        EXPECT_FLOAT_EQ(s->speed, 3.25f);
    }
}

class CargoTest : public FireTest {
protected:
    // Serves both transports, whose loads are 2 Wood, 1 Water and 3 Stone in that order. The wait
    // of 1000 ms between visits is short enough for a test to step through all three.
    template <class T> T *AddCargo(const char *type) {
        auto *cargo = AddObject<T>(type, "", 900, 300, 500, "Cargo");
        cargo->loadCosts.stage[0] = sResourceAmount{Kind("Wood"), 2};
        cargo->loadCosts.stage[1] = sResourceAmount{Kind("Water"), 1};
        cargo->loadCosts.stage[2] = sResourceAmount{Kind("Stone"), 3};
        for (int i = 0; i < 4; ++i) {
            cargo->loadCosts.time[i] = 500;
        }
        cargo->waitPeriod = 1000;
        cargo->OnLoaded();
        return cargo;
    }
    // Transports find their places by name, so the name must match exactly and the place must
    // exist before the signal. Its access point lies 20 px below it.
    Map::cObject *AddPlace(const char *name, float x, float y) {
        Map::cObject *place = Add("simple", "", x, y);
        place->SetName(name);
        place->SetSupportPoint(0, sPoint{0, 20});
        return place;
    }
    // Event 36 is the signal fire's call, which sets a hidden transport on its way.
    void Signal() { PostEvent(sEventData(36)); }
};

// Both transports share one record: the load costs and times, then the wait.
TEST_F(CargoTest, RecordsReadBackInBothForms) {
    auto check = [](auto &source, auto &bin, auto &ini) {
        source.loadCosts.stage[1] = sResourceAmount{3, 7};
        source.loadCosts.time[2] = 1250;
        source.waitPeriod = 4000;
        BinRoundTrip(source, bin);
        leveltest::WriteIni("record.ini", "");
        source.WriteIni("record.ini", "rec");
        ASSERT_TRUE(ini.ReadIni("record.ini", "rec"));
        // Both copies are read through the common base, so the same checks serve the ship and the
        // balloon.
        for (const Map::cCargoTransport *t : {static_cast<Map::cCargoTransport *>(&bin),
                                              static_cast<Map::cCargoTransport *>(&ini)}) {
            EXPECT_EQ(t->loadCosts.stage[1].kind, 3);
            EXPECT_EQ(t->loadCosts.stage[1].amount, 7);
            EXPECT_EQ(t->loadCosts.time[2], 1250);
            EXPECT_EQ(t->waitPeriod, 4000);
        }
    };
    cCargoShip ship, shipBin, shipIni;
    check(ship, shipBin, shipIni);
    cCargoBaloon balloon, balloonBin, balloonIni;
    check(balloon, balloonBin, balloonIni);
}

TEST_F(CargoTest, WithoutItsMooringNoTransportComes) {
    auto *ship = AddCargo<cCargoShip>("cargoShip");
    auto *balloon = AddCargo<cCargoBaloon>("cCargoBaloon");
    AddPlace("BaloonLanding2", 300, 300); // the second load's place only
    Signal();
    EXPECT_EQ(ship->state, 0);
    EXPECT_EQ(balloon->state, 0);
    EXPECT_TRUE(ship->IsHidden());
    EXPECT_TRUE(balloon->IsHidden());
}

// Called by the signal fire, the ship sails in, moors (69), is loaded, leaves
// and comes back after its wait, three times; the third load says so (70
// with word 14 = 1) and the ship stays away.
TEST_F(CargoTest, TheShipIsLoadedThreeTimes) {
    auto *ship = AddCargo<cCargoShip>("cargoShip");
    AddPlace("CargoShipMoorage", 600, 400);
    sResourceAmounts gain;
    sResourceAmounts cost;
    EXPECT_FALSE(ship->GetOperationOffer(&gain, &cost)) << "not moored";
    Signal();
    EXPECT_FALSE(ship->IsHidden());
    EXPECT_EQ(ship->x, float(cCargoShip::kSeaX));
    EXPECT_EQ(ship->y, 450.0f);
    const int kinds[3] = {Kind("Wood"), Kind("Water"), Kind("Stone")};
    const int amounts[3] = {2, 1, 3};
    for (int load = 0; load < 3; ++load) {
        SCOPED_TRACE(load);
        // For the second and third loads this wait also covers the ship's departure, its 1000 ms
        // away and the trip back.
        ASSERT_TRUE(StepUntil([&] { return ship->state == cCargoShip::kMoored; }, 30000));
        EXPECT_EQ(CountEvents(69), load + 1);
        // At the moorage's access point (the walker's last step may go a
        // little past it).
        EXPECT_NEAR(ship->x, 600.0f, 2.5f);
        // The place is at y = 400 and its access point 20 px lower, so the ship moors at 420.
        EXPECT_NEAR(ship->y, 420.0f, 1.0f);
        EXPECT_FALSE(ship->IsDisabled());
        // The stock is read anew for each load, so the difference below is the cost of this load
        // alone.
        const int before = store.Count(kinds[load]);
        ASSERT_TRUE(Click(ship));
        EXPECT_EQ(ship->operation.callKind,
                  load == 1 ? Map::kActMoveWithWater : Map::kActMoveWithBag);
        ASSERT_TRUE(StepUntil([&] { return CountEvents(70) == load + 1; }, 30000));
        EXPECT_EQ(store.Count(kinds[load]), before - amounts[load]);
        EXPECT_EQ(EventsOf(70)[load].value0, load == 2 ? 1 : 0);
        EXPECT_EQ(EventsOf(70)[load].tag, ship->nameHash);
        EXPECT_TRUE(ship->IsDisabled());
        // Once loaded, the ship makes no offer until it has moored again, just as before its first
        // arrival.
        EXPECT_FALSE(ship->GetOperationOffer(&gain, &cost));
    }
    // The 40000 ms far exceed the 1000 ms wait, so a fourth visit would have time to raise the
    // count of event 69. The stopped timer shows why none comes.
    StepFor(40000);
    EXPECT_EQ(ship->state, cCargoShip::kWaiting);
    EXPECT_TRUE(ship->waitTimer.IsStopped());
    EXPECT_EQ(CountEvents(69), 3);
}

TEST_F(CargoTest, TheBalloonLandsOnEachLoadsPlace) {
    auto *balloon = AddCargo<cCargoBaloon>("cCargoBaloon");
    // These points repeat the places added below in load order, and the two lists must be changed
    // together.
    const sPoint places[3] = {{300, 300}, {500, 450}, {700, 250}};
    AddPlace("BaloonLanding1", 300, 300);
    AddPlace("BaloonLanding2", 500, 450);
    AddPlace("BaloonLanding3", 700, 250);
    // The layer is 1 while the balloon is away and 0 once it has landed.
    EXPECT_EQ(balloon->layer, 1);
    Signal();
    EXPECT_EQ(balloon->x, 1024.0f) << "from the right edge (no sprite: no half width)";
    EXPECT_EQ(balloon->y, 175.0f);
    for (int load = 0; load < 3; ++load) {
        SCOPED_TRACE(load);
        ASSERT_TRUE(StepUntil([&] { return !balloon->IsDisabled(); }, 60000));
        // The balloon must stand exactly on the place's own position, whereas the ship is compared
        // with the access point and given some tolerance.
        EXPECT_EQ(balloon->x, float(places[load].x));
        EXPECT_EQ(balloon->y, float(places[load].y));
        EXPECT_EQ(balloon->layer, 0);
        ASSERT_TRUE(Click(balloon));
        ASSERT_TRUE(StepUntil([&] { return CountEvents(61) == load + 1; }, 30000));
        // Event 61 plays the part for the balloon that 70 plays for the ship, with value0 set to 1
        // on the third load only.
        EXPECT_EQ(EventsOf(61)[load].value0, load == 2 ? 1 : 0);
        EXPECT_EQ(balloon->state, cCargoBaloon::kRising);
        EXPECT_TRUE(balloon->IsDisabled());
    }
    ASSERT_TRUE(StepUntil([&] { return balloon->IsHidden(); }, 60000));
    // Five times the 1000 ms wait goes by, so a fourth flight would have begun and the balloon
    // would no longer be hidden.
    StepFor(5000);
    EXPECT_EQ(balloon->state, cCargoBaloon::kWaiting);
    EXPECT_TRUE(balloon->IsHidden());
}

} // namespace
} // namespace firetest

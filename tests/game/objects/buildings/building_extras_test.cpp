// The fire sources, the building table, the menu building with the menu-map
// figure, and the boat station's idle sequence.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/core/name_hash.h"
#include "game/core/random_streams.h"
#include "game/level/menu_map_walker.h"
#include "game/objects/buildings/building_extras.h"
#include "tests/game/objects/buildings/buildings_fixture.h"

namespace buildingstest {
namespace {

using ExtrasTest = BuildingsTest;

// Serves both as the menu building's script and as the boat station's. The six short states make
// up the station's idle sequence, while Idle and WorkerOperation are what the menu building
// switches between.
const char *const kStationScript = "[Idle2]\nperiod=100\n[Idle3]\nperiod=100\n"
                                   "[Idle4]\nperiod=100\n[Idle5]\nperiod=100\n"
                                   "[Idle6]\nperiod=100\n[Idle7]\nperiod=100\n"
                                   "[Idle]\nperiod=400\n[WorkerOperation]\nperiod=400\n";

// Builds a fire source that takes 300 ms to put out and adds it to the level. It is tied to its
// building only by parentId, with -1 for none, so a parent must already have its id when this is
// called. The tests do not delete the result, which belongs to the registry once added.
Map::cBuildingFire *AddFire(Map::cObjectManager *registry, Map::cObjectFactory *factory,
                            Map::cObject *parent, float x, bool withoutDying) {
    // The cast is unchecked, so the type string and the class must be kept in step.
    auto *fire = static_cast<Map::cBuildingFire *>(factory->Create("buildingFire", ""));
    fire->SetPosition(sPointF{x, 120.0f});
    fire->SetSupportPoint(0, sPoint{0, 20});
    fire->isWithoutDying = withoutDying;
    fire->params.time[Map::kOpTypePutOutFire] = 300;
    fire->parentId = parent != nullptr ? parent->id : -1;
    registry->AddObject(fire);
    factory->RegisterEvents(fire);
    return fire;
}

TEST_F(ExtrasTest, FireSourcesAreOutOneByOneThenTheBuildingsOwnFire) {
    cBuilding *house = AddBuilding("sawMill", 400, 100, Map::kBuildingNormal, 300);
    // Must equal the number of fires added below: the building counts the sources put out and can
    // be clicked again once both are.
    house->fireSourcesMax = 2;
    Map::cBuildingFire *first = AddFire(registry, factory, house, 380, false);
    Map::cBuildingFire *second = AddFire(registry, factory, house, 420, true);
    house->Break(true);
    EXPECT_FALSE(Click(house)) << "disabled while its sources burn";

    ASSERT_TRUE(Click(first));
    ASSERT_TRUE(Until([&] { return first->IsDisabled(); }));
    EXPECT_EQ(house->GetExtinguishedSources(), 1);
    EXPECT_EQ(first->currentAnimation, 1);
    const auto out = EventsOf(18);
    // Asserted and not just expected, because the next lines index the first event.
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].objectId, first->id);
    EXPECT_EQ(out[0].objectId2, house->id);
    EXPECT_GE(CountEvents(17), 1) << "a worker arrived at the fire";
    // The id is copied while the object still exists. The wait below looks it up in the registry,
    // since first may point to a deleted object by then.
    const int firstId = first->id;
    EXPECT_TRUE(Until([&] { return registry->FindById(firstId) == nullptr; }, 3000))
        << "goes once its going-out animation played";

    // The click is tried again until it is accepted, as the worker may still be on the way back
    // from the first fire.
    ASSERT_TRUE(Until([&] { return Click(second); }));
    ASSERT_TRUE(Until([&] { return second->IsDisabled(); }));
    StepFor(2000);
    EXPECT_FALSE(second->IsDead()) << "a fire without dying stays on the map";
    EXPECT_FALSE(house->IsDisabled());
    // Putting out the sources only makes the building clickable. Its own fire takes one more click
    // and more work before it is normal again.
    ASSERT_TRUE(Until([&] { return Click(house); }));
    EXPECT_TRUE(StepToState(house, Map::kBuildingNormal));
}

// The house stands close by and waits for one source, but the fire has no parent. Its event names
// -1 as the building and the house's count stays at 0, so the link goes by id and not by distance.
TEST_F(ExtrasTest, FireSourceWithoutItsBuildingTellsNobody) {
    cBuilding *house = AddBuilding("sawMill", 400, 100, Map::kBuildingNormal, 300);
    house->fireSourcesMax = 1;
    Map::cBuildingFire *stray = AddFire(registry, factory, nullptr, 380, false);
    ASSERT_TRUE(Click(stray));
    ASSERT_TRUE(Until([&] { return stray->IsDisabled(); }));
    ASSERT_EQ(CountEvents(18), 1);
    EXPECT_EQ(EventsOf(18)[0].objectId2, -1);
    EXPECT_EQ(house->GetExtinguishedSources(), 0);
}

TEST_F(ExtrasTest, BuildingTableCannotBeClicked) {
    auto *table = static_cast<Map::cBuildingTable *>(Add("buildingTable", "", 200, 200));
    // Calls OnClick directly, so the table itself has to refuse and cannot lean on the cleared
    // clickable flag.
    EXPECT_FALSE(table->OnClick(true));
    EXPECT_EQ(table->flags & Map::kObjClickable, 0u);
    EXPECT_FALSE(table->Tick(25));
}

TEST_F(ExtrasTest, MenuBuildingWorksWithTheMenuFigure) {
    leveltest::WriteIni("station.ini", kStationScript);
    // Only animScript2 is given, so the idle script can be filled only if the episode leads the
    // hut to that key. Both ini files have to exist before ReadIni runs.
    leveltest::WriteIni(Map::kBuildingsIni, "[sawMill]\nanimScript2=station.ini\n");
    // The figure first: a figure made later would hide the parentless hut.
    auto *figure = new Map::cPersonForMenuMap();
    // The figure is made with new and not by the factory, so it gets its id by hand.
    figure->id = 950;
    figure->SetPosition(sPointF{200, 300});
    registry->AddObject(figure);
    figure->SetMap(registry, finder);
    auto *hut = static_cast<Map::cBuildingForMenuMap *>(factory->Create("menuBuilding", "sawMill"));
    hut->SetPosition(sPointF{400, 300});
    hut->SetSupportPoint(0, sPoint{0, 20});
    leveltest::WriteIni("menu.ini", "[Hut]\ntype=menuBuilding\nsubType=sawMill\nepisode=1\n");
    ASSERT_TRUE(hut->ReadIni("menu.ini", "Hut"));
    EXPECT_EQ(hut->idleScript.states.Count(), 1) << "episode 1 reads animScript2";
    registry->AddObject(hut);
    hut->OnLoaded();
    EXPECT_FALSE(hut->OnMouseEnter(sPoint{400, 300}));

    // The hut is the building added for the figure to find, so its id is the expected choice.
    EXPECT_EQ(figure->ChooseBuilding(), hut->id) << "the walker finds the menu building";
    figure->WorkAtBuilding(hut->id);
    EXPECT_TRUE(hut->IsWorking());
    // Animates the hut alone for up to 16000 ms, 640 calls of 25 ms, leaving the rest of the level
    // still. That is ample for a 400 ms working state to end and idling to return.
    for (int t = 0; t < 16000; t += 25) {
        hut->Animate(25);
    }
    EXPECT_FALSE(hut->IsWorking()) << "back to idle after the work";
}

TEST_F(ExtrasTest, EveryStateOfAScriptWithLayersLoads) {
    // Each state reads several strings (its layers, their animations, its
    // sounds): the script's file name must outlast all of them.
    std::string script;
    // The eleven states are shared out among five scripts: two for the fire, one each for idle,
    // work and joy, and six for the station's own sequence. The counts at the end add up to the
    // same eleven.
    for (const char *state : {"Fire", "FireDying", "Idle", "WorkerOperation", "WorkerJoy", "Idle2",
                              "Idle3", "Idle4", "Idle5", "Idle6", "Idle7"}) {
        script += std::string("[") + state + "]\nperiod=100\n1=glow\n2=spark\n";
    }
    script += "[glow]\nanim=none\n[spark]\nanim=none\n";
    leveltest::WriteIni("layered.ini", script.c_str());
    leveltest::WriteIni(Map::kBuildingsIni, "[boatStation]\nanimScript=layered.ini\n");
    auto *station = static_cast<Map::cBoatStation *>(factory->Create("building", "boatStation"));
    leveltest::WriteIni("map.ini", "[St]\ntype=building\nsubType=boatStation\n");
    ASSERT_TRUE(station->ReadIni("map.ini", "St"));
    station->LoadAnimScripts(true);
    EXPECT_EQ(station->fireScript.states.Count(), 2);
    EXPECT_EQ(station->idleScript.states.Count(), 1);
    EXPECT_EQ(station->workScript.states.Count(), 1);
    EXPECT_EQ(station->joyScript.states.Count(), 1);
    EXPECT_EQ(station->stationScript.states.Count(), 6);
    // This station was never added to the registry, so the test has to delete it.
    delete station;
}

TEST_F(ExtrasTest, StationLoopsItsIdleSequence) {
    leveltest::WriteIni("station.ini", kStationScript);
    leveltest::WriteIni(Map::kBuildingsIni, "[boatStation]\nanimScript=station.ini\n");
    auto *station = static_cast<Map::cBoatStation *>(factory->Create("building", "boatStation"));
    station->SetPosition(sPointF{500, 300});
    station->SetSupportPoint(0, sPoint{0, 20});
    leveltest::WriteIni("map.ini", "[St]\ntype=building\nsubType=boatStation\nupgradeLevelMax=1\n");
    ASSERT_TRUE(station->ReadIni("map.ini", "St"));
    // Made through the factory directly, so the registering, subscribing and loading are done here
    // by hand.
    registry->AddObject(station);
    station->SubscribeEvents(&hub);
    station->OnLoaded();
    EXPECT_EQ(station->GetOperationState(), 4) << "no work while it stands";

    // A fixed seed makes the random picks the same on every run.
    Random::Init(7);
    std::vector<std::string> played;
    uint32_t last = 0;
    for (int t = 0; t < 20000 && played.size() < 12; t += 25) {
        Step();
        const uint32_t now = station->stationScript.stateHash;
        // Notes a state when it starts and not on every step it lasts. While the timer is stopped,
        // last goes back to 0, so a state that plays again after a pause is noted again.
        if (!station->stationScript.timer.IsStopped() && now != last) {
            for (const char *name : {"Idle2", "Idle3", "Idle4", "Idle5", "Idle6", "Idle7"}) {
                if (HashString(name) == now) {
                    played.push_back(name);
                }
            }
        }
        last = station->stationScript.timer.IsStopped() ? 0 : now;
    }
    ASSERT_GE(played.size(), 6u);
    ASSERT_EQ(played[0], "Idle2");
    size_t i = 1;
    int picks = 0;
    // Counts the random states between the opening Idle2 and the closing Idle3. For Idle2, Idle5,
    // Idle4, Idle3, Idle2 it stops at i = 3 with two picks, and the next entry has to be Idle2.
    while (i < played.size() && played[i] != "Idle3") {
        ++picks;
        ++i;
    }
    EXPECT_GE(picks, 2);
    EXPECT_LE(picks, 4);
    // Guards the index below: it fails here if Idle3 never came or nothing was played after it.
    ASSERT_LT(i + 1, played.size());
    EXPECT_EQ(played[i + 1], "Idle2") << "after the pause the sequence starts again";

    station->OnUpgradeStarted();
    EXPECT_TRUE(station->stationScript.hidden);
    // The sequence restarts itself after a pause in normal play, so a long wait is needed to show
    // that the upgrade really holds it back.
    StepFor(10000);
    EXPECT_TRUE(station->stationScript.timer.IsStopped()) << "no pause restarts it";
    station->OnUpgradeDone();
    EXPECT_FALSE(station->stationScript.hidden);
}

} // namespace
} // namespace buildingstest

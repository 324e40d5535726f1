// The lava blob that workers put out with water, and the totem they mend.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "game/core/name_hash.h"
#include "game/objects/effects/effect_links.h"
#include "game/objects/effects/effect_manager.h"
#include "game/objects/effects/screen_effects.h"
#include "game/objects/fire/lava_blob.h"
#include "game/objects/fire/totem.h"
#include "tests/game/objects/fire/fire_fixture.h"

namespace firetest {
namespace {

using Map::cLavaBlob;
using Map::cTotem;

class LavaTest : public FireTest {
protected:
    // The work time goes through AddObject to every operation type, so a test picks how long the
    // putting out lasts. OnLoaded comes last because the cost, the obstacle and the fog flag must
    // be in place when the blob is loaded.
    cLavaBlob *AddLava(int workMs) {
        auto *lava = AddObject<cLavaBlob>("lava", "", 400, 300, workMs, "Lava");
        lava->params.cost[2][Kind("Water")] = 2;
        // Without the loop flag animation 1 plays once, with a period of 600 ms. The put-out test
        // relies on an ending: it gives the blob 1000 ms to disappear.
        lava->GetAnimPlayer(1).flags &= uint8_t(~kAnimLoop);
        lava->GetAnimPlayer(1).timer.period = 600;
        lava->obstacleXS = 20;
        lava->obstacleYS = 10;
        lava->SetObstacle(true);
        lava->SetFlag(Map::kObjFogArea, true);
        lava->OnLoaded();
        return lava;
    }
};

// Steam rises 300 ms before the work ends; the path is free the moment the
// work ends, the blob fades over the steam's length and goes.
TEST_F(LavaTest, WorkersPutItOutAndItFadesAway) {
    cLavaBlob *lava = AddLava(2000);
    const int water = store.Count(Kind("Water"));
    ASSERT_TRUE(Click(lava));
    // Event 17 comes when the worker has arrived and the work begins; one step later the operation
    // must be in its working state.
    ASSERT_TRUE(StepUntil([&] { return CountEvents(17) == 1; }));
    EXPECT_EQ(EventsOf(17)[0].x, 400);
    Step();
    ASSERT_EQ(lava->operation.state, kOpWorking);
    const char *hint = lava->GetHint();
    ASSERT_NE(hint, nullptr);
    EXPECT_STREQ(hint, "#OBJECT_HINT_EXTINQUISHING_FIRE");
    // Here -1 means no steam seen yet, so only the first steaming step is kept. With 2000 ms of
    // work and a lead of 300 ms, steam is due near t = 1700 and event 18 near t = 2000. The
    // tolerance of 50 ms is two steps.
    int steamAt = -1;
    int t = 0;
    while (CountEvents(18) == 0 && t < 5000) {
        Step();
        t += 25;
        if (steamAt < 0 && lava->IsSteaming()) {
            steamAt = t;
        }
    }
    ASSERT_EQ(CountEvents(18), 1);
    EXPECT_NEAR(t - steamAt, cLavaBlob::kSteamLeadMs, 50);
    const sEventData out = EventsOf(18)[0];
    EXPECT_EQ(out.objectId, lava->id);
    EXPECT_EQ(out.tag, lava->nameHash);
    EXPECT_EQ(out.typeHash, lava->typeHash);
    // The obstacle goes together with event 18 while the object itself lives on for its fade, so
    // walkers need not wait for the blob to vanish.
    EXPECT_FALSE(lava->IsObstacle());
    EXPECT_FALSE(lava->IsDead());
    EXPECT_EQ(CountEvents(26), 1);
    EXPECT_EQ(store.Count(Kind("Water")), water - 2);

    sResourceAmounts gain;
    sResourceAmounts cost;
    EXPECT_TRUE(lava->GetOperationOffer(&gain, &cost));
    EXPECT_TRUE(IsCostEmpty(cost)) << "a put-out blob costs nothing";
    // The id is copied while the blob still exists: the wait below ends when the object is gone,
    // and the pointer must not be read after that.
    const int lavaId = lava->id;
    EXPECT_TRUE(StepUntil([&] { return Gone(lavaId); }, 1000));
    EXPECT_EQ(CountEvents(15), 1);
}

TEST_F(LavaTest, WorkShorterThanTheSteamLeadStartsTheSteamOnArrival) {
    // Work of 200 ms minus the lead of 300 ms would put the start of the steam at -100 ms, so the
    // blob must already be steaming when event 17 is seen.
    cLavaBlob *lava = AddLava(200);
    ASSERT_TRUE(Click(lava));
    ASSERT_TRUE(StepUntil([&] { return CountEvents(17) == 1; }));
    EXPECT_TRUE(lava->IsSteaming());
}

TEST_F(LavaTest, ItIsPutOutWithWaterOnly) {
    cLavaBlob *lava = AddLava(1000);
    // One Water is short of the cost of 2, so the player's click is refused. With 5 in store the
    // same call is accepted.
    store.Count(Kind("Water")) = 1;
    EXPECT_EQ(lava->OnStartOperation(true), Map::kStartRefuse);
    store.Count(Kind("Water")) = 5;
    EXPECT_EQ(lava->OnStartOperation(false), Map::kStartIgnore);
    EXPECT_EQ(lava->OnStartOperation(true), Map::kStartAccept);
    EXPECT_EQ(lava->operation.callKind, Map::kActMoveWithWater);
    EXPECT_EQ(lava->operation.workAction, Map::kActPutOutFire);
    // The store's 5 Water would cover the cost of 2 twice over, so this refusal comes from the
    // operation already under way and not from a lack of water.
    EXPECT_EQ(lava->OnStartOperation(true), Map::kStartRefuse) << "busy";
}

class TotemTest : public FireTest {
protected:
    // Wells, road and facing are set before OnLoaded, since the tests read what loading makes of
    // them, such as the fire's offset. The name matters too: its hash is what a well's report is
    // matched against.
    cTotem *AddTotem(int wells = 0, bool flip = false, bool road = false, const char *name = "T1") {
        auto *totem = AddObject<cTotem>("totem", "", 400, 300, 1000, name);
        totem->wells = wells;
        totem->isRoad = road;
        totem->SetFlipX(flip);
        totem->params.cost[2][Kind("Stone")] = 2;
        totem->SetFlag(Map::kObjFogArea, true);
        totem->OnLoaded();
        return totem;
    }
    // Stands in for a well: event 60 carries the hash of the totem's name in its tag, and a totem
    // with another name must not count it.
    void ReportWell(int32_t nameHash) {
        sEventData e(60);
        e.tag = nameHash;
        PostEvent(e);
    }
};

TEST_F(TotemTest, RecordReadsBackInBothForms) {
    cTotem source;
    source.SetFlipX(true);
    source.wells = 3;
    source.isRoad = true;
    cTotem bin;
    BinRoundTrip(source, bin);
    leveltest::WriteIni("record.ini", "");
    source.WriteIni("record.ini", "rec");
    cTotem ini;
    ASSERT_TRUE(ini.ReadIni("record.ini", "rec"));
    for (const cTotem *t : {&bin, &ini}) {
        EXPECT_TRUE(t->isFlipX);
        EXPECT_EQ(t->wells, 3);
        EXPECT_TRUE(t->isRoad);
    }
}

// Mended by a worker: the repaired picture fades in, the fog and the
// darkness open once when the fade passes 100, and it is repaired after
// 1500 ms.
TEST_F(TotemTest, WorkersMendItAndItFadesIn) {
    cTotem *totem = AddTotem();
    ASSERT_TRUE(Click(totem));
    ASSERT_TRUE(StepUntil([&] { return totem->state == cTotem::kRepairing; }));
    ASSERT_EQ(CountEvents(16), 1);
    EXPECT_EQ(EventsOf(16)[0].tag, totem->nameHash);
    EXPECT_EQ(EventsOf(16)[0].typeHash, totem->typeHash);
    EXPECT_TRUE(totem->IsDisabled());
    int t = 0;
    while (CountEvents(28) == 0 && t < 2000) {
        Step();
        t += 25;
    }
    // An even rise from 0 to 255 in 1500 ms passes 100 after 1500 * 100 / 255 = 588 ms, which lies
    // within the 40 ms allowed around 590.
    EXPECT_NEAR(t, 590, 40);
    ASSERT_EQ(CountEvents(26), 1);
    EXPECT_EQ(EventsOf(26)[0].value2, 850);
    EXPECT_EQ(EventsOf(26)[0].value3, 50);
    EXPECT_EQ(EventsOf(26)[0].value4, 1);
    const sEventData lit = EventsOf(28)[0];
    EXPECT_EQ(lit.value0, 100);
    EXPECT_EQ(lit.value1, 850);
    EXPECT_EQ(lit.value2, 50);
    ASSERT_TRUE(StepUntil([&] { return totem->state == cTotem::kRepaired; }, 2000));
    EXPECT_EQ(CountEvents(31), 1);
    // Both openings are counted again after the repair has ended, so one repeated in the later
    // part of the fade would show here.
    EXPECT_EQ(CountEvents(26), 1);
    EXPECT_EQ(CountEvents(28), 1);
}

// A totem bound to two wells refuses the workers until both have reported
// with its name; the second report mends it without them.
TEST_F(TotemTest, WellsMustReportBeforeItCanBeMended) {
    cTotem *totem = AddTotem(2);
    EXPECT_FALSE(totem->IsOperationAllowed());
    EXPECT_EQ(totem->GetOperationState(), 3);
    EXPECT_FALSE(Click(totem));
    EXPECT_EQ(CountEvents(126), 1);
    // The report for another totem goes first. Two reports are posted but the count must be 1,
    // which shows that the first was ignored.
    ReportWell(int32_t(HashString("OtherTotem")));
    ReportWell(totem->nameHash);
    EXPECT_EQ(totem->wellsReported, 1);
    EXPECT_EQ(totem->state, cTotem::kBroken);
    ReportWell(totem->nameHash);
    EXPECT_EQ(totem->state, cTotem::kRepairing);
    // Event 16 is posted on this path as well, so listeners learn of the mending whether a worker
    // or the wells caused it.
    EXPECT_EQ(CountEvents(16), 1);
}

TEST_F(TotemTest, TheFireSitsElevenPixelsToTheFacingSide) {
    EXPECT_EQ(AddTotem(0, false, false, "A")->effectOffsetX, 11.0f);
    EXPECT_EQ(AddTotem(0, true, false, "B")->effectOffsetX, -11.0f);
}

TEST_F(TotemTest, TheWalkingFireFindsTheLevelsTotemsById) {
    cTotem *totem = AddTotem();
    FxManager::cTotemDirectory *directory = FxManager::GetTotemDirectory();
    ASSERT_NE(directory, nullptr);
    int level = -1;
    EXPECT_TRUE(directory->GetFireLevel(totem->id, &level));
    EXPECT_EQ(level, totem->GetFireLevel());
    // The two failing lookups differ: the first id lies far past those handed out here, the second
    // belongs to a real object of another class.
    EXPECT_FALSE(directory->GetFireLevel(totem->id + 1000, &level));
    EXPECT_FALSE(directory->GetFireLevel(barn->id, &level)) << "not a totem";
}

// With the level's "totemFire": a mended totem burns at level 1; set to 4 by
// the walking fire, its cascade moves on to 5 by itself, and a road totem
// shows no fire yet counts as fully burning once mended.
TEST_F(TotemTest, TheWalkingFiresLevelFourMovesOnToFullFire) {
    std::filesystem::create_directories("data/fx");
    leveltest::WriteIni("data/fx/effects.ini",
                        "[totemFire]\nfxCount=6\n[totemFireFx4]\nlifeTime=0.2\ndelay=0.1\n");
    // The effects are loaded before the totem is added, because the totem is expected to have its
    // fire effect as soon as it is loaded.
    FxManager::LoadEffects("data/fx/effects.ini");
    cTotem *totem = AddTotem();
    ASSERT_NE(totem->FireEffect(), nullptr);
    EXPECT_EQ(totem->GetFireLevel(), 0);
    ASSERT_TRUE(Operate(totem));
    ASSERT_TRUE(StepUntil([&] { return totem->state == cTotem::kRepaired; }, 3000));
    EXPECT_EQ(totem->GetFireLevel(), 1);
    totem->SetFireLevel(4);
    EXPECT_EQ(totem->GetFireLevel(), 4);
    // Nothing sets the level again after 4; stepping the game alone has to bring it to full.
    EXPECT_TRUE(StepUntil([&] { return totem->GetFireLevel() == cTotem::kFullFire; }, 2000));

    cTotem *road = AddTotem(0, false, true, "Road");
    EXPECT_FALSE(road->FireEffect()->IsRunning()) << "a road totem places no fire";
    EXPECT_EQ(road->GetFireLevel(), 0);
    // Called directly, with no worker and no step before the check, so the road totem's level must
    // go from 0 to full at once.
    road->RepairTotem();
    EXPECT_EQ(road->GetFireLevel(), cTotem::kFullFire);
    // The loaded effects are held outside the fixture, so they are released here to keep them from
    // reaching later tests.
    FxManager::ReleaseEffects();
}

} // namespace
} // namespace firetest

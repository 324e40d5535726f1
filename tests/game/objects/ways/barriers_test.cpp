// Boulders, doors and broken paths in a small level: the workers clear them
// through clicks, the path grid opens when the Parts of each way say so.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "game/core/name_hash.h"
#include "game/level/object_manager.h"
#include "game/objects/ways/boulder.h"
#include "game/objects/ways/broken_path.h"
#include "game/objects/ways/door.h"
#include "tests/game/level/level_fixtures.h"
#include "tests/game/objects/ways/ways_fixture.h"

namespace waystest {
namespace {

// Indices of the resources in the store counts and in an operation's cost.
constexpr int kWood = 2;
constexpr int kStone = 3;

// A way 200 px right of the barn at (500, 300), with an obstacle box of
// 40 x 30 about it and its access point 50 px below.
const std::string kWayPlace = "x=500\ny=300\nboundXS=40\nboundYS=40\nisObstacle=1\n"
                              "obstacleXS=40\nobstacleYS=30\nsupportsAmount=2\nsupportX=0\n"
                              "supportY=50\n";

// Sets up the two bonus templates the boulder leaves behind, the lever and the rolled boulder, and
// records event 16, which reports a cleared way. The templates must be on disk before a boulder
// needs them.
class WaysBoulder : public WaysTest {
protected:
    void SetUp() override {
        WaysTest::SetUp();
        // The folder has to exist before the file is written into it.
        std::filesystem::create_directories("data/bonus");
        leveltest::WriteIni("data/bonus/bonuses.ini",
                            "[BoulderLever]\ntype=simple\nsubType=lever\nanim0=WayStill\n"
                            "[BoulderOff]\ntype=simple\nsubType=boulderOff\nanim0=WayStill\n");
        recorder.Listen(hub, {16});
    }
    // A boulder with two paid stages: two wood and 1200 ms for the dig, one stone and 500 ms for
    // the lever. The lever and boulder offsets are relative to its own place.
    Map::cBoulder *AddBoulder() {
        // Its second access point is for the second worker.
        return Load<Map::cBoulder>(
            "Boulder1", "type=boulder\nsubType=rock\n" + kWayPlace +
                            "support1X=-30\nsupport1Y=50\n" +
                            "resourceType1=Wood\nresourceValue1=2\nresourceType2=Stone\n"
                            "resourceValue2=1\ntime0=1200\ntime1=500\nleverX=-60\nleverY=10\n"
                            "boulderX=120\nboulderY=-20\nanim0=WayStill\nanim1=WayStill\n"
                            "anim2=WayStill\nanim3=WayStill\nanim4=WayStill\nanim5=WayOnce\n");
    }
};

// Five wood is more than the two the dig costs, so the missing second worker is the only thing
// that refuses the click. State 3 turns to 0 as soon as that worker exists.
TEST_F(WaysBoulder, OneIdleWorkerCannotMoveIt) {
    AddWorker();
    Give(kWood, 5);
    Map::cBoulder *boulder = AddBoulder();
    EXPECT_EQ(boulder->GetOperationState(), 3);
    EXPECT_FALSE(Click(boulder));
    AddWorker();
    EXPECT_EQ(boulder->GetOperationState(), 0);
}

// Walks through the whole life of a boulder: dig, lever, rolling, removed. Each of the first two
// stages takes its own click and its own payment, and neither frees the path; that waits for the
// end of the roll.
TEST_F(WaysBoulder, DugLeveredAndRolledAwayItFreesThePathOnce) {
    AddWorker();
    AddWorker();
    Give(kWood, 2);
    Give(kStone, 1);
    Map::cBoulder *boulder = AddBoulder();
    ASSERT_FALSE(Passable(500, 300));

    ASSERT_TRUE(Click(boulder));
    // The cost leaves the store with the click, before any worker has arrived.
    EXPECT_EQ(store.counts[kWood], 0);
    ASSERT_TRUE(Until([&] { return boulder->operation.state == kOpWorking; }));
    EXPECT_EQ(boulder->currentAnimation, 0);
    // The dig picture comes after the work has begun, so the picture is waited for separately from
    // the operation state.
    ASSERT_TRUE(Until([&] { return boulder->currentAnimation == 1; }));
    EXPECT_EQ(boulder->stage, Map::cBoulder::kStageDig);
    ASSERT_TRUE(Until([&] { return boulder->stage == Map::cBoulder::kStageLever; }));
    EXPECT_EQ(boulder->currentAnimation, 2);
    // Finishing the dig only changes the stage and the picture: the way is still blocked and no
    // event has gone out.
    EXPECT_FALSE(Passable(500, 300));
    EXPECT_TRUE(EventsOf(16).empty());

    // The lever needs both workers again, so the second click waits until they are idle and the
    // first operation has closed.
    ASSERT_TRUE(Until([&] {
        return controller->CountIdleWorkers(false) == 2 && boulder->operation.state == kOpIdle;
    }));
    ASSERT_TRUE(Click(boulder));
    EXPECT_EQ(store.counts[kStone], 0);
    ASSERT_TRUE(Until([&] { return boulder->currentAnimation == 3; }));
    ASSERT_TRUE(Until([&] { return boulder->stage == Map::cBoulder::kStageRolling; }));
    EXPECT_EQ(boulder->currentAnimation, Map::cBoulder::kRollAnim);
    EXPECT_TRUE(EventsOf(16).empty()) << "the lever operation alone clears nothing";
    ASSERT_TRUE(Until([&] { return boulder->stage == Map::cBoulder::kStageRemoved; }));
    // Two more seconds give a repeated event time to arrive, so the count of one below really
    // means once.
    StepFor(2000);

    ASSERT_EQ(EventsOf(16).size(), 1u);
    EXPECT_EQ(EventsOf(16)[0].objectId, boulder->id);
    EXPECT_EQ(EventsOf(16)[0].x, 500);
    EXPECT_TRUE(boulder->IsHidden());
    EXPECT_TRUE(boulder->IsDisabled());
    EXPECT_TRUE(Passable(500, 300));
    Map::cObject *lever = registry->FindByType("lever", "simple");
    Map::cObject *rolled = registry->FindByType("boulderOff", "simple");
    ASSERT_NE(lever, nullptr);
    ASSERT_NE(rolled, nullptr);
    // The offsets are added to the boulder at (500, 300): the lever at -60, 10 lands on (440,
    // 310), the rolled boulder at 120, -20 on (620, 280).
    EXPECT_EQ(lever->GetPositionInt(), (sPoint{440, 310}));
    EXPECT_EQ(rolled->GetPositionInt(), (sPoint{620, 280}));
    EXPECT_TRUE(NoWorkerLost());
}

TEST_F(WaysBoulder, TheLeverPictureFollowsTheFirstWorkerToArrive) {
    controller->CreateWorkerInBarn(false, Game::kWorkerWoman);
    controller->CreateWorkerInBarn(false, Game::kWorkerWoman);
    Map::cBoulder *boulder = AddBoulder();
    // Skips the dig by setting the stage by hand. The loaded parameters are replaced by default
    // ones, as this test puts nothing into the store.
    boulder->stage = Map::cBoulder::kStageLever;
    boulder->params = sOperationParams();
    ASSERT_TRUE(Click(boulder));
    // Checked while only one of the two workers is there, since the first arrival decides the
    // picture.
    ASSERT_TRUE(Until([&] { return boulder->operation.arrived == 1; }));
    // Picture 4 belongs to a woman at the lever; the full run above shows picture 3 at this stage.
    EXPECT_EQ(boulder->currentAnimation, 4);
}

class WaysDoor : public WaysTest {
protected:
    // A door with one closed idle, one opened idle and an opening animation; the extra keys go at
    // the end of the section.
    Map::cDoor *AddDoor(const std::string &subType, const std::string &extra) {
        return Load<Map::cDoor>("Door1", "type=door\nsubType=" + subType + "\n" + kWayPlace +
                                             "Person_Open_Time=2000\nanim_closed_idle0=WayStill\n"
                                             "anim_opened_idle0=WayStill\nanim_open=WayHold\n" +
                                             extra);
    }
};

// Separates three moments that are easy to confuse: the worker's arrival starts the opening, the
// end of the opening frees the path, and the operation itself ends later still.
TEST_F(WaysDoor, ThePathOpensWhenTheOpeningEndsNotWhenTheWorkerArrives) {
    AddWorker();
    Map::cDoor *door = AddDoor("gate", "");
    EXPECT_STREQ(door->GetStateHint(), "#OBJECT_HINT_CLOSED");
    ASSERT_FALSE(Passable(500, 300));
    ASSERT_TRUE(Click(door));
    ASSERT_TRUE(Until([&] { return door->state == Map::cDoor::kOpening; }));
    // The arrival has started the opening, but the way must stay blocked while the door is still
    // moving.
    EXPECT_FALSE(Passable(500, 300));
    EXPECT_STREQ(door->GetHint(), "#OBJECT_HINT_OPEN");
    // The limit of 1000 is below the operation's 2000, so the opening cannot merely be waiting for
    // the operation to end.
    ASSERT_TRUE(Until([&] { return door->state == Map::cDoor::kOpened; }, 1000));
    EXPECT_EQ(door->operation.state, kOpWorking) << "opened before the operation ends";
    EXPECT_TRUE(Passable(500, 300));
    EXPECT_STREQ(door->GetStateHint(), "#OBJECT_HINT_OPENED");
    // An opened door takes no hover and no order.
    EXPECT_FALSE(door->OnMouseEnter(sPoint{500, 300}));
    ASSERT_TRUE(Until([&] { return door->operation.state == kOpIdle; }));
    // Asked directly, past the mouse handling, so the door itself has to refuse the order.
    EXPECT_EQ(door->OnStartOperation(true), Map::kStartRefuse);
}

// Blocking must not depend on a picture: with no idle animation named, nothing plays, yet the
// obstacle is there.
TEST_F(WaysDoor, WithoutClosedPicturesItStillBlocks) {
    auto *door = Load<Map::cDoor>("Door2", "type=door\nsubType=gate\n" + kWayPlace);
    EXPECT_FALSE(door->current.playing);
    EXPECT_FALSE(Passable(500, 300));
}

// Factor 0 must pick idle 0 every time and factor 1 must never pick it, which leaves idles 1 and
// 2.
TEST_F(WaysDoor, TheRandomFactorPicksTheFirstIdleOrTheOthers) {
    const uint32_t first = HashString("WayStill");
    for (const char *factor : {"0", "1"}) {
        Map::cDoor *door = AddDoor("gate", std::string("randomAnimFactor=") + factor +
                                               "\nanim_closed_idle1=WayOnce\n"
                                               "anim_closed_idle2=WayHold\n");
        int firstPicks = 0;
        for (int i = 0; i < 40; ++i) {
            // Ends the animation by hand, so each call makes a new pick without waiting. If all
            // three idles were equally likely, 40 picks in a row would miss the first about once
            // in ten million runs.
            door->OnAnimationEnd();
            firstPicks += door->current.instance.idHash == first ? 1 : 0;
        }
        EXPECT_EQ(firstPicks, factor[0] == '0' ? 40 : 0) << "factor " << factor;
    }
}

// Covers three ways of counting: events 85 one by one, a value carried by events 86 for a named
// target, and events 86 one by one with no target.
TEST_F(WaysDoor, CounterDoorsOpenOnTheirCount) {
    // The egg door opens at its count of event 85.
    Map::cDoor *eggs = AddDoor("CrocodileBridge", "targetEggCounter=2\n");
    PostEvent(sEventData(85));
    EXPECT_EQ(eggs->state, Map::cDoor::kClosed);
    PostEvent(sEventData(85));
    EXPECT_EQ(eggs->state, Map::cDoor::kOpening);

    // The delivery door counts only its target's events 86.
    Map::cDoor *byValue = AddDoor("listener", "target=Receiver1\ntargetCounter=3\n");
    sEventData other(86);
    // The tag carries the hash of the receiver's name. The value of 3 would be enough to open the
    // door, so only the wrong name keeps it shut.
    other.tag = int32_t(HashString("Receiver2"));
    other.value0 = 3;
    PostEvent(other);
    EXPECT_EQ(byValue->state, Map::cDoor::kClosed);
    sEventData mine(86);
    mine.tag = int32_t(HashString("Receiver1"));
    // The right name with a value below targetCounter: 2 is short of 3.
    mine.value0 = 2;
    PostEvent(mine);
    EXPECT_EQ(byValue->state, Map::cDoor::kClosed);
    mine.value0 = 3;
    PostEvent(mine);
    EXPECT_EQ(byValue->state, Map::cDoor::kOpening);
    StepFor(500);
    EXPECT_EQ(byValue->state, Map::cDoor::kOpened);
    EXPECT_EQ(byValue->current.instance.idHash, HashString("WayStill")) << "opened idle at once";

    // With its own count, any delivery counts when no target is named.
    Map::cDoor *bySelf = AddDoor("listener", "selfCounter=2\n");
    // This event carries a value of 3, above selfCounter, yet the first one does not open the
    // door: the door counts events here, not their value.
    PostEvent(other);
    EXPECT_EQ(bySelf->state, Map::cDoor::kClosed);
    PostEvent(other);
    EXPECT_EQ(bySelf->state, Map::cDoor::kOpening);
}

class WaysBrokenPath : public WaysTest {
protected:
    // A bridge with picture 0 for the whole state and picture 1 for the broken one. Without
    // isBroken among the extra keys it loads whole.
    Map::cBrokenPathPatch *AddPatch(const std::string &extra) {
        return Load<Map::cBrokenPathPatch>("Bridge1", "type=brokenPath\nsubType=bridge\n" +
                                                          kWayPlace +
                                                          "anim0=WayStill\n"
                                                          "anim1=WayStill\n" +
                                                          extra);
    }
};

TEST_F(WaysBrokenPath, TheRoadCurveLiftsOrLowersWalkers) {
    // The heights follow a parabola with its top at half of heightMax: 20 x (1 - (d / 100)²),
    // where d is the distance from the centre along the road. At x 450 d is 50, which gives 20 x
    // 0.75 = 15. isConvex=0 turns the sign.
    const struct {
        const char *keys;
        sPoint at;
        float height;
    } cases[] = {
        {"heightMax=40\nisConvex=1\n", {500, 300}, 20.0f},
        {"heightMax=40\nisConvex=1\n", {400, 300}, 0.0f},
        {"heightMax=40\nisConvex=1\n", {600, 300}, 0.0f},
        {"heightMax=40\nisConvex=1\n", {450, 300}, 15.0f},
        {"heightMax=40\nisConvex=0\n", {500, 300}, -20.0f},
        {"heightMax=0\nisConvex=1\n", {500, 300}, 0.0f},
        // Flipped, the road runs up and down the picture.
        {"heightMax=40\nisConvex=1\nisFlipX=1\n", {500, 200}, 0.0f},
        {"heightMax=40\nisConvex=1\nisFlipX=1\n", {500, 250}, 15.0f},
        {"heightMax=40\nisConvex=1\nisFlipX=1\n", {450, 300}, 20.0f},
        // A road of no length has no curve.
        {"heightMax=40\nisConvex=1\nboundXS=0\n", {500, 300}, 0.0f},
    };
    for (const auto &c : cases) {
        Map::cBrokenPathPatch *patch = AddPatch(c.keys);
        // The shared keys set boundXS to 40, so the field is set by hand: 100 for the distances in
        // the table, 0 for the row about a road of no length.
        patch->boundXS = std::string(c.keys).find("boundXS=0") != std::string::npos ? 0 : 100;
        EXPECT_NEAR(patch->GetHeightAt(c.at), c.height, 0.01f) << c.keys << c.at.x << "," << c.at.y;
        // Each patch leaves before the next, which has the same name and place, is loaded.
        registry->RemoveById(patch->id);
    }
}

TEST_F(WaysBrokenPath, RepairedItFadesFreesThePathAndGoesOrStays) {
    recorder.Listen(hub, {16});
    // The first pass mends a patch that goes away, the second one that stays.
    for (int stays = 0; stays <= 1; ++stays) {
        AddWorker();
        Map::cBrokenPathPatch *patch = AddPatch(
            "isBroken=1\nPerson_Repair_Time=1400\nisDrawAfterRepair=" + std::to_string(stays) +
            "\n");
        // Kept apart because the patch may be freed by the repair, after which its pointer must
        // not be read.
        const int id = patch->id;
        EXPECT_EQ(patch->currentAnimation, 1);
        EXPECT_STREQ(patch->GetStateHint(), "#OBJECT_HINT_BROKEN");
        ASSERT_FALSE(Passable(500, 300));
        ASSERT_TRUE(Click(patch));
        ASSERT_TRUE(Until([&] { return patch->operation.state == kOpWorking; }));
        EXPECT_STREQ(patch->GetHint(), "#OBJECT_HINT_REPAIR");
        // Half of the 1400 ms repair: the patch must be partly faded while the way is still
        // closed.
        StepFor(700);
        EXPECT_LT(patch->alpha, 255);
        EXPECT_GT(patch->alpha, 3);
        EXPECT_FALSE(Passable(500, 300));
        // A patch that does not stay is freed in the step that mends it.
        ASSERT_TRUE(Until([&] { return Gone(id) || !patch->isBroken; }));
        EXPECT_TRUE(Passable(500, 300));
        if (!Gone(id)) {
            EXPECT_EQ(patch->alpha, 255);
        }
        // The recorder is not emptied between the passes, so the second one expects two events.
        ASSERT_EQ(EventsOf(16).size(), size_t(stays + 1));
        EXPECT_EQ(EventsOf(16).back().objectId, id);
        // Clears out the objects marked for removal before the registry is asked for the patch.
        registry->RemoveFlagged();
        if (stays == 0) {
            EXPECT_EQ(registry->FindById(id), nullptr) << "removed after repair";
        } else {
            ASSERT_EQ(registry->FindById(id), patch);
            EXPECT_EQ(patch->currentAnimation, 0);
            EXPECT_FALSE(patch->OnMouseEnter(sPoint{500, 300}));
            registry->RemoveById(id);
        }
    }
}

// A whole patch still answers the call for an offer with true, but at no cost, and gives null for
// both hints, so a caller has to allow for null.
TEST_F(WaysBrokenPath, APatchWholeAtLoadOffersNothing) {
    Map::cBrokenPathPatch *patch = AddPatch("Person_Repair_Time=1000\nresourceType1=Wood\n");
    EXPECT_TRUE(patch->IsDisabled());
    EXPECT_EQ(patch->currentAnimation, 0);
    sResourceAmounts cost;
    EXPECT_TRUE(patch->GetOperationOffer(nullptr, &cost));
    EXPECT_EQ(cost[kWood], 0);
    EXPECT_EQ(patch->GetStateHint(), nullptr);
    EXPECT_EQ(patch->GetHint(), nullptr);
}

// Mends the patch directly, with no worker and no operation. The path must open all the same,
// while event 16 stays out because the argument is false.
TEST_F(WaysBrokenPath, AnotherObjectMendsItWithoutTheClearedEvent) {
    recorder.Listen(hub, {16});
    // isDrawAfterRepair=1 keeps the patch after the repair, so it can still be read below.
    Map::cBrokenPathPatch *patch = AddPatch("isBroken=1\nisHidden=1\nisDrawAfterRepair=1\n");
    EXPECT_TRUE(patch->IsHidden());
    patch->SetHidden(false);
    patch->ApplyRepair(false);
    EXPECT_FALSE(patch->IsBroken());
    EXPECT_TRUE(Passable(500, 300));
    EXPECT_TRUE(EventsOf(16).empty());
}

} // namespace
} // namespace waystest

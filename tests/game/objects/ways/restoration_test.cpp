// Restorable objects, the crane, the dam with the background piece and the
// decor boat: stages, their costs and workers, and what each stage starts.

#include <gtest/gtest.h>

#include <string>

#include "game/core/animation_manager.h"
#include "game/core/name_hash.h"
#include "game/objects/ways/dam.h"
#include "game/objects/ways/decor_boat.h"
#include "game/objects/ways/restorable.h"
#include "tests/game/objects/ways/ways_fixture.h"

namespace waystest {
namespace {

// Indices into the fixture's store counts. They have to fit the kinds that the keys call Water and
// Wood, since a test gives stock by index and the object takes its cost by name.
constexpr int kWater = 1;
constexpr int kWood = 2;

// Three supports give room for three workers, and six animations let the crane reach number 5 in
// its last stage.
const std::string kRuinPlace = "x=500\ny=300\nboundXS=50\nboundYS=50\nsupportsAmount=3\n"
                               "supportX=0\nsupportY=60\nsupport1X=-40\nsupport1Y=60\n"
                               "support2X=40\nsupport2Y=60\nanim0=WayStill\nanim1=WayStill\n"
                               "anim2=WayStill\nanim3=WayStill\nanim4=WayStill\nanim5=WayStill\n";

class WaysRestoration : public WaysTest {
protected:
    void SetUp() override {
        WaysTest::SetUp();
        recorder.Listen(hub, {67, 72, 82, 129});
    }
    Map::cRestoratableObject *AddRuin(const std::string &subType, const std::string &extra) {
        return Load<Map::cRestoratableObject>(subType + "1",
                                              "type=restoratableObject\nsubType=" + subType + "\n" +
                                                  kRuinPlace + extra);
    }
    // Searches the table by the id text; -1 tells an unknown id from a known one with no
    // references left.
    static int RefCount(const char *id) {
        Core::cAnimationManager &anims = Core::cAnimationManager::Instance();
        for (int i = 0; i < anims.GetCount(); ++i) {
            if (std::string(anims.GetDef(i).id) == id) {
                return anims.GetDef(i).refCount;
            }
        }
        return -1;
    }
    // Finishes the stages one after the other as the operation record would.
    static void FinishStages(Map::cRestoratableObject *ruin, int count) {
        // Calls the completion directly, so the stages advance with no worker, no cost and no time
        // passed.
        for (int i = 0; i < count; ++i) {
            ruin->OnOperationComplete();
        }
    }
};

TEST_F(WaysRestoration, AOneStageRuinIsRestoredByItsOnlyStage) {
    AddWorker();
    Give(kWood, 4);
    Map::cRestoratableObject *ruin =
        AddRuin("hut", "stageMax=1\nresourceType1=Wood\nresourceValue1=4\ntime0=800\n"
                       "artefact=Rune2\nartefactX=10\nartefactY=-30\n");
    EXPECT_STREQ(ruin->GetStateHint(), "#OBJECT_HINT_BROKEN");
    ASSERT_TRUE(Click(ruin));
    EXPECT_EQ(ruin->operation.callKind, Map::kActMoveWithBag);
    EXPECT_EQ(store.counts[kWood], 0);
    ASSERT_TRUE(Until([&] { return ruin->stage == 1; }));
    ASSERT_EQ(EventsOf(72).size(), 1u);
    // value0 is 1 when the finished stage was the last one; the two-stage test below gets 0 for
    // its first.
    EXPECT_EQ(EventsOf(72)[0].value0, 1);
    EXPECT_EQ(EventsOf(72)[0].tag, ruin->nameHash);
    EXPECT_TRUE(ruin->IsDisabled());
    EXPECT_EQ(ruin->currentAnimation, 1);
    ASSERT_EQ(EventsOf(67).size(), 1u);
    EXPECT_EQ(EventsOf(67)[0].tag, int32_t(HashString("Rune2")));
    // The artefact keys are offsets from the ruin: 500 + 10 = 510 and 300 - 30 = 270.
    EXPECT_EQ(EventsOf(67)[0].x, 510);
    EXPECT_EQ(EventsOf(67)[0].y, 270);
}

TEST_F(WaysRestoration, EachStageTakesItsOwnCostAndTheWalkCarriesIt) {
    AddWorker();
    Give(kWater, 2);
    Give(kWood, 3);
    // Resource keys count from 1 and time keys from 0, so the first stage takes resourceType1 with
    // time0 and the second resourceType2 with time1.
    Map::cRestoratableObject *ruin =
        AddRuin("well", "stageMax=2\nresourceType1=Water\nresourceValue1=2\ntime0=300\n"
                        "resourceType2=Wood\nresourceValue2=3\ntime1=300\n");
    ASSERT_TRUE(Click(ruin));
    EXPECT_EQ(ruin->operation.callKind, Map::kActMoveWithWater);
    EXPECT_EQ(store.counts[kWater], 0);
    ASSERT_TRUE(Until([&] { return ruin->stage == 1 && ruin->operation.state == kOpIdle; }));
    EXPECT_EQ(EventsOf(72).back().value0, 0);
    EXPECT_EQ(ruin->currentAnimation, 1);
    EXPECT_FALSE(ruin->IsDisabled());
    // The second stage needs a free worker too, so the test waits until the first stage's worker
    // is idle again before it clicks.
    ASSERT_TRUE(Until([&] { return controller->CountIdleWorkers(false) == 1; }));
    ASSERT_TRUE(Click(ruin));
    EXPECT_EQ(ruin->operation.callKind, Map::kActMoveWithBag);
    EXPECT_EQ(store.counts[kWood], 0);
    ASSERT_TRUE(Until([&] { return ruin->stage == 2; }));
    EXPECT_EQ(EventsOf(72).back().value0, 1);
    EXPECT_EQ(EventsOf(72).size(), 2u);
}

TEST_F(WaysRestoration, WorkersNeededAndTheirIdleFlag) {
    // An amount of 0 still asks for one worker, and of these amounts only 3 demands idle ones.
    // State 3 further down means too few of them: two present of three needed.
    const struct {
        int amount;
        int needed;
        bool idleOnly;
    } cases[] = {{0, 1, false}, {1, 1, false}, {3, 3, true}};
    for (const auto &c : cases) {
        Map::cRestoratableObject *ruin =
            AddRuin("hut", "stageMax=1\nfreeWorkersAmount=" + std::to_string(c.amount) + "\n");
        EXPECT_EQ(ruin->workersNeeded, c.needed) << c.amount;
        EXPECT_EQ(ruin->needsIdleWorkers, c.idleOnly) << c.amount;
    }
    AddWorker();
    AddWorker();
    Map::cRestoratableObject *three = AddRuin("hut", "stageMax=1\nfreeWorkersAmount=3\n");
    EXPECT_EQ(three->GetOperationState(), 3);
    AddWorker();
    EXPECT_EQ(three->GetOperationState(), 0);
}

TEST_F(WaysRestoration, AWindmillsLastStageIsQuietAndItsBladesTurnWhenDone) {
    Map::cRestoratableObject *mill = AddRuin("windmill", "stageMax=2\nisWindMill=1\n");
    EXPECT_FALSE(mill->IsQuietStage());
    FinishStages(mill, 1);
    EXPECT_TRUE(mill->IsQuietStage());
    Give(kWood, 0);
    AddWorker();
    // With one of two stages done the next is the last, so it is quiet and its worker is hidden at
    // work. Cancelling afterwards clears the operation before the stage is finished by hand.
    ASSERT_EQ(mill->OnStartOperation(true), Map::kStartAccept);
    EXPECT_EQ(mill->operation.workAction, Map::kActHidden);
    mill->CancelOperation();
    // The blades' timer runs only once every stage is done: the same Animate(300) leaves it at 0
    // before and takes it to 300 after.
    sAnimInstance &blades = mill->GetAnimPlayer(mill->BladesPlayer());
    mill->Animate(300);
    EXPECT_EQ(blades.timer.value, 0) << "still before restoration";
    FinishStages(mill, 1);
    mill->Animate(300);
    EXPECT_EQ(blades.timer.value, 300);
}

TEST_F(WaysRestoration, TheCranesLastStageNeedsTwoAndPostsTheCustomEvent) {
    Map::cObject *tree = Add("simple", "tree", 600, 300);
    tree->SetName("PandaTree");
    Map::cObject *small = Add("simple", "panda", 620, 300);
    small->SetName("PandaSmall");
    AddWorker();
    auto *crane = dynamic_cast<Map::cRestoratableCrane *>(
        AddRuin("cRestoratableCrane", "stageMax=2\ntime0=300\ntime1=600\n"));
    ASSERT_NE(crane, nullptr);
    ASSERT_TRUE(Click(crane));
    ASSERT_TRUE(Until([&] { return crane->stage == 1 && crane->operation.state == kOpIdle; }));
    EXPECT_EQ(EventsOf(72).size(), 1u);
    EXPECT_EQ(crane->GetStateHint()[0], 0);
    // Only now does the crane ask for two workers; its first stage was done by one. It can be
    // clicked again when both are idle.
    EXPECT_EQ(crane->workersNeeded, 2);
    EXPECT_FALSE(crane->NeedsWorkersFromHome());
    EXPECT_EQ(crane->GetOperationState(), 3) << "one worker";
    AddWorker();
    ASSERT_TRUE(Until([&] { return controller->CountIdleWorkers(false) == 2; }));
    ASSERT_TRUE(Click(crane));
    EXPECT_EQ(crane->operation.workAction, Map::kActHidden);
    // Animation 5 belongs to the last stage's work. Both named objects are hidden while it shows;
    // at the end the tree comes back and the small one stays hidden.
    ASSERT_TRUE(Until([&] { return crane->currentAnimation == 5; }));
    EXPECT_TRUE(tree->IsHidden());
    EXPECT_TRUE(small->IsHidden());
    ASSERT_TRUE(Until([&] { return crane->stage == 2; }));
    EXPECT_FALSE(tree->IsHidden());
    EXPECT_TRUE(small->IsHidden());
    EXPECT_EQ(EventsOf(72).size(), 1u) << "the last stage posts no 72";
    ASSERT_EQ(EventsOf(129).size(), 1u);
    EXPECT_EQ(EventsOf(129)[0].value0, 1);
}

TEST_F(WaysRestoration, TheDamShowsEffectPairsStepsTheBackAndPostsEightyTwoLate) {
    Map::cObject *caustics[3];
    // The caustics get their names before the back is loaded, since it sets which of them shows
    // while loading. Names count from 1, so BackCaustic1 goes with frame 0.
    for (int i = 0; i < 3; ++i) {
        caustics[i] = Add("simple", "caustic", 0, 0);
        caustics[i]->SetName(("BackCaustic" + std::to_string(i + 1)).c_str());
    }
    auto *back = Load<Map::cBack>("Back", "type=simple\nsubType=back\nanim0=WayStill\n"
                                          "anim1=WayStill\nanim2=WayStill\nanim3=WayStill\n");
    ASSERT_EQ(back->currentAnimation, 3);
    auto *dam = dynamic_cast<Map::cDam *>(AddRuin("dam", "stageMax=4\n"));
    ASSERT_NE(dam, nullptr);
    EXPECT_EQ(dam->shownPair, 0);
    // The effects fx0 to fx7 form pairs known by their first index: pair 0 before any stage, 6
    // after the third, and -1 for none once the dam is done.
    const int pairs[] = {2, 4, 6, -1};
    // Stage 1 leaves the back on frame 3 and each later stage takes it one frame down, so four
    // stages end on frame 0.
    const int frames[] = {3, 2, 1, 0};
    for (int s = 0; s < 4; ++s) {
        dam->OnOperationComplete();
        EXPECT_EQ(dam->shownPair, pairs[s]) << "stage " << s + 1;
        // 1100 ms outlast the back's fade of 1000 ms, and after the last stage they also cover the
        // delay of event 82.
        StepFor(1100);
        EXPECT_EQ(back->currentAnimation, frames[s]) << "stage " << s + 1;
    }
    EXPECT_FALSE(caustics[0]->IsHidden());
    EXPECT_TRUE(caustics[1]->IsHidden());
    ASSERT_EQ(EventsOf(82).size(), 1u);

    // Event 82 comes 1000 ms after the last stage's 72.
    recorder.events.clear();
    auto *second = dynamic_cast<Map::cDam *>(AddRuin("dam", "stageMax=1\n"));
    second->OnOperationComplete();
    ASSERT_EQ(EventsOf(72).size(), 1u);
    // 975 ms are 39 steps of 25 ms and the fortieth brings the event, so the delay is pinned to a
    // single step.
    StepFor(975);
    EXPECT_TRUE(EventsOf(82).empty());
    StepFor(25);
    ASSERT_EQ(EventsOf(82).size(), 1u);
    EXPECT_EQ(EventsOf(82)[0].x, 500);
}

TEST_F(WaysRestoration, ADamOfFiveStagesShowsNoPairPastTheEighthEffect) {
    auto *dam = dynamic_cast<Map::cDam *>(AddRuin("dam", "stageMax=5\n"));
    FinishStages(dam, 3);
    EXPECT_EQ(dam->shownPair, 6);
    // After the fourth stage the next pair would start at 8, past fx7, so none is shown although a
    // fifth stage is still to come.
    FinishStages(dam, 1);
    EXPECT_EQ(dam->shownPair, -1);
}

TEST_F(WaysRestoration, TheBackStartsOnItsLastFrameAndItsCausticFollows) {
    Map::cObject *caustics[3];
    for (int i = 0; i < 3; ++i) {
        caustics[i] = Add("simple", "caustic", 0, 0);
        caustics[i]->SetName(("BackCaustic" + std::to_string(i + 1)).c_str());
    }
    auto *back = Load<Map::cBack>("Back", "type=simple\nsubType=back\nanim0=WayStill\n"
                                          "anim1=WayStill\nanim2=WayStill\n");
    EXPECT_EQ(back->currentAnimation, 2);
    EXPECT_TRUE(caustics[0]->IsHidden());
    EXPECT_TRUE(caustics[1]->IsHidden());
    EXPECT_FALSE(caustics[2]->IsHidden());
    back->StartStep();
    // Halfway through the 1000 ms fade the old frame still counts; the frame number and the shown
    // caustic have both changed by its end.
    StepFor(500);
    EXPECT_EQ(back->currentAnimation, 2) << "fading";
    StepFor(500);
    EXPECT_EQ(back->currentAnimation, 1);
    EXPECT_FALSE(caustics[1]->IsHidden());
    EXPECT_TRUE(caustics[2]->IsHidden());
    back->StartStep();
    StepFor(1000);
    back->StartStep();
    EXPECT_TRUE(back->fadeTimer.IsStopped()) << "no step below the first frame";
    StepFor(1000);
    EXPECT_EQ(back->currentAnimation, 0);
}

TEST_F(WaysRestoration, TheDecorBoatSailsOnceOnItsStartersStage) {
    auto *boat = Load<Map::cDecorBoat>("Boat", "type=boatDecor\nsubType=boat\n"
                                               "StartPositionX=100\nStartPositionY=200\n"
                                               "EndPositionX=301\nEndPositionY=260\n"
                                               "MoveTime=2000\nStarterObject=Mill\n"
                                               "anim_hold=WayStill\nanim_move=WayOnce\n");
    EXPECT_EQ(boat->GetPositionInt(), (sPoint{100, 200}));
    // Event 72 carries the name hash of the object whose stage was finished, and the boat answers
    // only to its StarterObject.
    sEventData other(72);
    other.tag = int32_t(HashString("Hut"));
    PostEvent(other);
    StepFor(1000);
    EXPECT_EQ(boat->GetPositionInt(), (sPoint{100, 200}));
    sEventData mine(72);
    mine.tag = int32_t(HashString("Mill"));
    PostEvent(mine);
    StepFor(1000);
    // Half the time brings half the way: y = 200 + 30 = 230, and x = 100 + 100.5 = 200.5, which
    // shows as 200 in whole numbers.
    EXPECT_EQ(boat->GetPositionInt(), (sPoint{200, 230}));
    EXPECT_EQ(boat->overlay.instance.idHash, HashString("WayOnce"));
    StepFor(1100);
    EXPECT_EQ(boat->GetPositionInt(), (sPoint{301, 260}));
    EXPECT_EQ(boat->overlay.instance.idHash, HashString("WayStill"));
    // Both overlays keep their pictures: giving back the last reference of
    // the first would have freed it before it showed again.
    EXPECT_EQ(RefCount("WayStill"), 1);
    EXPECT_EQ(RefCount("WayOnce"), 1);
    // A further stage of the same starter must not send the boat off again.
    PostEvent(mine);
    StepFor(500);
    EXPECT_EQ(boat->GetPositionInt(), (sPoint{301, 260}));

    // With no start keys the boat begins at (0, 0), and the absent EndPositionY leaves y at 0. A
    // MoveTime of 0 gives no span to divide the way by, so the boat has to be at its end after one
    // step.
    auto *instant = Load<Map::cDecorBoat>("Boat2", "type=boatDecor\nsubType=boat\n"
                                                   "EndPositionX=50\nMoveTime=0\n"
                                                   "StarterObject=Mill\n");
    PostEvent(mine);
    Step();
    EXPECT_EQ(instant->GetPositionInt(), (sPoint{50, 0}));
}

} // namespace
} // namespace waystest

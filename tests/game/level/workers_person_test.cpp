// Workers: speeds, states, actions, swamps and ropes; the controller's
// choice, dispatch, home-coming, creation and level end.

#include <gtest/gtest.h>

#include "game/core/animation_manager.h"
#include "game/core/random_streams.h"
#include "game/level/level_context.h"
#include "game/level/object_manager.h"
#include "tests/game/level/workers_fixture.h"

using namespace workerstest;

namespace {

// Halves the speed and answers each fade request with a length of 300 ms. The recorded flags are
// true for fading in and false for fading out.
class cTestSwamp : public Map::cSubjectObject, public Map::IPersonSwamp {
public:
    float GetSlowDown() const override { return 0.5f; }
    int StartFade(bool in) override {
        fades.push_back(in);
        return 300;
    }
    void DrawOverPerson(const sObjectDrawContext *, sPoint) override {}
    std::vector<bool> fades;
};

class cTestRope : public Map::cSubjectObject, public Map::IPersonRope {};

class WorkersPerson : public WorkersTest {
protected:
    // The sizes are half extents around the position: x 400 with halfW 50 covers 350 to 450.
    template <class T> T *AddArea(const char *type, int x, int y, int halfW, int halfH) {
        T *area = Place<T>(type, "", float(x), float(y));
        area->boundXS = halfW;
        area->boundYS = halfH;
        return area;
    }
    // A straight walk along y from x0 to x1.
    void WalkAlong(Map::cPerson *p, int x0, int x1, int y) {
        tPointPath path;
        path.PushBack(sPoint{x0, y});
        path.PushBack(sPoint{x1, y});
        // The worker must stand on the first path point before Walk, since the tests work out
        // distances from x0.
        p->SetPositionInt(sPoint{x0, y});
        p->Walk(-1, path, false, 0.0f);
    }
};

} // namespace

TEST_F(WorkersPerson, SpeedAndAnimationRateFollowStateAndFactors) {
    AddBarn();
    Map::cPerson *p = AddWorker();
    // A walkSpeed of 0 leaves the speed to the state: 0.245, or 0.18 when going home free. A given
    // speed replaces that, and the factor scales either one, as in 0.4 * 0.5 = 0.2. In a boat
    // boatSpeed wins over both. The rate follows the factor and not the given speed; for homeFree
    // it is 0.245 / 0.18 = 1.361.
    const struct {
        const char *name;
        int state;
        int freeHome;
        float walkSpeed;
        float factor;
        int inBoat;
        float speed;
        float rate;
    } cases[] = {
        {"walking", Map::kPersonWalking, 0, 0.0f, 1.0f, 0, 0.245f, 1.0f},
        {"homeFree", Map::kPersonWalkingHome, 1, 0.0f, 1.0f, 0, 0.18f, 1.3611111f},
        {"homeBusy", Map::kPersonWalkingHome, 0, 0.0f, 1.0f, 0, 0.245f, 1.0f},
        {"swamp", Map::kPersonWalking, 0, 0.0f, 0.5f, 0, 0.1225f, 0.5f},
        {"given", Map::kPersonWalking, 0, 0.4f, 0.5f, 0, 0.2f, 0.5f},
        {"boat", Map::kPersonWalking, 0, 0.4f, 1.0f, 1, 0.09f, 1.0f},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        p->state = c.state;
        p->freeWhileGoingHome = uint8_t(c.freeHome);
        p->walkSpeed = c.walkSpeed;
        p->speedFactor = c.factor;
        p->inBoat = uint8_t(c.inBoat);
        p->boatSpeed = 0.09f;
        EXPECT_FLOAT_EQ(p->GetSpeed(), c.speed);
        EXPECT_FLOAT_EQ(p->GetAnimationRate(), c.rate);
    }
}

TEST_F(WorkersPerson, IdleForNewWorkIn0And6AndGoingHomeFree) {
    AddBarn();
    Map::cPerson *p = AddWorker();
    for (int s = 0; s <= 8; ++s) {
        for (int freeHome = 0; freeHome <= 1; ++freeHome) {
            p->state = s;
            p->freeWhileGoingHome = uint8_t(freeHome);
            // The flag matters in state 3 alone; states 0 and 6 are idle with or without it.
            const bool idle = s == 0 || s == 6 || (s == 3 && freeHome == 1);
            EXPECT_EQ(p->IsIdle(), idle) << s << " " << freeHome;
        }
    }
}

TEST_F(WorkersPerson, RejoiceOfKindZeroDrawsOnceOnTheLoggedStream) {
    AddBarn();
    Map::cPerson *p = AddWorker();
    for (int seed : {1, 2, 3, 4, 5, 6, 7, 8}) {
        Random::Init(seed);
        // Results 51 to 99 choose the second animation, 0 to 50 the first. The state saved next
        // shows that Rejoice consumes exactly this one draw.
        const int expected = Random::get(100) >= 51 ? Map::kActHappy2 : Map::kActHappy;
        const uint32_t after = Random::GetState(0);
        Random::Init(seed);
        p->Rejoice(0, 0);
        EXPECT_EQ(p->action, expected);
        EXPECT_EQ(Random::GetState(0), after);
        EXPECT_EQ(p->state, Map::kPersonRejoicing);
        EXPECT_FALSE(p->IsHidden());
    }
    recorder.Listen(hub, {98});
    p->Rejoice(1, 1500);
    EXPECT_EQ(p->action, Map::kActHappy);
    // Event 98 is due when the given 1500 ms are over: still silent at 1475, sent by the following
    // 25 ms step.
    StepFor(1475);
    EXPECT_TRUE(recorder.events.empty());
    Step();
    EXPECT_EQ(recorder.Ids(), std::vector<int>{98});
}

TEST_F(WorkersPerson, ActionZeroHidesTheWorkerAndOthersShowIt) {
    AddBarn();
    Map::cPerson *p = AddWorker();
    p->PlayAction(0, 2, Map::kActStay, 0);
    EXPECT_FALSE(p->IsHidden());
    // Hiding is a side effect of the action, so a later PlayAction with another action brings the
    // worker back into view.
    p->PlayAction(0, 2, Map::kActHidden, 0);
    EXPECT_TRUE(p->IsHidden());
    p->PlayAction(0, 40, 99, 0); // out of range: the shared default, shown
    EXPECT_FALSE(p->IsHidden());
}

TEST_F(WorkersPerson, ChangingDirectionMidWalkKeepsTheStride) {
    Core::cAnimationManager &anims = Core::cAnimationManager::Instance();
    for (const char *name : {"mv2", "mv4"}) {
        sAnimationDef &def = anims.GetDef(anims.AddDef(name, ""));
        // Eight frames in 800 ms make 100 ms a frame, so 400 to 499 ms into the cycle is frame 4,
        // counted from 0.
        def.anim.timer.period = 800;
        def.anim.frames = 8;
    }
    anims.Sort();
    // Written before AddWorker, so that the new worker picks up both animations; the frame count
    // asserted below proves that it did.
    leveltest::WriteIni("data/person/persons.ini",
                        "[Worker1]\ntype=person\nmove_anim2=mv2\nmove_anim4=mv4\n");
    AddBarn();
    Map::cPerson *p = AddWorker();
    ASSERT_EQ(p->GetActionAnim(Map::kActMove, 2).FrameCount(), 8);
    tPointPath path;
    path.PushBack(sPoint{300, 300});
    path.PushBack(sPoint{400, 300}); // right
    path.PushBack(sPoint{400, 400}); // down
    p->SetPositionInt(sPoint{300, 300});
    // Set before Walk so that the stride being measured is that of the move animation.
    p->action = Map::kActMove;
    p->Walk(-1, path, false, 0.0f);
    EXPECT_EQ(p->direction, 2);
    // 100 px at 0.245 px/ms: the corner is reached at the 17th step.
    for (int i = 0; i < 17; ++i) {
        // Animation time advances before the move, so the turn made in Tick has to carry over the
        // frame already reached.
        p->Animate(25);
        p->Tick(25);
    }
    ASSERT_EQ(p->direction, 4);
    const sAnimInstance &now = p->GetActionAnim(Map::kActMove, 4);
    // The old instance had run 16 x 25 = 400 ms (frame 4 of 8) when it turned.
    EXPECT_EQ(now.GetFrameIndex(), 4);
}

TEST_F(WorkersPerson, SwampSlowsWalkingUntilLeftAndFadesOut) {
    AddBarn();
    Map::cPerson *p = AddWorker();
    auto *swamp = AddArea<cTestSwamp>("swamp", 400, 300, 50, 50);
    WalkAlong(p, 300, 600, 300);
    // The swamp's edge at 350 is reached after about 204 ms; the remaining time at half speed adds
    // some 36 px, which leaves the worker near x 386.
    StepFor(500); // 122 px: inside the swamp (350..450)
    EXPECT_EQ(p->swampId, swamp->id);
    EXPECT_FLOAT_EQ(p->walker.speed, 0.1225f);
    EXPECT_EQ(swamp->fades, std::vector<bool>{true});
    // The edge is at 450. The further step lets the worker's update notice that it is outside
    // before the speed is checked.
    ASSERT_TRUE(StepUntil([&] { return p->x > 452.0f; }));
    Step();
    EXPECT_FLOAT_EQ(p->walker.speed, 0.245f);
    EXPECT_EQ(swamp->fades, (std::vector<bool>{true, false}));
    EXPECT_EQ(p->swampId, swamp->id); // attached for the fade-out
    // This is the length StartFade returned. The worker lets go of the swamp once it has run out,
    // not at the edge.
    StepFor(300);
    EXPECT_EQ(p->swampId, -1);

    // A cleared swamp does not slow.
    swamp->SetDisabled(true);
    // The same walk as before, so the disabled flag is the one difference that can explain the
    // full speed.
    WalkAlong(p, 300, 600, 300);
    StepFor(500);
    EXPECT_FLOAT_EQ(p->walker.speed, 0.245f);
}

TEST_F(WorkersPerson, ARopeInPlaceCarriesTheWorkerAcrossAtItsHeight) {
    AddBarn();
    Map::cPerson *p = AddWorker();
    // Covers x 360 to 440 and y 250 to 330. The walk at y 300 passes through it, but 10 px off its
    // centre line, which makes the lift to 290 visible.
    auto *rope = AddArea<cTestRope>("rope", 400, 290, 40, 40);
    rope->SetDisabled(true); // the rope is in place
    p->action = Map::kActMoveWithBag;
    WalkAlong(p, 300, 600, 300);
    // The near end is 60 px away, about 245 ms at full speed, so the worker has just got on.
    StepFor(300);
    ASSERT_EQ(p->onRope, 1);
    EXPECT_EQ(p->action, Map::kActMoveRopeWithBag);
    EXPECT_FLOAT_EQ(p->walker.speed, 0.245f * 0.3f);
    EXPECT_EQ(p->y, 290.0f);
    EXPECT_EQ(p->layer, 1);
    // Past the far end at 440. Leaving must undo what the rope changed: the action variant and the
    // speed factor of 0.3.
    ASSERT_TRUE(StepUntil([&] { return p->x > 445.0f; }));
    Step();
    EXPECT_EQ(p->onRope, 0);
    EXPECT_EQ(p->action, Map::kActMoveWithBag);
    EXPECT_FLOAT_EQ(p->walker.speed, 0.245f);
}

TEST_F(WorkersPerson, EqualPathsGoToTheFirstWorkerAndUnreachableOnesAreNoCandidates) {
    AddBarn();
    Map::cPerson *a = AddWorker();
    Map::cPerson *b = AddWorker();
    cTestResource *tree = AddResource(500, 100);
    // Both workers wait in the barn, so their paths are equally long and the tie goes to the one
    // added first.
    EXPECT_EQ(controller->ChooseAndSendWorker(tree, Map::kActMove, false, -1), a->id);
    EXPECT_EQ(b->state, Map::kPersonIdle);

    // Fenced in: no candidate, no event.
    b->atHome = 0;
    b->SetPositionInt(sPoint{800, 600});
    Fence(760, 560, 840, 650);
    cTestResource *other = AddResource(300, 500);
    // Listening starts after the first dispatch, so the events of that one do not count here.
    recorder.Listen(hub, {91, 104});
    EXPECT_EQ(controller->ChooseAndSendWorker(other, Map::kActMove, false, -1), -1);
    EXPECT_TRUE(recorder.events.empty());
}

TEST_F(WorkersPerson, LeavingTheBarnTellsWhetherTheWorkerRestedThere) {
    AddBarn();
    Map::cPerson *p = AddWorker();
    cTestResource *tree = AddResource(300, 100);
    recorder.Listen(hub, {104});
    // A stay of 2000 ms counts as rest and makes value0 of event 104 equal 1. The 1000 ms stay
    // further down is too short and gives 0.
    StepFor(2000);
    ASSERT_TRUE(controller->SendWorker(p->id, tree->id, Map::kActMove, -1, 0.0f));
    // The worker arrives at the tree, then walks home by itself; both waits are needed before the
    // second stay can be timed.
    ASSERT_TRUE(StepUntil([&] { return p->state == Map::kPersonIdle; }));
    ASSERT_TRUE(StepUntil([&] { return p->atHome != 0; }));
    StepFor(1000);
    ASSERT_TRUE(controller->SendWorker(p->id, tree->id, Map::kActMove, -1, 0.0f));
    ASSERT_EQ(recorder.Ids(), (std::vector<int>{104, 104}));
    EXPECT_EQ(recorder.events[0].value0, 1);
    EXPECT_EQ(recorder.events[1].value0, 0);
    EXPECT_EQ(recorder.events[0].x, 100);
    EXPECT_EQ(recorder.events[0].y, 100);
}

TEST_F(WorkersPerson, AWorkerNoOperationTakesIsSentHomeAfterItsArrival) {
    AddBarn();
    Map::cPerson *p = AddWorker();
    // A plain object offers no operation, so nothing takes the worker over when it arrives.
    Map::cObject *stone = Add("simple", "stone", 300, 300);
    ASSERT_TRUE(controller->SendWorker(p->id, stone->id, Map::kActMove, -1, 0.0f));
    ASSERT_TRUE(StepUntil([&] { return p->state == Map::kPersonIdle; }));
    EXPECT_TRUE(p->IsHidden());
    // The arrived worker keeps its idle state through three steps of 25 ms, and the fourth sends
    // it home.
    StepFor(75);
    EXPECT_EQ(p->state, Map::kPersonIdle);
    Step();
    EXPECT_EQ(p->state, Map::kPersonWalkingHome);
    EXPECT_TRUE(p->IsIdle());
    // On the way home the worker is free for new work and counts with false, while the count with
    // true leaves it out.
    EXPECT_EQ(controller->CountIdleWorkers(false), 1);
    EXPECT_EQ(controller->CountIdleWorkers(true), 0);
}

TEST_F(WorkersPerson, AfterTheLevelEndNobodyIsIdleAndHomeComingTurnsIntoJoy) {
    AddBarn();
    Map::cPerson *home = AddWorker();
    Map::cPerson *out = AddWorker();
    // One worker is put outside and waiting, the other stays in the barn, because the two are
    // treated differently: the outside one rejoices at once, the other may walk out first.
    out->atHome = 0;
    out->state = Map::kPersonWaiting;
    controller->CelebrateLevelEnd();
    EXPECT_TRUE(controller->HasLevelEnded());
    EXPECT_EQ(controller->CountIdleWorkers(false), 0);
    EXPECT_EQ(out->state, Map::kPersonRejoicing);
    EXPECT_TRUE(home->state == Map::kPersonWalking || home->state == Map::kPersonRejoicing);
    // Made idle again so that the refusal below comes from the ended level and not from the
    // worker's state.
    out->state = Map::kPersonIdle;
    EXPECT_FALSE(controller->SendWorkerHome(out->id, Map::kActMove, true));
    EXPECT_EQ(out->state, Map::kPersonRejoicing);
}

TEST_F(WorkersPerson, JoiningWorkersAlternateFromTheGenderBitExceptOnLevel34) {
    AddBarn();
    // Both sections have to exist before workers are created, since either kind may be asked for.
    leveltest::WriteIni("data/person/persons.ini", "[Worker1]\ntype=person\n"
                                                   "[Woman1]\ntype=person\n");
    std::vector<int> women;
    for (int i = 0; i < 4; ++i) {
        women.push_back(controller->CreateWorkerInBarn(false, Game::kWorkerAnyKind)->isWoman);
    }
    // The first worker to join takes the bit itself and each further one the opposite of the one
    // before: with g = 1 the row is 1, 0, 1, 0.
    const int g = controller->GetGenderBit();
    EXPECT_EQ(women, (std::vector<int>{g, 1 - g, g, 1 - g}));
    EXPECT_EQ(store.Count(0), 4);
    // A worker that does not join is a man and is not counted.
    EXPECT_EQ(controller->CreateWorker(Game::kWorkerAnyKind, sPoint{0, 0}, false)->isWoman, 0);
    EXPECT_EQ(controller->GetWorkerCount(), 4);
    controller->SetLevelNumber(34);
    for (int i = 0; i < 3; ++i) {
        // Level 34 overrides even an explicit request for a woman.
        EXPECT_EQ(controller->CreateWorkerInBarn(false, Game::kWorkerWoman)->isWoman, 0);
    }
}

TEST_F(WorkersPerson, ANewWorkerGreetsAtTheDoorThenGoesInside) {
    AddBarn();
    static_cast<cTestBarn *>(barn)->workerOffset = sPoint{30, 10};
    Map::cPerson *p = controller->CreateWorkerInBarn(true, Game::kWorkerMan);
    ASSERT_NE(p, nullptr);
    // The barn stands at (100, 100), so the offset (30, 10) gives (130, 110).
    EXPECT_EQ(p->GetPositionInt(), (sPoint{130, 110}));
    EXPECT_EQ(p->state, Map::kPersonAtDoor);
    EXPECT_FALSE(p->IsHidden());
    recorder.Listen(hub, {99});
    // The greeting ends within these 4000 ms and sends event 99 exactly once; the walk inside
    // follows after that.
    StepFor(4000);
    EXPECT_EQ(recorder.Ids(), std::vector<int>{99});
    EXPECT_TRUE(StepUntil([&] { return p->atHome != 0 && p->state == Map::kPersonIdle; }));
}

TEST_F(WorkersPerson, WouldBlockWorkersTriesTheObstacleAndPutsEverythingBack) {
    AddBarn();
    Map::cPerson *p = AddWorker();
    p->atHome = 0;
    p->SetPositionInt(sPoint{600, 500});
    Map::cObject *wall = Add("simple", "drift", 600, 300);
    // The band spans y 290 to 310 and cuts the worker at (600, 500) off from the barn at (100,
    // 100).
    wall->obstacleXS = 600; // a band across the whole map
    wall->obstacleYS = 10;
    Map::cObject *pebble = Add("simple", "pebble", 900, 700);
    pebble->obstacleXS = 5;
    pebble->obstacleYS = 5;
    // Read the result by these two calls: the band that separates worker and barn gives false, the
    // pebble in a far corner gives true.
    EXPECT_FALSE(controller->WouldBlockWorkers(wall->id));
    EXPECT_TRUE(controller->WouldBlockWorkers(pebble->id));
    // The trial must leave no trace: the object is no obstacle again, the finder's cache is back
    // on and the ground under the band can be walked.
    EXPECT_FALSE(wall->IsObstacle());
    EXPECT_FALSE(finder->IsCacheOff());
    EXPECT_TRUE(finder->IsPassable(sPoint{600, 300}, 3));
}

TEST_F(WorkersPerson, TheSpotNearTheBarnDrawsTwiceForEachTry) {
    AddBarn(500, 300);
    Random::Init(77);
    const sPoint spot = controller->FindSpotNearBarn();
    Random::Init(77);
    // The order is part of the contract, y before x; swapped draws would give another spot from
    // the same seed. The ranges are y 340 to 369 and x 400 to 600.
    const int y = 300 + 40 + Random::get(30);
    const int x = 500 - 100 + Random::getPeriod(0, 200);
    EXPECT_EQ(spot, (sPoint{x, y}));
    // Nothing reachable: ten tries, then the door.
    Wall(0, 0, 1023, 300);
    Wall(0, 330, 1023, 767);
    Random::Init(77);
    EXPECT_EQ(controller->FindSpotNearBarn(), (sPoint{500, 320}));
    const uint32_t after = Random::GetState(0);
    Random::Init(77);
    // Ten tries with two draws each make 20. The range passed to get does not affect how the state
    // advances, so 2 serves as well as the real ones.
    for (int i = 0; i < 20; ++i) {
        Random::get(2);
    }
    EXPECT_EQ(Random::GetState(0), after);
}

TEST_F(WorkersPerson, CavesFadeTheWorkerOutAndBackIn) {
    AddBarn();
    Map::cPerson *p = AddWorker();
    p->PlayAction(0, 4, Map::kActMove, 0);
    p->SetInCave(true);
    // The fade out takes 250 ms. One step before its end the worker is nearly transparent but not
    // yet hidden; hiding waits for the end.
    StepFor(225);
    EXPECT_FALSE(p->IsHidden());
    EXPECT_LT(p->fade.current, 60.0f);
    Step();
    EXPECT_TRUE(p->IsHidden());
    p->SetInCave(true); // already inside: nothing new
    EXPECT_TRUE(p->fade.timer.IsStopped());
    // The reverse order on the way out: the worker is shown first and then fades up to 255, as a
    // hidden one could not be seen fading in.
    p->SetInCave(false);
    EXPECT_FALSE(p->IsHidden());
    StepFor(250);
    EXPECT_FALSE(p->IsHidden());
    EXPECT_FLOAT_EQ(p->fade.current, 255.0f);
}

namespace {

// Global because the sound callback is a plain function with no object to write to; the test
// clears it before use.
std::vector<std::string> g_sounds;

void RecordSound(const char *name, int x, float) {
    g_sounds.push_back(std::string(name) + "@" + std::to_string(x));
}

} // namespace

TEST_F(WorkersPerson, GatheringAndDiggingPlayTheWorkersOwnSounds) {
    leveltest::WriteIni("data/person/sounds.ini", "[Collect]\nsound0=Chop\nabsoluteTime0=1\n"
                                                  "sound1=Dig\nphase1=0.5\n");
    leveltest::WriteIni("data/obstacles/sounds.ini", "[CantDoOperation]\nsound0=Nope\n");
    g_sounds.clear();
    // The callback stays installed beyond this object, so it is taken out again before the results
    // are compared.
    Map::SetPlayLevelSound(RecordSound);
    AddBarn();
    Map::cPerson *p = AddWorker();
    EXPECT_STREQ(p->collectSounds.section.c_str(), "Collect");
    EXPECT_STREQ(p->soundScript.section.c_str(), "CantDoOperation");
    p->SetPositionInt(sPoint{321, 200});
    // Gathering plays channel 0 of the Collect section, which has no phase and so sounds in the
    // first step. Digging plays channel 1, whose phase 0.5 of the 1000 ms action falls at 500 ms.
    // Both report the worker's x, 321.
    p->action = Map::kActGather;
    p->DoAction(4, 1000);
    Step();
    p->action = Map::kActDig;
    p->DoAction(4, 1000);
    StepFor(1000);
    Map::SetPlayLevelSound(nullptr);
    EXPECT_EQ(g_sounds, (std::vector<std::string>{"Chop@321", "Dig@321"}));
}

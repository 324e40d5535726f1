// Swamps, ropes and gate buttons in a small level: planks laid one by one,
// a rope thrown once its items are found, a gate held open by two workers.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/gfx/sprite_base.h"
#include "game/core/name_hash.h"
#include "game/objects/ways/gate.h"
#include "game/objects/ways/rope.h"
#include "game/objects/ways/swamp.h"
#include "tests/game/objects/ways/ways_fixture.h"

namespace waystest {
namespace {

class WaysSwamp : public WaysTest {
protected:
    // With x=500 and a support at -100 the line of planks starts at x = 400, and the tests below
    // count on a length of 200, up to x = 600. Keys in extra follow the common ones.
    Map::cSwamp *AddSwamp(const std::string &extra) {
        return Load<Map::cSwamp>("Swamp1", "type=swamp\nsubType=mud\nx=500\ny=300\n"
                                           "boundXS=100\nboundYS=60\nsupportsAmount=1\n"
                                           "supportX=-100\nsupportY=0\ndirX=100\ndirY=0\n"
                                           "slowDown=0.5\nanim0=WayStill\nanim1=WayStill\n" +
                                               extra);
    }
    // A plank picture of a given width for the swamp's player 1.
    void SetPlankWidth(Map::cSwamp *swamp, int width) {
        plank.width = int16_t(width);
        swamp->GetAnimPlayer(1).sprite = &plank;
    }
    // The swamps only borrow plank, which is a member of the fixture. Its address is taken back
    // before the base class takes the level down, so that no object refers to it by then; players
    // showing another picture are left alone.
    void TearDown() override {
        for (int i = 0; i < registry->GetCount(); ++i) {
            if (registry->GetAt(i)->GetAnimPlayer(1).sprite == &plank) {
                registry->GetAt(i)->GetAnimPlayer(1).sprite = nullptr;
            }
        }
        WaysTest::TearDown();
    }
    CBaseSprite plank;
};

TEST_F(WaysSwamp, PlankCountFollowsTheBoundAndThePlankWidth) {
    // The counts fit the 200 long line divided by the plank width less 20: 200 / 40 = 5, and 200 /
    // 80 = 2.5 gives 3. At widths 20 and 0 that divisor would be zero or negative, so the expected
    // 200 means that it is held to at least 1.
    const struct {
        int width;
        int planks;
    } cases[] = {{60, 5}, {100, 3}, {21, 200}, {20, 200}, {0, 200}};
    Map::cSwamp *swamp = AddSwamp("");
    for (const auto &c : cases) {
        SetPlankWidth(swamp, c.width);
        EXPECT_EQ(swamp->PlankCount(), c.planks) << "plank width " << c.width;
    }
}

TEST_F(WaysSwamp, WithoutJitterThePlanksLieOnTheLine) {
    Map::cSwamp *swamp = AddSwamp("");
    SetPlankWidth(swamp, 60);
    // Five planks share the 200 units, 40 each, and a centre lies half a share in: plank 0 at 420,
    // plank 4 at 580.
    for (int i = 0; i < 5; ++i) {
        sPointF centre;
        float turn = 1.0f;
        swamp->PlankPlace(i, &centre, &turn);
        EXPECT_FLOAT_EQ(centre.x, 400.0f + 20.0f + 40.0f * float(i)) << i;
        EXPECT_FLOAT_EQ(centre.y, 300.0f) << i;
        EXPECT_FLOAT_EQ(turn, 0.0f) << i;
    }
}

TEST_F(WaysSwamp, TheJitterRepeatsForOneSeedAndFollowsTheIdWithout) {
    // Joins the places of the first four planks into one text, so that whole layouts compare in a
    // single check, to the six decimals of std::to_string.
    auto places = [](Map::cSwamp *swamp) {
        std::string text;
        for (int i = 0; i < 4; ++i) {
            sPointF centre;
            float turn = 0.0f;
            swamp->PlankPlace(i, &centre, &turn);
            text += std::to_string(centre.x) + "," + std::to_string(centre.y) + "," +
                    std::to_string(turn) + ";";
        }
        return text;
    };
    const std::string jitter = "rndDelta=8\nrndAngle=10\n";
    Map::cSwamp *a = AddSwamp(jitter + "rndSeed=99\n");
    Map::cSwamp *b = AddSwamp(jitter + "rndSeed=99\n");
    EXPECT_EQ(places(a), places(b));
    EXPECT_EQ(places(a), places(a)) << "every draw starts the sequence again";
    Map::cSwamp *c = AddSwamp(jitter);
    Map::cSwamp *d = AddSwamp(jitter);
    // Without a rndSeed key the object's own id becomes the seed, so two swamps with the same keys
    // still get different layouts.
    EXPECT_EQ(c->rndSeed, c->id);
    EXPECT_NE(places(c), places(d));
    EXPECT_NE(places(a), places(c));
}

TEST_F(WaysSwamp, PlanksAppearOneEachRepairTimeUntilTheWalkwayIsDone) {
    AddWorker();
    Map::cSwamp *swamp = AddSwamp("Person_Repair_Time=700\n");
    SetPlankWidth(swamp, 60);
    // Load has already called OnLoaded, but before the plank had its width. The second call lets
    // the step count follow the 60 wide plank: five steps, which at 700 ms each make the 3500 ms
    // checked after the click.
    swamp->OnLoaded();
    ASSERT_EQ(swamp->operation.stepCount, 5);
    ASSERT_TRUE(Click(swamp));
    EXPECT_EQ(swamp->operation.duration, 3500);
    ASSERT_TRUE(Until([&] { return swamp->building; }));
    EXPECT_EQ(swamp->planksShown, 1);
    int maxAlpha = 0;
    int shown = 1;
    int steps = 0;
    while (swamp->operation.state != kOpIdle && steps < 400) {
        Step();
        steps += 1;
        // While the count stands still the highest alpha of the newest plank is gathered; when the
        // next plank appears, that maximum is checked and reset. Plank 1 is thus judged at the
        // step that shows plank 2.
        if (swamp->planksShown == shown) {
            maxAlpha = std::max(maxAlpha, swamp->newestAlpha);
        } else {
            EXPECT_LE(maxAlpha, 252) << "plank " << shown;
            shown = swamp->planksShown;
            maxAlpha = 0;
        }
    }
    EXPECT_GE(swamp->planksShown, 5);
    EXPECT_NEAR(steps * 25, 3500, 100);
    EXPECT_TRUE(swamp->IsDisabled());
    EXPECT_TRUE(swamp->plankTimer.IsStopped());
    EXPECT_TRUE(swamp->building) << "the walkway stays";
}

TEST_F(WaysSwamp, WadingWorkersAreSlowedUntilTheWalkwayIsLaid) {
    Map::cSwamp *swamp = AddSwamp("");
    Map::cPerson *worker = AddWorker();
    // The path runs from 200 left of the swamp's centre to 200 right of it, so the worker both
    // enters and leaves. Entering sets swampId, leaving puts it back to -1.
    tPointPath path;
    path.PushBack(sPoint{300, 300});
    path.PushBack(sPoint{700, 300});
    worker->SetPositionInt(sPoint{300, 300});
    worker->Walk(-1, path, false, 0.0f);
    ASSERT_TRUE(Until([&] { return worker->swampId == swamp->id; }, 5000));
    EXPECT_FLOAT_EQ(worker->speedFactor, 0.5f);
    ASSERT_TRUE(Until([&] { return worker->swampId == -1; }, 5000));
    // A disabled swamp counts as one with its walkway laid. The worker is still recorded as being
    // in it, so the test can wait on swampId, but the speed factor has to be 1.
    swamp->SetDisabled(true);
    worker->SetPositionInt(sPoint{300, 300});
    worker->Walk(-1, path, false, 0.0f);
    ASSERT_TRUE(Until([&] { return worker->swampId == swamp->id; }, 5000));
    EXPECT_FLOAT_EQ(worker->speedFactor, 1.0f);
}

class WaysRope : public WaysTest {
protected:
    Map::cRope *AddRope(const std::string &extra) {
        return Load<Map::cRope>("Gorge1", "type=rope\nsubType=gorge\nx=500\ny=300\n"
                                          "boundXS=60\nboundYS=40\nisObstacle=1\n"
                                          "obstacleXS=40\nobstacleYS=30\nsupportsAmount=1\n"
                                          "supportX=-70\nsupportY=0\nregionDeltaX=10\n"
                                          "regionDeltaY=-5\nregionSizeX=120\nregionSizeY=15\n"
                                          "Person_Repair_Time=2000\nanim0=WayStill\n"
                                          "anim1=WayStill\nanim2=WayStill\n" +
                                              extra);
    }
    static void Report(const char *item) {
        sEventData e(80);
        e.tag = int32_t(HashString(item));
        PostEvent(e);
    }
};

TEST_F(WaysRope, AnyTwoItemReportsMakeItThrowable) {
    // Reports are counted, not different items, so Rope1 twice is enough. In the last row neither
    // Stick1 nor Hook2 counts for this rope, which leaves it one short.
    const struct {
        std::vector<const char *> items;
        bool throwable;
    } cases[] = {
        {{"Rope1"}, false},
        {{"Rope1", "Hook1"}, true},
        {{"Rope1", "Rope1"}, true},
        {{"Rope1", "Stick1", "Hook2"}, false},
    };
    // A worker is at hand because too few workers would also give operation state 3; here it must
    // come from the missing items alone.
    AddWorker();
    for (const auto &c : cases) {
        Map::cRope *rope = AddRope("");
        for (const char *item : c.items) {
            Report(item);
        }
        EXPECT_EQ(rope->isCanThrow, c.throwable) << c.items.size();
        EXPECT_EQ(rope->GetOperationState() == 3, !c.throwable);
        registry->RemoveById(rope->id);
    }
    Map::cRope *rope = AddRope("");
    rope->ShowClickInfo(true);
    EXPECT_STREQ(rope->GetHint(), "#OBJECT_HINT_NEED_ROPE_AND_HOOK");
    EXPECT_FALSE(Click(rope));
    Report("Rope1");
    Report("Hook1");
    Report("Hook1");
    EXPECT_EQ(rope->itemsFound, 2) << "reports after it is throwable change nothing";
    EXPECT_STREQ(rope->GetHint(), "");
}

TEST_F(WaysRope, ThrownTheRopeOpensThePathAndCrossesOnItsRegion) {
    AddWorker();
    Map::cRope *rope = AddRope("isCanThrow=1\nisFlip=1\n");
    ASSERT_FALSE(Passable(500, 300));
    ASSERT_TRUE(Click(rope));
    EXPECT_EQ(rope->operation.workAction, Map::kActThrowRope);
    EXPECT_EQ(rope->operation.workDirection, 6);
    ASSERT_TRUE(Until([&] { return rope->operation.state == kOpWorking; }));
    // The checks bracket the change of picture: still the first one 1300 ms into the work, the
    // second by 1500 ms, and the third once the rope is done.
    StepFor(1300);
    EXPECT_EQ(rope->currentAnimation, 0);
    StepFor(200);
    EXPECT_EQ(rope->currentAnimation, 1);
    ASSERT_TRUE(Until([&] { return rope->IsDisabled(); }));
    EXPECT_EQ(rope->currentAnimation, 2);
    EXPECT_TRUE(Passable(500, 300));
    // The size keys act as half sizes. (500, 335) lies within 40 of the old centre, but the new
    // region is centred at (510, 295) and reaches only 15 down, to y = 310. (620, 300) is 110 from
    // the new centre, within its 120, and was outside the old 60.
    EXPECT_FALSE(rope->IsPointInBound(sPoint{500, 335}, true)) << "the map's bound is gone";
    EXPECT_TRUE(rope->IsPointInBound(sPoint{620, 300}, true));
}

class WaysGate : public WaysTest {
protected:
    void SetUp() override {
        WaysTest::SetUp();
        // Event 76 says that a button is down, 77 that it is released and 78 that the gate stands
        // open.
        recorder.Listen(hub, {76, 77, 78});
        gate = Load<Map::cGate>("Gate1", "type=cGate\nsubType=stone\nx=700\ny=300\n"
                                         "isObstacle=1\nobstacleXS=30\nobstacleYS=30\n"
                                         "anim0=WayHold\n");
        // The second button is nearer the barn than the first one, so that the
        // worker standing on the first is not the one sent to the second.
        const char *places[2] = {"x=400\ny=400\n", "x=150\ny=250\n"};
        for (int i = 0; i < 2; ++i) {
            buttons[i] = Load<Map::cGateButton>(
                "Button" + std::to_string(i),
                std::string("type=cGateButton\nsubType=stone\n") + places[i] +
                    "boundXS=20\nboundYS=20\nsupportsAmount=1\nsupportX=0\nsupportY=0\n"
                    "anim0=WayOnce\n");
        }
    }
    Map::cGate *gate = nullptr;
    Map::cGateButton *buttons[2] = {};
};

TEST_F(WaysGate, TwoHeldButtonsOpenTheGateForGood) {
    AddWorker();
    AddWorker();
    ASSERT_TRUE(Click(buttons[0]));
    EXPECT_EQ(buttons[0]->params.time[1], Map::cGateButton::kQuickStandMs);
    ASSERT_TRUE(Until([&] { return buttons[0]->state == Map::cGateButton::kPressed; }));
    EXPECT_TRUE(buttons[0]->IsDisabled());
    ASSERT_TRUE(Until([&] { return !EventsOf(76).empty(); }, 1000));
    StepFor(2000);
    EXPECT_EQ(gate->state, Map::cGate::kClosed) << "one button never opens it";
    EXPECT_EQ(buttons[0]->state, Map::cGateButton::kPressed) << "the worker stays on it";

    ASSERT_TRUE(Click(buttons[1]));
    ASSERT_TRUE(Until([&] { return gate->state == Map::cGate::kOpening; }));
    EXPECT_EQ(EventsOf(76).size(), 2u);
    // The obstacle stays while the gate is still opening; the way is free only once the state has
    // reached kOpen.
    EXPECT_FALSE(Passable(700, 300));
    ASSERT_TRUE(Until([&] { return gate->state == Map::cGate::kOpen; }, 1000));
    ASSERT_EQ(EventsOf(78).size(), 1u);
    EXPECT_EQ(EventsOf(78)[0].value0, 1);
    EXPECT_EQ(EventsOf(78)[0].x, 700);
    EXPECT_TRUE(Passable(700, 300)) << "the open gate lets the workers through";
    EXPECT_TRUE(buttons[0]->gateOpened && buttons[1]->gateOpened);

    // Workers called away no longer release the buttons.
    for (Map::cGateButton *button : buttons) {
        // Event 91 names a worker that leaves its post. Once gateOpened is set the button ignores
        // it, so no 77 follows.
        sEventData left(91);
        left.objectId = button->workerId;
        PostEvent(left);
        EXPECT_EQ(button->state, Map::cGateButton::kPressed);
    }
    EXPECT_TRUE(EventsOf(77).empty());
}

TEST_F(WaysGate, AWorkerLeavingBeforeThePressIsDownSendsNoRelease) {
    Map::cPerson *worker = AddWorker();
    ASSERT_TRUE(Click(buttons[0]));
    ASSERT_TRUE(Until([&] { return buttons[0]->state == Map::cGateButton::kPressed; }));
    sEventData left(91);
    left.objectId = worker->id;
    PostEvent(left);
    EXPECT_EQ(buttons[0]->state, Map::cGateButton::kUp);
    EXPECT_FALSE(buttons[0]->IsDisabled());
    // A full second is longer than a press takes to send 76. The silence shows that leaving
    // dropped the pending press, and with no 76 sent there is nothing for a 77 to undo.
    StepFor(1000);
    EXPECT_TRUE(EventsOf(76).empty());
    EXPECT_TRUE(EventsOf(77).empty());

    // Held until the press is down, leaving sends the release.
    buttons[1]->OnWorkerArrived(-1);
    // The button is driven by hand instead of by a click and a walk, and workerId is set to match
    // the leaving event made above. The 500 ms outlast the 400 ms of WayOnce, so 76 is out before
    // the worker leaves.
    buttons[1]->Press();
    buttons[1]->workerId = worker->id;
    StepFor(500);
    ASSERT_EQ(EventsOf(76).size(), 1u);
    PostEvent(left);
    EXPECT_EQ(EventsOf(77).size(), 1u);
    EXPECT_EQ(gate->buttonsPressed, 0);
}

TEST_F(WaysGate, WithOrdersWaitingTheWorkerStandsLonger) {
    AddWorker();
    AddWorker();
    // The order waiting for the other button is what turns the stand time from kQuickStandMs into
    // kQueuedStandMs. OnStartOperation is called directly, so the values are read before a worker
    // moves.
    queue->Add(buttons[1]->id);
    EXPECT_EQ(buttons[0]->OnStartOperation(true), Map::kStartAccept);
    EXPECT_EQ(buttons[0]->params.time[1], Map::cGateButton::kQueuedStandMs);
    EXPECT_EQ(buttons[0]->operation.returnDelay, Map::cGateButton::kStayOnButtonMs);
}

} // namespace
} // namespace waystest

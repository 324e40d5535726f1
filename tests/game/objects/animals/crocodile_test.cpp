// The crocodile: two idle workers drag it four times to its targets, in
// moves and pauses, then it crawls off the screen.

#include <gtest/gtest.h>

#include "game/level/person.h"
#include "game/objects/animals/crocodile.h"
#include "tests/game/objects/animals/animals_fixture.h"

namespace animalstest {
namespace {

using Map::cCrocodile;

// The crocodile starts at x 400 and its targets lie 60 px apart on the same line, at 460, 520, 580
// and 640. Each drag therefore goes straight to the right and its end is easy to check.
class CrocodileTest : public AnimalsTest {
protected:
    cCrocodile *AddCrocodile() {
        cCrocodile *c = Make<cCrocodile>("crocodile", 400.0f, 300.0f, "croc");
        c->boundXS = 20;
        c->boundYS = 10;
        for (int i = 0; i < 4; ++i) {
            c->targets[i] = sPoint{460 + 60 * i, 300};
            // Each stage costs one unit of store item 2, so the stock of 20 falls to 19, 18, 17
            // and 16.
            c->stageCosts.stage[i] = {2, 1};
        }
        GiveAllAnims(c, 200);
        // These poses are held for as long as needed, so they loop. They have to be set after
        // GiveAllAnims, which makes every slot a one-shot.
        for (int a : {cCrocodile::kAnimLying, cCrocodile::kAnimHeldByMan,
                      cCrocodile::kAnimHeldByWoman, cCrocodile::kAnimCrawl}) {
            GiveAnim(c, a, 200, true);
        }
        c->OnLoaded();
        return c;
    }
    // Compares with the count before the click, so it works for any drag and not just the first.
    bool DragOnce(cCrocodile *c) {
        const int before = CountEvents(75);
        if (!Click(c)) {
            return false;
        }
        return StepUntil([&] { return CountEvents(75) > before; }, 60000);
    }
};

TEST_F(CrocodileTest, OneIdleWorkerIsNotEnough) {
    cCrocodile *c = AddCrocodile();
    // The long job at the tree keeps one of the two workers busy, which leaves a single idle one
    // for the crocodile.
    workerstest::cTestResource *tree = AddResource(200.0f, 500.0f, 60000);
    ASSERT_TRUE(Click(tree));
    ASSERT_TRUE(StepUntil([&] { return controller->CountIdleWorkers(false) == 1; }));
    EXPECT_FALSE(Click(c));
    EXPECT_EQ(c->operation.state, kOpIdle);
    EXPECT_EQ(store.counts[2], 20) << "nothing paid";
    c->clickInfoShown = true;
    EXPECT_STREQ(c->GetHint(), "#OBJECT_HINT_YOUNEEDFREEWORKERS");
}

TEST_F(CrocodileTest, TheFirstWorkerHoldsItUnseenAndTheSecondStartsTheDrag) {
    // Both rows run in one level and the recorder is not emptied between them, which is why the
    // count of event 75 is expected to be 1 + woman.
    for (int woman : {0, 1}) {
        SCOPED_TRACE(woman);
        cCrocodile *c = AddCrocodile();
        // All workers are changed, since either of them may be the first to arrive and decide the
        // holding animation.
        for (int i = 0; i < controller->GetWorkerCount(); ++i) {
            controller->GetWorker(i)->isWoman = woman;
        }
        ASSERT_TRUE(Click(c));
        ASSERT_TRUE(StepUntil([&] { return c->operation.arrived == 1; }));
        EXPECT_EQ(c->currentAnimation,
                  woman ? cCrocodile::kAnimHeldByWoman : cCrocodile::kAnimHeldByMan);
        EXPECT_EQ(c->state, cCrocodile::kLying) << "no drag with one worker";
        // Which of the two comes first depends on their walks, so one hidden worker is enough,
        // whichever it is.
        EXPECT_TRUE(Map::FindPerson(c->operation.workers[0])->IsHidden() ||
                    Map::FindPerson(c->operation.workers[1])->IsHidden());
        ASSERT_TRUE(StepUntil([&] { return c->state != cCrocodile::kLying; }));
        EXPECT_EQ(c->state, cCrocodile::kGrabbed);
        EXPECT_TRUE(c->IsDisabled());
        ASSERT_TRUE(StepUntil([&] { return CountEvents(75) == 1 + woman; }));
        registry->RemoveById(c->id);
        // Gives the workers time to be free again, because the next crocodile needs two idle ones.
        StepFor(4000);
    }
}

TEST_F(CrocodileTest, FourDragsReachTheTargetsThenItCrawlsAway) {
    cCrocodile *c = AddCrocodile();
    for (int drag = 0; drag < 4; ++drag) {
        SCOPED_TRACE(drag);
        // A click is refused until both workers are back from the drag before.
        ASSERT_TRUE(StepUntil([&] { return controller->CountIdleWorkers(false) == 2; }));
        int moves = 0;
        int movingSteps = 0;
        int lastState = -1;
        ASSERT_TRUE(Click(c));
        ASSERT_TRUE(StepUntil([&] {
            // Counts entries into a moving state, not steps spent in it. A drag made in one go
            // would give 1, so more than 1 proves a pause in between.
            if (c->state != lastState) {
                moves += c->state == cCrocodile::kMoving || c->state == cCrocodile::kMovingAgain;
                lastState = c->state;
            }
            // Checked on every step before the drop event, so workers released early would fail
            // here even if the drag still ended well.
            if (CountEvents(75) == drag) {
                EXPECT_NE(c->operation.state, kOpIdle) << "the workers stay busy to the drop";
            }
            movingSteps += c->state == cCrocodile::kMoving || c->state == cCrocodile::kMovingAgain;
            return CountEvents(75) == drag + 1;
        }));
        // The drop may miss the target by a few pixels, as movement goes in steps. The last drag
        // ends near 460 + 60 * 3 = 640 and alone reports value0 as 1.
        EXPECT_NEAR(c->x, 460 + 60 * drag, 6);
        EXPECT_GT(moves, 1) << "moves and pauses";
        EXPECT_EQ(EventsOf(75).back().value0, drag == 3 ? 1 : 0);
        EXPECT_EQ(store.counts[2], 19 - drag);
    }
    ASSERT_TRUE(StepUntil([&] { return c->state == cCrocodile::kLeaving; }));
    ASSERT_TRUE(StepUntil([&] { return c->x >= 1124.0f; }, 60000));
    const float end = c->x;
    StepFor(200);
    EXPECT_FLOAT_EQ(c->x, end);
    // Together with the wait for 1124 this bounds the overshoot of the last step to less than 0.8
    // px.
    EXPECT_LT(end, 1124.8f);
    EXPECT_FALSE(Click(c));
    EXPECT_EQ(CountEvents(75), 4);
    EXPECT_TRUE(NoWorkerLost());
}

TEST_F(CrocodileTest, WithNoRouteToItsTargetItIsDroppedWhereItLies) {
    cCrocodile *c = AddCrocodile();
    // The fence closes in the first target at (460, 300) but leaves the crocodile at x 400
    // outside. The drag still counts: the event is posted and the stage goes up, though nothing
    // has moved.
    Fence(430, 270, 500, 330);
    ASSERT_TRUE(DragOnce(c));
    EXPECT_FLOAT_EQ(c->x, 400.0f);
    EXPECT_FLOAT_EQ(c->y, 300.0f);
    EXPECT_EQ(c->stage, 1);
    EXPECT_TRUE(NoWorkerLost());
}

} // namespace
} // namespace animalstest

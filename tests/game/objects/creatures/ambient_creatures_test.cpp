// Simple creatures, the sliding penguin and wandering creatures: their
// spells, the shared sound cool-down, the slide and the walks.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/core/animation_manager.h"
#include "game/core/name_hash.h"
#include "game/core/random_streams.h"
#include "game/objects/creatures/moving_creature.h"
#include "game/objects/creatures/simple_creature.h"
#include "tests/game/objects/creatures/creatures_fixture.h"

namespace creaturestest {
namespace {

using AmbientTest = CreaturesTest;

// Equal minimum and maximum make the idle time exact instead of random. The extra text lands in
// the same section, and several results can be joined into one ini text, as "A" and "B" are below.
std::string Simple(const char *name, int idle, const char *extra = "") {
    return std::string("[") + name + "]\ntype=creature\nsubType=simple\nx=300\ny=200\n" +
           "anim0=idle\nanim1=cr_act\nidlePeriodMin=" + std::to_string(idle) +
           "\nidlePeriodMax=" + std::to_string(idle) + "\nsound=Moo\n" + extra;
}

// An idle time of 25 ms ends in the first level step, so both creatures start their action
// together. LevelStep advances the shared cool-down after it ticks the objects, so neither action
// of that step silences the other.
TEST_F(AmbientTest, ActionSpellLastsOnePeriodOfItsAnimationAndSoundsAfterTheCooldown) {
    auto *a = LoadAs<Map::cSimpleCreature>(Simple("A", 25) + Simple("B", 25));
    auto *b = dynamic_cast<Map::cSimpleCreature *>(registry->FindByName("B"));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->flags & Map::kObjClickable, 0u);
    // The first step of the program finds the cool-down finished: both
    // actions beginning in it sound.
    LevelStep();
    EXPECT_TRUE(a->inAction);
    EXPECT_TRUE(b->inAction);
    EXPECT_EQ(a->currentAnimation, 1);
    EXPECT_EQ(a->spellTimer.period, 400); // actionPeriodMax 0: the animation's period
    ASSERT_EQ(sounds.size(), 2u);
    EXPECT_EQ(sounds[0].name, "Moo");
    EXPECT_EQ(sounds[0].x, 300);

    // An action one step later is silent.
    auto *late = LoadAs<Map::cSimpleCreature>(Simple("Late", 25));
    LevelStep();
    EXPECT_TRUE(late->inAction);
    EXPECT_EQ(sounds.size(), 2u);

    // The step that checked the late creature was the first after the action began. These 14 bring
    // it to 15 steps, or 375 ms, one step short of the 400 ms period.
    for (int i = 0; i < 14; ++i) {
        LevelStep();
    }
    EXPECT_TRUE(a->inAction);
    LevelStep(); // 400 ms after the action began
    EXPECT_FALSE(a->inAction);
    EXPECT_EQ(a->currentAnimation, 0);
}

// Event 15 whose tag equals the creature's lock hash locks it for good. The event arrives in the
// middle of an action, so the test also shows that the action is cut off and the idle animation
// returns at once.
TEST_F(AmbientTest, CreatureLockedByARemovedObjectNeverActsAgain) {
    auto *a = LoadAs<Map::cSimpleCreature>(Simple("A", 100, "lockActionFromTake=Rock\n"));
    ASSERT_EQ(a->lockHash, int32_t(HashString("Rock")));
    // Four steps of 25 ms use up the idle time of 100 ms, so the creature is acting when the event
    // comes.
    for (int i = 0; i < 4; ++i) {
        LevelStep();
    }
    ASSERT_TRUE(a->inAction);
    sEventData removed(15);
    removed.tag = a->lockHash;
    PostEvent(removed);
    EXPECT_TRUE(a->locked);
    EXPECT_EQ(a->currentAnimation, 0);
    // The action before the lock may have sounded, so the record is emptied to catch later sounds
    // only.
    sounds.clear();
    // 800 steps are 20 seconds, room for 200 idle periods of 100 ms, and none of them may lead to
    // an action. A direct StartActionNow is refused as well.
    for (int i = 0; i < 800; ++i) {
        LevelStep();
        ASSERT_EQ(a->currentAnimation, 0);
    }
    a->StartActionNow();
    EXPECT_EQ(a->currentAnimation, 0);
    EXPECT_TRUE(sounds.empty());
}

// Puts the path points 50 px apart on a level line from x = 100. A slide segment spans two gaps,
// so it covers 100 px, and three points make one segment, five make two.
std::string Penguin(int points, bool locked) {
    std::string text = "[P]\ntype=creature\nsubType=slidingPenguin\nx=100\ny=300\nanim0=idle\n"
                       "anim1=cr_act\nanim3=cr_walk\nidlePeriodMin=10000\nidlePeriodMax=10000\n"
                       "actionPeriodMin=200\nactionPeriodMax=300\npathLen=" +
                       std::to_string(points) + "\n";
    for (int i = 0; i < points; ++i) {
        text += "path" + std::to_string(i) + "x=" + std::to_string(100 + 50 * i) + "\npath" +
                std::to_string(i) + "y=300\n";
    }
    if (locked) {
        text += "lockActionFromTake=Gone\n";
    }
    return text;
}

TEST_F(AmbientTest, PenguinSlidesItsWholeSegmentsAndHides) {
    struct sCase {
        int points;
        int segments;
    };
    // Paths without a whole segment left (even counts, too short) end
    // where the last whole segment ends.
    for (const sCase c : {sCase{3, 1}, sCase{5, 2}, sCase{4, 1}, sCase{1, 0}, sCase{0, 0}}) {
        SCOPED_TRACE(c.points);
        auto *p = LoadAs<Map::cSlidingPenguin>(Penguin(c.points, false));
        ASSERT_NE(p, nullptr);
        ASSERT_GE(p->slideTimer.period, 5000);
        ASSERT_LE(p->slideTimer.period, 6500);
        int slidingSteps = 0;
        // 400 steps are 10 seconds. The longest wait of 6500 ms takes 260 steps and two segments
        // about 34 more, so the loop normally ends because the penguin hides.
        for (int i = 0; i < 400 && !p->IsHidden(); ++i) {
            LevelStep();
            // Counts steps that end with the penguin sliding and still visible, so the step that
            // hides it adds nothing.
            slidingSteps += p->sliding && !p->IsHidden() ? 1 : 0;
        }
        EXPECT_TRUE(p->IsHidden());
        // 17 steps of 0.06 per segment; the last step of the path hides it.
        EXPECT_EQ(slidingSteps, c.segments == 0 ? 1 : 17 * c.segments);
        if (c.segments > 0) {
            // The last step overshoots the end point (t = 1.02).
            EXPECT_EQ(p->GetPositionInt().x, 100 + 100 * c.segments + 2);
        }
        // The next case loads another section called "P", and Load looks its object up by name, so
        // this one has to go first.
        registry->RemoveById(p->id);
    }
}

TEST_F(AmbientTest, LockedPenguinSlidesWhenItsTimerEndsWithoutAnAction) {
    auto *p = LoadAs<Map::cSlidingPenguin>(Penguin(3, true));
    sEventData removed(15);
    removed.tag = p->lockHash;
    PostEvent(removed);
    // Rounds up to whole steps: a period of 5010 ms gives 5034 / 25 = 201, because 200 steps reach
    // only 5000 ms. The loop then stops one step early to show that the slide has not begun.
    const int steps = (p->slideTimer.period + 24) / 25;
    for (int i = 0; i < steps - 1; ++i) {
        LevelStep();
    }
    EXPECT_FALSE(p->sliding);
    LevelStep();
    EXPECT_TRUE(p->sliding);
    EXPECT_FALSE(p->inAction);
    EXPECT_EQ(p->currentAnimation, Map::cSlidingPenguin::kSlideAnimation);
}

// A creature whose walks all go a set distance to the right of its area
// centre (100 px unless told).
class cRightWalker : public Map::cMovingCreature {
public:
    // Replaces the random choice of a target, so the length and direction of a walk are known in
    // advance.
    sPointF GetRandomAreaPoint() override { return sPointF{centre.x + distance, centre.y}; }
    float distance = 100.0f;
};

// The target lies at x = 400, but the area reaches only 90 px from the centre at 300. The creature
// therefore has to stop at 390 although its walk is still running.
TEST_F(AmbientTest, WalkTimeIsRoundedToWholeAnimationPeriodsAndTheAreaHoldsTheCreature) {
    auto *c = Place<cRightWalker>("creature", "moving", 300.0f, 300.0f);
    const sAnimInstance *walk = Core::cAnimationManager::Instance().Get("cr_walk");
    ASSERT_NE(walk, nullptr);
    c->SetAnimPlayer(Map::cMovingCreature::kWalkSide, *walk);
    c->arealXS = 90;
    c->arealYS = 40;
    // The idle spell ends in the first level step, and the huge activity factor below then makes
    // the next choice a walk.
    c->idlePeriodMin = c->idlePeriodMax = 25;
    c->activityFactor = 1000000; // a walk nearly always
    c->OnLoaded();
    EXPECT_EQ(c->speed, 30.0f);
    LevelStep();
    ASSERT_EQ(c->currentAnimation, Map::cMovingCreature::kWalkSide);
    EXPECT_FALSE(c->isFlipX);
    // 100 px at 30 px/s: 3333 ms, rounded up to nine 400 ms periods.
    EXPECT_EQ(c->activityTimer.period, 3600);
    // The speed is fitted to the rounded time so that the walk still covers its distance: 100 px
    // in 3.6 s is 27.78 px/s, a little below the nominal 30.
    EXPECT_NEAR(c->velocity.x, 27.78f, 0.01f);
    // 140 steps are 3500 ms, which at 27.78 px/s would carry the creature about 97 px. It meets
    // the limit of 90 px after some 3240 ms, and the walk of 3600 ms has not ended by then.
    for (int i = 0; i < 140; ++i) {
        LevelStep();
        ASSERT_LE(c->x, 390.0f);
    }
    EXPECT_FLOAT_EQ(c->x, 390.0f);
}

TEST_F(AmbientTest, WalkTimeWithoutAnimationPeriodOrDistanceStaysSafe) {
    Core::cAnimationManager &anims = Core::cAnimationManager::Instance();
    // A period of 0 cannot serve as a divisor when the walk time is rounded to whole periods,
    // which is the case this definition sets up.
    anims.GetDef(anims.AddDef("cr_still", "")).anim.timer.period = 0;
    anims.Sort();
    struct sCase {
        const char *walk;
        float distance;
        int time;
        float speed;
    };
    // A walk animation of period 0 leaves the time unrounded; a walk of no
    // distance takes no time and stands still.
    for (const sCase c :
         {sCase{"cr_walk", 100.0f, 3600, 27.78f}, sCase{"cr_still", 100.0f, 3333, 30.0f},
          sCase{"cr_walk", 0.0f, 0, 0.0f}}) {
        SCOPED_TRACE(c.walk);
        SCOPED_TRACE(c.distance);
        auto *w = Place<cRightWalker>("creature", "moving", 300.0f, 300.0f);
        w->distance = c.distance;
        const sAnimInstance *walk = anims.Get(c.walk);
        ASSERT_NE(walk, nullptr);
        // Both slots hold the animation under test, so the case does not depend on which of the
        // two the walk picks.
        for (int slot : {Map::cMovingCreature::kWalkUp, Map::cMovingCreature::kWalkSide}) {
            w->SetAnimPlayer(slot, *walk);
        }
        // The area is wider than the longest walk of 100 px, so its edge plays no part in the
        // times and speeds.
        w->arealXS = w->arealYS = 200;
        w->idlePeriodMin = w->idlePeriodMax = 25;
        w->activityFactor = 1000000;
        w->OnLoaded();
        w->Tick(25);
        ASSERT_GE(w->activity, 2);
        EXPECT_EQ(w->activityTimer.period, c.time);
        EXPECT_NEAR(w->velocity.x, c.speed, 0.01f);
        // No distance over no time would be 0 / 0, which is NaN in floating point, and a NaN
        // velocity would spoil the position for good.
        EXPECT_FALSE(std::isnan(w->velocity.x));
        registry->RemoveById(w->id);
    }
}

// Factors 0 and 1 leave only idling, 2 adds the action, and 5 adds the walks. The choice is
// random, so the test gathers what it has seen over many short activities instead of checking a
// single one.
TEST_F(AmbientTest, ActivityFactorChoosesAmongIdleActionAndWalks) {
    struct sCase {
        int factor;
        bool idle, action, walk;
    };
    for (const sCase k : {sCase{0, true, false, false}, sCase{1, true, false, false},
                          sCase{2, true, true, false}, sCase{5, true, true, true}}) {
        SCOPED_TRACE(k.factor);
        auto *c = Place<Map::cMovingCreature>("creature", "moving", 300.0f, 300.0f);
        c->arealXS = c->arealYS = 50;
        c->idlePeriodMin = c->idlePeriodMax = c->actionPeriodMin = c->actionPeriodMax = 25;
        c->activityFactor = k.factor;
        c->OnLoaded();
        bool seen[3] = {false, false, false};
        for (int i = 0; i < 200; ++i) {
            c->Tick(25);
            // A running timer at value 0 marks an activity that has just begun, so each one is
            // noted at its start.
            if (!c->activityTimer.IsStopped() && c->activityTimer.value == 0) {
                // Activities from 2 upwards are the walks in their several directions, and they
                // share the last entry.
                seen[c->activity < 2 ? c->activity : 2] = true;
                // Cuts a walk, which would otherwise last seconds, to a single 25 ms tick, so that
                // 200 ticks hold enough choices for each possible kind to turn up.
                c->activityTimer.period = 25;
            }
        }
        EXPECT_EQ(seen[0], k.idle);
        EXPECT_EQ(seen[1], k.action);
        EXPECT_EQ(seen[2], k.walk);
        registry->RemoveById(c->id);
    }
}

} // namespace
} // namespace creaturestest

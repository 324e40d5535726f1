// The captive workers: frozen, bewitched to a rabbit, spun in a cocoon; each
// freed person joins at the captive's place, rejoices, then walks home.

#include <gtest/gtest.h>

#include <filesystem>

#include "game/level/person.h"
#include "game/objects/animals/captives.h"
#include "tests/game/objects/animals/animals_fixture.h"

namespace animalstest {
namespace {

using Map::cCocoon;
using Map::cFrozenPerson;
using Map::cWorkerBewitchedToRabbit;

// Captives stand at (500, 300) with support point 0 at (500, 330), so the y of a freed person
// tells which of the two places it was put at.
class CaptivesTest : public AnimalsTest {
protected:
    void SetUp() override {
        AnimalsTest::SetUp();
        // The paths are relative to the working directory, and the folders have to exist before
        // the ini files are written into them.
        std::filesystem::create_directories("data/bonus");
        std::filesystem::create_directories("data/snd");
        // The type given here is what KindleAnyFire accepts; a section with another type yields no
        // fire to light.
        leveltest::WriteIni("data/bonus/bonuses.ini", "[Fire]\ntype=fire\nsubType=fire\n");
        leveltest::WriteIni("data/snd/gameSounds.ini", "[WorkerUncharmedFromRabbit]\ndelay=700\n");
    }
    // Everything the captive needs is set before OnLoaded: 500 ms of work for its operation type,
    // its bounds, 400 ms one-shot animations and the blocked cells. The obstacle flag is set by
    // hand so that the tests can watch when each captive gives its cells back.
    template <class T> T *AddCaptive(const char *type, int typeOfOperation) {
        T *c = Make<T>(type, 500.0f, 300.0f, "captive");
        c->params.time[typeOfOperation] = 500;
        c->boundXS = 10;
        c->boundYS = 10;
        GiveAllAnims(c, 400);
        c->SetObstacle(true);
        c->OnLoaded();
        return c;
    }
    // Stands in for a fire burning out. The event carries only the object id, which is all the
    // frozen worker has to compare with its own fireId.
    void GoesOut(int fireId) {
        sEventData e(33);
        e.objectId = fireId;
        hub.SendEvent(&e);
    }
};

// Runs in two halves: the click ends with a lit fire and a disabled captive, and the worker is
// freed only by the event that this fire has gone out. The test sends that event itself, because
// the recorded fire never burns down on its own.
TEST_F(CaptivesTest, AFrozenWorkerThawsWhenItsOwnFireGoesOut) {
    auto *f = AddCaptive<cFrozenPerson>("frozenPerson", cFrozenPerson::kWarmType);
    f->firePeriod = 2000;
    f->isAddWorkerToBarn = true;
    EXPECT_STREQ(f->GetStateHint(), "#OBJECT_HINT_FROZEN");
    ASSERT_TRUE(ClickAndWork(f));
    EXPECT_EQ(CountEvents(100), 1) << "one per arriving worker";
    ASSERT_EQ(kindled.size(), 1u);
    EXPECT_EQ(kindled[0].fireType, 1);
    EXPECT_EQ(kindled[0].periodMs, 2000);
    const Map::cObject *fire = registry->FindById(f->fireId);
    ASSERT_NE(fire, nullptr) << "the fire is on the map";
    EXPECT_FLOAT_EQ(fire->x, 500.0f);
    EXPECT_FLOAT_EQ(fire->y, 330.0f) << "at support point 0";
    EXPECT_TRUE(f->IsDisabled());

    // An id that is not the captive's fire must free nobody.
    GoesOut(fire->id + 1000);
    EXPECT_EQ(CountEvents(101), 0);
    // Both counts are taken right before the matching event, so the rise by one below can come
    // only from the freed worker and not from the work before it.
    const int workers = controller->GetWorkerCount();
    const int inStore = store.counts[0];
    GoesOut(f->fireId);
    ASSERT_EQ(CountEvents(101), 1);
    const int freedId = EventsOf(101)[0].objectId;
    Map::cPerson *freed = Map::FindPerson(freedId);
    ASSERT_NE(freed, nullptr);
    EXPECT_EQ(controller->GetWorkerCount(), workers + 1);
    EXPECT_EQ(store.counts[0], inStore + 1);
    EXPECT_EQ(freed->state, Map::kPersonRejoicing);
    EXPECT_FLOAT_EQ(freed->x, 500.0f) << "at the frozen worker's own place";
    EXPECT_FLOAT_EQ(freed->y, 300.0f);
    EXPECT_TRUE(f->IsHidden());
    EXPECT_TRUE(f->IsObstacle()) << "its place stays blocked while the worker rejoices";
    EXPECT_EQ(CountSounds("WorkerJoy"), 1);

    // The captive outlasts the freeing by its joy and is then removed, and only after that does
    // the freed worker head for the barn.
    ASSERT_TRUE(StepUntil([&] { return !IsAlive(f); }, 2000));
    EXPECT_EQ(freed->targetId, barn->id);
    EXPECT_TRUE(freed->IsWalking());
}

TEST_F(CaptivesTest, WithoutAFireInTheBonusesTheFrozenWorkerStaysAndSaysWhy) {
    // Overwrites the file written by SetUp before the click, so the captive finds a [Fire] section
    // whose type is not a fire.
    leveltest::WriteIni("data/bonus/bonuses.ini", "[Fire]\ntype=bonus\n");
    auto *f = AddCaptive<cFrozenPerson>("frozenPerson", cFrozenPerson::kWarmType);
    // Counted after the captive is added, so a half-made fire left in the registry would show up
    // as one more object.
    const int objects = registry->GetCount();
    ASSERT_TRUE(ClickAndWork(f));
    EXPECT_TRUE(kindled.empty());
    EXPECT_EQ(f->fireId, -1);
    EXPECT_EQ(registry->GetCount(), objects) << "nothing is left lying about";
    EXPECT_NE(leveltest::ErrorLogText().find("[Fire]"), std::string::npos);
}

TEST_F(CaptivesTest, TheRabbitIsUncharmedIntoAWorkerOrAWoman) {
    auto *r = AddCaptive<cWorkerBewitchedToRabbit>("bewitchedWorker",
                                                   cWorkerBewitchedToRabbit::kUncharmType);
    const int workers = controller->GetWorkerCount();
    ASSERT_TRUE(Click(r));
    ASSERT_TRUE(StepUntil([&] { return r->state == cWorkerBewitchedToRabbit::kUncharming; }));
    EXPECT_EQ(r->soundDelay.period, 700);
    // Stops 25 ms short of the 700 ms delay, so that the single step after it is the one that must
    // bring the sound.
    StepFor(675);
    EXPECT_EQ(CountSounds("WorkerUncharmedFromRabbit"), 0);
    Step();
    EXPECT_EQ(CountSounds("WorkerUncharmedFromRabbit"), 1) << "the configured delay after the end";
    ASSERT_TRUE(StepUntil([&] { return CountEvents(103) == 1; }));
    EXPECT_EQ(r->state, cWorkerBewitchedToRabbit::kFreed);
    EXPECT_EQ(controller->GetWorkerCount(), workers) << "a stranger, not one of the band";
    // Copied out of the rabbit now, because the rabbit may already be freed when the person is
    // looked up again below.
    const int freedId = r->newWorkerId;
    ASSERT_NE(Map::FindPerson(freedId), nullptr);
    EXPECT_FLOAT_EQ(Map::FindPerson(freedId)->y, 300.0f) << "at the rabbit's own place";
    // Done, the rabbit frees its cells and goes (a step frees a dead object).
    const int rabbitId = r->id;
    // Gone is asked before the state for the same reason: if the step has freed the rabbit, r must
    // not be read. Both outcomes are accepted, since the wait may end on either side of the
    // removal.
    ASSERT_TRUE(StepUntil(
        [&] { return Gone(rabbitId) || r->state == cWorkerBewitchedToRabbit::kDone; }, 4000));
    if (!Gone(rabbitId)) {
        EXPECT_FALSE(r->IsObstacle());
    }
    EXPECT_EQ(Map::FindPerson(freedId)->targetId, barn->id);
    Step();
    EXPECT_TRUE(Gone(rabbitId)) << "removed by the next step";
}

// Unlike the other two captives, the cocoon puts its person at the support point, 300 + 30 = 330,
// and is never removed. What ends is its obstacle, which lasts until the person has set off for
// the barn.
TEST_F(CaptivesTest, AnOpenedCocoonFreesItsPersonAndStays) {
    auto *c = AddCaptive<cCocoon>("cCocoon", cCocoon::kOpenType);
    c->sex = 1;
    c->isAddToBarn = true;
    ASSERT_TRUE(ClickAndWork(c));
    ASSERT_EQ(CountEvents(102), 1);
    Map::cPerson *freed = Map::FindPerson(EventsOf(102)[0].objectId);
    ASSERT_NE(freed, nullptr);
    EXPECT_EQ(freed->isWoman, 1);
    EXPECT_FLOAT_EQ(freed->y, 330.0f) << "at the cocoon's support point 0";
    EXPECT_EQ(c->currentAnimation, cCocoon::kAnimOpen);
    EXPECT_TRUE(c->wriggleTimer.IsStopped());
    EXPECT_TRUE(c->IsObstacle());
    ASSERT_TRUE(StepUntil([&] { return !c->IsObstacle(); }, 2000));
    EXPECT_EQ(freed->targetId, barn->id);
    // Far longer than the 400 ms opening animation, so a late removal or a return to another
    // animation would be caught.
    StepFor(5000);
    EXPECT_TRUE(IsAlive(c)) << "the empty cocoon stays";
    EXPECT_EQ(c->currentAnimation, cCocoon::kAnimOpen);
}

} // namespace
} // namespace animalstest

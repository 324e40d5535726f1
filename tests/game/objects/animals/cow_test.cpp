// The cow: refused until its house is reachable and repaired, then led home
// by the worker that fetched it.

#include <gtest/gtest.h>

#include "game/level/person.h"
#include "game/objects/animals/cow.h"
#include "tests/game/objects/animals/animals_fixture.h"

namespace animalstest {
namespace {

using Map::cCow;

// The house is kept as a member because the tests speak for it: the cow learns that its house is
// reachable or repaired only from events sent through HouseEvent.
class CowTest : public AnimalsTest {
protected:
    // The building is named cowHouse1 whatever is passed; houseName is only the name the cow looks
    // for. Passing another name gives a cow whose house never reports.
    cCow *AddCow(const char *houseName = "cowHouse1") {
        house = Named("building", "cowHouse1", 600.0f, 300.0f);
        cCow *c = Make<cCow>("cCow", 300.0f, 400.0f, "cow");
        c->cowHouse.FromText(houseName);
        c->params.time[1] = 500;
        GiveAllAnims(c, 400);
        // Must follow GiveAllAnims, which would turn the eight walking directions back into
        // one-shot animations.
        for (int d = 0; d < 8; ++d) {
            GiveAnim(c, cCow::kAnimWalk + d, 800, true);
        }
        c->OnLoaded();
        return c;
    }
    // Fills in both the id and the name hash, so a receiver can match the house by either one. In
    // these tests 41 stands for reachable and 16 for repaired.
    void HouseEvent(int id) {
        sEventData e(id);
        e.objectId = house->id;
        e.tag = house->nameHash;
        hub.SendEvent(&e);
    }
    Map::cObject *house = nullptr;
};

TEST_F(CowTest, TheHintSaysWhatTheCowHouseStillLacks) {
    struct sCase {
        bool reachable, repaired;
        const char *hint;
        int state;
    };
    // The missing path outranks the damage: with both lacking, the hint is about the path. State 3
    // means refused, and only the last row gives 0 and no hint.
    const sCase cases[] = {
        {false, false, "#OBJECT_HINT_NO_PATH_TO_COWHOUSE", 3},
        {false, true, "#OBJECT_HINT_NO_PATH_TO_COWHOUSE", 3},
        {true, false, "#OBJECT_HINT_COWHOUSE_BROKEN", 3},
        {true, true, nullptr, 0},
    };
    for (const sCase &k : cases) {
        SCOPED_TRACE(testing::Message() << k.reachable << k.repaired);
        cCow *c = AddCow();
        if (k.reachable) {
            HouseEvent(41);
        }
        if (k.repaired) {
            HouseEvent(16);
        }
        c->clickInfoShown = true;
        EXPECT_EQ(c->GetOperationState(), k.state);
        const char *hint = c->GetHint();
        EXPECT_STREQ(hint != nullptr ? hint : "", k.hint != nullptr ? k.hint : "");
        // Removes the cow so that only the next row's cow hears the next events. The old house
        // stays, but house already points to the newest one by then.
        registry->RemoveById(c->id);
    }
}

TEST_F(CowTest, AClickMoosEvenWhenItIsRefused) {
    // Both events are sent, yet they carry the hash of cowHouse1, so this cow still counts as
    // having no usable house.
    cCow *c = AddCow("noSuchHouse");
    HouseEvent(41);
    HouseEvent(16);
    EXPECT_FALSE(Click(c)) << "events for another house never count";
    EXPECT_EQ(CountSounds("CowClick"), 1);
    EXPECT_EQ(c->operation.state, kOpIdle);
}

TEST_F(CowTest, TheWorkerLeadsTheCowHomeAtItsPace) {
    cCow *c = AddCow();
    HouseEvent(41);
    HouseEvent(16);
    ASSERT_TRUE(Click(c));
    ASSERT_TRUE(StepUntil([&] { return c->state == cCow::kLed; }));
    const Map::cPerson *leader = Map::FindPerson(c->leaderId);
    ASSERT_NE(leader, nullptr);
    EXPECT_EQ(leader->targetId, house->id) << "the leader walks to the house, not home";
    EXPECT_FLOAT_EQ(leader->walkSpeed, cCow::kLeadSpeed);
    const sPointF start = c->GetPosition();
    // The cow stands for 1000 ms: 975 ms must leave it in place, and one more step must move it.
    StepFor(975);
    EXPECT_FLOAT_EQ(c->x, start.x) << "it waits 1000 ms";
    EXPECT_FLOAT_EQ(c->y, start.y);
    Step();
    EXPECT_NE(c->GetPosition().x, start.x);
    EXPECT_GE(c->currentAnimation, cCow::kAnimWalk);

    ASSERT_TRUE(StepUntil([&] { return !IsAlive(c); }, 30000));
    ASSERT_EQ(CountEvents(57), 1);
    ASSERT_EQ(CountEvents(58), 1);
    EXPECT_EQ(EventsOf(57)[0].objectId, house->id);
    EXPECT_EQ(EventsOf(58)[0].objectId, -1);
    EXPECT_EQ(EventsOf(58)[0].value0, 1);
    // Other recorded events may fall in between, so the ids are filtered down to these two before
    // their order is compared.
    std::vector<int> order;
    for (int id : recorder.Ids()) {
        if (id == 57 || id == 58) {
            order.push_back(id);
        }
    }
    EXPECT_EQ(order, (std::vector<int>{57, 58}));
}

} // namespace
} // namespace animalstest

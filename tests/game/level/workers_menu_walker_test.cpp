// The menu-map figure: rests, strolls to active buildings and works there,
// on the menu map's own registry and path finder.

#include <gtest/gtest.h>

#include "game/core/random_streams.h"
#include "game/level/menu_map_walker.h"
#include "game/level/object_manager.h"
#include "game/level/path/path_finder.h"
#include "tests/game/level/level_fixtures.h"

namespace {

// Keeps each operation time it is given, so the size of workMs tells how often work was started
// here and its entries tell for how long.
class cTestMenuBuilding : public Map::cObject, public Map::IMenuMapBuilding {
public:
    bool IsActiveForWalkers() const override { return active; }
    void StartWorkerOperation(int ms) override { workMs.push_back(ms); }
    bool active = true;
    std::vector<int> workMs;
};

class WorkersMenuWalker : public leveltest::LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        menuFinder.LoadGrid(1024, 768, nullptr);
        // The registry and the figure get the same finder, so the figure's routes come from the
        // empty 1024 x 768 grid loaded above.
        registry->SetPathFinder(&menuFinder);
        figure = new Map::cPersonForMenuMap();
        figure->id = 900;
        figure->SetPosition(sPointF{200, 200});
        registry->AddObject(figure);
        figure->SetMap(registry, &menuFinder);
    }
    void TearDown() override {
        LevelTest::TearDown(); // the registry deletes the figure
    }
    // Ids count up from 910 and so never meet the figure's 900. The support point lies 20 px below
    // the position: a building at (500, 200) is approached at (500, 220).
    cTestMenuBuilding *AddBuilding(int x, int y) {
        auto *b = new cTestMenuBuilding();
        b->id = nextId++;
        b->SetType("menuBuilding");
        b->SetPosition(sPointF{float(x), float(y)});
        b->SetSupportPoint(0, sPoint{0, 20});
        registry->AddObject(b);
        return b;
    }
    // Ticks the figure through the rest of its rest; the last tick decides.
    bool UntilDecision() {
        // A stopped timer means there is no rest to finish. Returning false lets the caller's
        // ASSERT_TRUE fail here instead of passing with no tick run.
        if (figure->restTimer.IsStopped()) {
            return false;
        }
        const int left = figure->restTimer.period - figure->restTimer.value;
        // Steps of 25 ms round the remainder up, so 2010 ms left takes 81 ticks and the last one
        // crosses the period.
        for (int t = 0; t < left; t += 25) {
            figure->Tick(25);
        }
        return true;
    }

    Map::cPathFinder menuFinder;
    Map::cPersonForMenuMap *figure = nullptr;
    int nextId = 910;
};

} // namespace

TEST_F(WorkersMenuWalker, WithoutActiveBuildingsTheFigureRestsForGood) {
    // Two ways to be no candidate: inactive, and hidden although active.
    AddBuilding(600, 200)->active = false;
    AddBuilding(700, 300)->SetHidden(true);
    figure->OnLoaded();
    for (int round = 0; round < 4; ++round) {
        EXPECT_GE(figure->restTimer.period, 2000);
        EXPECT_LE(figure->restTimer.period, 15000);
        EXPECT_EQ(figure->state, Map::kPersonWaiting);
        EXPECT_EQ(figure->action, Map::kActStay);
        EXPECT_FALSE(figure->IsHidden());
        // The expected value further down is one generator step from this state, wrapping at 32
        // bits, so a second draw from stream 0 would fail the test.
        const uint32_t logic = Random::GetState(0);
        ASSERT_TRUE(UntilDecision());
        // One logged draw per decision.
        EXPECT_EQ(Random::GetState(0), logic * 214013u + 2531011u);
    }
    EXPECT_EQ(figure->walking, 0);
}

TEST_F(WorkersMenuWalker, AtItsOnlyBuildingTheChoiceDecidesRestOrWork) {
    // The support point is (200, 200), exactly where the figure stands, so no walk comes between
    // the decision and its effect.
    cTestMenuBuilding *hut = AddBuilding(200, 180);
    for (int seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        figure->targetId = hut->id;
        figure->SetHidden(false);
        hut->workMs.clear();
        figure->StartRest();
        // Seeding comes after StartRest, so nothing drawn there can shift the sequence. The draw
        // is made once here for the expected choice and state, then the seed is set again for the
        // figure.
        Random::Init(seed);
        const int c = Random::get(3);
        const uint32_t after = Random::GetState(0);
        Random::Init(seed);
        ASSERT_TRUE(UntilDecision());
        EXPECT_EQ(Random::GetState(0), after);
        EXPECT_EQ(figure->choice, c);
        // Choice 2 starts work and hides the figure, 1 hides it without work, and 0 leaves it in
        // view.
        if (c == 2) {
            ASSERT_EQ(hut->workMs.size(), 1u);
            EXPECT_GE(hut->workMs[0], 10000);
            EXPECT_LE(hut->workMs[0], 15000);
            EXPECT_TRUE(figure->IsHidden());
        } else {
            EXPECT_TRUE(hut->workMs.empty());
            EXPECT_EQ(figure->IsHidden(), c == 1);
        }
    }
}

TEST_F(WorkersMenuWalker, AFigureStrollsToAnotherBuildingAndActsOnArrival) {
    cTestMenuBuilding *far = AddBuilding(500, 200);
    figure->StartRest();
    ASSERT_TRUE(UntilDecision());
    ASSERT_EQ(figure->walking, 1);
    EXPECT_EQ(figure->state, Map::kPersonWalkingHome);
    EXPECT_FLOAT_EQ(figure->GetSpeed(), 0.18f);
    EXPECT_TRUE(figure->action == Map::kActMove || figure->action == Map::kActMoveWithBag ||
                figure->action == Map::kActMoveWithWater);
    const int choice = figure->choice;
    // The way is about 301 px, which at 0.18 px/ms takes some 1670 ms; the 5000 ms limit merely
    // stops an endless loop.
    for (int t = 0; t < 5000 && figure->walking != 0; t += 25) {
        figure->Tick(25);
    }
    EXPECT_EQ(figure->walking, 0);
    EXPECT_EQ(figure->targetId, far->id);
    EXPECT_EQ(far->workMs.size(), choice == 2 ? 1u : 0u);
    // Paused: nothing moves.
    figure->paused = 1;
    const sTimer before = figure->restTimer;
    figure->Tick(1000);
    EXPECT_EQ(figure->restTimer.value, before.value);
}

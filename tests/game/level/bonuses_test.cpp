/*
 * Checks the bonuses lying on the map: how they spawn, what their collection posts, how long they
 * live, how a place renews them and how they are saved. Most tests put a bonus on the map with
 * Spawn(), end the workers' job with Collect(), tick the registry with Step() and read the posted
 * events from the recorder. A bonus can be deleted during a tick, so its id is kept beforehand and
 * Alive() is asked in place of the old pointer.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/data/ini_file.h"
#include "game/core/event_hub.h"
#include "game/core/name_hash.h"
#include "game/level/bonus_places.h"
#include "game/level/bonuses.h"
#include "game/level/level_context.h"
#include "game/level/object_factory.h"
#include "game/level/resources.h"
#include "game/level/worker_operations.h"
#include "tests/game/level/fog_draw_fixture.h"
#include "tests/game/level/level_fixtures.h"

namespace {

// Wood carries a resource, Gem a score and Stick neither, so their collections post different
// events. Rock is not a bonus and serves the refusals. The diamond sections are the awards a chest
// draws from.
const char kBonuses[] = "[Wood]\ntype=bonus\nsubType=wood\nresource=Wood\nresourceValue=5\n"
                        "[Gem]\ntype=bonus\nsubType=gem\nscore=50\n"
                        "[Stick]\ntype=bonus\nsubType=stick\n"
                        "[Rock]\ntype=simple\nsubType=stone\n"
                        "[Chest]\ntype=bonus\nsubType=bonusChest\n"
                        "[Diamond1]\nanim0=spin\nscore=100\n[Diamond2]\nanim0=spin\nscore=200\n"
                        "[Diamond3]\nanim0=spin\nscore=300\n[Diamond4]\nanim0=spin\nscore=400\n"
                        "[DiamondSmall2]\nanim0=spin\nscore=20\n"
                        "[DiamondSmall3]\nanim0=spin\nscore=30\n"
                        "[DiamondSmall4]\nanim0=spin\nscore=40\n";

class BonusTest : public leveltest::LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        leveltest::WriteIniMakingFolders("data/bonus/bonuses.ini", kBonuses);
        InitResourceStore(store);
        // The map code is handed a pointer to a member of this fixture, so TearDown() takes it
        // back before the fixture goes.
        Map::SetPlayerStore(&store);
        recorder.Listen(hub, {15, 39, 112, 113, 114, 118, 124});
    }
    void TearDown() override {
        Map::SetPlayerStore(nullptr);
        LevelTest::TearDown();
    }
    // Returns null when nothing was spawned or the object is not a bonus. With a life of 0 the
    // bonus does not run out.
    Map::cBonus *Spawn(const char *section, int life = 0) {
        const int id = Map::SpawnBonus(sPoint{300, 200}, section, nullptr, life);
        return dynamic_cast<Map::cBonus *>(registry->FindById(id));
    }
    // The workers are done with the bonus.
    void Collect(Map::cBonus *bonus) {
        // Skips the request and the workers' walk: the operation is put straight into its working
        // state with 25 ms left, so the next Step(25) completes it.
        bonus->operation.state = kOpWorking;
        bonus->operation.endTimer.period = 25;
        bonus->operation.endTimer.Restart();
    }
    // Runs whole ticks of 25 ms, so other values are rounded up.
    void Step(int ms) {
        for (int t = 0; t < ms; t += 25) {
            registry->TickObjects(25);
        }
    }
    bool Alive(int id) const { return registry->FindById(id) != nullptr; }
    sResourceStore store;
};

TEST_F(BonusTest, SpawnedBonusesPostTheirCollectionEvent) {
    Map::cBonus *wood = Spawn("Wood");
    ASSERT_NE(wood, nullptr);
    EXPECT_EQ(wood->GetPositionInt(), (sPoint{300, 200}));
    EXPECT_EQ(wood->resource.amount, 5);
    // Taken before the collection, because the step that pays out the wood also deletes the
    // object.
    const int woodId = wood->id;
    Collect(wood);
    Step(25);
    ASSERT_FALSE(recorder.events.empty());
    EXPECT_EQ(recorder.events[0].id, 112);
    EXPECT_EQ(recorder.events[0].amount, 5);
    EXPECT_EQ(recorder.events[0].x, 300);
    EXPECT_FALSE(Alive(woodId)); // removed at once

    recorder.events.clear();
    Map::cBonus *stick = Spawn("Stick");
    Collect(stick);
    Step(50);
    // With neither a resource nor a score to pay out, the collection posts 118 in place of 112 or
    // 113. Event 15 goes with the removal of the bonus.
    ASSERT_EQ(recorder.Ids(), (std::vector<int>{118, 15}));
    EXPECT_EQ(recorder.events[0].value0, 1);

    recorder.events.clear();
    Map::cBonus *gem = Spawn("Gem");
    const int gemId = gem->id;
    Collect(gem);
    Step(25);
    EXPECT_EQ(recorder.Ids(), std::vector<int>{113});
    EXPECT_EQ(recorder.events[0].value0, 50);
    // The pointer may still be used here, since a collected gem stays in the registry while it
    // fades.
    EXPECT_TRUE(gem->isVanishing);
    // 950 ms stay inside the one second fade even if the collecting step counts. The 50 ms after
    // it reach the end even if that step does not.
    Step(950);
    EXPECT_TRUE(Alive(gemId));
    Step(50);
    EXPECT_FALSE(Alive(gemId)); // faded for a second, then gone
    EXPECT_EQ(recorder.Ids(), (std::vector<int>{113, 15}));
}

TEST_F(BonusTest, LifeTimeRunsOutUnlessOrderedAndResumesAfterACancel) {
    Map::cBonus *forever = Spawn("Stick");
    Map::cBonus *brief = Spawn("Stick");
    // Both sticks were spawned without a limit, so this one gets its life time by hand and the
    // other serves as the comparison.
    brief->lifeTime = 2000;
    brief->lifeTimer.period = 2000;
    brief->OnLoaded();
    const int foreverId = forever->id;
    const int briefId = brief->id;
    Step(1000);
    brief->RequestWorkers();
    Step(5000);
    EXPECT_TRUE(Alive(briefId)); // ordered: the life timer waits
    brief->CancelOperation();
    // 1000 of the 2000 ms were used up before the order, and the 5000 ms under order do not count.
    // So 975 ms more leave it alive, and the next 50 pass the end.
    Step(975);
    EXPECT_TRUE(Alive(briefId));
    Step(50);
    EXPECT_FALSE(Alive(briefId));
    EXPECT_TRUE(Alive(foreverId));
}

TEST_F(BonusTest, AKindTheStoreDisablesIsRefused) {
    Map::cBonus *wood = Spawn("Wood");
    // Switches off just the kind this bonus carries, by writing through the reference the store
    // returns.
    store.Enabled(wood->resource.kind) = 0;
    EXPECT_FALSE(wood->IsOperationAllowed());
    EXPECT_EQ(wood->GetOperationState(), 3);
    // The argument decides how the order is turned down: true gives a refusal, false at the end of
    // the test lets it be ignored.
    EXPECT_EQ(wood->OnStartOperation(true), Map::kStartRefuse);
    wood->OnOperationNotAllowed();
    // One event 124 is expected from the refusal and the call above together, and it names the
    // disabled kind.
    ASSERT_EQ(recorder.Ids(), std::vector<int>{124});
    EXPECT_EQ(recorder.events[0].resourceKind, wood->resource.kind);
    EXPECT_EQ(wood->OnStartOperation(false), Map::kStartIgnore);
}

TEST_F(BonusTest, SpawnFailuresAreReported) {
    // An empty section name gives -1, while an unknown section or one that is not a bonus gives 0.
    // Neither is the id of an object, so callers have to test for both.
    EXPECT_EQ(Map::SpawnBonus(sPoint{1, 1}, "", nullptr, 0), -1);
    EXPECT_EQ(Map::SpawnBonus(sPoint{1, 1}, "Nothing", nullptr, 0), 0);
    const int before = registry->GetCount();
    EXPECT_EQ(Map::SpawnBonus(sPoint{1, 1}, "Rock", nullptr, 0), 0);
    // The refused object must not stay behind in the registry.
    EXPECT_EQ(registry->GetCount(), before);
    EXPECT_NE(leveltest::ErrorLogText().find("\"Rock\""), std::string::npos);
}

TEST_F(BonusTest, ChestAwardsOneOfTheDiamonds) {
    Map::cBonus *chest = Spawn("Chest");
    // The subtype bonusChest selects a class derived from cBonus, so the chest passes through
    // Spawn() and Collect() like the others.
    auto *c = dynamic_cast<Map::cBonusChest *>(chest);
    ASSERT_NE(c, nullptr);
    const int id = c->id;
    Step(1100);
    EXPECT_EQ(c->chestState, 1);
    Collect(c);
    Step(25);
    // Collecting only moves the chest on to its next state. It posts 118 at once, and the award
    // follows later as event 113.
    EXPECT_EQ(c->chestState, 2);
    EXPECT_EQ(recorder.Ids(), std::vector<int>{118});
    Step(3000);
    EXPECT_FALSE(Alive(id));
    ASSERT_EQ(recorder.Ids(), (std::vector<int>{118, 113, 15}));
    // Index 1 is the 113 event. The draw is random, so the scores of all seven diamond sections
    // are accepted: 100 to 400 for the large ones and 20 to 40 for the small ones.
    const int score = recorder.events[1].value0;
    EXPECT_TRUE(score == 100 || score == 200 || score == 300 || score == 400 || score == 20 ||
                score == 30 || score == 40)
        << score;
}

TEST_F(BonusTest, PlaceRenewsItsBonusAPeriodAfterTheCollection) {
    auto *place = dynamic_cast<Map::cBonusPlace *>(factory->Create("bonusPlace", ""));
    ASSERT_NE(place, nullptr);
    place->SetPosition(sPointF{400.0f, 250.0f});
    place->resource.kind = FindResourceKind(&GetResourceKinds(), "Wood");
    place->resource.amount = 8;
    place->spawnTimer.period = 2000;
    place->spawnTimer.Restart();
    // A place made by the factory is ticked only once it is in the registry, and it is registered
    // for events separately.
    registry->AddObject(place);
    factory->RegisterEvents(place);
    EXPECT_TRUE(place->IsHidden());
    Step(1975);
    // -1 means that the place has no bonus. 1975 ms are 79 ticks, and the 80th completes the
    // period of 2000 ms.
    EXPECT_EQ(place->bonusId, -1);
    Step(25);
    ASSERT_NE(place->bonusId, -1);
    EXPECT_EQ(recorder.Ids(), std::vector<int>{39});
    auto *bonus = dynamic_cast<Map::cBonus *>(registry->FindById(place->bonusId));
    ASSERT_NE(bonus, nullptr);
    EXPECT_EQ(bonus->resource.amount, 8);
    EXPECT_EQ(bonus->placeId, place->id);
    Step(3000); // nothing new while the bonus lies there
    EXPECT_EQ(recorder.Ids(), std::vector<int>{39});
    Collect(bonus);
    Step(25);
    EXPECT_EQ(place->bonusId, -1);
    // A single step holds the whole chain: 112 for the wood, 15 for its removal, then 114, with
    // the place's bonusId back at -1.
    EXPECT_EQ(recorder.Ids(), (std::vector<int>{39, 112, 15, 114}));
    // The next heap comes a period after the collection (within the step in
    // which the registry ticks the place).
    Step(1950);
    EXPECT_EQ(place->bonusId, -1);
    Step(50);
    EXPECT_NE(place->bonusId, -1);
}

TEST_F(BonusTest, PlaceVariants) {
    struct {
        const char *keys;
        // The tick in which the first bonus is due. A period of 0 still needs one tick, hence 25.
        int firstSpawnMs;
        bool once;
        bool puts;
    } cases[] = {
        {"resource=Wood\nresourceValue=3\nperiod=0\n", 25, false, true},
        {"scoreBonus=Gem\nperiod=100\nisOnce=1\n", 100, true, true},
        {"period=50\n", 50, false, false},                  // kind none, no score bonus
        {"scoreBonus=Rock\nperiod=50\n", 50, false, false}, // not a bonus: logged
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.keys);
        leveltest::WriteIni("map.ini", std::string("[P]\ntype=bonusPlace\n") + c.keys);
        auto *place = dynamic_cast<Map::cBonusPlace *>(factory->Create("bonusPlace", ""));
        ASSERT_TRUE(place->ReadIni("map.ini", "P"));
        registry->AddObject(place);
        factory->RegisterEvents(place);
        const int placeId = place->id;
        // In the first case this is Step(0), which runs no tick, so the check below sees the place
        // as it was loaded.
        Step(c.firstSpawnMs - 25);
        EXPECT_EQ(place->bonusId, -1);
        Step(25);
        if (!c.puts) {
            // Takes in both outcomes without a bonus: the -1 of an untouched place and the 0 that
            // SpawnBonus() returns for a section like Rock.
            EXPECT_LE(place->bonusId, 0);
            // The place leaves the hub before it is deleted, so that no later event is sent to a
            // dead object.
            hub.UnsubscribeAll(place);
            registry->RemoveById(placeId);
            continue;
        }
        // A one-shot place is gone in the step its bonus appears.
        EXPECT_EQ(Alive(placeId), !c.once);
        // A one-shot place is already deleted, so its pointer must not be read. The 0 makes the
        // loop search the registry, and because each case removes its own bonus, the first one
        // found belongs to this case. For the other places the id is known and the loop does not
        // run.
        int bonusId = c.once ? 0 : place->bonusId;
        for (int i = 0; i < registry->GetCount() && bonusId == 0; ++i) {
            if (dynamic_cast<Map::cBonus *>(registry->GetAt(i)) != nullptr) {
                bonusId = registry->GetAt(i)->id;
            }
        }
        EXPECT_GT(bonusId, 0);
        if (!c.once) {
            hub.UnsubscribeAll(place);
            registry->RemoveById(placeId);
        }
        registry->RemoveById(bonusId);
    }
}

// Every key a written section holds, as "key=value" lines.
std::string SectionText(const char *file) {
    std::string out;
    // The callback captures nothing and reaches the string through the context pointer. A null
    // value is written as [] so that the entry still counts in a comparison.
    iniVisit(
        file,
        [](void *context, const char *name, const char *value) {
            *static_cast<std::string *>(context) +=
                std::string(name) + "=" + (value != nullptr ? value : "[]") + "\n";
        },
        &out);
    return out;
}

// Each object is read from ini, written as binary and read into a second object, and then both are
// written back as ini. Comparing the two texts shows a field lost or changed by the binary form
// without naming the fields one by one.
TEST_F(BonusTest, RecordsRoundTripThroughTheBinaryForm) {
    leveltest::WriteIni(
        "map.ini",
        "[B]\ntype=bonus\nsubType=wood\nresource=Wood\nresourceValue=4\nlifeTime=9000\n"
        "score=3\nisSmoothAppear=1\nsoundKey=bonusSnd\n"
        "[P]\ntype=bonusPlace\nresource=Stone\nresourceValue=2\nscoreBonus=Gem\nperiod=700\n"
        "isOnce=1\n"
        "[S]\ntype=cAnimObject\nstartEvent=16\neventCounter=2\nstartTimer=10\nfinishTimer=20\n"
        "isGenCustomEvent=1\nisInvisible=1\nisInvisibleAfter=1\nisHideRestorableObject=1\n"
        "isClickable=1\neventSenderName=bell\nfinishEvent=77\nisEnableActionAnim=1\n"
        "startSound=a\nsound_0=b\nsound_1=c\nsoundTimer_0=30\nsoundTimer_1=40\n"
        "[A]\ntype=cAlphaObject\nshowTime=500\nstartEvent=21\neventCounter=3\nstartTimer=60\n"
        "startSound=d\n");
    struct {
        const char *section, *type, *subType;
    } cases[] = {{"B", "bonus", "wood"},
                 {"P", "bonusPlace", ""},
                 {"S", "cAnimObject", ""},
                 {"A", "cAlphaObject", ""}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.section);
        Map::cObject *a = factory->Create(c.type, c.subType);
        ASSERT_TRUE(a->ReadIni("map.ini", c.section));
        cBinaryStream out;
        ASSERT_TRUE(out.OpenWrite("rec.bin"));
        a->WriteBin(out);
        // Closed before the file is opened for reading, so that the whole record is on disk.
        out.Close();
        Map::cObject *b = factory->Create(c.type, c.subType);
        cBinaryStream in;
        ASSERT_TRUE(in.OpenRead("rec.bin"));
        ASSERT_TRUE(b->ReadBin(in));
        // The reader has to use up exactly what the writer wrote, or a record following it in a
        // longer stream would be read from the wrong offset.
        EXPECT_TRUE(in.IsAtEnd());
        // Both files start out empty for each case. Otherwise the sections of earlier cases would
        // still be there and be visited too.
        iniLoadFromMemory("first.ini", "", 0);
        iniLoadFromMemory("second.ini", "", 0);
        a->WriteIni("first.ini", c.section);
        b->WriteIni("second.ini", c.section);
        const std::string first = SectionText("first.ini");
        EXPECT_EQ(SectionText("second.ini"), first);
        // The source's values come back as they were written.
        for (const char *key : {"lifeTime=9000", "scoreBonus=Gem", "eventSenderName=bell",
                                "soundTimer_1=40", "showTime=500"}) {
            const std::string k(key);
            // The list mixes keys of several types, so a key is checked just where the section has
            // it: for lifeTime=9000 the search is for "lifeTime=". This catches a value that
            // ReadIni() dropped, which would be equally wrong in both texts and pass the
            // comparison above.
            if (first.find(k.substr(0, k.find('=') + 1)) != std::string::npos) {
                EXPECT_NE(first.find(k), std::string::npos) << k;
            }
        }
        // Neither object was added to the registry, so the test hands both back to the factory
        // itself.
        factory->DestroyObject(a);
        factory->DestroyObject(b);
    }
}

} // namespace

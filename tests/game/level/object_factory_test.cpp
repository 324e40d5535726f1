// The object factory: the type-name table, ids, memory, event subscriptions,
// and the child-script templates cloned onto new objects.

#include <gtest/gtest.h>

#include <string>

#include "engine/util/allocator.h"
#include "game/core/name_hash.h"
#include "tests/game/level/level_fixtures.h"

namespace {

using leveltest::LevelTest;

int g_liveTrees = 0;
int g_variant = -1;

// Stands in for a class of the table that comes from the arena.
class cTestTree : public Map::cObject {
public:
    cTestTree() { ++g_liveTrees; }
    ~cTestTree() override { --g_liveTrees; }
    // Makes the class clearly larger than its base, so a block sized for a plain object could not
    // hold it.
    char payload[200] = {};
};

// Starts from the entry made for cTestTree and replaces only the construct callback. The rest of
// the entry still fits, because the callback builds that same type.
Map::sObjectClass DoorClass() {
    Map::sObjectClass c = Map::MakeObjectClass<cTestTree>();
    c.construct = [](void *memory, const Map::sObjectCreateArgs &args) -> Map::cObject * {
        g_variant = args.variant;
        // Placement new: the caller has already obtained the memory, so nothing is allocated here.
        return new (memory) cTestTree();
    };
    return c;
}

class FactoryTest : public LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        // Bindings are kept by class name outside the fixture, so they last until TearDown
        // replaces them.
        Map::BindObjectClass("Map::cTree", Map::MakeObjectClass<cTestTree>());
        Map::BindObjectClass("Map::cDoor", DoorClass());
    }
    void TearDown() override {
        // Puts empty entries back; otherwise later tests would still get cTestTree for these two
        // names.
        Map::BindObjectClass("Map::cTree", Map::sObjectClass());
        Map::BindObjectClass("Map::cDoor", Map::sObjectClass());
        LevelTest::TearDown();
    }
};

TEST_F(FactoryTest, TableRowsSelectClasses) {
    struct sRow {
        const char *type;
        const char *subType;
        const char *className; // null: a plain object by the table or by default
    };
    const sRow rows[] = {
        {"building", "barn", "Map::cBarn"},
        {"building", "sawMill", "Map::cResourceBuilding"},
        {"building", "school", nullptr},
        {"building", "hospital", nullptr},
        {"bonus", "ledge", "Map::cLedge"},
        {"bonus", "powder", "Map::cLedge"},
        {"bonus", "somethingElse", "Map::cBonus"},
        {"door", "listener", "Map::cDoor"},
        {"listener", "", "Map::cListener"},
        {"simple", "back", "Map::cBack"},
        {"simple", "snowDriftPlace", nullptr},
        {"cCustomItemReciever", "", "Map::cCustomItemReceiver"},
        {"Building", "barn", nullptr}, // names are matched with their case
        {"vegetableField", "", nullptr},
        {"", "", nullptr},
    };
    for (const sRow &row : rows) {
        SCOPED_TRACE(std::string(row.type) + "/" + row.subType);
        // Two results count as a plain object: no row at all, and a row whose class name is null.
        const Map::sObjectClassRow *found = Map::cObjectFactory::FindRow(row.type, row.subType);
        const char *name = found != nullptr ? found->className : nullptr;
        if (row.className == nullptr) {
            EXPECT_EQ(name, nullptr);
        } else {
            // The assert ends the test on null, so the string comparison below never reads a null
            // pointer.
            ASSERT_NE(name, nullptr);
            EXPECT_STREQ(name, row.className);
        }
    }
}

TEST_F(FactoryTest, DoorKindsComeFromTheSubType) {
    struct sKind {
        const char *subType;
        int variant;
    };
    for (const sKind &k : {sKind{"CrocodileBridge", 1}, sKind{"listener", 2}, sKind{"gate", 0}}) {
        // Reset in each round, so a value left by the previous kind cannot pass for this one.
        g_variant = -1;
        factory->DestroyObject(factory->Create("door", k.subType));
        EXPECT_EQ(g_variant, k.variant) << k.subType;
    }
}

// Nothing in this fixture binds Map::cBarn, so the table names a class that cannot be constructed.
// The object falls back to the plain base but keeps the hashes and text of the requested type.
TEST_F(FactoryTest, UnbuiltClassesGivePlainObjectsLoggedOnce) {
    Map::cObject *a = factory->Create("building", "barn");
    Map::cObject *b = factory->Create("building", "barn");
    EXPECT_EQ(typeid(*a), typeid(Map::cObject));
    EXPECT_EQ(a->typeHash, int32_t(HashString("building")));
    EXPECT_EQ(a->subTypeHash, int32_t(HashString("barn")));
    EXPECT_STREQ(a->type.c_str(), "building");
    factory->DestroyObject(a);
    factory->DestroyObject(b);
    const std::string log = leveltest::ErrorLogText();
    const std::string line = "Map::cBarn";
    const size_t first = log.find(line);
    ASSERT_NE(first, std::string::npos);
    // Searching on from just past the first hit finds nothing, so two creations left a single log
    // entry.
    EXPECT_EQ(log.find(line, first + 1), std::string::npos);
    EXPECT_FALSE(Map::cObjectFactory::IsClassBuilt("building", "barn"));
    // A school has no class of its own in the table, so a plain object is its proper result and it
    // counts as built.
    EXPECT_TRUE(Map::cObjectFactory::IsClassBuilt("building", "school"));
    EXPECT_TRUE(Map::cObjectFactory::IsClassBuilt("simple", "tree"));
}

TEST_F(FactoryTest, ArenaObjectsAreDestroyedNotDeleted) {
    g_liveTrees = 0;
    cArenaAllocator arena;
    factory->SetAllocator(&arena);
    Map::cObject *pooled = factory->Create("simple", "tree");
    EXPECT_EQ(typeid(*pooled), typeid(cTestTree));
    EXPECT_FALSE(pooled->flags & Map::kObjHeap);
    EXPECT_TRUE(pooled->flags & Map::kObjDestroyOnly);
    EXPECT_EQ(arena.GetBlockCount(), 1);
    EXPECT_GE(arena.GetUsed(), int(sizeof(cTestTree)));
    // Heap classes never use the arena.
    Map::cObject *heap = factory->Create("fire", "");
    EXPECT_TRUE(heap->flags & Map::kObjHeap);
    // Only later creations are affected: the pooled object stays in the arena, which must outlive
    // it.
    factory->SetAllocator(nullptr);
    Map::cObject *free = factory->Create("simple", "tree");
    EXPECT_TRUE(free->flags & Map::kObjHeap);
    // The pooled and the free tree; the fire object is of another class and is not counted.
    EXPECT_EQ(g_liveTrees, 2);
    // The allocator is already cleared here, so the way to release the object has to follow from
    // the object itself, not from the factory's current setting.
    factory->DestroyObject(pooled);
    factory->DestroyObject(free);
    factory->DestroyObject(heap);
    EXPECT_EQ(g_liveTrees, 0);
}

TEST_F(FactoryTest, IdsRestartPerLevelAndSkipFogAndDarkness) {
    // Uses up an id first, so the 1 expected below can only come from the reset.
    factory->DestroyObject(factory->Create("simple", ""));
    factory->ResetIds();
    Map::cObject *first = factory->Create("simple", "");
    EXPECT_EQ(first->id, 1);
    factory->DestroyObject(first);
    // Ids run on past the two reserved ones.
    for (int i = 2; i < 10000; ++i) {
        // Destroying an object does not give its id back. The 9998 rounds take ids 2 to 9999, the
        // next two (10000 and 10001) are skipped, and the following object gets 10002.
        factory->DestroyObject(factory->Create("", ""));
    }
    Map::cObject *next = factory->Create("", "");
    EXPECT_EQ(next->id, 10002);
    factory->DestroyObject(next);
}

TEST_F(FactoryTest, EventSubscriptionsByType) {
    Map::cObject *school = factory->Create("building", "school");
    Map::cObject *chest = factory->Create("bonusChest", "chest");
    Map::cObject *plain = factory->Create("building", "other");
    factory->RegisterEvents(school);
    factory->RegisterEvents(chest);
    factory->RegisterEvents(plain);
    // Find returns a position: 0 is the first entry, a negative value means not subscribed.
    EXPECT_EQ(hub.GetObserverList(30).Find(school), 0);
    EXPECT_EQ(hub.GetObserverList(32).Find(school), 0);
    EXPECT_EQ(hub.GetObserverList(118).Find(chest), 0);
    for (int id = 0; id < kEventIdCount; ++id) {
        EXPECT_LT(hub.GetObserverList(id).Find(plain), 0);
    }
    // Destroying leaves no entry, also of a twice-subscribed object.
    hub.Subscribe(30, school);
    factory->DestroyObject(school);
    EXPECT_LT(hub.GetObserverList(30).Find(school), 0);
    factory->DestroyObject(chest);
    factory->DestroyObject(plain);
}

// ---------------------------------------------------------------------------
// Child scripts
// ---------------------------------------------------------------------------

class ChildScriptTest : public FactoryTest {
protected:
    void SetUp() override {
        FactoryTest::SetUp();
        // Sections with isList=1 are groups whose numbered keys name template sections. The groups
        // come before [Bar] and [Hint], so a name may refer to a section further down.
        std::string text = "[sawMill]\nisList=1\n1=Bar\n2=Hint\n"
                           "[big]\nisList=1\n1=Hint\n"
                           "[empty]\nisList=1\n1=\n2=Bar\n"
                           "[long]\nisList=1\n";
        // One entry more than a group holds: 31 are written and 30 are kept.
        for (int i = 1; i <= 31; ++i) {
            text += std::to_string(i) + "=Bar\n";
        }
        text += "[Bar]\ntype=icon\nsubType=bar\nx=10\ny=-20\nboundXS=5\n"
                "[Hint]\ntype=icon\nsubType=hint\nx=-3\ny=4\n";
        leveltest::WriteIni("icons.ini", text);
        factory->LoadChildScripts("icons.ini");
    }
};

TEST_F(ChildScriptTest, GroupsAndTheirPrototypes) {
    const Map::cChildScriptLibrary &lib = *factory->GetLibrary();
    const uint32_t file = HashString("icons.ini");
    EXPECT_EQ(lib.GetGroupCount(), 4);
    EXPECT_EQ(lib.ChildScriptCount(HashString("sawMill"), file), 2);
    // The empty value at key 1 ends the list, so the Bar at key 2 is not reached.
    EXPECT_EQ(lib.ChildScriptCount(HashString("empty"), file), 0);
    EXPECT_EQ(lib.ChildScriptCount(HashString("long"), file), 30);
    // A group is found by its own name and its file together; the right name with another file
    // gives 0.
    EXPECT_EQ(lib.ChildScriptCount(HashString("sawMill"), HashString("other.ini")), 0);
    // Indexes start at 0, so 2 is the first one past the end of a group of two.
    EXPECT_EQ(lib.ChildScriptTemplate(HashString("sawMill"), file, 2), nullptr);
    const Map::cObject *bar = lib.ChildScriptTemplate(HashString("sawMill"), file, 0);
    ASSERT_NE(bar, nullptr);
    EXPECT_STREQ(bar->name.c_str(), "Bar");
    EXPECT_EQ(bar->boundXS, 5);
}

// Without childsKey the parent's subtype names the group, so Mill uses [sawMill]. BigMill has the
// same subtype, but its childsKey selects [big]. Lonely names a file that was not loaded and gets
// no children.
TEST_F(ChildScriptTest, ChildrenAreClonedAtOffsetsFromTheParent) {
    leveltest::WriteIni("map.ini", "[Mill]\ntype=building\nsubType=sawMill\nx=300\ny=200\n"
                                   "childScript=icons.ini\n"
                                   "[BigMill]\ntype=building\nsubType=sawMill\nx=50\ny=60\n"
                                   "childsKey=big\nchildScript=icons.ini\n"
                                   "[Lonely]\ntype=building\nsubType=sawMill\n"
                                   "childScript=nothere.ini\n");
    factory->ResetIds();
    gArray<Map::cObject *> list;
    factory->CreateFromIni("map.ini", "Mill", list, -1, sPoint{0, 0});
    // The parent comes first, then its children in the order of the group.
    ASSERT_EQ(list.Count(), 3);
    Map::cObject *mill = list[0];
    EXPECT_EQ(mill->id, 1);
    EXPECT_EQ(list[1]->id, 2);
    EXPECT_EQ(list[1]->parentId, 1);
    // Parent position plus template offset: 300 + 10 and 200 - 20.
    EXPECT_EQ(list[1]->GetPosition(), (sPointF{310.0f, 180.0f}));
    EXPECT_EQ(list[1]->subTypeHash, int32_t(HashString("bar")));
    EXPECT_EQ(list[1]->boundXS, 5);
    EXPECT_TRUE(list[1]->name.Empty()); // clones carry no name
    EXPECT_EQ(list[2]->GetPosition(), (sPointF{297.0f, 204.0f}));
    // FindChild searches the registry, so parent and children must be added before the look-ups
    // below. The registry then owns them, which is why this list is not destroyed by hand like the
    // others.
    for (Map::cObject *o : list) {
        registry->AddObject(o);
    }
    // The match is by subtype, as the clones have no name.
    EXPECT_EQ(mill->FindChild("hint"), list[2]);
    EXPECT_EQ(mill->FindChild("nothing"), nullptr);

    gArray<Map::cObject *> big;
    factory->CreateFromIni("map.ini", "BigMill", big, -1, sPoint{0, 0});
    ASSERT_EQ(big.Count(), 2);
    EXPECT_EQ(big[1]->subTypeHash, int32_t(HashString("hint")));
    gArray<Map::cObject *> lonely;
    factory->CreateFromIni("map.ini", "Lonely", lonely, -1, sPoint{0, 0});
    EXPECT_EQ(lonely.Count(), 1);
    for (Map::cObject *o : big) {
        factory->DestroyObject(o);
    }
    factory->DestroyObject(lonely[0]);

    // A menu map builds no children.
    factory->SetMenuMap(true);
    gArray<Map::cObject *> menu;
    factory->CreateFromIni("map.ini", "Mill", menu, -1, sPoint{0, 0});
    factory->SetMenuMap(false);
    // The same record gave three objects above; with the menu switch on, only the parent is left.
    EXPECT_EQ(menu.Count(), 1);
    factory->DestroyObject(menu[0]);
}

} // namespace

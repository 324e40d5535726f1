// The global map: the totems, gates and episode objects refreshed from the
// profile, the panel over a hovered totem, the click and double click that
// select and start a level, the replay question of a won level and the
// return to the map after a won level.

#include <filesystem>
#include <memory>
#include <string>

#include "engine/sound/sound.h"
#include "game/app/app_flow.h"
#include "game/app/level_flow.h"
#include "game/core/binary_stream.h"
#include "game/level/artefacts.h"
#include "game/level/menu_map_walker.h"
#include "game/level/object_factory.h"
#include "game/level/object_manager.h"
#include "game/objects/worldmap/worldmap_objects.h"
#include "game/players/player_list.h"
#include "game/ui/menus/global_map.h"
#include "game/ui/menus/loading_screens.h"
#include "game/ui/menus/main_menu.h"
#include "tests/game/ui/menus/menu_fixture.h"
#include "tests/support/test_support.h"

namespace {

using Map::cGlobalMapGate;
using Map::cTotemForWorldMap;
using Menu::UIGlobalMap;

constexpr int kTotems = 13;

// Twelve totems to a row, 70 apart from x 60, with the rows at y 300 and 420: level 2 stands at
// (130, 300), level 12 at (830, 300) and level 13 wraps to (60, 420). The tests count on (900,
// 100) being clear of these points and of the gates at y 650.
sPoint TotemPoint(int level) {
    return sPoint{60 + 70 * ((level - 1) % 12), 300 + 120 * ((level - 1) / 12)};
}

// A small map built by hand around one player, Anna. Tests set her profile first and then call
// OpenMap, because showing the map is what refreshes totems, gates and decor. Changes made to the
// profile after that are not expected to show on the objects until the next refresh.
class GlobalMapTest : public menutest::MenuTest {
protected:
    // The order matters: the factory is registered before objects are created, the objects are
    // handed to the menu before a map opens, and the player is selected before a test calls
    // Profile().
    void SetUp() override {
        MenuTest::SetUp();
        factory = std::make_unique<Map::cObjectFactory>();
        Map::SetObjectFactory(factory.get());
        factory->SetMenuMap(true);
        objects = std::make_unique<Map::cObjectManager>();
        // The level doubles as the index into totems, so slot 0 stays null; the gates are stored
        // by episode in the same way.
        for (int level = 1; level <= kTotems; ++level) {
            auto *totem = static_cast<cTotemForWorldMap *>(factory->Create("globalTotem", ""));
            totem->level = level;
            const sPoint at = TotemPoint(level);
            totem->SetPosition(sPointF{float(at.x), float(at.y)});
            totem->boundXS = 20;
            totem->boundYS = 30;
            objects->AddObject(totem);
            totems[level] = totem;
        }
        for (int episode = 1; episode <= 4; ++episode) {
            auto *gate = static_cast<cGlobalMapGate *>(factory->Create("cGlobalMapGate", ""));
            gate->episode = episode;
            gate->SetPosition(sPointF{float(100 + 200 * episode), 650.0f});
            gate->boundXS = 30;
            gate->boundYS = 30;
            objects->AddObject(gate);
            gates[episode] = gate;
        }
        // Two plain objects with different rules: decor depends on the level reached, while africa
        // is recognised by its name and waits for the artefacts of its episode.
        decor = factory->Create("simple", "simpleObject");
        decor->level = 3;
        objects->AddObject(decor);
        africa = factory->Create("simple", "simpleObject");
        africa->SetName("Africa");
        objects->AddObject(africa);
        Menu::SetGlobalMapObjects(objects.get(), nullptr);
        // The game holds the data of every level of the map but the last.
        for (int level = 1; level < kTotems; ++level) {
            ShipLevel(level);
        }
        ASSERT_TRUE(Players().AddPlayer(u"Anna"));
        Players().SelectPlayerByName(u"Anna");
    }
    // Takes things down in the reverse of their dependence: the menu forgets the objects, the base
    // fixture ends, then the objects go, and the factory is unregistered before it is destroyed.
    // The artefact list is global, so it is released here to keep one test's list out of the next.
    void TearDown() override {
        Menu::SetGlobalMapObjects(nullptr, nullptr);
        MenuTest::TearDown();
        objects.reset();
        Map::SetObjectFactory(nullptr);
        factory.reset();
        ReleaseArtefactList();
    }

    // Writes the two files that make a level count as held by the game. The paths are relative to
    // the test's working directory. An ASSERT that fails in here leaves this helper but does not
    // stop the caller.
    static void ShipLevel(int level) {
        const std::string folder = "data/maps/" + std::to_string(level);
        std::filesystem::create_directories(folder);
        ASSERT_TRUE(qvtest::WriteFile(folder + "/map.bin", std::string(16, '\0')));
        ASSERT_TRUE(qvtest::WriteFile(folder + "/task.ini", "[Main]\n"));
    }
    static cPlayerList &Players() { return cPlayerList::Instance(); }
    // Dereferences the current profile without a check, so a player must be selected first.
    static cPlayerProfile &Profile() { return *Players().GetCurrentProfile(); }
    // Null whenever another screen is up, so tests also use it to ask whether the map is showing.
    // The function shares its name with the Map namespace; lookup before "::" ignores functions,
    // so Map::cObject still works inside the fixture.
    static UIGlobalMap *Map() { return dynamic_cast<UIGlobalMap *>(Screen()); }
    // Null means either no popup or no map at all, which is why tests check Map() before they
    // expect the popup to be gone.
    static UIWnd *MapPopup() { return Map() != nullptr ? Map()->popup.Popup() : nullptr; }
    // One click at the totem's point. Two calls with no Steps between them act as a double click.
    static void ClickTotem(int level) {
        const sPoint at = TotemPoint(level);
        ClickAt(at.x, at.y);
    }
    static bool OnLevelLoading() {
        return dynamic_cast<Menu::UILevelLoading *>(Screen()) != nullptr;
    }
    // Levels 1..n won (with gold when asked), n + 1 current.
    static void WinLevels(int n, bool gold) {
        // The true passed to SetLevel marks the level as started. WinLevels(2, false) leaves
        // levels 1 and 2 started and won without gold, and level 3 current and not started. With n
        // = 0 the loop is skipped and level 1 becomes current.
        for (int level = 1; level <= n; ++level) {
            Profile().SetLevel(level, true);
            Profile().SetLevelWon(level, true);
            Profile().SetLevelGold(level, gold);
        }
        Profile().SetLevel(n + 1, false);
    }
    // Shows a new map from the profile as it stands and runs one 25 ms step. The ASSERT leaves
    // this helper alone, so a test that needs the map checks Map() again itself.
    void OpenMap() {
        ShowGlobalMap();
        ASSERT_NE(Map(), nullptr);
        Steps(1);
    }

    std::unique_ptr<Map::cObjectFactory> factory;
    std::unique_ptr<Map::cObjectManager> objects;
    // Plain pointers for the tests to look through; they are valid until TearDown resets the
    // object manager.
    cTotemForWorldMap *totems[kTotems + 1] = {};
    cGlobalMapGate *gates[5] = {};
    Map::cObject *decor = nullptr;
    Map::cObject *africa = nullptr;
};

TEST_F(GlobalMapTest, AFreshModeShowsTheFirstTotemAppearingAndTheFirstGateOpen) {
    OpenMap();
    ASSERT_NE(Find("GlobalMapInterface"), nullptr);
    EXPECT_FALSE(Find("GlobalMapInterface")->IsHidden());
    EXPECT_EQ(totems[1]->state, cTotemForWorldMap::kAppearing);
    EXPECT_EQ(totems[1]->current, 1);
    for (int level = 2; level <= kTotems; ++level) {
        EXPECT_EQ(totems[level]->state, cTotemForWorldMap::kHidden) << level;
        EXPECT_TRUE(totems[level]->IsHidden()) << level;
    }
    EXPECT_EQ(gates[1]->closed, 0);
    for (int episode = 2; episode <= 4; ++episode) {
        EXPECT_EQ(gates[episode]->closed, 1) << episode;
    }
    EXPECT_TRUE(decor->IsHidden()) << "its level is above the level reached";
    EXPECT_TRUE(africa->IsHidden()) << "the episode's artefacts are not all found";
    // Twenty steps of 25 ms make the 500 ms after which the totem is drawn. Its state is already
    // kAppearing before that, while it is still hidden.
    Steps(20);
    EXPECT_FALSE(totems[1]->IsHidden()) << "the appearing totem shows after 500 ms";
}

TEST_F(GlobalMapTest, TotemStatesFollowProgressAndTheBonusLevelRule) {
    struct Case {
        const char *what;
        int wonLevels;
        bool gold;
        bool bonusStarted;
        // States as numbers: 0 hidden, 1 appearing, 3 passed, 4 passed with gold. In the first row
        // level 5 has gold (4), the bonus level 11 has just opened (1), level 12 is the level
        // reached (1) and 13 lies beyond it (0).
        int expected[4]; // totems 5, 11, 12, 13
    };
    const Case cases[] = {
        {"ten golds open the bonus level", 10, true, false, {4, 1, 1, 0}},
        {"a started bonus level counts as passed", 10, true, true, {4, 4, 1, 0}},
        {"a closed bonus level below the reached one is passed", 10, false, false, {3, 3, 1, 0}},
        {"before the bonus level", 4, false, false, {1, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an empty profile; otherwise the level reached and the golds of the
        // case before would carry over.
        Profile().Reset();
        WinLevels(c.wonLevels, c.gold);
        // WinLevels(10) stops with level 11 current. Going on to 12 puts the bonus level below the
        // level reached, where the golds decide whether it opens or counts as passed.
        if (c.wonLevels == 10) {
            Profile().SetLevel(12, false);
        }
        // Going back to 11 marks it as started, and the second SetLevel makes 12 current again.
        // The totem of 11 then shows its gold (4) instead of appearing.
        if (c.bonusStarted) {
            Profile().SetLevel(11, true);
            Profile().SetLevelGold(11, true);
            Profile().SetLevel(12, false);
        }
        OpenMap();
        const int levels[] = {5, 11, 12, 13};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(totems[levels[i]]->state, c.expected[i]) << "totem " << levels[i];
        }
        EXPECT_EQ(gates[2]->closed, c.wonLevels == 10 ? 0 : 1) << "levelMax 12 is episode 2";
    }
}

TEST_F(GlobalMapTest, TheBonusLevelOpensOnlyWithAllTenGolds) {
    // Each of the ten levels before it without its gold keeps it closed:
    // below the level reached it shows as passed (3), never as the frontier.
    for (int missing = 0; missing <= 10; ++missing) {
        SCOPED_TRACE(testing::Message() << "no gold on level " << missing);
        Profile().Reset();
        WinLevels(10, true);
        Profile().SetLevel(12, false);
        if (missing != 0) {
            Profile().SetLevelGold(missing, false);
        }
        OpenMap();
        EXPECT_EQ(totems[11]->state,
                  missing == 0 ? cTotemForWorldMap::kAppearing : cTotemForWorldMap::kPassed);
    }
}

TEST_F(GlobalMapTest, ObjectsOfLevelsNotReachedAreHidden) {
    // An object shows once the level reached lies above its own level.
    auto *figure = static_cast<Map::cPersonForMenuMap *>(factory->Create("menuPerson", ""));
    ASSERT_NE(figure, nullptr);
    figure->level = 3;
    objects->AddObject(figure);
    for (int reached = 1; reached <= 5; ++reached) {
        SCOPED_TRACE(testing::Message() << "level reached " << reached);
        Profile().Reset();
        WinLevels(reached - 1, false);
        OpenMap();
        ASSERT_EQ(Profile().GetLevelMax(), reached);
        // The comparison is strict: with an object of level 3, reaching level 3 still hides it and
        // reaching level 4 shows it. The loop covers both sides of that edge.
        const bool hidden = reached <= 3;
        EXPECT_EQ(decor->IsHidden(), hidden);
        EXPECT_EQ(figure->IsHidden(), hidden);
        EXPECT_EQ(figure->paused, hidden ? 1 : 0) << "a hidden figure stands still";
    }
}

TEST_F(GlobalMapTest, ASecondClickWithin300MsStartsTheLevelALaterOneOnlySelects) {
    // At 25 ms a step these gaps are 250 and 350 ms, one on each side of the 300 ms limit.
    for (int gapSteps : {10, 14}) {
        SCOPED_TRACE(gapSteps * 25);
        Profile().Reset();
        WinLevels(1, false);
        // WinLevels leaves level 2 current. Stepping back to level 1 lets the first click on totem
        // 2 make a visible change, while level 2 stays the level reached.
        Profile().SetLevel(1, false);
        OpenMap();
        EXPECT_EQ(totems[2]->state, cTotemForWorldMap::kAppearing);
        ClickTotem(2);
        ASSERT_NE(Map(), nullptr);
        EXPECT_EQ(Profile().GetLevel(), 2) << "the first click makes the level current";
        EXPECT_EQ(totems[2]->current, 1);
        EXPECT_EQ(totems[1]->current, 0);
        EXPECT_EQ(totems[2]->state, cTotemForWorldMap::kCurrent) << "refreshed without appearing";
        Steps(gapSteps);
        ClickTotem(2);
        // The quick second click starts the level and replaces the map. The slow one counts as a
        // new first click, so the map stays and the level is not marked as started.
        if (gapSteps == 10) {
            EXPECT_TRUE(OnLevelLoading());
            EXPECT_TRUE(Profile().IsLevelStarted(2));
        } else {
            EXPECT_NE(Map(), nullptr) << "too slow: only selected again";
            EXPECT_FALSE(Profile().IsLevelStarted(2));
        }
    }
}

TEST_F(GlobalMapTest, TheMouseEntersAndLeavesTheGates) {
    OpenMap();
    MoveTo(300, 650);
    EXPECT_TRUE(gates[1]->IsHovered());
    EXPECT_FALSE(gates[1]->repeatTimer.IsStopped()) << "the hover animation repeats";
    // Goes straight from one gate to the next, so a single move has to end the hover of gate 1,
    // stop its timer and begin the hover of gate 2.
    MoveTo(500, 650);
    EXPECT_FALSE(gates[1]->IsHovered());
    EXPECT_TRUE(gates[1]->repeatTimer.IsStopped());
    EXPECT_TRUE(gates[2]->IsHovered());
    MoveTo(900, 100);
    EXPECT_FALSE(gates[2]->IsHovered());
    EXPECT_EQ(Map()->hoveredTotem, nullptr);
}

TEST_F(GlobalMapTest, AClickAboveTheLevelReachedOrOffATotemStartsNothing) {
    OpenMap();
    // A new player has reached level 1, so even a quick double click on the hidden totem 5 must
    // neither select nor start it.
    ClickTotem(5);
    ClickTotem(5);
    EXPECT_NE(Map(), nullptr);
    EXPECT_EQ(Profile().GetLevel(), 1);
    // No time is stepped between these clicks, so the two on totem 1 fall within 300 ms. What
    // keeps the level from starting is the click on empty ground between them.
    ClickTotem(1);
    ClickAt(900, 100); // nothing there: the selection is forgotten
    ClickTotem(1);
    EXPECT_NE(Map(), nullptr);
}

TEST_F(GlobalMapTest, AWonLevelAsksFirstNoStaysOnTheMapYesStartsIt) {
    WinLevels(2, false);
    OpenMap();
    ClickTotem(1);
    ClickTotem(1);
    ASSERT_NE(Map(), nullptr);
    ASSERT_NE(MapPopup(), nullptr) << "the replay question";
    EXPECT_NE(Find("GlobalMapPlay", MapPopup()), nullptr);
    // Lets the question finish fading in. The same wait after a pressed button covers the closing
    // fade, since the dialog reports its button on the 16th step.
    Steps(20);
    // The question keeps the map's input while it is open.
    ClickTotem(3);
    EXPECT_EQ(Profile().GetLevel(), 1);
    Click(Find("DialogNo", MapPopup()));
    Steps(20);
    ASSERT_NE(Map(), nullptr);
    EXPECT_EQ(MapPopup(), nullptr);
    // Level 1 is still current and already won, so Play takes the same path as the double click
    // and asks first.
    Click(Find("Play"));
    ASSERT_NE(MapPopup(), nullptr) << "Play asks the same question";
    Steps(20);
    Click(Find("DialogYes", MapPopup()));
    Steps(20);
    EXPECT_TRUE(OnLevelLoading());
    EXPECT_EQ(Profile().GetLevel(), 1);
}

TEST_F(GlobalMapTest, ACancelButtonInTheQuestionClosesItLikeNo) {
    WinLevels(1, false);
    OpenMap();
    // The level is changed with the map already open, so TryPlayCurrentLevel has to read it from
    // the profile at the time of the call. Level 1 is won, hence the question.
    Profile().SetLevel(1, false);
    Map()->TryPlayCurrentLevel();
    ASSERT_NE(MapPopup(), nullptr);
    // The dialog has no such child to click, so a bare window with that name is sent to the map as
    // the command's sender. It bypasses the dialog and its closing fade, which is why one step is
    // enough.
    UIWnd cancel;
    strCopyN(cancel.name, "DialogCancel", kUINameSize);
    Map()->OnCommand(&cancel);
    Steps(1);
    EXPECT_EQ(MapPopup(), nullptr);
    EXPECT_NE(Map(), nullptr);
}

TEST_F(GlobalMapTest, PlayStartsTheCurrentLevelAndMenuLeavesForTheMainMenu) {
    WinLevels(1, false);
    OpenMap();
    Click(Find("Menu"));
    EXPECT_NE(dynamic_cast<Menu::UIMainMenu *>(Screen()), nullptr);
    OpenMap();
    // Level 2 is current and not yet won, so Play starts it without the replay question.
    Click(Find("Play"));
    EXPECT_TRUE(OnLevelLoading());
    EXPECT_EQ(Profile().GetLevel(), 2);
}

TEST_F(GlobalMapTest, TheHoveredTotemShowsItsLevelInThePanel) {
    // Both files must exist before the list is loaded and the map opened. Level 2 holds 2
    // artefacts and 1 simple one, and none is found, which gives "0/3" in the panel.
    WriteData("data/artefacts/artefacts.ini", "[Africa_1]\ngroup=1\n");
    WriteData("data/maps/2/statistics.ini", "[Artefacts]\nartefacts=2\nartefactsSimple=1\n");
    LoadArtefactList();
    WinLevels(2, false);
    Profile().SetLevelScore(2, 1234);
    // The time is in seconds: 125 is 2 minutes and 5 seconds, shown as "02:05".
    Profile().SetLevelTime(2, 125);
    OpenMap();
    Menu::UIGlobalMapTotemInfo *panel = Map()->totemInfo;
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->IsHidden());
    const sPoint at = TotemPoint(2);
    MoveTo(at.x, at.y);
    EXPECT_FALSE(panel->IsHidden());
    EXPECT_EQ(panel->x, 20) << "kept inside the band";
    // The panel's lower edge lies 50 above the totem's point; at y 300 there is room for that, so
    // y is not moved.
    EXPECT_EQ(panel->y, at.y - panel->ys - 50);
    // Waits out the fade, so the picture compared below shows the panel at full strength.
    Steps(20);
    DrawFrame();
    EXPECT_EQ(Text(Find("TimeNum")), "02:05");
    EXPECT_EQ(Text(Find("ScoresNum")), "1234");
    EXPECT_EQ(Text(Find("ArtefactsNum")), "0/3");
    EXPECT_EQ(Text(Find("LevelName")), "Level 2");
    EXPECT_EQ(Text(Find("MedalNum")), "Silver");
    EXPECT_FALSE(Find("MedalSilver")->IsHidden());
    EXPECT_TRUE(Find("MedalGold")->IsHidden());
    EXPECT_TRUE(MatchesReference("global_map"));
    MoveTo(900, 100);
    // The hover ends at once, but the panel stays visible until its fade is over.
    EXPECT_EQ(Map()->hoveredTotem, nullptr);
    Steps(20);
    EXPECT_TRUE(panel->IsHidden()) << "faded out";
}

// The campaign may hold no artefacts at all: its totems still have their
// panel, and a level not won yet has no medal in it.
TEST_F(GlobalMapTest, ThePanelShowsWithoutArtefactsInTheGame) {
    // Empties the list outright, so the test does not depend on what was loaded before it.
    ReleaseArtefactList();
    ASSERT_EQ(GetArtefactCount(), 0);
    WinLevels(1, true);
    OpenMap();
    // Level 1 is won with gold and level 2 is the next one to win, so the loop sees the panel once
    // with a medal and once without.
    for (int level : {1, 2}) {
        SCOPED_TRACE(level);
        const sPoint at = TotemPoint(level);
        MoveTo(at.x, at.y);
        ASSERT_EQ(Map()->hoveredTotem, totems[level]);
        EXPECT_FALSE(Map()->totemInfo->IsHidden());
        EXPECT_EQ(Text(Find("MedalNum")), level == 1 ? "Gold" : "not won yet");
        EXPECT_EQ(Find("MedalGold")->IsHidden(), level != 1);
        EXPECT_TRUE(Find("MedalSilver")->IsHidden());
        MoveTo(900, 100);
    }
}

// A closed gate under the mouse tells what opens it: the gates of the
// episodes ahead name the level to win, one behind says it is crossed; the
// open gate and the empty map show no note.
TEST_F(GlobalMapTest, AClosedGateSaysWhatOpensIt) {
    // The level named is the last one before the gate's episode: 10 for gate 2, 21 for gate 3, 32
    // for gate 4. Winning 1 level reaches level 2 in episode 1; winning 11 reaches level 12 in
    // episode 2, which puts gate 1 behind the player.
    struct Case {
        int levelsWon, gate;
        const char *note; // null: no note
    };
    const Case cases[] = {
        {1, 1, nullptr},
        {1, 2, "Win level 10 to open this gate"},
        {1, 4, "Win level 32 to open this gate"},
        {11, 1, "You have crossed this gate: its land is behind you"},
        {11, 2, nullptr},
        {11, 3, "Win level 21 to open this gate"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.levelsWon << " won, gate " << c.gate);
        Profile().Reset();
        WinLevels(c.levelsWon, false);
        OpenMap();
        const cGlobalMapGate *gate = gates[c.gate];
        MoveTo(int(gate->x), int(gate->y));
        // hoveredGate is narrower than the gate's own IsHovered: an open gate under the mouse is
        // hovered, yet the map keeps hoveredGate null because there is no note to show.
        if (c.note == nullptr) {
            EXPECT_EQ(Map()->hoveredGate, nullptr);
        } else {
            EXPECT_EQ(Map()->hoveredGate, gate);
            EXPECT_EQ(Text(Map()->GateNote()), c.note);
        }
        MoveTo(900, 100);
        EXPECT_EQ(Map()->hoveredGate, nullptr);
    }
}

TEST_F(GlobalMapTest, ThePanelKeepsInsideItsBand) {
    struct Case {
        int x, y, wantX, wantY;
    };
    // No screen takes this panel, so the test owns it and deletes it through the pointer.
    std::unique_ptr<Menu::UIGlobalMapTotemInfo> panel(Menu::CreateTotemInfo());
    ASSERT_EQ(panel->xs, 240) << "the size of its frame";
    // The band ends at x 1004, so a panel 240 wide can start no further right than 764.
    const int right = 1004 - panel->xs;
    // Near the top the panel moves 130 to the right and is then limited: 400 becomes 530, 700
    // becomes 830 and is cut to 764, and -300 becomes -170 and is raised to 100. A y of 5 is
    // raised to 10, while 15 and 40 stay as they are.
    const Case cases[] = {
        {400, 300, 400, 300},                        // room above the totem
        {-50, 300, 20, 300},                         // the left limit
        {900, 300, right, 300},                      // the right limit
        {400, 5, 530, 10},                           // no room above: to the right of the totem
        {400, 15, 530, 15},     {-300, 40, 100, 40}, // near the top the left limit is 100
        {700, 5, right, 10},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        // The one panel is shown again for each case, so its place must come from the arguments
        // and not from where the last case left it.
        panel->Show(0, 0, 0, 1, 0, c.x, c.y);
        EXPECT_EQ(panel->x, c.wantX);
        EXPECT_EQ(panel->y, c.wantY);
        const UIWnd *caption = panel->FindChild("LevelName");
        ASSERT_NE(caption, nullptr);
        // Child positions are absolute, so each placing of the panel has to shift the children
        // too. The distance of 10 would drift if a move were missed or applied twice.
        EXPECT_EQ(caption->x - panel->x, 10) << "the children move with the panel";
    }
}

TEST_F(GlobalMapTest, AWonLevelReturnsToTheMapWithTheNextTotemOpen) {
    WinLevels(1, false);
    OpenMap();
    ClickTotem(2);
    ClickTotem(2);
    ASSERT_TRUE(OnLevelLoading());
    // The level is played and won.
    AdvanceLevel();
    // Winning records the level, makes the next one current and brings up the map by itself; the
    // test does not call OpenMap again.
    OnLevelWon(2);
    ASSERT_NE(Map(), nullptr);
    EXPECT_TRUE(Profile().IsLevelWon(2));
    EXPECT_EQ(Profile().GetLevel(), 3);
    EXPECT_EQ(totems[2]->state, cTotemForWorldMap::kPassed);
    EXPECT_EQ(totems[3]->state, cTotemForWorldMap::kAppearing);
    EXPECT_EQ(totems[3]->current, 1);
    // The win opens one level: totem 4 stays hidden although its files are present.
    EXPECT_EQ(totems[4]->state, cTotemForWorldMap::kHidden);
}

// The game holds levels 1..3 (a folder with its "map.bin" and "task.ini";
// level 4 lacks either): winning level 3 returns to a map that lights no
// totem after it, and neither the totem nor Play nor the way into a level
// opens level 4; the refusal explains itself and the map's current level
// goes back to the last one held.
TEST_F(GlobalMapTest, ALevelTheGameDoesNotHoldIsNeverLitNorStarted) {
    // Level 4 keeps "map.bin" but loses "task.ini"; levels 5 to 12 lose "map.bin" and keep
    // "task.ini". Either file missing is enough for a level not to be held. Level 13 had neither
    // from the start.
    for (int level = 4; level < kTotems; ++level) {
        std::filesystem::remove("data/maps/" + std::to_string(level) +
                                (level == 4 ? "/task.ini" : "/map.bin"));
    }
    WinLevels(2, false);
    OpenMap();
    ClickTotem(3);
    ClickTotem(3);
    ASSERT_TRUE(OnLevelLoading());
    AdvanceLevel();
    OnLevelWon(3);
    ASSERT_NE(Map(), nullptr);
    EXPECT_EQ(MapPopup(), nullptr);
    // The profile still moves on to level 4 after the win. It is the map that refuses the level,
    // by leaving its totem hidden.
    EXPECT_EQ(Profile().GetLevel(), 4);
    EXPECT_EQ(totems[3]->state, cTotemForWorldMap::kPassed);
    for (int level = 4; level <= kTotems; ++level) {
        EXPECT_EQ(totems[level]->state, cTotemForWorldMap::kHidden) << "totem " << level;
    }
    ClickTotem(4);
    ClickTotem(4);
    EXPECT_NE(Map(), nullptr);
    // Play has no totem to rely on, so it must check the current level itself. It answers with a
    // notice in the map's popup and stays on the map.
    Click(Find("Play"));
    ASSERT_NE(Map(), nullptr);
    ASSERT_NE(MapPopup(), nullptr);
    EXPECT_NE(Find("LevelMissing", MapPopup()), nullptr);
    Steps(20);
    Click(Find("WarningOk", MapPopup()));
    Steps(20);
    EXPECT_EQ(MapPopup(), nullptr);
    ASSERT_NE(Map(), nullptr);

    // The way into the level refuses it as well, whoever asks.
    ShowLevelLoading();
    ASSERT_NE(Map(), nullptr);
    ASSERT_NE(MapPopup(), nullptr);
    EXPECT_NE(Find("LevelMissing", MapPopup()), nullptr);
    EXPECT_EQ(Profile().GetLevel(), 3);
    EXPECT_FALSE(Profile().IsLevelStarted(4));
    EXPECT_NE(ErrorLog().find("level 4 cannot be played"), std::string::npos) << ErrorLog();
}

} // namespace

namespace {

// Kept apart from GlobalMapTest so that its hand-made totems, gates and player are not set up:
// this test reads the real map from the content folder.
class ShippedGlobalMapTest : public menutest::MenuTest {};

TEST_F(ShippedGlobalMapTest, HasATotemPerLevelAGatePerEpisodeAndTheEpisodeObjects) {
    Map::cObjectFactory factory;
    Map::SetObjectFactory(&factory);
    factory.SetMenuMap(true);
    {
        const std::string source = qvtest::SourcePath("content/maps/51/map.ini");
        Map::cObjectManager objects;
        cIniSectionList sections;
        sections.Load(source.c_str());
        gArray<Map::cObject *> created;
        // Every section of the map file is offered to the factory, which adds what it creates to
        // the array. The objects are then given to the manager and sorted by type in one pass.
        for (int i = 0; i < sections.GetCount(); ++i) {
            factory.CreateFromIni(source.c_str(), sections.GetName(i), created, -1, sPoint{0, 0});
        }
        // Indexed by level and episode from 1, so slot 0 is unused. The range ASSERTs below must
        // come before the indexing, since a bad number in the map file would write outside the
        // arrays.
        bool levels[kLastLevel + 1] = {};
        bool episodes[5] = {};
        int totemCount = 0;
        for (int i = 0; i < created.Count(); ++i) {
            objects.AddObject(created[i]);
            if (auto *totem = dynamic_cast<cTotemForWorldMap *>(created[i])) {
                ++totemCount;
                ASSERT_GE(totem->level, 1);
                ASSERT_LE(totem->level, kLastLevel);
                EXPECT_FALSE(levels[totem->level]) << "two totems of level " << totem->level;
                levels[totem->level] = true;
                // The totem has a level of its own that hides the one in cObject. The base field
                // must stay 0, or the rule that hides objects of levels not reached could act on
                // totems as well.
                EXPECT_EQ(totem->cObject::level, 0);
            } else if (auto *gate = dynamic_cast<cGlobalMapGate *>(created[i])) {
                ASSERT_GE(gate->episode, 1);
                ASSERT_LE(gate->episode, 4);
                episodes[gate->episode] = true;
            }
        }
        // With the range and duplicate checks above, a matching count proves that each level has
        // exactly one totem.
        EXPECT_EQ(totemCount, kLastLevel);
        EXPECT_TRUE(episodes[1] && episodes[2] && episodes[3] && episodes[4]);
        for (const char *name : {"Africa", "Egypt", "Vikings", "China"}) {
            EXPECT_NE(objects.FindByName(name), nullptr) << name;
        }
        ASSERT_TRUE(cPlayerList::Instance().AddPlayer(u"Anna"));
        cPlayerList::Instance().SelectPlayerByName(u"Anna");
        // Level 1 needs its two files here, because the map does not light the totem of a level
        // the game does not hold.
        std::filesystem::create_directories("data/maps/1");
        ASSERT_TRUE(qvtest::WriteFile("data/maps/1/map.bin", std::string(16, '\0')));
        ASSERT_TRUE(qvtest::WriteFile("data/maps/1/task.ini", "[Main]\n"));
        Menu::SetGlobalMapObjects(&objects, nullptr);
        ShowGlobalMap();
        // The totems got their states while the map was being shown, so the menu can forget the
        // objects before the states are read.
        Menu::SetGlobalMapObjects(nullptr, nullptr);
        auto *map = dynamic_cast<UIGlobalMap *>(Screen());
        ASSERT_NE(map, nullptr);
        int shown = 0;
        for (int i = 0; i < objects.GetCount(); ++i) {
            auto *totem = dynamic_cast<cTotemForWorldMap *>(objects.GetAt(i));
            if (totem != nullptr && totem->state != cTotemForWorldMap::kHidden) {
                EXPECT_EQ(totem->level, 1);
                ++shown;
            }
        }
        EXPECT_EQ(shown, 1) << "a new player sees the first totem only";
        // The screen goes before its objects.
        ShowMainMenu();
        Steps(1);
    }
    Map::SetObjectFactory(nullptr);
}

} // namespace

// The in-level interface on a headless screen: the root's modal state and
// hit test, the start message, the game cursor, the resource counters
// following the store and its events, and the time bar.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

// The engine widget tests' fixture (headless device, block font "font.png").
#include "tests/engine/ui/ui_fixture.cpp" // NOLINT(bugprone-suspicious-include)

#include "engine/app/app_frame.h"
#include "engine/data/ini_file.h"
#include "engine/gfx/graphics.h"
#include "engine/gfx/sprites.h"
#include "game/core/event_hub.h"
#include "game/core/widgets/core_widgets.h"
#include "game/core/widgets/widget_factory.h"
#include "game/level/level_context.h"
#include "game/level/level_tasks.h"
#include "game/level/resources.h"
#include "game/level/task_panel_items.h"
#include "game/level/worker_operations.h"
#include "game/objects/buildings/building_place.h"
#include "game/ui/interface/build_menu.h"
#include "game/ui/interface/level_interface.h"
#include "game/ui/interface/messages.h"
#include "game/ui/interface/resource_panel.h"
#include "game/ui/interface/task_panel.h"
#include "game/ui/interface/time_panel.h"
#include "game/ui/overlays/game_menu.h"
#include "tests/support/test_support.h"

namespace {

using Interface::UIGameTimeInterface;
using Interface::UIInterface;
using Interface::UIResourceInterface;
using Interface::UIResourceValue;

// The position in this array is the kind number the tests post and count by: 2 is Wood, 4 Grain,
// 12 Diamond, 20 Key, 24 Sword. The array must name each kind, since WriteLayouts builds a
// std::string from every entry and a null one would break it.
const char *const kKinds[kResourceKinds] = {
    "Worker",      "Water",         "Wood",       "Stone", "Grain",   "Cotton",  "CowMilk",
    "Honey",       "MagicCrystals", "Clothes",    "Fur",   "Fish",    "Diamond", "Seed",
    "Meat",        "Bondages",      "Apples",     "Ore",   "Weapons", "Scrolls", "Key",
    "WhitePowder", "RedPowder",     "GreyPowder", "Sword"};

// Writes the smallest layouts the interface can be built from, so it has to run before
// StartInterface. The tests rely on the rectangles: the time panel covers x 0 to 100 and y 0 to
// 12, the resource strip starts at y 100 and the task panel at x 150. It returns void because the
// ASSERT macros can only leave a void function.
void WriteLayouts() {
    std::string main = "[Interface]\nx=0\ny=0\nxs=200\nys=120\n"
                       "[ResourceInterface]\nx=0\ny=100\nxs=200\nys=20\n"
                       "[Fade]\ntype=fade\nx=0\ny=0\nxs=200\nys=120\nstart=0\nfin=128\nperiod=100\n"
                       "[Menu]\ntype=sprite\nx=170\ny=0\nxs=30\nys=12\n"
                       "[TimeInterface]\nx=0\ny=0\nxs=100\nys=12\n"
                       "[TaskInterface]\nx=150\ny=20\nxs=50\nys=60\n";
    std::string resource = "[ResourceInterface]\n"
                           "[ResourcesBox]\ntype=box\nx=100\ny=0\nxs=1\nys=20\norient=0\nstep=20\n"
                           "[Hint]\ntype=hint\nx=0\ny=-10\nxs=40\nys=8\ntimeout=0\nperiod=25\n"
                           "font=font.png\n";
    for (const char *kind : kKinds) {
        resource += std::string("[") + kind +
                    "]\ntype=resourceValue\nx=0\ny=0\nxs=20\nys=10\nfont=font.png\n";
    }
    // Both bars have the same rectangle, so the hidden flags decide which of them is seen; the
    // time bar test checks those flags.
    std::string time = "[TimeInterface]\n"
                       "[ScoresNum]\ntype=text\nx=60\ny=0\nxs=30\nys=10\nfont=font.png\n"
                       "[TimeBarGreen]\ntype=progress\nx=0\ny=0\nxs=50\nys=8\n"
                       "[TimeBarYellow]\ntype=progress\nx=0\ny=0\nxs=50\nys=8\n";
    std::filesystem::create_directories("data/interface");
    ASSERT_TRUE(qvtest::WriteFile("data/interface/main.ini", main));
    ASSERT_TRUE(qvtest::WriteFile("data/interface/resource.ini", resource));
    ASSERT_TRUE(qvtest::WriteFile("data/interface/gameTime.ini", time));
    ASSERT_TRUE(qvtest::WriteFile("data/interface/message.ini",
                                  "[Main]\nx=0\ny=40\nxs=200\nys=20\n"
                                  "[Start]\ntype=text\nx=0\ny=0\nxs=200\nys=20\n"));
}

// The event lives in this stack frame and the tests look at the widgets straight afterwards, so
// they count on SendEvent having delivered it when it returns. Needs the dispatcher that
// StartInterface sets.
void Post(int id, int kind = kResourceNone) {
    sEventData event(id);
    event.resourceKind = kind;
    g_eventDispatcher->SendEvent(&event);
}

// The interface of a level on the test's hub and store, the way the game
// makes it; its root observes the events the tests post.
UIInterface *StartInterface(cEventDispatcher &hub, sResourceStore &store) {
    // The widgets are installed and the hub, the store and the level number are set before
    // anything is created, so that whatever the interface looks up while it is built is already
    // there.
    Interface::InstallLevelInterface();
    g_eventDispatcher = &hub;
    Map::SetPlayerStore(&store);
    Map::SetLevelNumber(1);
    Interface::CreateGameCursorAndInterface();
    UIInterface *root = Interface::GetInterface();
    if (root != nullptr) {
        // The numbers the tests post to the root must be in this list, or this helper does not
        // connect them. As the tests use them: 1 shows the basic counters, 5 follows a revealed
        // task, 10 ends a level's counters, 11 is the first worker, 107 a click, 109 a gained
        // kind, 111 a lacking one and 112 a bonus.
        for (int id : {1, 5, 10, 11, 107, 109, 111, 112, 132}) {
            hub.Subscribe(id, root);
        }
    }
    return root;
}

// The interface is released while the store and the hub are still set; only then are the globals
// cleared, because they point at members of the fixture that are about to be destroyed.
void StopInterface() {
    Interface::ReleaseGameCursorAndInterface();
    Map::SetPlayerStore(nullptr);
    g_eventDispatcher = nullptr;
    ClearRegisteredGameWidgets();
}

// Holds a complete interface over its own hub and store. The base class comes first in SetUp and
// last in TearDown, so that the widgets are created and released while the headless device is up.
// The store and the hub are plain members and therefore outlive the interface, which TearDown has
// already stopped.
class InterfaceTest : public uitest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        WriteLayouts();
        root = StartInterface(hub, store);
        ASSERT_NE(root, nullptr);
    }
    void TearDown() override {
        StopInterface();
        UiTest::TearDown();
    }
    UIResourceInterface *Panel() const { return root->Resources(); }
    // Null both when the kind has no counter and when its widget is of another class, so tests
    // that go on to use the result need a kind that is on the strip.
    UIResourceValue *Counter(int kind) const {
        return dynamic_cast<UIResourceValue *>(Panel()->Counter(kind));
    }
    // Lists the kinds by ascending number, not by their place on the strip, so a comparison with
    // it says which counters are shown but nothing about their order on the screen.
    std::vector<int> VisibleKinds() const {
        std::vector<int> kinds;
        for (int k = 0; k < kResourceKinds; ++k) {
            if (Panel()->Counter(k) != nullptr && !Panel()->Counter(k)->IsHidden()) {
                kinds.push_back(k);
            }
        }
        return kinds;
    }

    cEventDispatcher hub;
    sResourceStore store;
    UIInterface *root = nullptr;
};

TEST_F(InterfaceTest, CountersFollowTheStoreAndGrowWithGainedKinds) {
    ASSERT_NE(Panel(), nullptr);
    ASSERT_NE(Counter(0), nullptr);
    Post(1);
    EXPECT_EQ(VisibleKinds(), (std::vector<int>{0, 1, 2, 3}));
    // The store is changed without any event: the counter has to pick up the new number by itself
    // during the frame.
    store.Count(2) = 17;
    DrawFrame(root);
    EXPECT_EQ(std::u16string(Counter(2)->text.c_str()), u"17");

    // A gained kind gets its counter and a pulse; the key and the powders
    // never join the strip, and kinds outside the table change nothing.
    Post(109, 4);
    EXPECT_EQ(VisibleKinds(), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_TRUE(Counter(4)->IsPulsing());
    // Kinds 20 and 21 are in the table but have no place on the strip; 25 and 26 lie just past its
    // end, -1 just before its start and 1000 far outside. Both the gain and the lack event are
    // tried, as each uses the kind to find a counter.
    for (int kind : {20, 21, 25, 26, -1, 1000}) {
        Post(109, kind);
        Post(111, kind);
    }
    EXPECT_EQ(VisibleKinds(), (std::vector<int>{0, 1, 2, 3, 4}));
    Post(112, 25); // a bonus of "none" is allowed and shows nothing new
    Post(112, 24);
    EXPECT_EQ(VisibleKinds(), (std::vector<int>{0, 1, 2, 3, 4, 24}));

    // The pulse lasts 500 ms.
    for (int i = 0; i < 21; ++i) {
        // 21 steps of 25 ms make 525 ms, one step more than the pulse lasts, so the result does
        // not depend on whether the pulse ends on the 500 ms mark or just after it.
        root->Update(25);
    }
    EXPECT_FALSE(Counter(4)->IsPulsing());

    // A new level starts again from the four basic kinds.
    Post(10);
    // Grain and the sword, gained above, have to be gone again: the visible kinds belong to a
    // level and are not carried over.
    Post(1);
    EXPECT_EQ(VisibleKinds(), (std::vector<int>{0, 1, 2, 3}));
}

TEST_F(InterfaceTest, LackingOrderBlinksThreeTimesAndRestartsWhenRepeated) {
    Post(1);
    // Wood, stone and workers are left alone: the blink belongs to the one counter whose kind the
    // order lacked, here water.
    Post(111, 1);
    ASSERT_TRUE(Counter(1)->IsBlinking());
    for (int i = 0; i < 20; ++i) {
        root->Update(25); // 500 ms: into the second pulse
    }
    EXPECT_TRUE(Counter(1)->IsBlinking());
    Post(111, 1);
    // This is the check that proves the restart. Without it the old blink would also be over after
    // the 950 ms below, and the last expectation would pass just the same.
    EXPECT_EQ(Counter(1)->blink.count, 0);
    // Three pulses of 300 ms with two pauses of 25 ms between them.
    for (int i = 0; i < 38; ++i) {
        // 38 steps of 25 ms are 950 ms, which is 3 x 300 + 2 x 25, so the blink is given exactly
        // its full length counted from the repeated order.
        root->Update(25);
    }
    EXPECT_FALSE(Counter(1)->IsBlinking());
}

TEST_F(InterfaceTest, HintFollowsTheMouseAndGoesWhenThePopupOpens) {
    Post(1);
    UIResourceValue *water = Counter(1);
    // The hint is reached as the counter's first child; the cast and the check after it catch a
    // change in how the counter is put together before the states are compared.
    auto *hint = dynamic_cast<Core::UIHint *>(water->GetChild(0));
    ASSERT_NE(hint, nullptr);
    const sPoint c = water->Centre();
    root->OnMouseMove(0, uiPackPoint(c.x, c.y));
    EXPECT_NE(hint->hintState, Core::UIHint::kHidden);
    root->SetModal(true, true);
    // Either state will do. The test asks that an opening popup sends the hint away, not how far
    // the fade has come at this moment.
    EXPECT_TRUE(hint->hintState == Core::UIHint::kFadingOut ||
                hint->hintState == Core::UIHint::kHidden);
}

TEST_F(InterfaceTest, ModalStateTakesEveryPointAndKeepsTheCursorKind) {
    // The first point lies inside the time panel. The second is below that panel, above the
    // resource strip and left of the task panel, so without a modal state the root reports 0 for
    // it and leaves it to the map.
    const sPoint onTime{10, 5};
    const sPoint onMap{60, 60};
    EXPECT_EQ(root->HitTest(onTime.x, onTime.y), 1);
    EXPECT_EQ(root->HitTest(onMap.x, onMap.y), 0);

    Interface::sGameCursor *cursor = Interface::GetGameCursor();
    ASSERT_NE(cursor, nullptr);
    // Kind 3 stands for a picture set by the map. Opening the window has to put it aside and show
    // kind 0, and closing has to bring back 3 rather than a default.
    cursor->kind = 3;
    root->ShowBuildWindow(true);
    EXPECT_TRUE(root->modal);
    EXPECT_EQ(root->HitTest(onMap.x, onMap.y), 1);
    // While modal, the root also takes the mouse move over the map point, and the cursor must stay
    // at kind 0 through it.
    EXPECT_EQ(root->OnMouseMove(0, uiPackPoint(onMap.x, onMap.y)), 1);
    EXPECT_EQ(cursor->kind, 0);
    root->ShowBuildWindow(false);
    EXPECT_FALSE(root->modal);
    EXPECT_EQ(cursor->kind, 3);

    // "Menu" while a popup is open does nothing; closed, it opens the menu.
    root->SetModal(true, false);
    // The modal flag alone blocks the command here, with no real popup open. The widget found by
    // name is passed as the sender, just as a click on it would do.
    root->OnCommand(root->FindChild("Menu"));
    EXPECT_FALSE(root->gameMenu);
    root->SetModal(false, false);
    root->OnCommand(root->FindChild("Menu"));
    EXPECT_TRUE(root->gameMenu);
    EXPECT_TRUE(root->modal);

    // The statistics keep the map blocked without the modal flag.
    root->OnCommand(root->FindChild("GameMenu"));
    // The game menu was sent as the sender just before, which ends it, so the statistics open over
    // a root that no other window blocks.
    root->ShowStatistics();
    EXPECT_TRUE(root->statistics);
    EXPECT_FALSE(root->modal);
    // The root tells commands apart by the sender's name, so a bare window carrying that name can
    // stand in for the button. It is never added to the widget tree, and may therefore live on the
    // stack.
    UIWnd ok;
    strCopyN(ok.name, "StatisticsOK", kUINameSize);
    root->OnCommand(&ok);
    EXPECT_FALSE(root->statistics);
    EXPECT_TRUE(root->FindChild("Statistics")->IsHidden());
}

// Escape opens the game menu and a second Escape closes it the way
// "Continue" does, unless the menu is asking a question.
TEST_F(InterfaceTest, SecondToggleSlidesAnOpenGameMenuOut) {
    auto *menu = dynamic_cast<Menu::UIGameMenu *>(root->FindChild("GameMenu"));
    ASSERT_NE(menu, nullptr);
    // Runs the interface in steps of 25 ms until the condition holds, for 200 steps or 5 seconds
    // at most. The condition's last value is returned, so a slide that never finishes fails the
    // test instead of hanging it.
    auto stepUntil = [&](auto done) {
        for (int i = 0; i < 200 && !done(); ++i) {
            root->Update(25);
        }
        return done();
    };
    root->ToggleGameMenu();
    EXPECT_TRUE(root->gameMenu);
    // Sliding in, the toggle changes nothing.
    root->ToggleGameMenu();
    // The second toggle came during the slide in and must neither turn the menu round nor start it
    // again. The slide is then run to its end, because only an open menu can be closed by the
    // toggle.
    EXPECT_EQ(menu->menuState, Menu::UIGameMenu::kSlidingIn);
    ASSERT_TRUE(stepUntil([&] { return menu->menuState == Menu::UIGameMenu::kOpen; }));

    // A question of the menu's own (the real ones come from its layout).
    menu->popup.Open(menu, new UIWnd(), Menu::UIGameMenu::kPendingExit);
    ASSERT_TRUE(menu->popup.Active());
    // With a question open the toggle is ignored: the menu stays open, and the answer is left to
    // the question.
    root->ToggleGameMenu();
    EXPECT_EQ(menu->menuState, Menu::UIGameMenu::kOpen);
    menu->popup.Close();
    ASSERT_FALSE(menu->popup.Active());

    root->ToggleGameMenu();
    EXPECT_EQ(menu->menuState, Menu::UIGameMenu::kSlidingOut);
    // The toggle above only starts the slide out, so the root's flag is waited for. Once it has
    // dropped, the modal flag must be off too and the menu hidden, or the map would stay blocked.
    EXPECT_TRUE(stepUntil([&] { return !root->gameMenu; }));
    EXPECT_FALSE(root->modal);
    EXPECT_TRUE(menu->IsHidden());
}

TEST_F(InterfaceTest, StartMessageShownByTheFirstWorkerUntilTheFirstClick) {
    UIWnd *message = root->FindChild("Message");
    ASSERT_NE(message, nullptr);
    EXPECT_TRUE(message->IsHidden());
    // The message is looked at directly after each event with no update between, so showing and
    // hiding must happen in the event handling itself.
    Post(11);
    EXPECT_FALSE(message->IsHidden());
    Post(107);
    EXPECT_TRUE(message->IsHidden());
}

TEST_F(InterfaceTest, CursorStaysOnTheScreenAndYieldsToTheSystemCursor) {
    Interface::sGameCursor *cursor = Interface::GetGameCursor();
    ASSERT_NE(cursor, nullptr);
    EXPECT_FALSE(backend->CursorVisible());
    // The x of 1500 is cut to 1024, while the y of 900 is within its own limit and comes through
    // unchanged.
    cursor->SetPos(1500, 900);
    EXPECT_EQ(cursor->x, 1024);
    EXPECT_EQ(cursor->y, 900);
    cursor->kind = 9; // no such kind: nothing to draw, nothing breaks
    cursor->Update();
    cursor->Draw();
    EXPECT_FALSE(backend->CursorVisible());
    // The switch hands the screen from one cursor to the other: off shows the system's, on hides
    // it again. The state is read after the following Draw in both directions.
    Interface::SetGameCursorSwitch(false);
    cursor->Draw();
    EXPECT_TRUE(backend->CursorVisible());
    Interface::SetGameCursorSwitch(true);
    cursor->Draw();
    EXPECT_FALSE(backend->CursorVisible());
}

TEST_F(InterfaceTest, TimeBarFillsAtStartAndTheScoreCountsTowardTheDiamonds) {
    UIGameTimeInterface *time = root->Time();
    ASSERT_NE(time, nullptr);
    UIWnd *green = time->FindChild("TimeBarGreen");
    UIWnd *yellow = time->FindChild("TimeBarYellow");
    // Starting a level begins a show in which the bar fills from empty. The yellow bar stands for
    // its first 29 % and the green one for the rest, so just one of the two is visible at each of
    // the checks below.
    root->ResetForLevel(1);
    EXPECT_TRUE(time->IsFilling());
    for (int i = 0; i < 20; ++i) {
        time->Update(25); // 500 ms: still in the bonus part of the bar
    }
    EXPECT_TRUE(green->IsHidden());
    EXPECT_FALSE(yellow->IsHidden());
    for (int i = 0; i < 40; ++i) {
        // These 40 steps come on top of the first 20: 60 x 25 ms gives the 1500 ms.
        time->Update(25); // 1500 ms: the green part
    }
    EXPECT_FALSE(green->IsHidden());
    EXPECT_TRUE(yellow->IsHidden());
    Post(107); // the first click ends the show at once
    EXPECT_FALSE(time->IsFilling());

    // Phases: the level time fills the last 71 %, the bonus time the first 29 %.
    time->SetBars(0, 0.5f);
    // Phase 0 with half the time left gives 0.5 x 0.71 + 0.29 = 0.645: the bonus part is still
    // whole and lies below the level time.
    EXPECT_FLOAT_EQ(green->GetValue(), 0.5f * 0.71f + 0.29f);
    time->SetBars(1, 0.5f);
    EXPECT_TRUE(green->IsHidden());
    EXPECT_FLOAT_EQ(yellow->GetValue(), 0.5f * 0.29f);
    // The hidden green bar is given the bonus value as well, here 0.5 x 0.29 = 0.145, and does not
    // keep its 0.645 from the phase before.
    EXPECT_FLOAT_EQ(green->GetValue(), 0.5f * 0.29f);

    // The score steps by a tenth of the gap, halves to even, at least 1.
    struct {
        // Worked through: 14 / 10 = 1.4 gives 1, 15 / 10 = 1.5 goes up to the even 2, 25 / 10 =
        // 2.5 goes down to the even 2, and 1 / 10 = 0.1 would round to 0 but is raised to 1, since
        // otherwise the score would never arrive.
        int gap;
        float step;
    } const cases[] = {{100, 10.0f}, {14, 1.0f}, {15, 2.0f}, {25, 2.0f}, {1, 1.0f}};
    for (const auto &c : cases) {
        // A fresh score for each case makes the count in the store equal to the gap, and a single
        // update then shows exactly one step.
        time->score = sApproachValue{};
        store.Count(12) = c.gap;
        time->Update(25);
        EXPECT_FLOAT_EQ(time->score.value, c.step) << c.gap;
    }
}

// ---- the task panel ----

// Lines of the custom kind (a text and the two dots); pads 60 wide, the small
// pad 40, the head 30; the table's rows as given.
void WriteTaskLayouts(int rows) {
    // The negative stepX puts each further column 59 to the left of the one before, which is the
    // distance the pads and the head move by in the tests below. Both pads start at x 960 with
    // different widths, so a small pad needs a shift to end where a wide one does.
    ASSERT_TRUE(
        qvtest::WriteFile("data/interface/task.ini",
                          "[Task]\nxs=48\nys=10\nfont=font.png\n"
                          "[DotRed]\ntype=sprite\nx=0\ny=2\nxs=6\nys=6\n"
                          "[DotGreen]\ntype=sprite\nx=0\ny=2\nxs=6\nys=6\n"
                          "[CustomTaskDesc]\ntype=colorText\nx=8\ny=0\nxs=40\nys=8\nfont=font.png\n"
                          "r=255\ng=255\nb=255\na=255\n"));
    ASSERT_TRUE(
        qvtest::WriteFile("data/interface/taskInterface.ini",
                          "[TaskInterface]\n[Table]\ntype=table\nx=4\ny=4\nxs=50\nys=50\nrows=" +
                              std::to_string(rows) +
                              "\nstepX=-59\nstepY=12\n"
                              "[Pad]\ntype=sprite\nx=960\ny=20\nxs=60\nys=50\n"
                              "[PadSmall]\ntype=sprite\nx=960\ny=20\nxs=40\nys=50\n"
                              "[PadHead]\ntype=sprite\nx=0\ny=10\nxs=30\nys=10\n"
                              "[TaskCompletedColor]\nr=0\ng=255\nb=0\na=255\n"));
}

// For functions that return a pointer, where ASSERT_TRUE cannot be used because it returns
// nothing. The failure is recorded with the text of the condition and null is returned, so the
// caller has to check the result before using it.
#define ASSERT_TRUE_OR_NULL(c)                                                                     \
    if (!(c)) {                                                                                    \
        ADD_FAILURE() << #c;                                                                       \
        return nullptr;                                                                            \
    }

// Adds a task list to the interface. The list belongs to the fixture, the global level tasks point
// at it and the panel's lines follow its tasks, and this chain of pointers sets the order in which
// everything is taken down.
class TaskPanelTest : public InterfaceTest {
protected:
    void SetUp() override {
        InterfaceTest::SetUp();
        // The tint of completed tasks is kept outside the panel, so without this a colour from an
        // earlier test could reach the next one.
        Task::ResetCompletedTint();
    }
    void TearDown() override {
        // The lines go first, then the global pointer and then the tasks. Resetting the container
        // any earlier would leave lines or the global pointing at freed tasks.
        if (UIWnd *panel = Panel()) {
            static_cast<Interface::UITaskInterface *>(panel)->ClearTasks();
        }
        Task::SetLevelTasks(nullptr);
        container.reset();
        InterfaceTest::TearDown();
    }
    Interface::UITaskInterface *Panel() const { return root->Tasks(); }
    // A fresh panel for `hidden` of `count` tasks (ids 0..count-1).
    Interface::UITaskInterface *Build(int rows, int count, int hidden) {
        // The files have to be written before the ini cache is dropped; a table with another
        // number of rows, cached by an earlier Build, could otherwise be used again.
        WriteTaskLayouts(rows);
        iniUnloadAll();
        container = std::make_unique<Task::cLevelTaskContainer>();
        ASSERT_TRUE_OR_NULL(qvtest::WriteFile("tasks.ini", "[T]\ntype=customTask\n"));
        for (int i = 0; i < count; ++i) {
            Task::cLevelTask *task = Task::CreateLevelTask("tasks.ini", "T");
            if (task == nullptr) {
                return nullptr;
            }
            task->id = i;
            // The hidden tasks are the last ones: Build(4, 6, 2) hides ids 4 and 5, as 6 - 2 = 4.
            task->isHidden = i >= count - hidden;
            container->Add(task);
        }
        Task::SetLevelTasks(container.get());
        // The panel is the one the root owns, not a new object, so the old lines have to be
        // cleared before the layout is loaded and the lines are built again. The level tasks are
        // already set by then, because the lines are made from them.
        Panel()->ClearTasks();
        Panel()->Load(Task::kTaskInterfaceIni, "TaskInterface");
        Panel()->BuildTaskLines();
        return Panel();
    }
    // The length of the result tells how many pads were built and its values tell which are
    // visible, so {true, false} means a second pad that exists but still waits for its column.
    // Both pad sizes count, in the order of the children.
    static std::vector<bool> PadsShown(const UIWnd *panel) {
        std::vector<bool> shown;
        for (int i = 0; i < panel->GetChildCount(); ++i) {
            const UIWnd *c = panel->GetChild(i);
            if (strCmpNoCase(c->name, "Pad") == 0 || strCmpNoCase(c->name, "PadSmall") == 0) {
                shown.push_back(!c->IsHidden());
            }
        }
        return shown;
    }
    // Changing the flag alone is not enough; event 5 makes the panel look at its tasks again. The
    // id must be one that Build created, as the found task is used without a check.
    void Reveal(int id) {
        container->FindTask(id)->isHidden = false;
        Post(5);
    }
    std::unique_ptr<Task::cLevelTaskContainer> container;
};

TEST_F(TaskPanelTest, RevealedTaskOpensASecondPadOnceAndThePanelHugsTheRightEdge) {
    // Four rows and six tasks need two columns: ids 0 to 3 fill the first, and the second holds
    // just the hidden ids 4 and 5. Hidden tasks get their lines right away, hence six lines, but
    // the pad of a column with nothing to show stays hidden.
    Interface::UITaskInterface *panel = Build(4, 6, 2);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->lines.Count(), 6);
    EXPECT_EQ(PadsShown(panel), (std::vector<bool>{true, false}));
    EXPECT_EQ(panel->x + panel->xs, 1024);
    UIWnd *head = panel->FindChild("PadHead");
    ASSERT_NE(head, nullptr);
    const int headX = head->x;
    Reveal(4);
    EXPECT_EQ(PadsShown(panel), (std::vector<bool>{true, true}));
    // The first task revealed in the second column opens its pad and moves the head one column
    // width, 59, to the left.
    EXPECT_EQ(head->x, headX - 59);
    Reveal(5);
    EXPECT_EQ(PadsShown(panel), (std::vector<bool>{true, true}));
    // Id 5 goes into the column that is already open, so the head must not move a second time.
    EXPECT_EQ(head->x, headX - 59);

    // Three tasks with one hidden fit the one pad whatever is revealed.
    panel = Build(4, 3, 1);
    EXPECT_EQ(PadsShown(panel), (std::vector<bool>{true}));
    Reveal(2);
    EXPECT_EQ(PadsShown(panel), (std::vector<bool>{true}));
}

TEST_F(TaskPanelTest, ThreeColumnsStartWithTheSmallPadShiftedRight) {
    // One row and three visible tasks give three columns of one line each.
    Interface::UITaskInterface *panel = Build(1, 3, 0);
    ASSERT_NE(panel, nullptr);
    // The test relies on the order of the children: index 3 is the first pad and index 4 the next
    // one to its left. The name is checked before the positions, so a changed order fails with a
    // clear message.
    UIWnd *small = panel->GetChild(3);
    ASSERT_STREQ(small->name, "PadSmall");
    // The shift of 20 is the difference in width, 60 - 40. The small pad then ends at 980 + 40 =
    // 1020, where a wide pad at 960 would end as well.
    EXPECT_EQ(small->x, 960 + 20);
    // The later pads take the same shift, which keeps the spacing of 59: 960 - 59 + 20 = 921.
    EXPECT_EQ(panel->GetChild(4)->x, 960 - 59 + 20);
    EXPECT_EQ(panel->x + panel->xs, 1024);
    EXPECT_TRUE(panel->FindChild("PadHead")->IsHidden());
}

TEST_F(TaskPanelTest, LinesFollowTheirTasksAndAnUnknownIdHasNoTarget) {
    Interface::UITaskInterface *panel = Build(4, 3, 1);
    ASSERT_NE(panel, nullptr);
    UIWnd *first = *panel->lines.At(0);
    UIWnd *hidden = *panel->lines.At(2);
    root->Update(25);
    EXPECT_TRUE(hidden->IsHidden());
    EXPECT_TRUE(first->FindChild("DotGreen")->IsHidden());
    // Only the task is changed here; the line reads its state in the next update and then swaps
    // the red dot for the green one.
    container->FindTask(0)->SetCompleted(true, sPoint{0, 0});
    root->Update(25);
    EXPECT_FALSE(first->FindChild("DotGreen")->IsHidden());
    EXPECT_TRUE(first->FindChild("DotRed")->IsHidden());

    // The -1 values are marks: after the failed call they show that the outputs were left
    // untouched, so a caller can tell from the return value alone whether to use them.
    sPoint dot{-1, -1}, a{-1, -1}, b{-1, -1};
    EXPECT_FALSE(panel->GetTaskEffectTarget(42, &dot, &a, &b));
    EXPECT_EQ(dot.x, -1);
    EXPECT_EQ(a.x, -1);
    ASSERT_TRUE(panel->GetTaskEffectTarget(0, &dot, &a, &b));
    const UIWnd *green = first->FindChild("DotGreen");
    EXPECT_EQ(dot.x, green->x);
    // The target is the left edge of the green dot at half its height; with the dot 6 high that is
    // 3 below its top.
    EXPECT_EQ(dot.y, green->y + green->ys / 2);
}

TEST_F(TaskPanelTest, ZeroRowsAreLoggedAndTakenAsOne) {
    // With the zero taken as one row, two tasks make two columns, which is why two pads are
    // expected.
    Interface::UITaskInterface *panel = Build(0, 2, 0);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->rows, 1);
    EXPECT_EQ(PadsShown(panel), (std::vector<bool>{true, true}));
    std::string log;
    ASSERT_TRUE(qvtest::ReadFile("gerr.log", &log));
    EXPECT_NE(log.find("\"rows\" is 0"), std::string::npos);
}

// ---- the level-won letters ----

TEST(FlyingLetters, FallBounceRestAndLeave) {
    // The letter's states in the order this test passes through them: 1 falling and bouncing, 2
    // resting and then fading, 3 gone. It starts close above the floor at 374 and already fast, so
    // that the bounce comes soon.
    Interface::sFlyingLetter l;
    l.state = 1;
    l.y = 300.0f;
    l.velocity = 800.0f;
    bool bounced = false;
    // The step limit turns a letter that never comes to rest into a failed state check after the
    // loop instead of an endless test.
    for (int i = 0; i < 400 && l.state == 1; ++i) {
        Interface::UpdateFlyingLetter(l, 25);
        EXPECT_LE(l.y, 374.0f);
        // A negative velocity means upward movement. It is remembered across the steps because the
        // letter is at rest, with velocity 0, by the time it is checked.
        bounced = bounced || l.velocity < 0.0f;
    }
    EXPECT_TRUE(bounced);
    ASSERT_EQ(l.state, 2);
    EXPECT_EQ(l.velocity, 0.0f);
    // Resting 600 ms, then the velocity grows by 98 a step until the alpha
    // (255 - velocity / 30) is used up.
    for (int i = 0; i < 24; ++i) {
        // 24 x 25 ms is the full rest of 600 ms. The last of these steps already adds the first
        // 98, so the velocity is above 0 while the state is still 2.
        Interface::UpdateFlyingLetter(l, 25);
    }
    EXPECT_EQ(l.state, 2);
    EXPECT_GT(l.velocity, 0.0f);
    // With the 98 from the rest, 78 steps make 79 additions. One step earlier 98 x 78 / 30 = 254.8
    // is still below 255; then 98 x 79 / 30 = 258.1 passes it and the letter is gone.
    int steps = 0;
    while (l.state == 2 && steps < 200) {
        Interface::UpdateFlyingLetter(l, 25);
        ++steps;
    }
    EXPECT_EQ(l.state, 3);
    EXPECT_EQ(steps, 78); // 98 x 79 / 30 > 255 first
}

TEST_F(InterfaceTest, WonLettersAreCentredAndEndTogether) {
    // A text of a single letter makes the centring easy to compute. The cache is dropped
    // afterwards so that the new translation is read when the letters are made.
    ASSERT_TRUE(qvtest::WriteFile("data/translation.ini", "[T]\n#INTERFACE_YOUWIN=A\n"));
    iniUnloadAll();
    auto *letters = dynamic_cast<Interface::UIFlyingMessage *>(root->FindChild("LevelUp"));
    ASSERT_NE(letters, nullptr);
    // The letters are measured with a font, so one has to be set before ShowLevelUp: the root's,
    // or the block font if the root has none.
    letters->font = root->font != nullptr ? root->font : grLoadFont("font.png");
    root->ShowLevelUp();
    ASSERT_TRUE(letters->IsRunning());
    EXPECT_FALSE(letters->IsHidden());
    const Interface::sFlyingLetter &a = letters->record->letters[0];
    ASSERT_EQ(letters->record->count, 1);
    // The width counts without 2, and the half is an integer division: a letter 10 wide would
    // start at 511 - 8 / 2 = 507.
    EXPECT_EQ(static_cast<int>(a.x), 511 - (a.width - 2) / 2);
    // Letters start at least 50 above the top edge, so they come into view by falling.
    EXPECT_LE(a.y, -50.0f);
    for (int i = 0; i < 400 && letters->IsRunning(); ++i) {
        root->Update(25);
    }
    EXPECT_FALSE(letters->IsRunning());
    EXPECT_FALSE(letters->IsHidden()); // shown, drawing nothing, until the next level
    // Running and hidden are two separate states: the end of the show leaves the widget visible,
    // and it is the start of the next level that hides it.
    root->ResetForLevel(2);
    EXPECT_TRUE(letters->IsHidden());
}

// ---- the build menu ----

class BuildMenuTest : public uitest::UiTest {
protected:
    // Loads the menu widget on its own, without the level interface. Its parent is a recorder,
    // which lets a test see the commands the menu passes upward.
    void SetUp() override {
        UiTest::SetUp();
        // The vertical box is 90 high with a step of 30, so three rows fit at a time; the
        // scrolling test depends on this.
        std::string ini = "[Main]\nx=0\ny=0\nxs=200\nys=120\n"
                          "[Marker]\ntype=sprite\nx=0\ny=0\nxs=4\nys=4\n"
                          "[ArrowUp]\ntype=sprite\nx=190\ny=0\nxs=10\nys=10\n"
                          "[ArrowDown]\ntype=sprite\nx=190\ny=100\nxs=10\nys=10\n"
                          "[VerticalBox]\ntype=box\nx=0\ny=10\nxs=180\nys=90\norient=1\n"
                          "step=30\n"
                          "[BuildingWnd]\ntype=wndMouse\nx=0\ny=0\nxs=180\nys=30\n"
                          "[DisabledPad]\ntype=sprite\nx=0\ny=0\nxs=180\nys=30\n"
                          "[BuyButton]\ntype=sprite\nx=150\ny=5\nxs=20\nys=20\n"
                          "[Price]\ntype=text\nx=0\ny=0\nxs=20\nys=8\nfont=font.png\n"
                          "[CostBox]\ntype=box\nx=40\ny=20\nxs=100\nys=8\norient=0\n"
                          "step=20\n"
                          "[Disabled1]\ntype=sprite\nx=0\ny=0\nxs=10\nys=10\n"
                          "[Disabled2]\ntype=sprite\nx=10\ny=0\nxs=10\nys=10\n"
                          "[Close]\ntype=sprite\nx=0\ny=110\nxs=10\nys=10\n";
        // Each row needs a picture section called after it, such as "quarryImg" for "quarry", and
        // the names come from the game's own table so that the layout follows it.
        for (int i = 0; i < Interface::kBuildMenuRows; ++i) {
            ini += std::string("[") + Interface::GetBuildMenuRowName(i) +
                   "Img]\ntype=sprite\nx=4\ny=4\nxs=20\nys=20\n";
        }
        // Starts from 1: kind 0, the worker, gets no cost text in this layout.
        for (int k = 1; k < kResourceKinds; ++k) {
            ini += std::string("[") + GetResourceKindName(k, &GetResourceKinds()) +
                   "]\ntype=text\nx=0\ny=0\nxs=20\nys=8\nfont=font.png\n";
        }
        ASSERT_TRUE(qvtest::WriteFile("bb.ini", ini));
        menu.Load("bb.ini", "Main");
        parent.AddChild(&menu);
    }
    void TearDown() override {
        parent.RemoveChild(&menu); // deletes it while the device is up
        UiTest::TearDown();
    }
    // With its defaults this makes an option that can be bought at once, and a test changes only
    // the flags it is about. The price is in wood, index 2 of the cost row; a value of 4 put here
    // is what the rows test reads from the "Wood" text.
    static Map::sBuildingOption Option(const char *id, int wood, bool enabled = true,
                                       bool limit = false, bool affordable = true,
                                       bool preferable = false) {
        Map::sBuildingOption o;
        o.id.FromText(id);
        o.params.cost[5][2] = wood;
        o.enabled = enabled;
        o.limitReached = limit;
        o.affordable = affordable;
        o.isPreferable = preferable;
        return o;
    }
    // Follows the order of the choices and not that of the layout. A choice without a row widget,
    // such as the barn, is skipped, so the result can be shorter than the number of places in
    // view.
    std::vector<std::string> ShownRows() const {
        std::vector<std::string> rows;
        for (int i = 0; i < menu.choices.Count(); ++i) {
            const UIWnd *row = menu.RowOf(i);
            if (row != nullptr && !row->IsHidden()) {
                rows.emplace_back(row->name);
            }
        }
        return rows;
    }
    bool Shown(const char *child) const {
        const UIWnd *w = menu.FindChild(child);
        return w != nullptr && !w->IsHidden();
    }
    // The row has to exist in the layout, as its children are searched without a check; the child
    // may be missing, which counts as not shown.
    bool RowChildShown(const char *row, const char *child) const {
        const UIWnd *w = menu.FindChild(row)->FindChild(child);
        return w != nullptr && !w->IsHidden();
    }
    UIWnd *Named(const char *row, const char *child) const {
        return menu.FindChild(row)->FindChild(child);
    }

    uitest::cRecorder parent;
    // A reference to a heap object, because the parent deletes the menu when it is removed in
    // TearDown. A plain member would be destroyed twice, and the reference must not be used after
    // that removal.
    Interface::UIBuildBuildingWnd &menu = *new Interface::UIBuildBuildingWnd();
};

TEST_F(BuildMenuTest, PlaceOptionsAreSortedAndScrolledThreeAtATime) {
    // Numbered 1..6 in the place's order; the barn takes a place but has no row.
    Map::cBuildingPlace place;
    // The options come unsorted and one of each sort is among them: quarry cannot be paid, sawMill
    // is disabled, fisherman is at its limit and the other three can be bought.
    place.id = 77;
    place.options.PushBack(Option("quarry", 3, true, false, false));
    place.options.PushBack(Option("barn", 1));
    place.options.PushBack(Option("sawMill", 2, false));
    place.options.PushBack(Option("fisherman", 1, true, true));
    place.options.PushBack(Option("grainFarm", 1));
    place.options.PushBack(Option("cowFarm", 1));
    menu.FillFromPlace(place);
    menu.Show();
    EXPECT_EQ(menu.placeId, 77);
    std::vector<std::string> order;
    for (int i = 0; i < menu.choices.Count(); ++i) {
        order.emplace_back(menu.choices.At(i)->id.c_str());
    }
    // Sorted into groups: first what can be bought, then what cannot be paid, then what is at its
    // limit and last what is disabled. Inside a group the place's own order is kept, which is why
    // barn stays before grainFarm and cowFarm.
    EXPECT_EQ(order, (std::vector<std::string>{"barn", "grainFarm", "cowFarm", "quarry",
                                               "fisherman", "sawMill"}));
    EXPECT_FALSE(menu.IsHidden());
    // The first three choices are in view, but barn has no row, so only two rows appear. It still
    // takes up one of the three places.
    EXPECT_EQ(ShownRows(), (std::vector<std::string>{"grainFarm", "cowFarm"}));
    EXPECT_FALSE(Shown("ArrowUp"));
    EXPECT_TRUE(Shown("ArrowDown"));

    // With six choices and three in view the first row can be 0 to 3. The presses go 1, 2, 3, stay
    // at 3 and then go back to 2, and an arrow is visible only while there is more in its
    // direction.
    const struct {
        const char *command;
        std::vector<std::string> rows;
        bool up, down;
    } steps[] = {
        {"ArrowDown", {"grainFarm", "cowFarm", "quarry"}, true, true},
        {"ArrowDown", {"cowFarm", "quarry", "fisherman"}, true, true},
        {"ArrowDown", {"quarry", "fisherman", "sawMill"}, true, false},
        {"ArrowDown", {"quarry", "fisherman", "sawMill"}, true, false},
        {"ArrowUp", {"cowFarm", "quarry", "fisherman"}, true, true},
    };
    for (const auto &step : steps) {
        // The fourth "ArrowDown" is sent although that arrow is already hidden, so the end of the
        // list has to be kept by the command itself and not just by hiding the arrow.
        menu.OnCommand(menu.FindChild(step.command));
        EXPECT_EQ(ShownRows(), step.rows) << step.command << " " << menu.firstRow;
        EXPECT_EQ(Shown("ArrowUp"), step.up) << menu.firstRow;
        EXPECT_EQ(Shown("ArrowDown"), step.down) << menu.firstRow;
    }
}

TEST_F(BuildMenuTest, RowsShowWhatTheStoreCannotPayAndWhatIsNotAllowed) {
    // The choices are put in directly, past FillFromPlace, so they keep this order, and all three
    // are in view together.
    menu.choices.PushBack(Option("quarry", 4, true, false, false)); // unaffordable
    menu.choices.PushBack(Option("sawMill", 2, false));             // disabled
    menu.choices.PushBack(Option("cowFarm", 1, true, true));        // at its limit
    menu.Show();
    // Unaffordable: inert button, grey picture, cover; cost and price shown.
    EXPECT_EQ(Named("quarry", "BuyButton")->state, kUIStateIgnore);
    EXPECT_EQ(Named("quarry", "quarryImg")->color.argb, 0xFF969696u);
    EXPECT_TRUE(RowChildShown("quarry", "DisabledPad"));
    EXPECT_TRUE(RowChildShown("quarry", "Wood"));
    EXPECT_EQ(std::u16string(Named("quarry", "Wood")->text.c_str()), u"4");
    EXPECT_TRUE(RowChildShown("quarry", "Price"));
    // The option costs wood alone, and a kind that costs nothing gets no number in the row.
    EXPECT_FALSE(RowChildShown("quarry", "Stone"));
    // Disabled: the first sign and no cost; at the limit: the second sign.
    EXPECT_TRUE(RowChildShown("sawMill", "Disabled1"));
    EXPECT_FALSE(RowChildShown("sawMill", "Wood"));
    EXPECT_FALSE(RowChildShown("sawMill", "Price"));
    EXPECT_TRUE(RowChildShown("cowFarm", "Disabled2"));
    // The two signs exclude each other, so a player can tell a building that is not allowed from
    // one that has been built often enough.
    EXPECT_FALSE(RowChildShown("cowFarm", "Disabled1"));
    EXPECT_FALSE(RowChildShown("cowFarm", "Wood"));
    // Nothing buyable: no marker.
    EXPECT_FALSE(Shown("Marker"));
}

TEST_F(BuildMenuTest, MarkerFindsThePreferableOptionAndBuyRecordsThePressedRow) {
    // Three ordinary options fill the whole view, which pushes the preferable one to fourth place.
    for (const char *id : {"grainFarm", "cowFarm", "quarry"}) {
        menu.choices.PushBack(Option(id, 1));
    }
    menu.choices.PushBack(Option("weavery", 1, true, false, true, true)); // out of view
    menu.Show();
    const UIWnd *img = Named("weavery", "weaveryImg");
    EXPECT_TRUE(Shown("Marker"));
    // The marker sits on the picture of the preferable option, so the search for it has to go
    // beyond the first three choices.
    EXPECT_EQ(menu.FindChild("Marker")->x, img->x);
    EXPECT_EQ(menu.FindChild("Marker")->y, img->y);

    // All rows have a button of the same name, so the name cannot tell which building was meant;
    // it has to come from the row the pressed button belongs to.
    menu.OnCommand(Named("cowFarm", "BuyButton"));
    EXPECT_STREQ(menu.chosen.c_str(), "cowFarm");
    EXPECT_TRUE(menu.IsHidden());
    // Buying also empties the choices and hides the rows, so nothing is left over when the menu is
    // filled for another place. The chosen id survives that, because it is what the parent needs
    // after the command reaches it.
    EXPECT_EQ(menu.choices.Count(), 0);
    EXPECT_TRUE(menu.FindChild("cowFarm")->IsHidden());
    EXPECT_EQ(parent.commands, (std::vector<std::string>{"BuyButton"}));
}

// ---- the whole interface from the game's own layouts ----

// The layouts of content/data/interface on a 1024 x 768 screen, the block font
// standing in for the baked fonts and a framed picture of its own colour for
// every picture they name; the engine fixture's comparison of frames with
// the reference images in tests/game/ui/interface/ref (QV_UPDATE_REFERENCES=1
// rewrites them).
class ScreenTest : public uitest::UiTest {
protected:
    static constexpr int kW = 1024;
    static constexpr int kH = 768;

    // Takes the place of the base SetUp instead of adding to it, because the game's layouts need
    // the larger screen. TearDown still ends in the base one, so the backend, the window and the
    // graphics have to be set up here in full.
    void SetUp() override {
        sHeadlessConfig config;
        config.screenWidth = kW;
        config.screenHeight = kH;
        auto b = std::make_unique<CHeadlessBackend>(config);
        // The plain pointer is taken before the backend is moved away; after the move the platform
        // layer owns the object and the fixture only looks at it.
        backend = b.get();
        platSetBackend(std::move(b));
        sPlatWindowDesc desc;
        desc.title = u"interface";
        desc.clientWidth = kW;
        desc.clientHeight = kH;
        desc.wndProc = platDefWindowProc;
        ASSERT_NE(platCreateWindow(desc), nullptr);
        ASSERT_EQ(grInit(kW, kH, 32, 0, 0, nullptr), kGrInitOk);
        uitest::WriteFont();
        CopyContent();
        root = StartInterface(hub, store);
        ASSERT_NE(root, nullptr);
    }
    void TearDown() override {
        // TearDown also runs when SetUp has failed halfway, hence the checks for null. The lines
        // have to go before the container that holds their tasks.
        if (root != nullptr && root->Tasks() != nullptr) {
            root->Tasks()->ClearTasks();
        }
        StopInterface();
        Task::SetLevelTasks(nullptr);
        container.reset();
        UiTest::TearDown();
    }
    void CopyContent() {
        std::filesystem::create_directories("data/interface");
        std::filesystem::create_directories("data/fonts");
        std::set<std::string> pictures;
        // Finds the picture named for any of the four button states, up to the end of its line:
        // "ignore=data/interface/frame_corner.png" yields the path after the equals sign. The set
        // keeps one entry for a picture that is named several times.
        const std::regex picture("(?:normal|ignore|active|press)=([^\\r\\n]+\\.png)");
        // The interface's own layouts only: the panels of the runes, the
        // artefacts and the quests stay empty, so that these pictures change
        // with this interface alone.
        for (const char *file : {"main.ini", "resource.ini", "gameTime.ini", "taskInterface.ini",
                                 "message.ini", "buildBuilding.ini"}) {
            std::string text;
            ASSERT_TRUE(qvtest::ReadFile(
                qvtest::SourcePath(std::string("content/data/interface/") + file), &text));
            for (std::sregex_iterator m(text.begin(), text.end(), picture), end; m != end; ++m) {
                pictures.insert((*m)[1]);
            }
            ASSERT_TRUE(qvtest::WriteFile(std::string("data/interface/") + file, text));
        }
        // The dots of the task lines' own layout below.
        pictures.insert("data/interface/frame_corner.png");
        pictures.insert("data/interface/frame_center.png");
        for (const std::string &name : pictures) {
            std::filesystem::create_directories(std::filesystem::path(name).parent_path());
            // An FNV-1a hash over the letters of the name gives the same colour in each run and on
            // each platform, which std::hash does not promise; the reference images depend on
            // that. The unsigned product wraps around by design.
            uint32_t hue = 2166136261u; // a colour of the picture's own name
            for (char c : name) {
                hue = (hue ^ static_cast<uint8_t>(c)) * 16777619u;
            }
            // The mask and the added 0x40 keep each channel between 0x40 and 0x7F, so the fill is
            // neither black nor close to the white frame, and the edges of a picture stay visible
            // in the comparison.
            uitest::WriteSprite(
                name, 24, 24, uitest::Framed(24, 24, 0xFF404040u | (hue & 0x7F7F7Fu), 0xFFFFFFFFu));
        }
        std::filesystem::copy_file(qvtest::SourcePath("content/data/translation.ini"),
                                   "data/translation.ini",
                                   std::filesystem::copy_options::overwrite_existing);
        // The picture and the .fh file of the block font are copied together under each of the
        // names the layouts use.
        for (const char *fontName : {"main18", "small14", "title32"}) {
            const std::string base = std::string("data/fonts/") + fontName;
            std::filesystem::copy_file("font.png", base + ".png",
                                       std::filesystem::copy_options::overwrite_existing);
            std::filesystem::copy_file("font.fh", base + ".fh",
                                       std::filesystem::copy_options::overwrite_existing);
        }
        // The task lines' own layout: a dot and the task's text.
        ASSERT_TRUE(qvtest::WriteFile("data/interface/task.ini",
                                      "[Task]\nxs=200\nys=30\nfont=data/fonts/small14.png\n"
                                      "[DotRed]\ntype=sprite\nx=0\ny=8\nxs=12\nys=12\n"
                                      "ignore=data/interface/frame_corner.png\n"
                                      "[DotGreen]\ntype=sprite\nx=0\ny=8\nxs=12\nys=12\n"
                                      "ignore=data/interface/frame_center.png\n"
                                      "[CustomTaskDesc]\ntype=colorText\nx=20\ny=8\nxs=170\nys=16\n"
                                      "font=data/fonts/small14.png\nr=255\ng=255\nb=255\na=255\n"));
        ASSERT_TRUE(qvtest::WriteFile("tasks.ini", "[T]\ntype=customTask\nobjectsName=#UNK\n"));
        // Dropped last, so that whatever is loaded from now on comes from the files just written.
        iniUnloadAll();
    }
    // Brings the interface to the start of a level. The tasks and the counts are set first, so the
    // counters and the lines have something to show once the events arrive; event 11 comes last
    // and puts up the start message.
    void StartLevel() {
        container = std::make_unique<Task::cLevelTaskContainer>();
        for (int i = 0; i < 3; ++i) {
            Task::cLevelTask *task = Task::CreateLevelTask("tasks.ini", "T");
            ASSERT_NE(task, nullptr);
            task->id = i;
            container->Add(task);
        }
        Task::SetLevelTasks(container.get());
        store.Count(0) = 3;
        store.Count(2) = 12;
        store.Count(3) = 5;
        Post(1);
        root->ResetForLevel(1);
        Post(11);
    }
    // The plain opaque background stands in for the map, so each pixel of the frame is defined and
    // what the interface leaves open shows as one colour.
    void Frame() {
        grBeginScene();
        grFillRect(0, 0, kW, kH, 0xFF2E5A2Eu);
        root->Draw();
        grEndScene(nullptr, nullptr);
    }
    // The engine fixture's comparison, pointed at this folder's references.
    ::testing::AssertionResult MatchesScreenReference(const char *name) const {
        return MatchesReference((std::string("../../../game/ui/interface/ref/") + name).c_str());
    }

    cEventDispatcher hub;
    sResourceStore store;
    std::unique_ptr<Task::cLevelTaskContainer> container;
    UIInterface *root = nullptr;
};

TEST_F(ScreenTest, WholeInterfaceAtTheStartInTheMiddleAndAtTheWin) {
    StartLevel();
    for (int i = 0; i < 30; ++i) {
        root->Update(25); // into the fill show, the start text blinking
    }
    Frame();
    EXPECT_TRUE(MatchesScreenReference("interface_start"));

    // The first click; grain gained, a task done, a lacking order blinks.
    Post(107);
    // Grain goes from nothing to 7 with its event below, while the 40 diamonds are announced by no
    // event: the score finds them in the store.
    store.Count(4) = 7;
    store.Count(12) = 40;
    Post(109, 4);
    Post(111, 2);
    container->FindTask(0)->SetCompleted(true, sPoint{0, 0});
    // Only 200 ms, so that the picture catches things in motion: the blink is inside its first 300
    // ms pulse, and the score has not reached 40, as its steps here are at most 4 each.
    for (int i = 0; i < 8; ++i) {
        root->Update(25);
    }
    EXPECT_TRUE(root->FindChild("Message")->IsHidden());
    Frame();
    EXPECT_TRUE(MatchesScreenReference("interface_mid"));

    // Won: the letters on their way down.
    for (int i = 1; i < 3; ++i) {
        container->FindTask(i)->SetCompleted(true, sPoint{0, 0});
    }
    root->ShowLevelUp();
    // The start heights come from a generator shared with other tests: fixed
    // here so that the picture does not depend on the test order.
    auto *letters = dynamic_cast<Interface::UIFlyingMessage *>(root->FindChild("LevelUp"));
    ASSERT_TRUE(letters != nullptr && letters->IsRunning());
    for (int i = 0; i < letters->record->count; ++i) {
        // Five heights in turn, from -50 down in steps of 15 to -110, all above the screen. They
        // have to be set before the updates below, which let the letters fall for 1000 ms.
        letters->record->letters[i].y = -50.0f - static_cast<float>(i % 5) * 15.0f;
    }
    for (int i = 0; i < 40; ++i) {
        root->Update(25);
    }
    Frame();
    EXPECT_TRUE(MatchesScreenReference("interface_won"));
}

} // namespace

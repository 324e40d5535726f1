/*
 * Checks the lines that show level tasks, from choosing a line class for a task to its texts,
 * dots, tint and hiding. A task is read from a small ini text, a line is made for it from one of
 * two layouts, and then the task is changed by events, by the store or directly. A line shows such
 * a change only after Refresh, so the tests refresh before looking at its children. The store is
 * shared through a global pointer that is set and cleared around each test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/data/ini_file.h"
#include "engine/ui/ui_wnd.h"
#include "game/core/event_hub.h"
#include "game/core/name_hash.h"
#include "game/core/widgets/core_widgets.h"
#include "game/level/level_context.h"
#include "game/level/level_tasks.h"
#include "game/level/resources.h"
#include "game/level/task_kinds.h"
#include "game/level/task_panel_items.h"
#include "tests/engine/ui/ui_fixture.h"
#include "tests/game/level/fog_draw_fixture.h"

namespace {

// A text child at x with a colour, or a 6 x 6 picture.
std::string Text(const char *section, int x, const char *text = "") {
    return std::string("[") + section + "]\ntype=colorText\nx=" + std::to_string(x) +
           "\ny=0\nxs=60\nys=8\nfont=font.png\nxalign=-1\nyalign=-1\nr=255\ng=255\nb=255\na=255\n" +
           "name=" + text + "\n";
}
std::string Picture(const char *section, const char *sprite = "ic.png") {
    return std::string("[") + section + "]\ntype=sprite\nx=8\ny=1\nnormal=" + sprite +
           "\nignore=" + sprite + "\n";
}

// One layout holds the children of all the line classes. Pictures sit at x 8, descriptions at 16
// and amounts at 70, so a line that picks the wrong child shows up in the reference picture.
std::string PanelLayout(int showOneLeft) {
    std::string s = "[Task]\nxs=100\nys=14\nfont=font.png\n";
    s += Picture("DotRed", "rd.png") + Picture("DotGreen", "gd.png");
    // Moves the two dots to the left edge. The search depends on the exact text that Picture
    // writes; if that changes, find fails and replace throws.
    s.replace(s.find("x=8\ny=1\nnormal=rd"), 3, "x=0");
    s.replace(s.find("x=8\ny=1\nnormal=gd"), 3, "x=0");
    s += Text("Parts", 80);
    for (const char *p :
         {"CollectResource", "RepairObject", "Build", "Pick", "RemoveObstacle", "Burn",
          "RestorateObject", "offering", "Save", "Grow", "PutOutFire", "Uncharm", "FindArtefact"}) {
        s += Picture(p);
    }
    // These titles carry a fixed text of their own, while the names and amounts below start empty
    // and are filled by the line.
    for (const char *t : {"BuildBaloon", "LoadShip", "WarmPersons1", "BuildShip"}) {
        s += Text(t, 16, "A");
    }
    s += Text("CustomTaskDesc", 16);
    for (const char *n : {"Wood", "RepairObjectName", "RepairObjectNames", "BuildName", "PickName",
                          "PickNames", "RemoveObstacleName", "RemoveObstacleNames", "Fire",
                          "RestorateObjectName", "OfferObjective", "Rabbits", "GrowObjectName",
                          "GrowObjectNames", "PutOutFireNames", "UncharmWorkers", "WarmPersons2"}) {
        s += Text(n, 16);
    }
    for (const char *a : {"ResourceValue", "RepairObjectAmount", "BuildAmount", "PickAmount",
                          "RemoveObstacleAmount", "BurnValue", "SaveValue", "GrowObjectAmount",
                          "PutOutFireAmount", "UncharmValue", "WarmPersonsValue"}) {
        s += Text(a, 70);
    }
    // The key follows the last section written, so it belongs to WarmPersonsValue. A name added
    // after that one in the list above would move the key to another section.
    s += "isShowOneLeftAmount=" + std::to_string(showOneLeft) + "\n";
    return s;
}

class TaskPanelTest : public uitest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        uitest::WriteSprite("rd.png", 6, 6, uitest::Framed(6, 6, 0xFFE02020u, 0xFF800000u));
        uitest::WriteSprite("gd.png", 6, 6, uitest::Framed(6, 6, 0xFF20E020u, 0xFF008000u));
        uitest::WriteSprite("ic.png", 6, 6, uitest::Framed(6, 6, 0xFF4080E0u, 0xFFFFFFFFu));
        // The two layouts differ only in isShowOneLeftAmount: 0 for the panel, 1 for the loading
        // screen.
        leveltest::WriteIniMakingFolders("data/interface/task.ini", PanelLayout(0));
        leveltest::WriteIniMakingFolders("data/menu/loadingTasks.ini", PanelLayout(1));
        // 120, 200, 120 with alpha 255 is 0xFF78C878, the colour expected on the Parts text of a
        // completed task.
        leveltest::WriteIniMakingFolders("data/interface/taskInterface.ini",
                                         "[TaskCompletedColor]\nr=120\ng=200\nb=120\na=255\n");
        leveltest::WriteIniMakingFolders("data/translation.ini",
                                         "[T]\nTREES=trees\nTREES_CASE=tree\nSTONES=big stones\n"
                                         "SHIP=a ship\n");
        Task::ResetCompletedTint();
        InitResourceStore(store);
        Map::SetPlayerStore(&store);
    }
    // Lines go before the tasks they were made for, and both go while the base fixture still
    // stands. The global store pointer is cleared because the store is a member of this fixture.
    void TearDown() override {
        lines.clear();
        Map::SetPlayerStore(nullptr);
        tasks.clear();
        UiTest::TearDown();
    }
    // The fixture owns the task. The returned pointer stays valid when the vector grows, since
    // only the owning pointers move. The file is rewritten by each call, with a section named
    // after the number of tasks so far.
    Task::cLevelTask *MakeTask(const std::string &type, const std::string &keys) {
        const std::string section = "T" + std::to_string(tasks.size());
        leveltest::WriteIni("task.ini", "[" + section + "]\ntype=" + type + "\n" + keys);
        tasks.emplace_back(Task::CreateLevelTask("task.ini", section.c_str()));
        return tasks.back().get();
    }
    // The loading flag chooses the layout. A task without a line gives null here, so callers that
    // are not sure of the kind check the result.
    Task::UILevelTask *Line(Task::cLevelTask *task, bool loading = false) {
        lines.emplace_back(Task::CreateLevelTaskWnd(task, loading));
        return lines.back().get();
    }
    static std::string TextOf(const UIWnd *line, const char *child) {
        const UIWnd *c = line->FindChild(child);
        if (c == nullptr) {
            return "<none>";
        }
        std::string out;
        for (const char16_t *p = c->text.c_str(); p != nullptr && *p != 0; ++p) {
            out.push_back(char(*p));
        }
        return c->IsHidden() ? "<hidden>" + out : out;
    }
    // Hands the event straight to the task without the hub, so only this task counts it.
    void Count(Task::cLevelTask *task, int id, const char *type) {
        sEventData e(id);
        e.typeHash = int32_t(HashString(type));
        task->OnEvent(&e);
    }
    sResourceStore store;
    std::vector<std::unique_ptr<Task::cLevelTask>> tasks;
    std::vector<std::unique_ptr<Task::UILevelTask>> lines;
};

// Each row names a task type, its keys and a check of the line's class. All 16 lines are then
// drawn into one frame and compared with a reference picture, so changing the order of the rows
// changes the picture.
TEST_F(TaskPanelTest, OneLineOfEveryClass) {
    struct {
        const char *type;
        const char *keys;
        bool (*is)(Task::UILevelTask *);
    } rows[] = {
#define QV_IS(T) [](Task::UILevelTask *l) { return dynamic_cast<Task::T *>(l) != nullptr; }
        {"collectResource", "resource=Wood\nresourceValue=20\n", QV_IS(UICollectResource)},
        {"repair", "objectsMax=3\nobjectsName=TREES\nobjectType=tree\n", QV_IS(UIRepairObject)},
        {"build", "building=sawMill\nobjectsMax=2\n", QV_IS(UIBuildBuilding)},
        {"pick", "objectsMax=4\nobjectsName=STONES\nisRemove=1\n", QV_IS(UIRemoveObstacle)},
        {"fire", "objectsMax=5\n", QV_IS(UIBurnFire)},
        {"baloon", "", QV_IS(UITitleTask)},
        {"customTask", "objectsName=TREES\n", QV_IS(UICustomTask)},
        {"warmPersons", "objectsMax=6\nparts=6\n", QV_IS(UIWarmPersons)},
        {"ship", "objectsName=SHIP\n", QV_IS(UIBuildShip)},
        {"restorate", "objectsName=TREES\n", QV_IS(UIRestorateObject)},
        {"offering", "objectsName=TREES\n", QV_IS(UIOffering)},
        {"saveCreatures", "objectsMax=7\n", QV_IS(UISaveCreatures)},
        {"growPlant", "objectsMax=8\nobjectsName=TREES\n", QV_IS(UICounterTask)},
        {"putOutFire", "objectsMax=2\nobjectsName=TREES\n", QV_IS(UIPutOutFire)},
        {"uncharmWorkers", "objectsMax=9\n", QV_IS(UIUncharmWorkers)},
        {"findArtefact", "objectTag=Amulet\n", QV_IS(UIFindArtefact)},
#undef QV_IS
    };
    UIWnd panel;
    int i = 0;
    for (const auto &r : rows) {
        Task::cLevelTask *task = MakeTask(r.type, r.keys);
        Task::UILevelTask *line = Line(task);
        ASSERT_NE(line, nullptr) << r.type;
        EXPECT_TRUE(r.is(line)) << r.type;
        EXPECT_STREQ(line->name, r.type);
        EXPECT_EQ(line->taskId, task->id);
        // Every third task, starting with the first, is completed, so the picture shows both the
        // finished and the open look.
        if (i % 3 == 0) {
            task->SetCompleted(true, sPoint{0, 0});
        }
        line->Refresh(task);
        line->Move((i / 8) * 100, (i % 8) * 14 + 4);
        // The line passes from the fixture to the panel, leaving an empty entry in the list, so
        // TearDown does not delete it a second time.
        panel.AddChild(lines.back().release());
        ++i;
    }
    DrawFrame(&panel);
    EXPECT_TRUE(
        leveltest::MatchesLevelReference(backend->LastFrame(), kWidth, kHeight, "task_panel.png"));
    // Removing a child shortens the list, so the first one is taken until none is left.
    while (panel.GetChildCount() > 0) {
        panel.RemoveChild(panel.GetChild(0));
    }
    // A kind without a line, and no task at all.
    EXPECT_EQ(Task::CreateLevelTaskWnd(MakeTask("sledge", ""), false), nullptr);
    EXPECT_EQ(Task::CreateLevelTaskWnd(nullptr, false), nullptr);
}

TEST_F(TaskPanelTest, RemainingAmountsCountDownAndHide) {
    Task::cLevelTask *many =
        MakeTask("repair", "objectsMax=3\nobjectsName=TREES\nobjectType=tree\n");
    Task::UILevelTask *line = Line(many);
    // With more than one object to do, the plural child is filled from TREES and an amount is
    // shown; the singular child is not there at all.
    EXPECT_EQ(TextOf(line, "RepairObjectNames"), "trees");
    EXPECT_EQ(TextOf(line, "RepairObjectAmount"), "3");
    EXPECT_EQ(TextOf(line, "RepairObjectName"), "<none>");
    Count(many, 16, "tree");
    line->Refresh(many);
    EXPECT_EQ(TextOf(line, "RepairObjectAmount"), "2");
    Count(many, 16, "tree");
    Count(many, 16, "tree");
    line->Refresh(many);
    // The third event completes the task. The amount is hidden rather than rewritten, so it still
    // holds the 2 of the last refresh.
    EXPECT_EQ(TextOf(line, "RepairObjectAmount"), "<hidden>2");

    Task::cLevelTask *one = MakeTask("repair", "objectsMax=1\nobjectsName=TREES\nobjectTag=hut\n");
    Task::UILevelTask *single = Line(one);
    // A single object takes its name from TREES_CASE, "tree", and has no amount child.
    EXPECT_EQ(TextOf(single, "RepairObjectName"), "tree");
    EXPECT_EQ(TextOf(single, "RepairObjectAmount"), "<none>");

    // Warm persons: one left shown (loading layout) or hidden (panel).
    Task::cLevelTask *warm = MakeTask("warmPersons", "objectsMax=1\n");
    Task::UILevelTask *shown = Line(warm, true);
    Task::UILevelTask *hidden = Line(warm, false);
    // Both lines belong to the same completed task, so the difference comes from the layouts
    // alone.
    warm->SetCompleted(true, sPoint{0, 0});
    shown->Refresh(warm);
    hidden->Refresh(warm);
    EXPECT_EQ(TextOf(shown, "WarmPersonsValue"), "1");
    // Only the prefix is compared; the text left in the hidden child does not matter.
    EXPECT_TRUE(TextOf(hidden, "WarmPersonsValue").rfind("<hidden>", 0) == 0);
}

TEST_F(TaskPanelTest, CollectLineFollowsTheStoreAndTintsWhenDone) {
    const int wood = FindResourceKind(&GetResourceKinds(), "Wood");
    Task::cLevelTask *task =
        MakeTask("collectResource", "resource=Wood\nresourceValue=10\nparts=2\n");
    Task::SubscribeLevelTask(task);
    Task::UILevelTask *line = Line(task);
    EXPECT_EQ(TextOf(line, "ResourceValue"), "10");
    // No event is sent here: the remaining 10 - 4 = 6 comes from the store at Refresh.
    store.Count(wood) = 4;
    line->Refresh(task);
    EXPECT_EQ(TextOf(line, "ResourceValue"), "6");
    EXPECT_EQ(TextOf(line, "Parts"), "0/2");
    store.Count(wood) = 10;
    sEventData changed(108);
    // Completion changes in the task, not in the line, so the task has to get event 108 before the
    // line is refreshed. Then the amount is emptied, the parts go to 1/2 and the green dot
    // replaces the red one.
    task->OnEvent(&changed);
    line->Refresh(task);
    EXPECT_EQ(TextOf(line, "ResourceValue"), "");
    EXPECT_EQ(TextOf(line, "Parts"), "1/2");
    EXPECT_TRUE(line->FindChild("DotRed")->IsHidden());
    EXPECT_FALSE(line->FindChild("DotGreen")->IsHidden());
    EXPECT_EQ(line->FindChild("Parts")->color.argb, 0xFF78C878u);
    // Completion can be undone: with 9 of 10 in store the line asks for 1 again, and the red dot
    // and the white text return.
    store.Count(wood) = 9;
    task->OnEvent(&changed);
    line->Refresh(task);
    EXPECT_EQ(TextOf(line, "ResourceValue"), "1");
    EXPECT_FALSE(line->FindChild("DotRed")->IsHidden());
    EXPECT_EQ(line->FindChild("Parts")->color.argb, 0xFFFFFFFFu);
    sPoint first{-1, -1};
    sPoint second{-1, -1};
    line->GetEffectAnchors(&first, &second);
    EXPECT_EQ(first, (sPoint{line->FindChild("CollectResource")->x,
                             line->FindChild("CollectResource")->y}));
    // With the line at the origin, 80 is the x of the Parts text and 14 the height of the line.
    EXPECT_EQ(second, (sPoint{80, 14}));
}

TEST_F(TaskPanelTest, HiddenTaskLineAndLongObstacleNames) {
    Task::cLevelTask *hiddenTask = MakeTask("fire", "isHidden=1\n");
    Task::UILevelTask *line = Line(hiddenTask);
    EXPECT_TRUE(line->IsHidden());
    // Appear changes the task only; the line becomes visible at the next Refresh.
    hiddenTask->Appear();
    line->Refresh(hiddenTask);
    EXPECT_FALSE(line->IsHidden());

    Task::cLevelTask *stones = MakeTask("pick", "objectsMax=4\nobjectsName=STONES\nisRemove=1\n");
    Task::UILevelTask *panel = Line(stones, false);
    Task::UILevelTask *loading = Line(stones, true);
    const UIWnd *moved = panel->FindChild("RemoveObstacleNames");
    const UIWnd *kept = loading->FindChild("RemoveObstacleNames");
    ASSERT_NE(moved, nullptr);
    ASSERT_NE(kept, nullptr);
    // The same name, "big stones", stands 15 px lower in the panel than in the loading layout.
    // Positions are taken relative to each line, so where the lines themselves stand does not
    // matter.
    EXPECT_EQ(moved->y - panel->y, kept->y - loading->y + 15);
    // The lowered name also starts at the x of the picture instead of its own 16.
    EXPECT_EQ(moved->x, panel->FindChild("RemoveObstacle")->x);
}

} // namespace

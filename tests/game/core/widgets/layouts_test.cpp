// Box and table layouts placing windows that belong to another window.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/gfx/sprites.h"
#include "game/core/widgets/core_layouts.h"
#include "game/core/widgets/widget_factory.h"
#include "tests/game/core/widgets/widget_fixture.h"
#include "tests/support/test_support.h"

namespace {

using Position = std::pair<int, int>;
using widgettest::WidgetTest;

class LayoutsTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        file = GameLayout("layouts.ini");
    }
    void TearDown() override {
        RemoveChildren(&owner);
        WidgetTest::TearDown();
    }
    Core::UILayoutBase *MakeLayout(const char *section) {
        auto *layout =
            dynamic_cast<Core::UILayoutBase *>(CreateChildWidget(section, &owner, file.c_str(), 0));
        EXPECT_NE(layout, nullptr) << section;
        return layout;
    }
    // Items of the owner, placed by the layout in order.
    std::vector<UIWnd *> Place(Core::UILayoutBase *layout, const std::vector<const char *> &items,
                               int hidden = -1) {
        std::vector<UIWnd *> placed;
        for (size_t i = 0; i < items.size(); ++i) {
            UIWnd *item = CreateChildWidget(items[i], &owner, file.c_str(), 0);
            EXPECT_NE(item, nullptr);
            item->SetHidden(static_cast<int>(i) == hidden);
            layout->AddChild(item);
            placed.push_back(item);
        }
        return placed;
    }
    static std::vector<Position> Positions(const std::vector<UIWnd *> &items) {
        std::vector<Position> out;
        for (const UIWnd *w : items)
            out.emplace_back(w->x, w->y);
        return out;
    }
    std::string file;
    UIWnd owner;
};

TEST_F(LayoutsTest, LayoutsArrangeRowsColumnsAndGrids) {
    const std::vector<const char *> three = {"Item", "WideItem", "Item"};
    const std::vector<const char *> five(5, "Item");
    struct Case {
        const char *layout;
        std::vector<const char *> items;
        int hidden;
        std::vector<Position> expected;
    } cases[] = {
        // A centred row about x + xs / 2 = 100: 20 + 5 + 30 + 5 + 20 = 80 wide.
        {"Row", three, -1, {{60, 10}, {85, 10}, {120, 10}}},
        // A hidden window takes no room and stays where it was.
        {"Row", three, 1, {{78, 10}, {0, 0}, {103, 10}}},
        {"RowFromX", three, -1, {{10, 20}, {35, 20}, {70, 20}}},
        {"Column", three, -1, {{10, 20}, {10, 34}, {10, 48}}},
        {"CentredColumn", three, -1, {{0, 0}, {0, 0}, {0, 0}}}, // not a layout: nothing placed
        {"Grid", five, -1, {{0, 0}, {0, 50}, {100, 0}, {100, 50}, {200, 0}}},
        {"GridRightToLeft", five, -1, {{200, 0}, {200, 50}, {100, 0}, {100, 50}, {0, 0}}},
        // The columns count placed windows only.
        {"Grid", five, 1, {{0, 0}, {0, 0}, {0, 50}, {100, 0}, {100, 50}}},
        {"GridThree", {"Item", "Item", "Item", "Item"}, -1, {{0, 0}, {0, 50}, {0, 100}, {100, 0}}},
        // No "rows": one window per column instead of a division by zero.
        {"GridNoRows", {"Item", "Item", "Item"}, -1, {{0, 0}, {100, 0}, {200, 0}}},
    };
    for (const Case &c : cases) {
        Core::UILayoutBase *layout = MakeLayout(c.layout);
        ASSERT_NE(layout, nullptr);
        const std::vector<UIWnd *> items = Place(layout, c.items, c.hidden);
        EXPECT_EQ(Positions(items), c.expected) << c.layout << " hidden " << c.hidden;
        layout->ClearPlaced();
        RemoveChildren(&owner);
    }
}

TEST_F(LayoutsTest, MovingALayoutMovesWhatItPlaces) {
    Core::UILayoutBase *layout = MakeLayout("RowFromX");
    ASSERT_NE(layout, nullptr);
    const std::vector<UIWnd *> items = Place(layout, {"Item", "WideItem", "Item"});
    layout->Move(10, 5);
    EXPECT_EQ(Positions(items), (std::vector<Position>{{20, 25}, {45, 25}, {80, 25}}));
    // A window shown again takes its room at the next arrangement.
    items[1]->SetHidden(true);
    layout->Start();
    EXPECT_EQ(items[2]->x, 45);
}

TEST_F(LayoutsTest, LayoutOnlyPlaces) {
    Core::UILayoutBase *layout = MakeLayout("Column");
    ASSERT_NE(layout, nullptr);
    EXPECT_TRUE(layout->IsHidden());
    EXPECT_EQ(layout->state, kUIStateIgnore);
    ASSERT_TRUE(qvtest::WriteFile("font2.fh", [] {
        std::string metrics;
        EXPECT_TRUE(qvtest::ReadFile("font.fh", &metrics));
        return metrics;
    }()));
    std::string image;
    ASSERT_TRUE(qvtest::ReadFile("font.png", &image));
    ASSERT_TRUE(qvtest::WriteFile("font2.png", image));

    auto *item = new UIWndSprite();
    owner.AddChild(item);
    item->font = grLoadFont("font2.png");
    grReleaseFont(layout->font);
    layout->font = grLoadFont("font.png");
    ASSERT_NE(item->font, layout->font);
    CGraphFont *own = item->font;
    EXPECT_EQ(layout->AddChild(item), item);
    EXPECT_EQ(item->font, own);      // keeps its own font
    EXPECT_EQ(item->parent, &owner); // and its owner
    EXPECT_EQ(layout->AddChild(item), item);
    EXPECT_EQ(layout->PlacedCount(), 1); // placed once

    // No key, mouse move or update reaches the placed window.
    EXPECT_EQ(layout->OnKeyDown(13, 0), 0);
    EXPECT_EQ(layout->OnMouseMove(0, uiPackPoint(12, 22)), 0);
    EXPECT_EQ(layout->Update(25), 0);
    EXPECT_EQ(item->clock, 0);
    // Taking it out or deleting the layout leaves it to its owner.
    layout->RemoveChild(item);
    EXPECT_EQ(layout->PlacedCount(), 0);
    EXPECT_EQ(item->parent, &owner);
    layout->AddChild(item);
    owner.RemoveChild(layout);
    ASSERT_EQ(owner.GetChildCount(), 1);
    EXPECT_EQ(owner.GetChild(0), item);
}

} // namespace

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/gfx/sprites.h"
#include "engine/platform/sys_codes.h"
#include "engine/ui/ui_switches.h"
#include "tests/engine/ui/ui_fixture.h"
#include "tests/support/test_support.h"

namespace {

using uitest::cRecorder;
using uitest::SendEvent;
using uitest::UiTest;

class UiSwitchesTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        file = Layout("widgets.ini");
        root.Load(file.c_str(), "Main");
    }
    void TearDown() override {
        // The windows give their sprites back before the registry closes.
        while (root.GetChildCount() > 0)
            root.RemoveChild(root.GetChild(0));
        grReleaseFont(root.font);
        root.font = nullptr;
        UiTest::TearDown();
    }
    template <class T> T *Add(const char *type, const char *section) {
        UIWnd *w = uiCreateWidget(type);
        root.AddChild(w);
        w->Load(file.c_str(), section);
        return static_cast<T *>(w);
    }
    std::string file;
    cRecorder root;
};

TEST_F(UiSwitchesTest, SwitchCyclesItsChoices) {
    UISwitchBase *sw = Add<UISwitchBase>("switch", "Sound");
    ASSERT_EQ(sw->GetChildCount(), 2); // no "2": two choices
    EXPECT_EQ(sw->focus, 1);           // the last loaded is current
    UIWnd *on = sw->GetChild(0);
    EXPECT_EQ(sw->xs, 40); // taken from the choice
    EXPECT_EQ(on->x, 10);  // offset by the switch
    EXPECT_EQ(on->y, 70);
    EXPECT_NE(on->font, nullptr);

    root.SetFocus(0, 1);
    ASSERT_EQ(sw->state, kUIStateActive);
    // Right: pressed on the key-down, moves on the key-up and stays pressed.
    SendEvent(&root, WM_KEYDOWN, VK_RIGHT, 0);
    EXPECT_EQ(sw->state, kUIStatePress);
    EXPECT_EQ(sw->FocusedChild()->state, kUIStatePress);
    SendEvent(&root, WM_KEYUP, VK_RIGHT, 0);
    EXPECT_EQ(sw->focus, 0);
    EXPECT_EQ(sw->state, kUIStatePress);
    EXPECT_EQ(on->state, kUIStatePress);
    ASSERT_EQ(root.commands.size(), 1u);
    EXPECT_EQ(root.commands[0], "Sound");
    SendEvent(&root, WM_KEYUP, VK_LEFT, 0); // from the first back to the last
    EXPECT_EQ(sw->focus, 1);
    // Enter ends the press and moves on.
    SendEvent(&root, WM_KEYUP, VK_RETURN, 0);
    EXPECT_EQ(sw->state, kUIStateActive);
    EXPECT_EQ(sw->focus, 0);
    EXPECT_EQ(root.commands.size(), 3u);
    // A click released off the switch changes nothing and keeps it pressed.
    SendEvent(&root, WM_KEYDOWN, VK_LBUTTON, uiPackPoint(12, 72));
    SendEvent(&root, WM_KEYUP, VK_LBUTTON, uiPackPoint(150, 2));
    EXPECT_EQ(sw->state, kUIStatePress);
    EXPECT_EQ(sw->focus, 0);
    SendEvent(&root, WM_KEYUP, VK_LBUTTON, uiPackPoint(12, 72));
    EXPECT_EQ(sw->focus, 1);
    EXPECT_EQ(root.commands.size(), 4u);
    // Only the current choice is updated.
    sw->Update(25);
    EXPECT_EQ(sw->GetChild(1)->clock, 25);
    EXPECT_EQ(sw->GetChild(0)->clock, 0);
}

TEST_F(UiSwitchesTest, SwitchSelectArrowsFrameTheChoices) {
    UISwitchSelect *sw = Add<UISwitchSelect>("switchselect", "Mode");
    ASSERT_EQ(sw->GetChildCount(), 2);
    EXPECT_EQ(sw->leftArrow.x, 80);
    EXPECT_EQ(sw->rightArrow.x, 80 + 100 - 10);
    UIWnd *a = sw->GetChild(0);
    EXPECT_EQ(a->x, 90);
    EXPECT_EQ(a->xs, 80);
    EXPECT_EQ(a->ys, 16);
    root.SetFocus(0, 1);
    EXPECT_EQ(sw->rightArrow.state, kUIStateActive); // states carried to arrows
    // A click on the right arrow: the arrow's command, then the switch's.
    const int onRight = uiPackPoint(175, 100);
    SendEvent(&root, WM_KEYDOWN, VK_LBUTTON, onRight);
    EXPECT_EQ(sw->state, kUIStatePress);
    SendEvent(&root, WM_KEYUP, VK_LBUTTON, onRight);
    EXPECT_EQ(root.commands, (std::vector<std::string>{"right", "Mode"}));
    EXPECT_EQ(sw->focus, 0);
    SendEvent(&root, WM_KEYUP, VK_LEFT, 0);
    EXPECT_EQ(sw->focus, 1);
    EXPECT_EQ(root.commands.back(), "Mode");
    sw->Move(0, 5);
    EXPECT_EQ(sw->leftArrow.y, 97);
    EXPECT_EQ(a->y, 97);
}

TEST_F(UiSwitchesTest, ProgressBarStepsAndRepeats) {
    UIProgress *bar = Add<UIProgress>("progress", "Load");
    root.SetFocus(0, 1);
    bar->SetValue(0.95f);
    SendEvent(&root, WM_KEYDOWN, VK_RIGHT, 0);
    EXPECT_EQ(bar->GetValue(), 1.0f); // clamped
    EXPECT_EQ(bar->state, kUIStatePress);
    SendEvent(&root, WM_KEYUP, VK_RIGHT, 0);
    EXPECT_EQ(bar->repeat, 0);

    bar->SetValue(0.2f);
    bar->Update(100);
    SendEvent(&root, WM_KEYDOWN, VK_RIGHT, 0);
    EXPECT_NEAR(bar->GetValue(), 0.3f, 1e-5);
    const size_t before = root.commands.size();
    for (int t = 0; t < 450; t += 25)
        bar->Update(25); // held for 450 ms: two further steps
    EXPECT_NEAR(bar->GetValue(), 0.5f, 1e-5);
    EXPECT_EQ(root.commands.size(), before + 2);
    SendEvent(&root, WM_KEYUP, VK_RIGHT, 0);
    for (int t = 0; t < 450; t += 25)
        bar->Update(25);
    EXPECT_NEAR(bar->GetValue(), 0.5f, 1e-5);

    // Left held from 0.15 stops at 0.
    bar->SetValue(0.15f);
    SendEvent(&root, WM_KEYDOWN, VK_LEFT, 0);
    for (int t = 0; t < 1000; t += 25)
        bar->Update(25);
    EXPECT_EQ(bar->GetValue(), 0.0f);

    // Clicks set the value from the track (child 1: x 10, width 100).
    bar->state = kUIStateActive;
    SendEvent(&root, WM_KEYDOWN, VK_LBUTTON, uiPackPoint(35, 108));
    EXPECT_NEAR(bar->GetValue(), 0.25f, 1e-6);
    // A click off the bar is consumed and changes nothing.
    EXPECT_EQ(bar->OnKeyDown(VK_LBUTTON, uiPackPoint(150, 5)), 1);
    EXPECT_NEAR(bar->GetValue(), 0.25f, 1e-6);
    // Dragging with the left button follows the mouse.
    SendEvent(&root, WM_MOUSEMOVE, MK_LBUTTON, uiPackPoint(105, 108));
    EXPECT_NEAR(bar->GetValue(), 0.95f, 1e-6);
    EXPECT_EQ(bar->OnMouseMove(MK_LBUTTON, uiPackPoint(300, 108)), 1);
    EXPECT_EQ(bar->GetValue(), 1.0f); // clamped
    EXPECT_EQ(bar->OnMouseMove(MK_RBUTTON, uiPackPoint(10, 108)), 1);
    EXPECT_EQ(bar->GetValue(), 1.0f);
    // Leaving the bar while dragging ends the press (the screen's mouse focus).
    SendEvent(&root, WM_MOUSEMOVE, MK_LBUTTON, uiPackPoint(150, 5));
    EXPECT_EQ(bar->state, kUIStateActive);
}

TEST_F(UiSwitchesTest, ProgressBarIgnoresClicksOnATrackWithoutWidth) {
    ASSERT_TRUE(qvtest::WriteFile("flat.ini", "[Flat]\nx=10\ny=10\nxs=50\nys=10\n0=Piece\n"
                                              "[Piece]\nxs=0\nys=0\n"
                                              "[Tall]\nx=10\ny=10\nxs=10\nvertical=1\n"));
    UIProgress *bar = static_cast<UIProgress *>(uiCreateWidget("progress"));
    root.AddChild(bar);
    bar->Load("flat.ini", "Flat");
    bar->GetChild(0)->xs = 0; // the track piece has no width
    bar->SetValue(0.5f);
    const size_t before = root.commands.size();
    EXPECT_EQ(bar->OnKeyDown(VK_LBUTTON, uiPackPoint(12, 12)), 1);
    EXPECT_EQ(bar->GetValue(), 0.5f);
    EXPECT_EQ(root.commands.size(), before);

    UIProgress *tall = static_cast<UIProgress *>(uiCreateWidget("progress"));
    root.AddChild(tall);
    tall->Load("flat.ini", "Tall");
    tall->ys = 0;
    tall->SetValue(0.5f);
    EXPECT_EQ(tall->OnKeyDown(VK_LBUTTON, uiPackPoint(12, 10)), 1); // no height: not on it
    EXPECT_EQ(tall->GetValue(), 0.5f);
    tall->ys = 20;
    EXPECT_EQ(tall->OnKeyDown(VK_LBUTTON, uiPackPoint(12, 15)), 1);
    EXPECT_NEAR(tall->GetValue(), 0.75f, 1e-6);
}

TEST_F(UiSwitchesTest, ProgressBarDrawsFilledAndEmptyParts) {
    // A track 200 wide at 0.25: 50 pixels filled, 150 empty.
    uitest::WriteSprite("wide_e.png", 200, 6, std::vector<uint32_t>(1200, 0xFF0000FFu));
    uitest::WriteSprite("wide_f.png", 200, 6, std::vector<uint32_t>(1200, 0xFF00FF00u));
    ASSERT_TRUE(qvtest::WriteFile("wide.ini", "[Bar]\n0=E\n1=F\n[E]\nnormal=wide_e.png\n"
                                              "[F]\nnormal=wide_f.png\n"));
    UIProgress *bar = static_cast<UIProgress *>(uiCreateWidget("progress"));
    root.AddChild(bar);
    bar->Load("wide.ini", "Bar");
    bar->SetValue(0.25f);
    DrawFrame(&root);
    EXPECT_EQ(Pixel(0, 2), 0xFF00FF00u);
    EXPECT_EQ(Pixel(49, 2), 0xFF00FF00u);
    EXPECT_EQ(Pixel(50, 2), 0xFF0000FFu);
    EXPECT_EQ(Pixel(199, 2), 0xFF0000FFu);
}

// Vertical bars fill from the bottom, each piece from its own end of the
// sprite; the handle follows the filled length in both directions.
TEST_F(UiSwitchesTest, ProgressBarPiecesAndHandleInBothDirections) {
    // Two-tone pieces: the upper four rows of each sprite differ from the lower.
    auto twoTone = [](uint32_t upper, uint32_t lower) {
        std::vector<uint32_t> px(10 * 8, lower);
        std::fill(px.begin(), px.begin() + 40, upper);
        return px;
    };
    uitest::WriteSprite("ve.png", 10, 8, twoTone(0xFF0000A0u, 0xFF0000F0u));
    uitest::WriteSprite("vf.png", 10, 8, twoTone(0xFFA00000u, 0xFFF00000u));
    ASSERT_TRUE(qvtest::WriteFile("bars.ini", "[H]\nx=20\ny=30\n0=HE\n1=HF\n2=HH\n"
                                              "[HE]\nx=10\ny=4\nnormal=te.png\n"
                                              "[HF]\nx=10\ny=4\nnormal=tf.png\n"
                                              "[HH]\nx=-3\ny=-2\nnormal=th.png\n"
                                              "[V]\nx=150\ny=5\nxs=10\nys=100\nvertical=1\n"
                                              "0=VE\n1=VF\n2=VH\n"
                                              "[VE]\nnormal=ve.png\n[VF]\nnormal=vf.png\n"
                                              "[VH]\nx=-2\ny=-3\nnormal=th.png\n"));
    UIWnd *h = root.AddChild(uiCreateWidget("progress"));
    UIWnd *v = root.AddChild(uiCreateWidget("progress"));
    h->Load("bars.ini", "H");
    v->Load("bars.ini", "V");
    h->SetValue(0.5f);
    v->SetValue(0.25f);
    DrawFrame(&root);
    const uint32_t white = 0xFFFFFFFFu;
    // Horizontal: the track is child 1 at (30, 34), 50 pixels filled; the
    // handle (17, 28) moves by 50 and by the track's offset (10, 4): its
    // inside spans 78..81 x 33..42.
    EXPECT_EQ(Pixel(40, 37), 0xFFE0C020u);
    EXPECT_EQ(Pixel(90, 37), 0xFF404040u);
    EXPECT_EQ(Pixel(78, 42), white);
    EXPECT_EQ(Pixel(81, 33), white);
    EXPECT_NE(Pixel(78, 44), white);
    EXPECT_NE(Pixel(84, 37), white);
    // Vertical, 100 high at 0.25: the empty piece over rows 5..79 from the
    // top six rows of its sprite, the filled one over rows 80..104 from the
    // bottom two rows of its own.
    EXPECT_EQ(Pixel(157, 10), 0xFF0000A0u);
    EXPECT_EQ(Pixel(157, 79), 0xFF0000F0u);
    EXPECT_EQ(Pixel(157, 80), 0xFFF00000u);
    EXPECT_EQ(Pixel(157, 104), 0xFFF00000u);
    EXPECT_EQ(Pixel(157, 105), 0xFF202830u);
    // The handle (148, 2) moves down by 100 - 25: inside 149..152 x 78..87.
    EXPECT_EQ(Pixel(150, 78), white);
    EXPECT_EQ(Pixel(150, 87), white);
    EXPECT_NE(Pixel(150, 90), white);
}

// Where a click lands on the value: a slider measures on child 0 when that
// has a normal sprite, then child 1, then itself; a progress bar on child 1,
// then child 0, sprites or not, then itself.
TEST_F(UiSwitchesTest, TrackOfSlidersAndProgressBars) {
    ASSERT_TRUE(qvtest::WriteFile("tracks.ini", "[Both]\nx=20\ny=40\nxs=200\nys=10\n0=E\n1=F\n"
                                                "[Second]\nx=20\ny=40\nxs=200\nys=10\n0=N\n1=F\n"
                                                "[Bare]\nx=20\ny=40\nxs=200\nys=10\n0=N\n"
                                                "[First]\nx=20\ny=40\nxs=200\nys=10\n0=E\n"
                                                "[Own]\nx=20\ny=40\nxs=200\nys=10\n"
                                                "[E]\nxs=100\nnormal=te.png\n"
                                                "[F]\nx=50\nxs=100\nnormal=tf.png\n"
                                                "[N]\nxs=100\n"));
    // Child 0 spans 20..120, child 1 70..170, the widget 20..220.
    struct Case {
        const char *type;
        const char *section;
        float value; // after a click at x 95
    } cases[] = {
        {"progress2", "Both", 0.75f}, {"progress2", "Second", 0.25f}, {"progress2", "Bare", 0.375f},
        {"progress", "Both", 0.25f},  {"progress", "First", 0.75f},   {"progress", "Bare", 0.75f},
        {"progress", "Own", 0.375f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.section);
        UIWnd *w = uiCreateWidget(c.type);
        root.AddChild(w);
        w->Load("tracks.ini", c.section);
        w->SetValue(0.0f);
        EXPECT_EQ(w->OnKeyDown(VK_LBUTTON, uiPackPoint(95, 45)), 1);
        EXPECT_NEAR(w->GetValue(), c.value, 1e-6);
        root.RemoveChild(w);
    }
}

TEST_F(UiSwitchesTest, SliderReportsTheDrag) {
    UIProgress2 *slider = Add<UIProgress2>("progress2", "Volume");
    root.SetFocus(0, 1);
    // Track: child 0, x 80 to 180.
    SendEvent(&root, WM_KEYDOWN, VK_LBUTTON, uiPackPoint(100, 74));
    EXPECT_NEAR(slider->GetValue(), 0.2f, 1e-6);
    EXPECT_EQ(slider->state, kUIStatePress);
    for (int x : {110, 120, 140})
        SendEvent(&root, WM_MOUSEMOVE, MK_LBUTTON, uiPackPoint(x, 74));
    EXPECT_NEAR(slider->GetValue(), 0.6f, 1e-6);
    slider->OnMouseMove(MK_LBUTTON, uiPackPoint(400, 74)); // clamped into the track
    EXPECT_EQ(slider->GetValue(), 1.0f);
    SendEvent(&root, WM_KEYUP, VK_LBUTTON, uiPackPoint(178, 74));
    EXPECT_EQ(slider->state, kUIStateActive);
    using N = std::vector<std::pair<std::string, int>>;
    EXPECT_EQ(root.notes, (N{{"Volume", 256},
                             {"Volume", 0},
                             {"Volume", 0},
                             {"Volume", 0},
                             {"Volume", 0},
                             {"Volume", 257}}));
    EXPECT_EQ(root.commands, (std::vector<std::string>{"Volume"})); // released on it

    // The wheel: nothing past the end, a step with 256 and 257 otherwise.
    root.notes.clear();
    EXPECT_EQ(slider->OnMouseWheel(120, 0, 0), 1);
    EXPECT_TRUE(root.notes.empty());
    EXPECT_EQ(slider->OnMouseWheel(-120, 0, 0), 1);
    EXPECT_NEAR(slider->GetValue(), 0.9f, 1e-6);
    EXPECT_EQ(root.notes, (N{{"Volume", 256}, {"Volume", 257}}));
    // Horizontal sliders take Left and Right, not Up.
    EXPECT_EQ(slider->OnKeyDown(VK_UP, 0), 0);
    slider->state = kUIStateActive;
    EXPECT_EQ(slider->OnKeyDown(VK_LEFT, 0), 1);
    EXPECT_NEAR(slider->GetValue(), 0.8f, 1e-6);
}

TEST_F(UiSwitchesTest, VerticalSliderCountsFromTheBottom) {
    ASSERT_TRUE(qvtest::WriteFile("v.ini", "[V]\nx=10\ny=10\nxs=10\nys=100\nvertical=1\n"));
    UIProgress2 *slider = static_cast<UIProgress2 *>(uiCreateWidget("progress2"));
    root.AddChild(slider);
    slider->Load("v.ini", "V");
    slider->state = kUIStateActive;
    EXPECT_EQ(slider->OnKeyDown(VK_LBUTTON, uiPackPoint(12, 85)), 1);
    EXPECT_NEAR(slider->GetValue(), 0.25f, 1e-6);
    slider->state = kUIStateActive;
    EXPECT_EQ(slider->OnKeyDown(VK_UP, 0), 1);
    EXPECT_NEAR(slider->GetValue(), 0.35f, 1e-6);
    EXPECT_EQ(slider->OnKeyDown(VK_RIGHT, 0), 0);
}

} // namespace

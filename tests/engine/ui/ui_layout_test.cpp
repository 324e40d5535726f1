#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/sys_codes.h"
#include "engine/ui/ui_switches.h"
#include "tests/engine/ui/ui_fixture.h"

namespace {

using uitest::cRecorder;
using uitest::SendEvent;
using uitest::UiTest;

// A screen written only in ini: loaded, drawn, driven by input events.
TEST_F(UiTest, AnIniLayoutDrawsAndAnswersInput) {
    const std::string file = Layout("widgets.ini");
    auto screen = std::make_unique<cRecorder>();
    cRecorder &root = *screen;
    uitest::LoadLayout(&root, file.c_str(), "Main");
    ASSERT_EQ(root.GetChildCount(), 8);
    UIWnd *ok = root.FindChild("ok");
    UIEditIE *name = static_cast<UIEditIE *>(root.FindChild("Name"));
    UISwitchBase *sound = static_cast<UISwitchBase *>(root.FindChild("Sound"));
    UIProgress2 *volume = static_cast<UIProgress2 *>(root.FindChild("Volume"));
    UIProgress *load = static_cast<UIProgress *>(root.FindChild("Load"));
    ASSERT_TRUE(ok && name && sound && volume && load);
    volume->SetValue(0.5f);
    load->SetValue(0.3f);
    name->SetTextUtf8("ab");
    for (int i = 0; i < 4; ++i)
        root.Update(25);
    DrawFrame(&root);
    EXPECT_TRUE(MatchesReference("layout_idle"));

    // Hovering the button makes it active; a click reports it.
    SendEvent(&root, WM_MOUSEMOVE, 0, uiPackPoint(30, 14));
    EXPECT_EQ(ok->state, kUIStateActive);
    EXPECT_EQ(root.FindChild("Half")->state, kUIStateNormal);
    uitest::Click(&root, 30, 14);
    EXPECT_EQ(root.commands, (std::vector<std::string>{"Ok"}));

    // Typing into the edit after pointing at it; Enter reports it.
    SendEvent(&root, WM_MOUSEMOVE, 0, uiPackPoint(100, 38));
    EXPECT_EQ(ok->state, kUIStateNormal);
    EXPECT_EQ(name->state, kUIStateActive);
    name->cursor = 2;
    for (char c : std::string("cd!"))
        SendEvent(&root, WM_CHAR, c, 0);
    EXPECT_EQ(std::u16string(name->text.c_str()), u"abcd"); // strsize 5
    SendEvent(&root, WM_KEYUP, VK_RETURN, 0);
    EXPECT_EQ(root.commands.back(), "Name");

    // A click on the switch turns it to its other choice.
    uitest::Click(&root, 20, 75);
    EXPECT_EQ(sound->focus, 0);
    EXPECT_EQ(root.commands.back(), "Sound");

    // Dragging the slider.
    SendEvent(&root, WM_MOUSEMOVE, 0, uiPackPoint(90, 74));
    SendEvent(&root, WM_KEYDOWN, VK_LBUTTON, uiPackPoint(90, 74));
    SendEvent(&root, WM_MOUSEMOVE, MK_LBUTTON, uiPackPoint(160, 74));
    SendEvent(&root, WM_KEYUP, VK_LBUTTON, uiPackPoint(160, 74));
    EXPECT_NEAR(volume->GetValue(), 0.8f, 1e-6);
    ASSERT_GE(root.notes.size(), 3u);
    EXPECT_EQ(root.notes.front().second, 256);
    EXPECT_EQ(root.notes.back().second, 257);

    DrawFrame(&root);
    EXPECT_TRUE(MatchesReference("layout_used"));

    // The bounds mode outlines every window in magenta.
    uitest::SetBoundsMode(true);
    DrawFrame(&root);
    EXPECT_EQ(Pixel(10, 32), 0xFFFF00FFu); // the text's corner
    uitest::SetBoundsMode(false);
    screen.reset(); // the windows give their sprites back before the device closes
}

} // namespace

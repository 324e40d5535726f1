// The medal pads: a medal flying to the first idle pad, the pad's slide in
// and out, and the medals that find no pad.

#include <memory>
#include <string>

#include "engine/data/data_limits.h"
#include "engine/data/ini_file.h"
#include "game/core/event_hub.h"
#include "game/players/achievements.h"
#include "game/ui/story/achievement_pads.h"
#include "tests/game/ui/story/story_fixture.h"
#include "tests/support/screen_test.h"
#include "tests/support/test_support.h"

namespace {

using Interface::UIAchievementInterface;
using Interface::UIAchPad;

class PadsTest : public storytest::StoryTest {
protected:
    static void Step(UIAchievementInterface *panel, int n) {
        for (int i = 0; i < n; ++i) {
            panel->Update(25);
        }
    }
    Game::sMedalView view;
};

TEST_F(PadsTest, AMedalFliesToThePadThatSlidesInStaysAndSlidesOut) {
    std::unique_ptr<UIAchievementInterface> panel(Interface::CreateAchievementInterface());
    ASSERT_EQ(panel->pads.size(), 2u);
    UIAchPad *pad = panel->pads[0].get();
    EXPECT_EQ(pad->x, 1024);
    EXPECT_EQ(pad->y, 120);
    panel->ShowMedal(view, u"Builder 5 Gold", sPoint{300, 500});
    EXPECT_EQ(pad->padState, UIAchPad::kArriving);
    EXPECT_EQ(storytest::StoryTest::Text(pad->FindChild("Message")), "Builder 5 Gold");
    // Halfway: half the pad (and its margin) is in, the medal half way on the
    // curve from the point toward its place on the pad.
    Step(panel.get(), 20);
    const int w = pad->xs + 11;
    EXPECT_EQ(pad->x, 1024 - (w + 1) / 2);
    EXPECT_GT(pad->medalPosX, 0);
    EXPECT_LT(pad->medalPosY, 500);
    Step(panel.get(), 20);
    EXPECT_EQ(pad->padState, UIAchPad::kShown);
    EXPECT_EQ(pad->medalPosX, pad->medalX);
    Step(panel.get(), 200);
    EXPECT_EQ(pad->padState, UIAchPad::kLeaving);
    Step(panel.get(), 40);
    EXPECT_EQ(pad->padState, UIAchPad::kLeft);
    EXPECT_EQ(pad->x, 1024);
    Step(panel.get(), 1);
    EXPECT_EQ(pad->padState, UIAchPad::kIdle);
    panel->ShowMedal(view, nullptr, sPoint{0, 0});
    EXPECT_EQ(pad->padState, UIAchPad::kArriving);
}

TEST_F(PadsTest, MedalsWithoutAnIdlePadOrWhileHiddenAreDropped) {
    std::unique_ptr<UIAchievementInterface> panel(Interface::CreateAchievementInterface());
    panel->ShowMedal(view, u"one", sPoint{10, 10});
    panel->ShowMedal(view, u"two", sPoint{10, 10});
    panel->ShowMedal(view, u"three", sPoint{10, 10});
    EXPECT_EQ(storytest::StoryTest::Text(panel->pads[0]->FindChild("Message")), "one");
    EXPECT_EQ(storytest::StoryTest::Text(panel->pads[1]->FindChild("Message")), "two");

    std::unique_ptr<UIAchievementInterface> hidden(Interface::CreateAchievementInterface());
    const sEventData left(Interface::kEventLevelLeft);
    hidden->OnEvent(&left);
    hidden->ShowMedal(view, u"lost", sPoint{10, 10});
    EXPECT_EQ(hidden->pads[0]->padState, UIAchPad::kIdle);
    const sEventData started(Interface::kEventLevelStarted);
    hidden->OnEvent(&started);
    hidden->ShowMedal(view, u"kept", sPoint{10, 10});
    EXPECT_EQ(hidden->pads[0]->padState, UIAchPad::kArriving);
}

// A pad is made for each count of "padsCount": a count beyond the medals
// is logged and held to them, not made two billion times.
TEST_F(PadsTest, PadCountIsHeldToTheMedals) {
    qvtest::ClearErrorLog();
    ASSERT_TRUE(qvtest::WriteFile("pads.ini", "[Main]\npadsCount=2000000000\n"));
    iniUnloadAll();
    UIAchievementInterface panel;
    panel.Load("pads.ini", "Main");
    EXPECT_EQ(panel.pads.size(), size_t(kMedalPadsMax));
    EXPECT_NE(qvtest::ErrorLogText().find(
                  "\"pads.ini\" [Main] \"padsCount\" = 2000000000 is outside 0..29"),
              std::string::npos)
        << qvtest::ErrorLogText();
}

} // namespace

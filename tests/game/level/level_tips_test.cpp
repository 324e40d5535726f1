#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/core/name_hash.h"
#include "game/core/test_switches.h"
#include "game/core/widgets/widget_factory.h"
#include "game/level/fog.h"
#include "game/level/level_setup.h"
#include "game/level/level_tips.h"
#include "game/level/level_view.h"
#include "game/players/player_profile.h"
#include "tests/game/level/level_model_fixtures.h"

namespace {

// The "Tips" check box: ticked while its value is not 0.
class cCheckBox : public UIWnd {
public:
    void SetValue(float v) override { value = v; }
    float GetValue() override { return value; }
    float value = 0.0f;
};

cPlayerProfile gProfile;

class LevelTips : public leveltest::LevelModelTest {
protected:
    void SetUp() override {
        LevelModelTest::SetUp();
        RegisterGameWidget("checkBox", [] { return static_cast<UIWnd *>(new cCheckBox()); });
        leveltest::WriteLevelFile("data/tips/tips.ini",
                                  "[Main]\nx=100\ny=100\nxs=300\nys=200\n"
                                  "[Tips]\ntype=checkBox\n[TipsBox]\ntype=sprite\n"
                                  "[TipsStr]\ntype=sprite\n[OK]\ntype=sprite\n"
                                  "[Back]\ntype=sprite\nx=10\ny=10\nxs=280\nys=180\n"
                                  "[Text1]\ntype=sprite\n[Text2]\ntype=sprite\n"
                                  "[Text3]\ntype=sprite\n"
                                  "[Tip2]\nx=400\ny=300\nisArrow=1\narrowX=20\narrowY=30\n"
                                  "angle=90\n");
        Map::FogInit(1024, 768);
        gArray<float> clear;
        for (int i = 0; i < Map::kFogValues; ++i) {
            clear.PushBack(0.0f);
        }
        Map::GetFog()->LoadFromValues(clear);
        gProfile = cPlayerProfile();
        gProfile.tipsOn = 1;
        Game::sViewHooks h;
        h.currentProfile = [] { return &gProfile; };
        Game::SetViewHooks(h);
        view = Game::GetGameView();
        view->SetInterface(&interfaceWnd);
        leveltest::LevelTest::recorder.Listen(*g_eventDispatcher, {12, 13});
    }
    void TearDown() override {
        LevelModelTest::TearDown();
        Map::ReleaseFog();
        Game::SetViewHooks(Game::sViewHooks());
        ClearRegisteredGameWidgets();
    }
    Map::cObject *Named(const char *objectName, float x, float y) {
        Map::cObject *o = Add("simple", "thing", x, y);
        o->SetName(objectName);
        o->boundXS = 20;
        return o;
    }
    Game::cTips &Tips() { return view->Tips(); }
    void Click(int x, int y) { view->OnKeyDown(1, (y << 16) | x); }

    UIWnd interfaceWnd;
    Game::cGameView *view = nullptr;
};

TEST_F(LevelTips, FirstLevelTipsFollowOneAnother) {
    Named("Barn1", 200.0f, 300.0f);
    StartLevel(1, 1);
    model = Game::GetGameModel();
    EXPECT_EQ(view->GetTipsLevel(), 1);
    view->OnKeyDown(65, 0); // takes the profile's tips switch
    PostEvent(sEventData(11));
    ASSERT_EQ(Tips().GetCurrentTip(), 0);
    // Left of the middle: the arrow stands right of the barn, unturned.
    EXPECT_TRUE(Tips().IsArrowVisible());
    EXPECT_EQ(Tips().GetArrow().x, 200 + 20 + 50);
    EXPECT_EQ(Tips().GetArrowAngle(), 0.0f);
    // Tip 0 has no object: a click outside "Back" closes it, and tip 1 follows.
    Click(900, 700);
    EXPECT_EQ(Tips().GetCurrentTip(), 1);
    // Tip 1 takes its place from [Tip2] and its arrow from there too.
    EXPECT_EQ(Tips().FindChild("Back")->x, 400);
    // A click on "Back" is the window's own.
    Click(450, 350);
    EXPECT_EQ(Tips().GetCurrentTip(), 1);
    EXPECT_EQ(Tips().GetArrow().x, 20);
    EXPECT_NEAR(Tips().GetArrowAngle(), 1.5707963f, 1e-6f);
    Click(900, 700); // tip 1 closed: tip 2 at "Wood1" (no such object: no arrow)
    EXPECT_EQ(Tips().GetCurrentTip(), 2);
    EXPECT_TRUE(Tips().WasShown(0));
    EXPECT_TRUE(Tips().WasShown(1));
    // Tip 2 has an object: clicks elsewhere keep it; the click on the object ends it.
    Click(900, 700);
    EXPECT_EQ(Tips().GetCurrentTip(), 2);
    sEventData clicked(120);
    clicked.tag = int32_t(HashString("Wood1"));
    PostEvent(clicked);
    EXPECT_FALSE(Tips().IsTipShown());
}

TEST_F(LevelTips, OkWithTheBoxTickedTurnsTipsOff) {
    Named("Barn1", 800.0f, 300.0f);
    StartLevel(1, 1);
    view->OnKeyDown(65, 0);
    PostEvent(sEventData(11));
    ASSERT_EQ(Tips().GetCurrentTip(), 0);
    // Right of the middle: the arrow comes from the left, turned by pi.
    EXPECT_EQ(Tips().GetArrow().x, 800 - 20 - 50);
    EXPECT_FLOAT_EQ(Tips().GetArrowAngle(), 3.1415927f);
    Tips().FindChild("Tips")->SetValue(1.0f);
    UIWnd *ok = Tips().FindChild("OK");
    ASSERT_NE(ok, nullptr);
    Tips().OnCommand(ok);
    EXPECT_FALSE(Tips().IsTipShown());
    ASSERT_FALSE(recorder.events.empty());
    const sEventData &closed = recorder.events.back();
    EXPECT_EQ(closed.id, 13);
    EXPECT_EQ(closed.value1, 1);
    EXPECT_EQ(gProfile.tipsOn, 0);
    EXPECT_FALSE(Tips().IsTipShown()); // tip 1 does not follow with tips off
}

TEST_F(LevelTips, TheOkButtonUnderTheMouseClosesTheTip) {
    // A pressable "OK" on the back, as the shipped tips have it.
    leveltest::WriteLevelFile("data/tips/tips.ini",
                              "[Main]\nx=100\ny=100\nxs=300\nys=200\n"
                              "[Tips]\ntype=checkBox\n[TipsBox]\ntype=sprite\n"
                              "[TipsStr]\ntype=sprite\n"
                              "[OK]\ntype=sprite\nstage=1\nx=200\ny=150\nxs=60\nys=30\n"
                              "[Back]\ntype=sprite\nx=10\ny=10\nxs=280\nys=180\n"
                              "[Text1]\ntype=sprite\n[Text2]\ntype=sprite\n");
    Named("Barn1", 800.0f, 300.0f);
    StartLevel(1, 1);
    view->OnKeyDown(65, 0);
    PostEvent(sEventData(11));
    ASSERT_EQ(Tips().GetCurrentTip(), 0);
    UIWnd *ok = Tips().FindChild("OK");
    ASSERT_NE(ok, nullptr);
    const sPoint at = ok->Centre();
    const int position = (at.y << 16) | at.x;
    // The mouse over the button gives it the focus; the press and the
    // release on it close the tip (the next one, the worker's, follows).
    view->OnMouseMove(0, position);
    EXPECT_EQ(Tips().FocusedChild(), ok);
    view->OnKeyDown(1, position);
    view->OnKeyUp(1, position);
    EXPECT_NE(Tips().GetCurrentTip(), 0);
    ASSERT_FALSE(recorder.events.empty());
    EXPECT_EQ(recorder.events.back().id, 13);
    EXPECT_EQ(recorder.events.back().value0, 0);
    EXPECT_EQ(gProfile.tipsOn, 1); // the box was not ticked
}

TEST_F(LevelTips, QuestsStartOnceEvenWithTipsOff) {
    gProfile.tipsOn = 0;
    Named("Dock1", 300.0f, 300.0f);
    EXPECT_FALSE(Game::IsTipObjectHidden(int32_t(HashString("Dock1"))));
    Relaunch(2);
    view = Game::GetGameView();
    view->SetInterface(&interfaceWnd);
    recorder.Listen(*g_eventDispatcher, {12});
    StartLevel(2, 1);
    view->OnKeyDown(65, 0);
    for (int i = 0; i < 5; ++i) {
        view->Update(25);
    }
    int quests = 0;
    for (const sEventData &e : recorder.events) {
        if (e.id == 12) {
            EXPECT_EQ(e.value0, 17);
            ++quests;
        }
    }
    EXPECT_EQ(quests, 1);
    EXPECT_FALSE(Tips().IsTipShown());
}

} // namespace

// The runes panel with a rune found flying into it, and the artefact panel
// sliding in, taking a find, and sliding out.

#include <string>

#include "engine/ui/ui_wnd.h"
#include "game/core/event_hub.h"
#include "game/core/name_hash.h"
#include "game/core/widgets/widget_factory.h"
#include "game/level/artefacts.h"
#include "game/players/player_list.h"
#include "game/ui/story/artefact_panels.h"
#include "tests/game/ui/story/story_fixture.h"

namespace {

using Interface::UIArtefact;
using Interface::UIArtefactInterface;
using Interface::UIRunesInterface;

// Turns a name into the signed form of its hash that event tags and the panel's calls take; the
// profile takes the same bits as uint32_t, hence the cast back in the tests that add runes.
int32_t Id(const char *artefact) {
    return int32_t(HashString(artefact));
}

// Both panels run here against a small artefact list and one level, 5. No frame loop is involved:
// the tests call Update with milliseconds themselves, so each state change can be checked at an
// exact time.
class PanelTest : public storytest::StoryTest {
protected:
    // The list file has to be written before LoadArtefactList runs, and both before a panel is
    // filled. Rune1_Big is the one big rune, and Africa_3 lacks isSimple, which makes it the
    // artefact panel's kind of find.
    void SetUp() override {
        storytest::StoryTest::SetUp();
        WriteData("data/artefacts/artefacts.ini",
                  "[Rune1_1_1]\ngroup=1\nisSimple=1\n[Rune1_2_1]\ngroup=1\nisSimple=1\n"
                  "[Rune1_Big]\ngroup=1\nisSimple=1\nisBig=1\n[Rune1_3_1]\ngroup=1\nisSimple=1\n"
                  "[Africa_3]\ngroup=1\n");
        LoadArtefactList();
        // Five runes named: only three are used.
        WriteData("data/maps/5/statistics.ini",
                  "[Artefacts]\nartefactsSimple=5\nartefactSimple1=" + Num("Rune1_1_1") +
                      "\nartefactSimple2=" + Num("Rune1_2_1") + "\nartefactSimple3=" +
                      Num("Rune1_Big") + "\nartefactSimple4=" + Num("Rune1_3_1") + "\n");
    }
    // The level file names its runes by decimal id, not by section name, so the signed value is
    // printed and may carry a minus sign.
    static std::string Num(const char *artefact) { return std::to_string(Id(artefact)); }
    // Builds the event of a find at (x, y). A simple of 1 marks a rune for the runes panel; 0
    // marks a find which that panel ignores.
    static sEventData Found(const char *artefact, int simple, int x, int y) {
        sEventData event(Interface::kEventArtefactFound);
        event.tag = Id(artefact);
        event.value0 = simple;
        event.x = x;
        event.y = y;
        return event;
    }
    // Gives null both for a missing child and for a child of another type, so one null check in a
    // test covers the two.
    static UIArtefact *Rune(UIWnd *panel, const char *runeName) {
        return dynamic_cast<UIArtefact *>(panel->FindChild(runeName));
    }
};

// Follows one rune from hidden to found. The two runes go into the profile before LoadRunes, which
// decides from it what is visible; the big rune is left out so that it can be found later.
TEST_F(PanelTest, TheRunesPanelShowsCollectedRunesAndRevealsAFoundOneOnArrival) {
    cPlayerProfile *profile = cPlayerList::Instance().GetCurrentProfile();
    profile->AddArtefact(uint32_t(Id("Rune1_1_1")), 5);
    profile->AddArtefact(uint32_t(Id("Rune1_2_1")), 5);
    UIRunesInterface panel;
    panel.Load("data/interface/UIRunesInterface.ini", "Main");
    panel.LoadRunes(5, 0);
    EXPECT_EQ(panel.GetChildCount(), 5); // three runes, the group frame, the pad
    EXPECT_EQ(panel.FindChild("Rune1_3_1"), nullptr);
    ASSERT_NE(Rune(&panel, "Rune1_1_1"), nullptr);
    EXPECT_EQ(Rune(&panel, "Rune1_1_1")->mode, UIArtefact::kFound);
    EXPECT_FALSE(Rune(&panel, "Rune1_2_1")->IsHidden());
    UIArtefact *big = Rune(&panel, "Rune1_Big");
    ASSERT_NE(big, nullptr);
    // A rune not yet collected is still a child, only hidden, which lets the flight find its
    // target and uncover it.
    EXPECT_TRUE(big->IsHidden());
    EXPECT_EQ(panel.runesFound, 2);
    EXPECT_EQ(panel.xs, 180); // the group frame's size

    // The artefact panel's kind of find is not the panel's.
    const sEventData other = Found("Rune1_Big", 0, 500, 300);
    panel.OnEvent(&other);
    EXPECT_TRUE(panel.flights.empty());
    const sEventData found = Found("Rune1_Big", 1, 500, 300);
    panel.OnEvent(&found);
    ASSERT_EQ(panel.flights.size(), 1u);
    // The 90 is half of the panel's width of 180, so the flight ends on the panel's vertical
    // middle line.
    EXPECT_EQ(panel.flights[0]->endX, panel.x + 90);
    ASSERT_NE(panel.flights[0]->trail, nullptr);
    EXPECT_EQ(panel.flights[0]->trail->scale, 0.5f); // a big rune flies at half size
    // 59 steps of 25 ms make 1475 ms, one step short of the flight's 1500 ms, so the rune must
    // still be hidden.
    for (int i = 0; i < 59; ++i) {
        panel.Update(25);
    }
    EXPECT_TRUE(big->IsHidden());
    panel.Update(25); // 1500 ms: it arrives and its colour starts to rise
    EXPECT_FALSE(big->IsHidden());
    EXPECT_EQ(big->mode, UIArtefact::kRevealing);
    EXPECT_EQ(panel.runesFound, 3);
    // Another 40 steps, 1000 ms, are enough for the colour to finish rising.
    for (int i = 0; i < 40; ++i) {
        panel.Update(25);
    }
    EXPECT_EQ(big->mode, UIArtefact::kFound);
    EXPECT_EQ(big->state, kUIStateNormal);
    EXPECT_EQ(panel.runesFound, 3); // an arrived flight counts once
}

// With 1 as the second argument the profile no longer matters: no rune is added to it here, yet
// all three are visible.
TEST_F(PanelTest, TheLoadingScreensPanelShowsEveryRune) {
    UIRunesInterface panel;
    panel.Load("data/interface/UIRunesInterface.ini", "Main");
    panel.LoadRunes(5, 1);
    for (const char *rune : {"Rune1_1_1", "Rune1_2_1", "Rune1_Big"}) {
        ASSERT_NE(Rune(&panel, rune), nullptr) << rune;
        EXPECT_FALSE(Rune(&panel, rune)->IsHidden()) << rune;
    }
    // Rebuilt for a level without runes: only the pad.
    panel.LoadRunes(6, 0);
    // The second LoadRunes drops the runes and the group frame of level 5, so five children shrink
    // to one. Pointers to the earlier runes must not be used after it.
    EXPECT_EQ(panel.GetChildCount(), 1);
    EXPECT_NE(panel.FindChild("Pad"), nullptr);
}

// Walks the panel through its whole cycle: hidden, sliding in, shown, found, sliding out and
// hidden again. A find is accepted only in the shown state and only for the placed artefact, which
// the return value of OnArtefactFound reports.
TEST_F(PanelTest, TheArtefactPanelSlidesInTakesTheFindAndSlidesOut) {
    UIArtefactInterface panel;
    panel.Load("data/interface/artefact.ini", "Main");
    EXPECT_STREQ(panel.name, "ArtefactInterface");
    // Hidden, the panel waits 10 px beyond the right edge at 1024.
    EXPECT_EQ(panel.x, 1034);
    EXPECT_EQ(panel.xs, 160);
    panel.OnArtefactPlaced(Id("Africa_3"));
    EXPECT_EQ(panel.panelState, UIArtefactInterface::kSlidingIn);
    ASSERT_EQ(panel.pictures.size(), 1u);
    EXPECT_FALSE(panel.FindChild("Man")->IsHidden());
    EXPECT_TRUE(panel.FindChild("JoyMan")->IsHidden());
    // A find while it slides in is not the panel's.
    EXPECT_FALSE(panel.OnArtefactFound(sPoint{400, 400}, Id("Africa_3")));
    panel.Update(250);
    // The slide takes 500 ms and is measured from the edge, not from the resting place at 1034:
    // after 250 ms half of the 160 px width is in, which gives 944, and after 500 ms all of it,
    // 864.
    EXPECT_EQ(panel.x, 1024 - 80);
    panel.Update(250);
    EXPECT_EQ(panel.panelState, UIArtefactInterface::kShown);
    EXPECT_EQ(panel.x, 1024 - 160);
    EXPECT_FALSE(panel.OnArtefactFound(sPoint{400, 400}, Id("Rune1_1_1")));
    EXPECT_TRUE(panel.OnArtefactFound(sPoint{400, 400}, Id("Africa_3")));
    EXPECT_EQ(panel.panelState, UIArtefactInterface::kFoundState);
    // This pointer is good only until the panel has slid out, when its pictures are removed; the
    // last check looks the name up again instead.
    const UIWnd *picture = panel.FindChild("Africa_3");
    EXPECT_EQ(panel.flight->endX, picture->Centre().x);
    // 60 steps of 25 ms are the 1500 ms of the flight. On arrival the happy figure replaces the
    // neutral one and the picture begins to reveal itself.
    for (int i = 0; i < 60; ++i) {
        panel.Update(25);
    }
    EXPECT_FALSE(panel.FindChild("JoyMan")->IsHidden());
    EXPECT_TRUE(panel.FindChild("Man")->IsHidden());
    EXPECT_EQ(dynamic_cast<const UIArtefact *>(picture)->mode, UIArtefact::kRevealing);
    for (int i = 0; i < 100; ++i) {
        panel.Update(25); // 4000 ms after the find
    }
    EXPECT_EQ(panel.panelState, UIArtefactInterface::kSlidingOut);
    // 500 ms to leave, as long as the way in. Afterwards the panel is back at 1034 without a
    // picture, ready for the next artefact.
    for (int i = 0; i < 20; ++i) {
        panel.Update(25);
    }
    EXPECT_EQ(panel.panelState, UIArtefactInterface::kHidden);
    EXPECT_EQ(panel.x, 1034);
    EXPECT_TRUE(panel.pictures.empty());
    EXPECT_EQ(panel.FindChild("Africa_3"), nullptr);
}

// Covers the other way out of the shown state, a lost artefact, and then a new artefact that
// arrives before the panel has left.
TEST_F(PanelTest, TheArtefactPanelIsSadForALostArtefactAndRestartsForANewOne) {
    UIArtefactInterface panel;
    panel.Load("data/interface/artefact.ini", "Main");
    panel.OnArtefactPlaced(Id("Africa_3"));
    // One update of the full 500 ms completes the slide just as two halves do.
    panel.Update(500);
    sEventData lost(Interface::kEventArtefactLost);
    lost.tag = Id("Rune1_1_1"); // another artefact: nothing
    panel.OnEvent(&lost);
    EXPECT_EQ(panel.panelState, UIArtefactInterface::kShown);
    lost.tag = Id("Africa_3");
    panel.OnEvent(&lost);
    EXPECT_EQ(panel.panelState, UIArtefactInterface::kSad);
    EXPECT_FALSE(panel.FindChild("SadMan")->IsHidden());
    // The sad figure stays for 1000 ms, then the panel leaves.
    panel.Update(1000);
    EXPECT_EQ(panel.panelState, UIArtefactInterface::kSlidingOut);
    // A new artefact resets the panel at once; one the list lacks has no
    // picture, and its find flies to (0, 0).
    panel.OnArtefactPlaced(12345);
    EXPECT_EQ(panel.panelState, UIArtefactInterface::kSlidingIn);
    EXPECT_EQ(panel.artefactId, 12345);
    EXPECT_TRUE(panel.pictures.empty());
    EXPECT_EQ(panel.FindChild("Africa_3"), nullptr);
    panel.Update(500);
    // The find is matched by id alone, so it is accepted even though there is no picture to fly
    // to.
    EXPECT_TRUE(panel.OnArtefactFound(sPoint{10, 10}, 12345));
    EXPECT_EQ(panel.flight->endX, 0);
    EXPECT_EQ(panel.flight->endY, 0);
}

// A scale of 0 in the file is read as 1, while 0.5 is kept. The widgets get no parent here, so the
// test deletes them itself.
TEST_F(PanelTest, AnArtefactPictureIsMadeByTheFactoryAndReadsItsScale) {
    WriteData("data/interface/one.ini",
              "[A]\ntype=artefact\nscale=0\n[B]\ntype=artefact\nscale=0.5\n");
    UIWnd *a = CreateWidget("A", "data/interface/one.ini");
    UIWnd *b = CreateWidget("B", "data/interface/one.ini");
    ASSERT_NE(dynamic_cast<UIArtefact *>(a), nullptr);
    ASSERT_NE(dynamic_cast<UIArtefact *>(b), nullptr);
    EXPECT_EQ(dynamic_cast<UIArtefact *>(a)->scale, 1.0f);
    EXPECT_EQ(dynamic_cast<UIArtefact *>(b)->scale, 0.5f);
    delete a;
    delete b;
}

} // namespace

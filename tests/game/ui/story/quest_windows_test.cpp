// The quest window: each kind of content opened by the quest event and
// closed by its frame's button, the presses the content accepts, and the
// close delay.

#include <memory>
#include <string>

#include "engine/platform/sys_codes.h"
#include "game/core/event_hub.h"
#include "game/ui/story/quest_windows.h"
#include "tests/game/ui/story/story_fixture.h"

namespace {

using Interface::UIQuestWnd;

constexpr int kEscape = 27;

// Stands in for the interface root: opens the quest of event 12 and counts
// the window's "QuestWnd" commands.
class cQuestOwner : public UIWnd, public Game::cObserver {
public:
    using UIWnd::AddChild;
    using UIWnd::GetChildCount;
    UIQuestWnd *quest = nullptr;
    int closes = 0;

    // The window is loaded from the copied questWnd.ini and then hidden, so a later visible state
    // can only come from the quest event.
    cQuestOwner() {
        xs = 1024;
        ys = 768;
        quest = new UIQuestWnd();
        quest->Load(Interface::kQuestWndIni, "Main");
        quest->SetHidden(true);
        UIWnd::AddChild(quest);
    }
    void OnEvent(const sEventData *event) override {
        if (event->id == Interface::kEventShowQuest) {
            Interface::ShowQuest(quest, event->value0);
        }
    }
    int OnCommand(UIWnd *sender) override {
        // The comparison adds 1 or 0, so a command from another sender leaves the count as it was.
        closes += sender == quest;
        return 1;
    }
};

class QuestTest : public storytest::StoryTest {
protected:
    void SetUp() override {
        storytest::StoryTest::SetUp();
        // The owner comes after the base SetUp because its constructor loads an ini file that
        // SetUp has just copied into the data folder.
        owner = std::make_unique<cQuestOwner>();
    }
    void TearDown() override {
        // The windows go first, while the headless screen they were made on is still open.
        owner.reset();
        storytest::StoryTest::TearDown();
    }
    // A shaman's quest file with three resources, both figures and both
    // texts (each of a few letters).
    static void WriteThreeResourceShaman(const char *path) {
        // Call this before Post, since the content is built from the file when the quest opens.
        // Man1's x=20 is the offset from the content's left edge that the skip test expects once
        // the slide is over.
        WriteData(path, "[Main]\nx=212\ny=134\nxs=600\nys=500\n"
                        "[Resources]\n1=R1\n2=R2\n3=R3\n"
                        "[R1]\ntype=sprite\n[R2]\ntype=sprite\n[R3]\ntype=sprite\n"
                        "[Text1]\ntype=typingText\nname=abc\nperiod=30\ntimeout=800\n"
                        "[Text2]\ntype=typingText\nname=def\nperiod=30\ntimeout=800\n"
                        "[Cloud1]\ntype=sprite\n[Cloud2]\ntype=sprite\n"
                        "[Man1]\ntype=sprite\nx=20\ny=380\nxs=96\nys=96\n"
                        "[Man2]\ntype=sprite\nx=484\ny=380\nxs=96\nys=96\n");
    }
    // Calls the owner's handler directly, without going through the event hub; kind travels in
    // value0.
    void Post(int kind) {
        sEventData event(Interface::kEventShowQuest);
        event.value0 = kind;
        owner->OnEvent(&event);
    }
    // Advances only the quest window, in whole 25 ms updates. A time that is no multiple of 25
    // rounds up: Run(30) makes two updates, 50 ms.
    void Run(int ms) {
        for (int t = 0; t < ms; t += 25) {
            owner->quest->Update(25);
        }
    }
    void Press(int key, int at = 0) {
        owner->quest->OnKeyDown(key, at);
        owner->quest->OnKeyUp(key, at);
    }
    // Aims at the button's centre and moves the pointer there before pressing. The ASSERT leaves
    // only this helper when the button is missing; the calling test goes on and fails at its later
    // checks.
    void ClickOn(const UIWnd *button) {
        ASSERT_NE(button, nullptr);
        const int at = uiPackPoint(button->x + button->xs / 2, button->y + button->ys / 2);
        owner->quest->OnMouseMove(0, at);
        Press(VK_LBUTTON, at);
    }
    // A part that does not exist counts as not shown, so a false result covers both a hidden and a
    // removed part.
    bool PartShown(const char *part) const {
        const UIWnd *window = owner->quest->FindChild(part);
        return window != nullptr && !window->IsHidden();
    }
    std::unique_ptr<cQuestOwner> owner;
};

TEST_F(QuestTest, EachKindOpensInItsFrameSetAndClosesByItsButton) {
    struct sCase {
        int kind;
        const char *contentClass;
        const char *frame;
        const char *back;
        const char *close;
    };
    const sCase cases[] = {
        {1, "harvest", "Frame3", "Back3", "DialogClose2"},
        {3, "balloon", "Frame1", "Back1", "Close"},
        {4, "shaman", "Frame2", "Back2", "DialogClose"},
        {17, "start", "Frame2", "Back2", "DialogClose"},
        {99, "", "Frame1", "Back1", "Close"}, // no such kind: an empty window
    };
    UIQuestWnd *quest = owner->quest;
    EXPECT_STREQ(quest->name, "QuestWnd");
    int closes = 0;
    // One window serves all the cases in turn, so each close must leave it ready for the next
    // kind. The close count is not reset between them: it is 1 after the first case and 5 after
    // the last.
    for (const sCase &c : cases) {
        SCOPED_TRACE(c.kind);
        Post(c.kind);
        EXPECT_FALSE(quest->IsHidden());
        EXPECT_TRUE(PartShown(c.frame));
        EXPECT_TRUE(PartShown(c.back));
        int shownFrames = 0;
        // Exactly one visible frame, together with the check of c.frame above, proves that the
        // previous case's frame has gone.
        for (const char *frame : {"Frame1", "Frame2", "Frame3"}) {
            shownFrames += PartShown(frame);
        }
        EXPECT_EQ(shownFrames, 1);
        QuestGui::UIQuestContent *content = quest->Content();
        // "start" is the fallback label: it stands for any content that is none of the three
        // classes tested before it. A new content class needs its own branch here, or it would
        // pass as "start".
        const std::string kind = content == nullptr ? ""
                                 : dynamic_cast<QuestGui::UIHarvestOptionQuest *>(content)
                                     ? "harvest"
                                 : dynamic_cast<QuestGui::UIBaloon *>(content)       ? "balloon"
                                 : dynamic_cast<QuestGui::UIShamanQuest1 *>(content) ? "shaman"
                                                                                     : "start";
        EXPECT_EQ(kind, c.contentClass);
        if (content != nullptr) {
            EXPECT_EQ(content->xs, quest->xs);
        }
        // The button is looked up inside its frame because the name alone is not unique: a harvest
        // content has a "Close" of its own.
        ClickOn(quest->FindChild(c.frame)->FindChild(c.close));
        EXPECT_EQ(owner->closes, ++closes);
        EXPECT_TRUE(quest->IsHidden());
        EXPECT_FALSE(PartShown(c.frame));
        // Closing removes the content altogether, while the frame and the window are only hidden.
        EXPECT_EQ(quest->FindChild("Content"), nullptr);
    }
}

TEST_F(QuestTest, TheHarvestOffersOwnCloseButtonClosesTheWindow) {
    Post(2);
    UIWnd *content = owner->quest->Content();
    ASSERT_NE(content, nullptr);
    // This button belongs to the content, not to a frame, yet its click must still reach the owner
    // as a command sent by the quest window.
    ClickOn(content->FindChild("Close"));
    EXPECT_EQ(owner->closes, 1);
    EXPECT_EQ(owner->quest->FindChild("Content"), nullptr);
}

TEST_F(QuestTest, TheShamanRefusesPressesWhileSlidingThenSkipsToTheEnd) {
    // Kind 4 reads the level 8 file and kind 5, used further down, the level 9 file.
    WriteThreeResourceShaman("data/quest/shaman_level8.ini");
    Post(4);
    auto *shaman = dynamic_cast<QuestGui::UIShamanQuest1 *>(owner->quest->Content());
    ASSERT_NE(shaman, nullptr);
    ASSERT_EQ(shaman->resources.size(), 3u);
    Press(kEscape); // sliding in: not the content's, and too early to close
    EXPECT_EQ(shaman->questState, QuestGui::UIShamanQuest1::kSliding);
    EXPECT_FALSE(owner->quest->accepted);
    EXPECT_EQ(owner->closes, 0);
    // 30 updates of 25 ms are enough to end the slide and start the first text.
    Run(750);
    EXPECT_EQ(shaman->questState, QuestGui::UIShamanQuest1::kText1);
    EXPECT_EQ(shaman->FindChild("Man1")->x, shaman->x + 20);
    // One press during the first text skips the second text and the resources as well. It marks
    // the quest accepted but does not close it, so the player still sees the final picture.
    Press(kEscape);
    EXPECT_EQ(shaman->questState, QuestGui::UIShamanQuest1::kDone);
    for (UIWnd *resource : shaman->resources) {
        EXPECT_FALSE(resource->IsHidden());
    }
    EXPECT_TRUE(owner->quest->accepted);
    EXPECT_EQ(owner->closes, 0);
    // Only 750 ms have passed, less than the close delay, so it is the acceptance that lets this
    // press close the window.
    Press(VK_LBUTTON); // accepted: the next press closes
    EXPECT_EQ(owner->closes, 1);
}

TEST_F(QuestTest, TheShamanSaysBothTextsThenShowsTheResourcesOneByOne) {
    WriteThreeResourceShaman("data/quest/shaman_level9.ini");
    Post(5);
    auto *shaman = dynamic_cast<QuestGui::UIShamanQuest1 *>(owner->quest->Content());
    ASSERT_NE(shaman, nullptr);
    int guard = 0;
    // The guard limits the wait to 1000 updates, 25 seconds of game time, so a quest that never
    // reaches the resources fails at the ASSERT below instead of hanging.
    while (shaman->questState != QuestGui::UIShamanQuest1::kResources && guard++ < 1000) {
        Run(25);
    }
    ASSERT_EQ(shaman->questState, QuestGui::UIShamanQuest1::kResources);
    EXPECT_FALSE(shaman->FindChild("Cloud2")->IsHidden());
    EXPECT_TRUE(shaman->resources[0]->IsHidden());
    // Timed from the start of the resources state: the first resource is out by 300 ms, the third
    // by 900 ms, and the state ends by 1200 ms, so the last one also gets its share of time before
    // the end.
    Run(300);
    EXPECT_FALSE(shaman->resources[0]->IsHidden());
    EXPECT_TRUE(shaman->resources[1]->IsHidden());
    Run(600);
    EXPECT_FALSE(shaman->resources[2]->IsHidden());
    EXPECT_EQ(shaman->questState, QuestGui::UIShamanQuest1::kResources);
    Run(300);
    EXPECT_EQ(shaman->questState, QuestGui::UIShamanQuest1::kDone);
}

TEST_F(QuestTest, AGapInTheResourceKeysEndsTheList) {
    // Key 2 is missing, so reading stops after R1 and R3 is never added, although its section
    // exists.
    WriteData("data/quest/shaman_level9.ini", "[Main]\nxs=600\nys=500\n[Resources]\n1=R1\n3=R3\n"
                                              "[R1]\ntype=sprite\n[R3]\ntype=sprite\n");
    Post(5);
    auto *shaman = dynamic_cast<QuestGui::UIShamanQuest1 *>(owner->quest->Content());
    ASSERT_NE(shaman, nullptr);
    EXPECT_EQ(shaman->resources.size(), 1u);
}

TEST_F(QuestTest, APressClosesOnceTheDelayHasRunOutButNeverWhileHidden) {
    Post(3); // a balloon scheme: it accepts nothing while it fades in
    Press(VK_LBUTTON);
    EXPECT_EQ(owner->closes, 0);
    Run(3975);
    Press(kEscape); // the fade is done: accepted, closes on the next press
    EXPECT_TRUE(owner->quest->accepted);
    // Opening another quest over the balloon must clear the acceptance and restart the delay.
    // Otherwise the press after the next 3975 ms would close the window, as 7950 ms have run in
    // all.
    Post(1);
    Run(3975);
    Press(VK_LBUTTON); // a harvest offer never accepts: still open
    EXPECT_EQ(owner->closes, 0);
    // This last update brings the offer to 4000 ms, and the same press that failed at 3975 ms now
    // closes it.
    Run(25);
    Press(VK_LBUTTON);
    EXPECT_EQ(owner->closes, 1);
    // Hidden, the window leaves every key alone.
    Press(VK_LBUTTON);
    Press(kEscape);
    EXPECT_EQ(owner->closes, 1);
}

} // namespace

// The book: the spreads of runes, artefacts and medals as the profile holds
// them, turned with the page buttons and the bookmarks, and closed.

#include <filesystem>
#include <string>
#include <vector>

#include "game/core/name_hash.h"
#include "game/core/widgets/game_root.h"
#include "game/players/achievements.h"
#include "game/players/player_list.h"
#include "game/ui/story/book.h"
#include "tests/game/ui/story/story_fixture.h"
#include "tests/support/test_support.h"

namespace {

using Menu::UIBook;

constexpr int kTurnSteps = 40; // the 1000 ms page animation

class BookTest : public storytest::StoryTest {
protected:
    void SetUp() override {
        storytest::StoryTest::SetUp();
        Game::cAchievements::Create()->Load();
    }
    void TearDown() override {
        Game::cAchievements::Destroy();
        storytest::StoryTest::TearDown();
    }

    static UIBook *Book() { return dynamic_cast<UIBook *>(Screen()); }
    static void Give(const char *artefact) {
        cPlayerList::Instance().GetCurrentProfile()->AddArtefact(HashString(artefact), 1);
    }
    static UIBook *Open(int mode) {
        SwitchRootScreen(Menu::CreateBook(mode), 0);
        Steps(1);
        return Book();
    }
    static std::string Children(const UIWnd *window) {
        std::string names;
        for (int i = 0; window != nullptr && i < window->GetChildCount(); ++i) {
            names += std::string(names.empty() ? "" : " ") + window->GetChild(i)->name;
        }
        return names;
    }
    static const char *Episode(const UIWnd *page) {
        auto *artefacts = dynamic_cast<const Menu::UIBookArtefactPage *>(page);
        return artefacts != nullptr ? artefacts->episode : "<none>";
    }
    static int RunesPage(const UIWnd *page) {
        auto *runes = dynamic_cast<const Menu::UIBookRunesPage *>(page);
        return runes != nullptr ? runes->pageNumber : -1;
    }
    static int MedalsPage(const UIWnd *page) {
        auto *medals = dynamic_cast<const Menu::UIBookAchivementPage *>(page);
        return medals != nullptr ? medals->pageNumber : -1;
    }
    static void Press(UIBook *book, int control) {
        ASSERT_NE(book->controls[control], nullptr);
        Click(book->controls[control]);
    }
    static void FinishTurn(UIBook *book) {
        for (int i = 0; i < kTurnSteps + 2 && book->turnState != UIBook::kIdle; ++i) {
            Steps(1);
        }
        ASSERT_EQ(book->turnState, UIBook::kIdle);
    }
    static bool Shown(const UIWnd *window) { return window != nullptr && !window->IsHidden(); }
};

TEST_F(BookTest, TheFirstSpreadShowsTheRunesAndArtefactsTheProfileHolds) {
    // Two found artefacts whose orders run against their numbers, and the
    // second picture of one of them.
    std::string layout;
    ASSERT_TRUE(qvtest::ReadFile("data/menu/UIBook.ini", &layout));
    auto setOrder = [&](const char *sectionName, int order) {
        const size_t at = layout.find(std::string("[") + sectionName + "]");
        ASSERT_NE(at, std::string::npos);
        const size_t key = layout.find("order=", at);
        layout.replace(key, layout.find('\n', key) - key, "order=" + std::to_string(order));
    };
    setOrder("Africa_1", 5);
    setOrder("Africa_4", 2);
    layout += "\n[Africa_1_2]\ntype=sprite\nignore=data/art/bonus/gem.png\norder=3\n";
    WriteData("data/menu/UIBook.ini", layout.substr(3));
    for (const char *found :
         {"Rune1_2_5", "Rune1_1_1", "Rune1_Big", "Rune2_1_1", "Africa_1", "Africa_4", "Egypt_1"}) {
        Give(found);
    }
    UIBook *book = Open(2);
    ASSERT_NE(book, nullptr);
    EXPECT_STREQ(book->name, "Book");
    EXPECT_EQ(book->spread, 0);
    EXPECT_EQ(RunesPage(book->leftPage), 1);
    EXPECT_EQ(Children(book->leftPage),
              "Rune1_1_1 Rune1_2_5 Rune1_Big RuneGlow1 RuneGlow2 RuneDisk");
    EXPECT_STREQ(Episode(book->rightPage), "Africa");
    EXPECT_EQ(Children(book->rightPage),
              "Africa_4 Africa_1_2 Africa_1 ArtefactPattern1 ArtefactPattern2 Africa");
    // Every page is moved by its side's offset.
    EXPECT_EQ(book->rightPage->x - book->leftPage->x, book->offsets.rightX - book->offsets.leftX);
    EXPECT_FALSE(Shown(book->controls[UIBook::kControlLeft]));
    EXPECT_TRUE(Shown(book->controls[UIBook::kControlRight]));
    EXPECT_EQ(Text(book->FindChild("ArtefactGroupName1")), "Treasures 1");
    EXPECT_EQ(Text(book->FindChild("ArtefactGroupName2")), "Treasures 2");
}

TEST_F(BookTest, APageButtonTurnsOneSpreadReplacingEachPageAtItsSideOfTheTurn) {
    UIBook *book = Open(2);
    ASSERT_NE(book, nullptr);
    Press(book, UIBook::kControlRight);
    EXPECT_EQ(book->spread, 1);
    EXPECT_EQ(book->direction, -1);
    EXPECT_EQ(book->turnState, UIBook::kTurning);
    // Forward: the right page at once, the left one when the turn ends.
    EXPECT_STREQ(Episode(book->rightPage), "Egypt");
    EXPECT_EQ(RunesPage(book->leftPage), 1);
    EXPECT_FALSE(Shown(book->controls[UIBook::kControlRight]));
    Steps(kTurnSteps / 2);
    EXPECT_LT(book->FindChild("BookClose")->color.A(), 10); // faded at mid-turn
    EXPECT_EQ(book->FindChild("Back")->color.A(), 255);
    EXPECT_FALSE(Shown(book->FindChild("ArtefactGroupName1")));
    FinishTurn(book);
    EXPECT_EQ(RunesPage(book->leftPage), 2);
    EXPECT_TRUE(Shown(book->controls[UIBook::kControlLeft]));
    EXPECT_TRUE(Shown(book->controls[UIBook::kControlRight]));
    Steps(1);
    EXPECT_EQ(book->FindChild("BookClose")->color.A(), 255);
    EXPECT_EQ(Text(book->FindChild("ArtefactGroupName1")), "Treasures 3");
    // Back again: the left page at once.
    Press(book, UIBook::kControlLeft);
    EXPECT_EQ(book->direction, 1);
    EXPECT_EQ(RunesPage(book->leftPage), 1);
    EXPECT_STREQ(Episode(book->rightPage), "Egypt");
    FinishTurn(book);
    EXPECT_STREQ(Episode(book->rightPage), "Africa");
    EXPECT_FALSE(Shown(book->controls[UIBook::kControlLeft]));
}

TEST_F(BookTest, BookmarksJumpToTheirSectionInOneTurnAndRefuseTheirOwn) {
    UIBook *book = Open(2);
    ASSERT_NE(book, nullptr);
    Press(book, UIBook::kControlArtBookmark); // already there
    EXPECT_EQ(book->turnState, UIBook::kIdle);
    Press(book, UIBook::kControlAchBookmark);
    EXPECT_EQ(book->spread, 4);
    EXPECT_EQ(book->rightPage, nullptr);
    FinishTurn(book);
    EXPECT_EQ(MedalsPage(book->leftPage), 0);
    EXPECT_EQ(
        Children(book->leftPage),
        "Pad0 Pattern0 Pad1 Pattern1 Pad2 Pattern2 Pad3 Pattern3 Pad4 Pattern4 Pad5 Pattern5");
    Steps(1);
    EXPECT_FALSE(Shown(book->FindChild("ArtefactGroupName1")));
    EXPECT_FALSE(Shown(book->FindChild("ArtefactGroupName2")));
    Press(book, UIBook::kControlAchBookmark);
    EXPECT_EQ(book->turnState, UIBook::kIdle);
    // To the last spread: its page holds the last five medals, no forward button.
    for (int target = 5; target <= 8; ++target) {
        Press(book, UIBook::kControlRight);
        ASSERT_EQ(book->spread, target);
        FinishTurn(book);
    }
    EXPECT_EQ(MedalsPage(book->leftPage), 4);
    EXPECT_EQ(Children(book->leftPage),
              "Pad0 Pattern0 Pad1 Pattern1 Pad2 Pattern2 Pad3 Pattern3 Pad4 Pattern4");
    EXPECT_FALSE(Shown(book->controls[UIBook::kControlRight]));
    // From 8 back to 0 in one turn: the runes at once, Africa at the end.
    Press(book, UIBook::kControlArtBookmark);
    EXPECT_EQ(book->spread, 0);
    EXPECT_EQ(book->direction, 1);
    EXPECT_EQ(RunesPage(book->leftPage), 1);
    EXPECT_EQ(book->rightPage, nullptr);
    FinishTurn(book);
    EXPECT_STREQ(Episode(book->rightPage), "Africa");
    EXPECT_FALSE(Shown(book->controls[UIBook::kControlLeft]));
}

TEST_F(BookTest, ClosingShowsTheMapOrLeavesTheBookToItsParent) {
    UIBook *book = Open(2);
    ASSERT_NE(book, nullptr);
    Click(book->FindChild("BookClose"));
    Steps(1);
    EXPECT_TRUE(ScreenIs(storytest::kMapScreen));

    // In a level the interface root owns the book and closes it.
    struct cOwner : UIWnd {
        int closes = 0;
        int OnCommand(UIWnd *sender) override {
            closes += sender != nullptr && strCmpNoCase(sender->name, "BookClose") == 0;
            return 1;
        }
    };
    auto *owner = new cOwner();
    owner->xs = 1024;
    owner->ys = 768;
    owner->AddChild(Menu::CreateBook(0));
    SwitchRootScreen(owner, 0);
    Steps(1);
    UIWnd *inLevel = owner->FindChild("Book");
    ASSERT_NE(inLevel, nullptr);
    Click(inLevel->FindChild("BookClose"));
    Steps(1);
    EXPECT_EQ(owner->closes, 1);
    EXPECT_EQ(Screen(), owner);
}

TEST_F(BookTest, ASpreadLooksAsItsReference) {
    for (const char *found : {"Rune1_1_1", "Rune1_2_1", "Rune1_3_1", "Rune1_1_5", "Rune1_Big",
                              "Africa_2", "Africa_3"}) {
        Give(found);
    }
    ASSERT_NE(Open(2), nullptr);
    Steps(2);
    DrawFrame();
    EXPECT_TRUE(MatchesReference("book_spread"));
}

} // namespace

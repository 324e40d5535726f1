// The book: the spreads of runes, artefacts and medals as the profile holds
// them, turned with the page buttons and the bookmarks, and closed.

#include <filesystem>
#include <string>
#include <vector>

#include "engine/data/ini_file.h"
#include "game/core/animation_manager.h"
#include "game/core/name_hash.h"
#include "game/core/widgets/game_root.h"
#include "game/players/achievements.h"
#include "game/players/player_list.h"
#include "game/ui/story/book.h"
#include "tests/game/ui/story/story_fixture.h"
#include "tests/support/test_support.h"

namespace {

using Menu::UIBook;

// One step of the fixture is 25 ms, and 40 of them make up the turn.
constexpr int kTurnSteps = 40; // the 1000 ms page animation

// Opens the book as the current screen and drives it by clicks and steps. The helpers reduce a
// page to its child names, episode or number, so that a test can tell which page lies on which
// side during a turn.
class BookTest : public storytest::StoryTest {
protected:
    // The medals are loaded after the base fixture has set up its files, because the medal pages
    // need them.
    void SetUp() override {
        storytest::StoryTest::SetUp();
        // The book's own pictures as the content build drew them.
        ASSERT_TRUE(qvtest::CopyBuiltGameFiles("data/menu", {".png"}));
        Game::cAchievements::Create()->Load();
    }
    // Undoes SetUp in reverse: the achievements go first, while the base fixture still stands.
    void TearDown() override {
        Game::cAchievements::Destroy();
        storytest::StoryTest::TearDown();
    }

    // Null when the current screen is not a book, for example after it was closed or when another
    // window owns it.
    static UIBook *Book() { return dynamic_cast<UIBook *>(Screen()); }
    // Adds a find to the current profile. The tests do this before Open, so that the pages are
    // built with it.
    static void Give(const char *artefact) {
        cPlayerList::Instance().GetCurrentProfile()->AddArtefact(HashString(artefact), 1);
    }
    // The new screen is read only after one step, when the switch has taken place. Mode 2 is the
    // book that closes to the map; mode 0 is used where a parent window handles the closing.
    static UIBook *Open(int mode) {
        SwitchRootScreen(Menu::CreateBook(mode), 0);
        Steps(1);
        return Book();
    }
    // Joins the names in child order, so a comparison checks the order of the pictures as well as
    // their presence. A null window gives an empty string.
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
    // Rune pages count from 1; -1 means that the page is absent or of another kind.
    static int RunesPage(const UIWnd *page) {
        auto *runes = dynamic_cast<const Menu::UIBookRunesPage *>(page);
        return runes != nullptr ? runes->pageNumber : -1;
    }
    // Medal pages count from 0, unlike the rune pages, so 0 is a real page and only -1 means none.
    static int MedalsPage(const UIWnd *page) {
        auto *medals = dynamic_cast<const Menu::UIBookAchivementPage *>(page);
        return medals != nullptr ? medals->pageNumber : -1;
    }
    // A failed assertion here leaves only this helper, not the test that called it.
    static void Press(UIBook *book, int control) {
        ASSERT_NE(book->controls[control], nullptr);
        Click(book->controls[control]);
    }
    // Steps until the turn is over, at most 42 times: the length of the turn and two to spare. A
    // turn that never ends therefore fails the test instead of hanging it.
    static void FinishTurn(UIBook *book) {
        for (int i = 0; i < kTurnSteps + 2 && book->turnState != UIBook::kIdle; ++i) {
            Steps(1);
        }
        ASSERT_EQ(book->turnState, UIBook::kIdle);
    }
    // A missing window counts as not shown, so a false result does not tell a hidden control from
    // an absent one.
    static bool Shown(const UIWnd *window) { return window != nullptr && !window->IsHidden(); }
};

// Shows that the "order" keys of the layout decide the sequence of pictures, not the order in
// which things were found.
TEST_F(BookTest, TheFirstSpreadShowsTheRunesAndArtefactsTheProfileHolds) {
    // Two found artefacts whose orders run against their numbers, and the
    // second picture of one of them.
    std::string layout;
    ASSERT_TRUE(qvtest::ReadFile("data/menu/UIBook.ini", &layout));
    // Rewrites the first "order=" after the section's heading, up to the end of that line. The
    // section must have such a key of its own, because the search does not stop at the next
    // heading.
    auto setOrder = [&](const char *sectionName, int order) {
        const size_t at = layout.find(std::string("[") + sectionName + "]");
        ASSERT_NE(at, std::string::npos);
        const size_t key = layout.find("order=", at);
        layout.replace(key, layout.find('\n', key) - key, "order=" + std::to_string(order));
    };
    // With 5 for Africa_1, 2 for Africa_4 and 3 for the added second picture, the page must list
    // Africa_4, Africa_1_2, Africa_1.
    setOrder("Africa_1", 5);
    setOrder("Africa_4", 2);
    layout += "\n[Africa_1_2]\ntype=sprite\nignore=data/art/bonus/gem.png\norder=3\n";
    WriteData("data/menu/UIBook.ini", layout.substr(3));
    // Rune1_2_5 is given before Rune1_1_1 but comes after it on the page. Rune2_1_1 and Egypt_1
    // belong to later pages and must not appear on this spread.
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
    // Nothing comes before spread 0, so only the forward button is offered.
    EXPECT_FALSE(Shown(book->controls[UIBook::kControlLeft]));
    EXPECT_TRUE(Shown(book->controls[UIBook::kControlRight]));
    EXPECT_EQ(Text(book->FindChild("ArtefactGroupName1")), "Runes of Africa");
    EXPECT_EQ(Text(book->FindChild("ArtefactGroupName2")), "Treasures of Africa");
}

// During a turn the old and the new spread are mixed: the side being uncovered changes at the
// start, the side being covered at the end. The test checks both directions.
TEST_F(BookTest, APageButtonTurnsOneSpreadReplacingEachPageAtItsSideOfTheTurn) {
    UIBook *book = Open(2);
    ASSERT_NE(book, nullptr);
    Press(book, UIBook::kControlRight);
    EXPECT_EQ(book->spread, 1);
    // The sign gives the way of the turn: -1 forward, 1 back.
    EXPECT_EQ(book->direction, -1);
    EXPECT_EQ(book->turnState, UIBook::kTurning);
    // Forward: the right page at once, the left one when the turn ends.
    EXPECT_STREQ(Episode(book->rightPage), "Egypt");
    EXPECT_EQ(RunesPage(book->leftPage), 1);
    EXPECT_FALSE(Shown(book->controls[UIBook::kControlRight]));
    // 20 steps are 500 ms, the middle of the turn, where the controls are almost transparent while
    // the background stays opaque.
    Steps(kTurnSteps / 2);
    EXPECT_LT(book->FindChild("BookClose")->color.A(), 10); // faded at mid-turn
    EXPECT_EQ(book->FindChild("Back")->color.A(), 255);
    EXPECT_FALSE(Shown(book->FindChild("ArtefactGroupName1")));
    FinishTurn(book);
    EXPECT_EQ(RunesPage(book->leftPage), 2);
    EXPECT_TRUE(Shown(book->controls[UIBook::kControlLeft]));
    EXPECT_TRUE(Shown(book->controls[UIBook::kControlRight]));
    // The full opacity is checked one step after the turn has ended.
    Steps(1);
    EXPECT_EQ(book->FindChild("BookClose")->color.A(), 255);
    EXPECT_EQ(Text(book->FindChild("ArtefactGroupName1")), "Runes of Egypt");
    // Back again: the left page at once.
    Press(book, UIBook::kControlLeft);
    EXPECT_EQ(book->direction, 1);
    EXPECT_EQ(RunesPage(book->leftPage), 1);
    EXPECT_STREQ(Episode(book->rightPage), "Egypt");
    FinishTurn(book);
    EXPECT_STREQ(Episode(book->rightPage), "Africa");
    EXPECT_FALSE(Shown(book->controls[UIBook::kControlLeft]));
}

// Spreads 0 to 3 come before the medals, which start at spread 4, so a medal page's number is the
// spread less 4: spread 8 shows page 4. A bookmark to the section already open starts no turn.
TEST_F(BookTest, BookmarksJumpToTheirSectionInOneTurnAndRefuseTheirOwn) {
    UIBook *book = Open(2);
    ASSERT_NE(book, nullptr);
    Press(book, UIBook::kControlArtBookmark); // already there
    EXPECT_EQ(book->turnState, UIBook::kIdle);
    Press(book, UIBook::kControlAchBookmark);
    EXPECT_EQ(book->spread, 4);
    // Medal spreads fill only the left side, so the right page is null, and the group names stay
    // hidden too.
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
    // Going back, the right side changes last, so it still has the emptiness of the medal spread
    // until the turn ends.
    EXPECT_EQ(book->rightPage, nullptr);
    FinishTurn(book);
    EXPECT_STREQ(Episode(book->rightPage), "Africa");
    EXPECT_FALSE(Shown(book->controls[UIBook::kControlLeft]));
}

// Closing depends on who holds the book: as a screen of its own it switches to the map, while
// inside another window it only sends a command to that window.
TEST_F(BookTest, ClosingShowsTheMapOrLeavesTheBookToItsParent) {
    UIBook *book = Open(2);
    ASSERT_NE(book, nullptr);
    Click(book->FindChild("BookClose"));
    Steps(1);
    EXPECT_TRUE(ScreenIs(storytest::kMapScreen));

    // In a level the interface root owns the book and closes it.
    struct cOwner : UIWnd {
        int closes = 0;
        // Counts only the close button's commands, with the name compared regardless of case. The
        // null check must come first, since the name is read from the sender.
        int OnCommand(UIWnd *sender) override {
            closes += sender != nullptr && strCmpNoCase(sender->name, "BookClose") == 0;
            return 1;
        }
    };
    // The owner takes the book as its child and becomes the screen itself; the test deletes
    // neither.
    auto *owner = new cOwner();
    owner->xs = 1024;
    owner->ys = 768;
    owner->AddChild(Menu::CreateBook(0));
    SwitchRootScreen(owner, 0);
    Steps(1);
    // Book() would give null here because the screen is the owner, so the book is looked up by
    // name.
    UIWnd *inLevel = owner->FindChild("Book");
    ASSERT_NE(inLevel, nullptr);
    Click(inLevel->FindChild("BookClose"));
    Steps(1);
    // One click must give exactly one command, and the screen must stay: the book does not switch
    // it by itself.
    EXPECT_EQ(owner->closes, 1);
    EXPECT_EQ(Screen(), owner);
}

// The book as the player sees it: the pictures, fonts, animations and medal
// layout of the content build in place of the stand-ins.
class BookLookTest : public BookTest {
protected:
    // The order matters: the base fixture writes its files first, the built ones are copied over
    // them, and only then are the ini files unloaded and the animations loaded. The achievements
    // were already loaded by BookTest, so they are destroyed and created anew to read the copied
    // data.
    void SetUp() override {
        BookTest::SetUp();
        for (const char *folder : {"data/interface", "data/fonts", "data/art/icons",
                                   "data/art/bonus", "data/art/fx", "data/art/interface"}) {
            ASSERT_TRUE(qvtest::CopyBuiltGameFiles(folder, {".png", ".fh", ".ini"})) << folder;
        }
        ASSERT_TRUE(qvtest::CopyBuiltGameFiles("data", {".bin"}));
        iniUnloadAll();
        ASSERT_TRUE(Core::cAnimationManager::Instance().BeginLoad());
        Core::cAnimationManager::Instance().LoadAll();
        Core::cAnimationManager::Instance().LoadGroup("book");
        for (const char *medal : {"Medal_Bronze", "Medal_Silver", "Medal_Gold"}) {
            Core::cAnimationManager::Instance().AddRefByHash(HashString(medal));
        }
        Game::cAchievements::Destroy();
        Game::cAchievements::Create()->Load();
    }
};

// The finds leave some places of the spread empty, so the reference picture covers found and
// missing pieces alike.
TEST_F(BookLookTest, TheFirstSpreadWithRunesAndTreasuresFound) {
    for (const char *found : {"Rune1_1_1", "Rune1_2_1", "Rune1_3_1", "Rune1_1_5", "Rune1_Big",
                              "Africa_2", "Africa_3"}) {
        Give(found);
    }
    ASSERT_NE(Open(2), nullptr);
    Steps(2);
    DrawFrame();
    EXPECT_TRUE(MatchesReference("book_spread"));
}

// Earned medals stand out in their sockets, missing ones are faint; the
// turning page shows over the book while its controls fade.
TEST_F(BookLookTest, TheMedalsSpreadTellsEarnedFromMissingAndTheTurnShows) {
    // This is a reference into the profile, so the values set here are what the book reads when it
    // opens.
    sAchievementCounters &counters =
        cPlayerList::Instance().GetCurrentProfile()->GetAchievementCounters();
    counters[0] = 1000; // every medal
    counters[1] = 24;   // bronze and silver
    counters[2] = 7;    // bronze
    UIBook *book = Open(2);
    ASSERT_NE(book, nullptr);
    Press(book, UIBook::kControlAchBookmark);
    // 10 steps are 250 ms, a quarter of the turn, so the moving page and the half-faded controls
    // are both in the picture.
    Steps(kTurnSteps / 4);
    ASSERT_EQ(book->turnState, UIBook::kTurning);
    DrawFrame();
    EXPECT_TRUE(MatchesReference("book_turning"));
    FinishTurn(book);
    ASSERT_EQ(MedalsPage(book->leftPage), 0);
    DrawFrame();
    EXPECT_TRUE(MatchesReference("book_medals"));
}

} // namespace

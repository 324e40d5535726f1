/*
 * Counter values are turned into medals, popups, book pages and hints, and the results are checked
 * through recorded calls instead of a screen. The fixture replaces the engine's sprite calls,
 * builds a table of four animations and catches each popup in gShown. LoadStandard then writes the
 * ini files and loads them, so it has to run after the fixture is set up. Medal views hold
 * sprites, which is why the teardown destroys them before it counts what is left.
 */
#include "game/players/achievements.h"

#include "engine/gfx/sprite_base.h"
#include "game/core/animation_calls.h"
#include "game/core/animation_manager.h"
#include "game/core/animation_table.h"
#include "game/core/binary_stream.h"
#include "tests/game/players/players_fixture.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

using Game::cAchievements;
using Game::sMedalHint;
using Game::sMedalView;
using playerstest::kBom;
using playerstest::PlayersTest;

// Sprites of 40 x 30 pixels for every image, counted so that a test sees every
// one given back; the draws are recorded.
int gLiveSprites = 0;
std::vector<sSpriteDrawRecord> gDraws;

// The names are ignored and each call makes a new sprite, so loads and releases can be counted one
// against the other.
CBaseSprite *LoadBox(const char *, const char *) {
    auto *sprite = new CBaseSprite;
    sprite->width = 40;
    sprite->height = 30;
    gLiveSprites += 1;
    return sprite;
}
void ReleaseBox(CBaseSprite *sprite) {
    // A null sprite was never counted as loaded, so giving one back must not lower the count.
    gLiveSprites -= sprite != nullptr ? 1 : 0;
    delete sprite;
}
void RecordDraw(const sSpriteDrawRecord &r) {
    gDraws.push_back(r);
}

struct sShown {
    int level; // the pad animation shown, 1..3
    std::u16string caption;
    sPoint point;
};
std::vector<sShown> gShown;

// The view does not tell its level directly, so it is found by comparing the pad with the table's
// three medal pads. Level 0 in the record means that none of them matched.
void RecordMedal(const sMedalView &view, const char16_t *caption, sPoint point) {
    int level = 0;
    for (int d = 1; d <= 3; ++d) {
        const char *pads[] = {"Medal_Bronze", "Medal_Silver", "Medal_Gold"};
        if (view.pad.idHash == Core::cAnimationManager::Instance().Get(pads[d - 1])->idHash) {
            level = d;
        }
    }
    gShown.push_back({level, caption, point});
}

class AchievementsTest : public PlayersTest {
protected:
    void SetUp() override {
        PlayersTest::SetUp();
        gDraws.clear();
        gShown.clear();
        gLiveSprites = 0;
        sAnimEngineCalls calls;
        calls.loadSprite = LoadBox;
        calls.releaseSprite = ReleaseBox;
        calls.drawSprite = RecordDraw;
        // The replacements must be in place before the table loads, or the sprites would be made
        // without being counted.
        animSetEngineCalls(calls);
        Core::cAnimationManager &m = Core::cAnimationManager::Instance();
        m.Clear();
        cBinaryStream out;
        ASSERT_TRUE(out.OpenWrite("anims.bin"));
        const char *ids[] = {"Medal_Bronze", "Medal_Silver", "Medal_Gold", "Icon_Wood"};
        // The count stands ahead of the records and has to match the number of ids below.
        ASSERT_TRUE(out.WriteInt(4));
        for (const char *id : ids) {
            sAnimTableRecord r;
            strCopyN(r.id, id, sAnimTableRecord::kTextSize);
            strCopyN(r.group, "always", sAnimTableRecord::kTextSize);
            strCopyN(r.path, "medal.png", sAnimTableRecord::kTextSize);
            ASSERT_TRUE(WriteAnimTableRecord(out, r));
        }
        out.Close();
        // The table is read back from the file just closed, so the tests use instances made by the
        // manager's own loading.
        ASSERT_TRUE(m.BeginLoad("anims.bin"));
        m.LoadAll();
        std::filesystem::create_directories("data/interface");
        Game::SetShowMedalHandler(RecordMedal);
    }
    void TearDown() override {
        Game::SetShowMedalHandler(nullptr);
        // The views go first and the table after them, since both can hold sprites. Only then is a
        // count of 0 due, and ReleaseBox has to stay installed until it has been checked.
        cAchievements::Destroy();
        Core::cAnimationManager::Instance().Clear();
        EXPECT_EQ(gLiveSprites, 0) << "sprites left loaded";
        animSetEngineCalls(sAnimEngineCalls());
        // Without this, the thresholds of one test would be found by the next, and the test for
        // missing thresholds depends on their absence.
        std::filesystem::remove_all("data");
        PlayersTest::TearDown();
    }
    static void WriteData(const char *path, const std::string &text) {
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_TRUE(qvtest::WriteFile(path, kBom + text));
    }
    // Medal 2 ("Wood") with thresholds 5, 20, 50 and a 2 x 3 book.
    static cAchievements *LoadStandard() {
        // The blank after Woodcutter does not show in the expected captions, where the number
        // follows the name at once.
        WriteData("data/translation.ini",
                  "[Main]\r\n#MEDAL_BRONZE=Bronze\r\n#MEDAL_SILVER=Silver\r\n#MEDAL_GOLD=Gold\r\n"
                  "#WOOD=Woodcutter \r\n");
        // Only level 1 gets a position and an order. The frame's x and y are its distance from the
        // hovered medal, which the hover test adds up.
        WriteData("data/interface/achievements.ini",
                  "[Icon2]\r\ntype=#WOOD\r\nanim=Icon_Wood\r\nname=#MEDAL_BRONZE\r\n"
                  "name2=#MEDAL_SILVER\r\nname3=#MEDAL_GOLD\r\nx1=4\r\ny1=5\r\norder1=3\r\n"
                  "[Book]\r\nrowsCount=3\r\ncolsCount=2\r\npadX=10\r\npadY=20\r\ndeltaX=300\r\n"
                  "deltaY=100\r\ndeltaMedal=50\r\nmedalOffsetX=1\r\nmedalOffsetY=2\r\n"
                  "[HintFrame]\r\ntype=frame\r\nx=7\r\ny=-9\r\nxs=120\r\nys=60\r\n"
                  "[MedalKind]\r\ntype=text\r\nx=5\r\ny=5\r\n"
                  "[MedalInfo]\r\ntype=text\r\nx=5\r\ny=30\r\n");
        WriteData("data/interface/ach_counters.ini", "[ach2]\r\n0=5\r\n1=20\r\n2=50\r\n");
        // The files have to be written before this point, as Load reads them.
        cAchievements *a = cAchievements::Create();
        a->Load();
        return a;
    }
};

TEST_F(AchievementsTest, MedalsFromCountersFollowTheThresholds) {
    cAchievements *a = LoadStandard();
    struct Step {
        int32_t value;
        bool awarded;
        int storedLevel;
        int shownLevel; // 0: no popup
    };
    // Bronze at 5; 19 -> 60 stores silver and shows gold; the next increase
    // earns gold; gold is never shown again.
    const Step steps[] = {
        {4, false, 0, 0}, {5, true, 1, 1},  {19, false, 1, 0},
        {60, true, 2, 3}, {61, true, 3, 3}, {1000, false, 3, 0},
    };
    // This counts the popups so far, so that a row without one is checked as well as a row with
    // one.
    size_t shown = 0;
    for (const Step &s : steps) {
        SCOPED_TRACE(s.value);
        // The rows build on each other: each call starts from the level the row before it stored.
        // An award raises that level by one only, so 60 stores 2 although it is past the threshold
        // of 3.
        EXPECT_EQ(a->CheckMedal(&s.value, 2, sPoint{300, 200}), s.awarded);
        EXPECT_EQ(a->GetMedalLevel(2), s.storedLevel);
        if (s.shownLevel != 0) {
            ASSERT_EQ(gShown.size(), shown + 1);
            EXPECT_EQ(gShown.back().level, s.shownLevel);
            EXPECT_EQ(gShown.back().point.x, 300);
            shown += 1;
        }
        EXPECT_EQ(gShown.size(), shown);
    }
    // The number in a caption is the threshold of the level shown, not the counter: the counter
    // was 60 when the second popup said 50.
    EXPECT_EQ(gShown[0].caption, u"Woodcutter5 Bronze");
    EXPECT_EQ(gShown[1].caption, u"Woodcutter50 Gold");
    // Indices that are no counter award nothing.
    const int32_t big = 1 << 30;
    // Medals run from 0 to 28, so 29 is the first index past the end. The value is large enough to
    // rule out a threshold as the reason for the refusal.
    EXPECT_FALSE(a->CheckMedal(&big, 29, sPoint{0, 0}));
    EXPECT_FALSE(a->CheckMedal(&big, -1, sPoint{0, 0}));
    EXPECT_FALSE(a->CheckMedal(nullptr, 2, sPoint{0, 0}));
}

TEST_F(AchievementsTest, WithoutThresholdsTheFirstIncreaseEarnsAMedal) {
    cAchievements *a = cAchievements::Create();
    a->Load();
    const int32_t one = 1;
    EXPECT_TRUE(a->CheckMedal(&one, 0, sPoint{0, 0}));
    // The stored level still rises by one per award, even though the popup already shows gold.
    EXPECT_EQ(a->GetMedalLevel(0), 1);
    ASSERT_EQ(gShown.size(), 1u);
    EXPECT_EQ(gShown[0].level, 3); // every threshold is reached
    EXPECT_NE(Log().find("ach_counters.ini is missing"), std::string::npos);
}

TEST_F(AchievementsTest, TheBookShowsTheLevelsTheCountersReached) {
    cAchievements *a = LoadStandard();
    sAchievementCounters counters;
    // The values stand on both sides of each threshold: 4 and 5, 19 and 20, 49 and 50. Reaching a
    // threshold exactly is enough.
    const int values[] = {0, 4, 5, 19, 20, 49, 50, 1000};
    const int levels[] = {0, 0, 1, 1, 2, 2, 3, 3};
    for (int v = 0; v < 8; ++v) {
        counters[2] = values[v];
        // The same object is built again for each value, so flags from an earlier build must not
        // remain.
        a->BuildBook(counters);
        EXPECT_EQ(a->GetMedalLevel(2), levels[v]) << values[v];
        for (int d = 1; d <= 3; ++d) {
            EXPECT_EQ(a->GetView(2, d).earned, d <= levels[v]) << values[v] << " level " << d;
        }
    }
    const sMedalView &bronze = a->GetView(2, 1);
    EXPECT_EQ(bronze.iconX, 4);
    EXPECT_EQ(bronze.iconY, 5);
    EXPECT_EQ(bronze.order, 3);
    // Half of the sprite's height of 30, not of its width of 40.
    EXPECT_EQ(bronze.halfSize, 15.0f);
    EXPECT_NE(bronze.icon.idHash, 0u);
    EXPECT_EQ(a->GetView(0, 1).icon.idHash, 0u); // no "type": no icon
    EXPECT_NE(a->GetView(0, 1).pad.idHash, 0u);  // the default pad
    // An index past the medals or the levels gives an empty view, so a caller can ask for one
    // without checking first.
    EXPECT_EQ(a->GetView(29, 1).pad.idHash, 0u);
    EXPECT_EQ(a->GetView(2, 4).pad.idHash, 0u);
}

TEST_F(AchievementsTest, BookPagesStopAtTheLastMedal) {
    cAchievements *a = LoadStandard();
    sAchievementCounters counters;
    for (int i = 0; i < kAchievementCount; ++i) {
        counters[i] = 1000;
    }
    a->BuildBook(counters);
    // Pages 0..3 hold six medals, page 4 the last five: the sixth slot would
    // be medal 29, which does not exist.
    for (int page = 0; page <= 5; ++page) {
        gDraws.clear();
        a->DrawBookPage(page, 0, 0);
        const int medals = page < 4 ? 6 : (page == 4 ? 5 : 0);
        // Each level draws its pad, medal 2 its icons as well.
        const int icons = page == 0 ? 3 : 0;
        // Page 0 gives 6 * 3 pads and 3 icons, 21 draws; page 4 gives 5 * 3 = 15, and page 5 gives
        // none.
        EXPECT_EQ(int(gDraws.size()), medals * 3 + icons) << page;
        // Updating has to cope with the unused slot of page 4 and the empty page 5 just as drawing
        // does.
        a->mouse = sPoint{0, 0};
        a->UpdateBookPage(page, 25, 0, 0);
    }
    // Column 1, row 2, third level: one deltaX, the medal offset, the padding and two deltaMedal
    // give x = 411. For y, two deltaY with offset and padding give 222.
    EXPECT_EQ(a->GetSlot(1, 2, 2).x, 300 + 1 + 10 + 100);
    EXPECT_EQ(a->GetSlot(1, 2, 2).y, 200 + 2 + 20);
}

TEST_F(AchievementsTest, HoveringAMedalShowsItsHint) {
    cAchievements *a = LoadStandard();
    sAchievementCounters counters;
    counters[2] = 20; // bronze and silver
    a->BuildBook(counters);
    // Medal 2 is column 0, row 2 of page 0; its silver slot lies at
    // (0 + 1 + 10 + 50, 200 + 2 + 20) from the page origin (100, 50).
    const sPoint silver = {100 + 61, 50 + 222};
    // The distance is the square root of 10 * 10 + 10 * 10, about 14.1, and the limit is 15.
    a->mouse = sPoint{silver.x + 10, silver.y - 10}; // 14 away, within half of 30
    a->UpdateBookPage(0, 25, 100, 50);
    // Views are numbered three to a medal, with the level counted from 0, so 7 is the silver of
    // medal 2.
    EXPECT_EQ(a->GetHoveredView(), 2 * 3 + 1);
    const sMedalHint &hint = a->GetHint();
    EXPECT_TRUE(hint.visible);
    EXPECT_EQ(std::u16string(hint.kind.c_str()), u"Woodcutter20 Silver");
    EXPECT_EQ(std::u16string(hint.info.c_str()), u"Silver");
    // The hint is placed from the medal's slot and not from the mouse, so it stays still while the
    // mouse moves over the medal.
    EXPECT_EQ(hint.position.x, silver.x + 7);
    EXPECT_EQ(hint.position.y, silver.y - 9);
    EXPECT_FLOAT_EQ(a->GetView(2, 2).scale, 1.1f);
    // The frame shows the same, fading in from alpha 0 by 20 per update.
    Game::cHintWnd *frame = a->GetHintWnd();
    ASSERT_NE(frame, nullptr);
    EXPECT_FALSE(frame->IsHidden());
    EXPECT_EQ(frame->x, silver.x + 7);
    EXPECT_EQ(frame->y, silver.y - 9);
    EXPECT_EQ(frame->color.A(), 20);
    EXPECT_EQ(hint.alpha, 20);
    ASSERT_NE(frame->FindChild("MedalKind"), nullptr);
    EXPECT_EQ(std::u16string(frame->FindChild("MedalKind")->text.c_str()), u"Woodcutter20 Silver");
    EXPECT_EQ(std::u16string(frame->FindChild("MedalInfo")->text.c_str()), u"Silver");
    // With the update above this makes 21 steps of 20. The 13th would reach 260, so alpha has to
    // stop at 255.
    for (int step = 0; step < 20; ++step) {
        a->UpdateBookPage(0, 25, 100, 50);
    }
    EXPECT_EQ(a->GetHint().alpha, 255);
    EXPECT_EQ(frame->color.A(), 255);

    // The enlarged medal is drawn last, over the others.
    gDraws.clear();
    a->DrawBookPage(0, 100, 50);
    ASSERT_FALSE(gDraws.empty());
    const sSpriteDrawRecord &last = gDraws.back();
    // The record holds the left edge, so half the width is added to compare centres; a medal
    // enlarged from its corner would miss the slot.
    EXPECT_NEAR(last.x + last.w / 2, float(silver.x), 1.0f);
    EXPECT_NEAR(last.w, 40.0f * 1.1f, 0.01f);

    // The gold level is not earned: hovered, it keeps its size.
    a->mouse = sPoint{silver.x + 50, silver.y};
    a->UpdateBookPage(0, 25, 100, 50);
    // The gold slot is one deltaMedal to the right. An unearned medal is still found and hovered.
    EXPECT_EQ(a->GetHoveredView(), 2 * 3 + 2);
    EXPECT_FLOAT_EQ(a->GetView(2, 3).scale, 1.0f);
    // The silver medal lost its larger size in the same update that moved the hover to the gold
    // one.
    EXPECT_FLOAT_EQ(a->GetView(2, 2).scale, 1.0f);
    EXPECT_EQ(a->GetHint().alpha, 20); // a new medal fades in again

    a->mouse = sPoint{-500, -500};
    a->UpdateBookPage(0, 25, 100, 50);
    EXPECT_EQ(a->GetHoveredView(), -1);
    EXPECT_FALSE(a->GetHint().visible);
    EXPECT_TRUE(frame->IsHidden());
}

TEST_F(AchievementsTest, MedalViewAlphaAndCopies) {
    LoadStandard();
    struct Case {
        bool earned, dim, dimFlag;
        float factor;
        int draws;
        uint32_t alpha;
    };
    // An earned medal has alpha 255 times the factor, so 0.5 gives 127 with the fraction cut. An
    // unearned one starts from 50, and a factor of 10 gives 500, held at 255. An unearned medal
    // marked dim draws its pad alone, faded only when the last argument is true; an earned one
    // ignores the mark.
    const Case cases[] = {
        {true, false, true, 1.0f, 2, 255},   {false, false, true, 1.0f, 2, 50},
        {false, false, true, 10.0f, 2, 255}, {true, false, true, 0.5f, 2, 127},
        {false, true, true, 1.0f, 1, 50},    {false, true, false, 1.0f, 1, 255},
        {true, true, true, 1.0f, 2, 255},
    };
    for (const Case &c : cases) {
        // The table's instances load their sprites on demand, after the
        // last view gave its reference back.
        const sAnimInstance *pad = Core::cAnimationManager::Instance().Get("Medal_Gold");
        const sAnimInstance *icon = Core::cAnimationManager::Instance().Get("Icon_Wood");
        sMedalView view;
        view.Set(pad, icon, 0, 0, 0, 0, 0, c.earned);
        view.dim = c.dim;
        sMedalView copy;
        // The copy is drawn while the first view still exists, and both end with the loop body.
        // Each needs its own reference to the sprites, or the count checked in the teardown would
        // not come out at 0.
        copy = view;
        gDraws.clear();
        copy.Draw(c.factor, sPoint{0, 0}, 1.0f, c.dimFlag);
        ASSERT_EQ(int(gDraws.size()), c.draws) << c.earned << c.dim << c.dimFlag << c.factor;
        // The alpha is the top byte of the packed colour.
        EXPECT_EQ(gDraws[0].diffuse[0] >> 24, c.alpha)
            << c.earned << c.dim << c.dimFlag << c.factor;
    }
    sMedalView empty;
    gDraws.clear();
    empty.Draw(1.0f, sPoint{0, 0}, 1.0f, false);
    EXPECT_TRUE(gDraws.empty());
}

} // namespace

// The options popup (volumes, switches, full screen; OK keeps and writes,
// Cancel restores) and the high-score table (defaults, insertion, the file).

#include <string>

#include "engine/app/app_frame.h"
#include "engine/data/settings.h"
#include "engine/platform/sys_codes.h"
#include "engine/sound/sound.h"
#include "game/app/app_flow.h"
#include "game/app/game_hooks.h"
#include "game/players/player_list.h"
#include "game/ui/menus/main_menu.h"
#include "game/ui/menus/menu_popups.h"
#include "game/ui/menus/options_menu.h"
#include "game/ui/menus/scores_menu.h"
#include "tests/game/ui/menus/menu_fixture.h"

namespace {

// Drives the options popup and the high-score popup by clicks on the main menu, then looks for
// each setting where it takes effect: in the current player's profile, in the sound category
// volumes or in the full-screen state. Both fixtures begin with one saved player and the main menu
// on screen, so that Cancel and a reload have a known state to return to. Clearing and reloading
// the player list tells a stored value from one that lives in memory alone. The score tests also
// fill and save a table directly, without opening its popup.
constexpr int kMusic = 1;
// The Music slider is checked against category 1 and the Sound slider against category 0.
constexpr int kEffects = 0;

class OptionsTest : public menutest::MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        ASSERT_TRUE(cPlayerList::Instance().AddPlayer(u"Anna"));
        cPlayerList::Instance().SelectPlayerByName(u"Anna");
        // Saved up front, so that Clear and Load find Anna again even when the popup itself has
        // written nothing, as after Cancel.
        ASSERT_TRUE(cPlayerList::Instance().Save());
        ShowMainMenu();
        Frames(41);
    }
    // Steps and draws in turn, because some changes show after a step and others, such as full
    // screen, after a draw. With n at zero or below nothing happens.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            Steps(1);
            DrawFrame();
        }
    }
    // Asks the list on each call and keeps no pointer, so it can still be used after Clear and
    // Load have rebuilt the players.
    static cPlayerProfile *Profile() { return cPlayerList::Instance().GetCurrentProfile(); }
    // Null when the current screen is of another type; the callers that dereference the result at
    // once rely on the main menu being up.
    static Menu::UIMainMenu *MainMenu() { return dynamic_cast<Menu::UIMainMenu *>(Screen()); }
    // The popup is fetched right after the click, so it has to exist by then; the 20 frames that
    // follow let it settle before a test clicks in it. The result is null if another kind of popup
    // opened.
    Menu::UIOptions *OpenOptions() {
        Click(Find("Options"));
        auto *options = dynamic_cast<Menu::UIOptions *>(MainMenu()->popup.Popup());
        Frames(20);
        return options;
    }
    // A click at a fraction of a slider's width.
    void ClickSlider(const char *slider, float at) {
        const UIWnd *bar = Find(slider);
        // Returns from this helper alone: a missing slider fails the test and skips the click, but
        // the caller runs on.
        ASSERT_NE(bar, nullptr);
        // On a bar 200 wide, 0.5 gives x + 100. A fraction of 1.0 would land on x + xs, one pixel
        // past the bar, which is why the right end is clicked at 0.999.
        ClickAt(bar->x + int(float(bar->xs) * at), bar->y + bar->ys / 2);
    }
};

TEST_F(OptionsTest, SliderEndsGiveTheWholeVolumeRange) {
    // The usable travel runs from 0.05 to 0.93 of the bar, a length of 0.88. Position 0.49 is 0.44
    // into it, and 0.44 / 0.88 gives volume 0.5.
    EXPECT_FLOAT_EQ(Menu::VolumeToSliderPosition(0.0f), 0.05f);
    EXPECT_FLOAT_EQ(Menu::VolumeToSliderPosition(1.0f), 0.93f);
    EXPECT_NEAR(Menu::SliderPositionToVolume(0.49f), 0.5f, 1e-6f);
    Menu::UIOptions *options = OpenOptions();
    ASSERT_NE(options, nullptr);
    EXPECT_NEAR(Find("Music")->GetValue(), Menu::VolumeToSliderPosition(Profile()->musicVolume),
                1e-6f);
    // A click left of the travel is held at its low end, so the slider shows 0.05 and the volume
    // is exactly 0. Reaching 0 also clears the music switch.
    ClickSlider("Music", 0.0f);
    EXPECT_NEAR(Find("Music")->GetValue(), 0.05f, 1e-6f);
    EXPECT_FLOAT_EQ(sndGetCategoryVolume(kMusic), 0.0f);
    EXPECT_EQ(Profile()->isMusic, 0);
    // Up from the left end while off: music is switched on again.
    ClickSlider("Music", 0.5f);
    EXPECT_EQ(Profile()->isMusic, 1);
    EXPECT_FLOAT_EQ(sndGetCategoryVolume(kMusic), Profile()->musicVolume);
    // Position 0.5 maps to 0.45 / 0.88, about 0.51; the loose bound leaves room for the rounding
    // to whole pixels.
    EXPECT_GT(Profile()->musicVolume, 0.4f);
    ClickSlider("Sound", 0.999f);
    EXPECT_FLOAT_EQ(sndGetCategoryVolume(kEffects), 1.0f);
}

TEST_F(OptionsTest, CancelPutsBackWhatThePopupFound) {
    // Read before the popup opens, because slider clicks change the profile at once and not first
    // on OK.
    const float musicAtOpen = Profile()->musicVolume;
    const float soundAtOpen = Profile()->soundVolume;
    Menu::UIOptions *options = OpenOptions();
    ASSERT_NE(options, nullptr);
    ClickSlider("Music", 0.0f);
    ClickSlider("Sound", 0.3f);
    Click(Find("Tips"));
    EXPECT_EQ(Profile()->tipsOn, 0);
    Click(Find("Fullscreen"));
    // The click alone does not switch the screen; the change is expected after the next draw, both
    // here and after Cancel.
    DrawFrame();
    EXPECT_EQ(sysIsFullScreen(), 1);
    DrawFrame();
    EXPECT_EQ(Find("Fullscreen")->focus, 1);
    Click(Find("OptionsCancel"));
    EXPECT_EQ(MainMenu()->popup.Popup(), nullptr);
    DrawFrame();
    EXPECT_EQ(sysIsFullScreen(), 0);
    // Both switches come back with the volumes: a later save keeps music.
    EXPECT_EQ(Profile()->isMusic, 1);
    EXPECT_FLOAT_EQ(Profile()->musicVolume, musicAtOpen);
    EXPECT_FLOAT_EQ(sndGetCategoryVolume(kMusic), musicAtOpen);
    EXPECT_FLOAT_EQ(sndGetCategoryVolume(kEffects), soundAtOpen);
    EXPECT_EQ(Profile()->tipsOn, 1);
    // Nothing was written.
    cPlayerList::Instance().Clear();
    // Reads back what SetUp saved. Had the popup stored the switch that the slider click set to 0,
    // it would show up here.
    cPlayerList::Instance().Load();
    EXPECT_EQ(Profile()->isMusic, 1);
}

TEST_F(OptionsTest, AltEnterWhileOpenFlipsTheFullScreenSwitch) {
    OpenOptions();
    // For a switch, focus carries its setting: 0 is off and 1 is on.
    EXPECT_EQ(Find("Fullscreen")->focus, 0);
    // The frame's key message with the Alt bit of its key data.
    HandleAppMessage(WM_KEYDOWN, VK_RETURN, 1 << 29);
    DrawFrame();
    EXPECT_EQ(sysIsFullScreen(), 1);
    // The key changes the screen behind the popup's back, and the switch is expected to follow
    // after a step.
    Steps(1);
    EXPECT_EQ(Find("Fullscreen")->focus, 1);
    // Cancel puts the window back as the popup found it.
    Click(Find("OptionsCancel"));
    DrawFrame();
    EXPECT_EQ(sysIsFullScreen(), 0);
}

TEST_F(OptionsTest, OkKeepsTheChangesAcrossARestart) {
    OpenOptions();
    // The position for volume 0.25: 0.05 + 0.88 * 0.25 = 0.27 of the width. Clicks fall on whole
    // pixels, hence the tolerance of 0.02 below.
    ClickSlider("Sound", 0.05f + 0.88f * 0.25f);
    Click(Find("Tips"));
    Click(Find("Cursor"));
    Click(Find("OptionsOk"));
    EXPECT_EQ(MainMenu()->popup.Popup(), nullptr);
    // Drops the players held in memory, so that the values checked next must come from storage.
    cPlayerList::Instance().Clear();
    cPlayerList::Instance().Load();
    ASSERT_NE(Profile(), nullptr);
    EXPECT_NEAR(Profile()->soundVolume, 0.25f, 0.02f);
    EXPECT_EQ(Profile()->tipsOn, 0);
    EXPECT_EQ(Profile()->cursor, 0);
    // The popup opens with what was kept.
    OpenOptions();
    EXPECT_EQ(Find("Tips")->focus, 0);
    EXPECT_EQ(Find("Cursor")->focus, 0);
    DrawFrame();
    EXPECT_TRUE(MatchesReference("options"));
}

// Adds readers that go straight to the stored scores, to tell what was written from what a table
// object holds.
class ScoresTest : public OptionsTest {
protected:
    static std::u16string StoredName(int i) {
        char16_t name[32] = {};
        // The size counts characters, not bytes, and the empty default makes a missing entry read
        // as an empty name.
        iniGetScoreStringW(("Score" + std::to_string(i)).c_str(), "name", name, 32, u"");
        return name;
    }
    static int StoredValue(int i) {
        // A default of -1 tells a missing entry from a stored score of 0.
        int value = -1;
        iniGetScoreInt(("Score" + std::to_string(i)).c_str(), "value", &value, -1);
        return value;
    }
};

TEST_F(ScoresTest, TheFirstOpeningShowsAndWritesTheDefaults) {
    Click(Find("Scores"));
    auto *scores = dynamic_cast<Menu::UIScores *>(MainMenu()->popup.Popup());
    ASSERT_NE(scores, nullptr);
    ASSERT_EQ(scores->table.size(), 8u);
    EXPECT_EQ(scores->table[0].name, u"Marta");
    // Read from storage before OK is clicked, so the opening itself must have written the eight
    // defaults. Index 7 is the last and lowest of them.
    EXPECT_EQ(StoredName(7), u"Ruben");
    EXPECT_EQ(StoredValue(7), 5000);
    Frames(20);
    DrawFrame();
    EXPECT_TRUE(MatchesReference("scores"));
    Click(Find("ScoresOk"));
    EXPECT_EQ(MainMenu()->popup.Popup(), nullptr);
}

TEST_F(ScoresTest, InsertionKeepsEightDescendingEntries) {
    Menu::UIScores scores;
    const struct {
        int score;
        const char16_t *name;
        int at; // -1: nothing inserted
    } cases[] = {
        {30000, u"Anna", 2}, // equal values: the new one goes above
        {4999, u"Low", -1},  {0, u"Zero", -1}, {60000, u"", -1}, {60000, u"Averylongname", 0},
    };
    for (const auto &c : cases) {
        // Each case starts from the defaults again, since an accepted score pushes out the last
        // entry and would shift the places expected later.
        scores.LoadDefaults();
        const int lastBefore = scores.table.back().value;
        scores.InsertScore(c.score, c.name);
        ASSERT_EQ(scores.table.size(), 8u);
        if (c.at < 0) {
            EXPECT_EQ(scores.table.back().value, lastBefore) << c.score;
            continue;
        }
        EXPECT_EQ(scores.table[size_t(c.at)].value, c.score);
        // Names are cut to ten characters: "Averylongname" is kept as "Averylongn".
        EXPECT_EQ(scores.table[size_t(c.at)].name, std::u16string(c.name).substr(0, 10));
        // The defaults end in 10000 and 5000, so one insertion above them drops 5000 and leaves
        // 10000 last.
        EXPECT_EQ(scores.table.back().value, 10000) << "the former last entry is gone";
    }
}

TEST_F(ScoresTest, AnIncompleteTableFallsBackToTheDefaultsWholly) {
    iniSetScoreStringW("Score0", "name", u"Mine", 0);
    iniSetScoreInt("Score0", "value", 99999, 1);
    Menu::UIScores scores;
    // One stored entry out of eight does not count as a table, so "Mine" is not mixed in, although
    // 99999 would lead the list.
    scores.LoadTable();
    EXPECT_EQ(scores.table[0].name, u"Marta");
    scores.InsertScore(99999, u"Mine");
    // Now all eight entries are stored and the reload accepts them.
    ASSERT_TRUE(scores.SaveTable());
    scores.LoadTable();
    EXPECT_EQ(scores.table[0].name, u"Mine");
    EXPECT_EQ(scores.table[1].name, u"Marta");
    EXPECT_EQ(scores.table[7].value, 10000);
}

} // namespace

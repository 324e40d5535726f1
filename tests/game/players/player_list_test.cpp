/*
 * A list of at most eight players is driven through adding, selecting, deleting, saving and
 * loading. One ini file holds the names and the index of the current player; another holds the
 * profiles, with a section for each player and game mode. Selecting a player saves the old profile
 * before it loads the new one, so the two files change together. The tests read the stored text
 * directly, and drop the loaded ini files with iniUnloadAll where a fresh list has to read from
 * disk.
 */
#include "game/players/player_list.h"

#include "tests/game/players/players_fixture.h"

#include <string>

namespace {

using namespace std::string_literals;
using playerstest::kBom;
using playerstest::PlayersTest;

// EXPECT_EQ on two plain pointers would compare addresses; a string compares the text. The pointer
// must not be null.
std::u16string W(const char16_t *text) {
    return text;
}

TEST_F(PlayersTest, TheNameRule) {
    struct Case {
        const char16_t *name;
        bool valid;
    };
    // The limit is 8 units of UTF-16, not characters or bytes: four surrogate pairs just fit.
    // Names also serve as ini keys and sections, so brackets, equals signs and blanks are refused.
    // A name that ends like a mode section is refused in any letter case, but A_Hardy passes
    // because its ending only begins like one.
    const Case cases[] = {
        {u"Anna", true},
        {u"A", true},
        {u"12345678", true},
        {u"Jo-Jo!", true},
        {u"\u00c4\u00d6\u00dc\u00e4\u00f6\u00fc\u00df\u00e9", true}, // 8 units, 16 bytes of UTF-8
        {u"\u4e2d\u6587\u540d\u5b57\u4e2d\u6587\u540d\u5b57", true}, // 8 units, 24 bytes
        {u"\U0001F600\U0001F600\U0001F600\U0001F600", true},         // 4 surrogate pairs
        {u"a/b", true},
        {u"A_Hardy", true},
        {u"", false},
        {nullptr, false},
        {u"123456789", false},
        {u"An na", false},
        {u"Anna\t", false},
        {u"An=na", false},
        {u"An]na", false},
        {u";Anna", false},
        {u"[Anna", false},
        {u"\"Anna", false},
        {u"An\u000ana", false},
        {u"\xd800x", false}, // a lone surrogate does not read back from UTF-8
        {u"x\xdc00", false},
        {u"A_Hard", false}, // the Hard section of player "A"
        {u"Jo_normal", false},
        {u"B_NoTime", false},
        {u"_Easy", true}, // no player "" owns it
    };
    for (const Case &c : cases) {
        // A string cannot be built from null, so that row gets a text to show. The narrowing below
        // serves the failure message only and garbles letters beyond ASCII.
        const std::u16string shown = c.name ? c.name : u"(null)";
        EXPECT_EQ(IsValidPlayerName(c.name), c.valid) << std::string(shown.begin(), shown.end());
        // Each name gets a new list, so a refusal can come only from the name and not from a
        // duplicate or a full list.
        cPlayerList list;
        EXPECT_EQ(list.AddPlayer(c.name), c.valid) << std::string(shown.begin(), shown.end());
        EXPECT_EQ(list.GetCount(), c.valid ? 1 : 0);
    }
}

TEST_F(PlayersTest, NamesAreUniqueAndAtMostEight) {
    cPlayerList list;
    EXPECT_TRUE(list.AddPlayer(u"anna"));
    EXPECT_FALSE(list.AddPlayer(u"ANNA"));
    EXPECT_TRUE(list.AddPlayer(u"x/y"));
    // A slash and a backslash count as the same character in the comparison, together with the
    // letter case.
    EXPECT_FALSE(list.AddPlayer(u"X\\Y"));
    EXPECT_TRUE(list.AddPlayer(u"\u00e9va"));
    EXPECT_TRUE(list.AddPlayer(u"\u00c9va")); // only ASCII letters fold
    EXPECT_EQ(list.FindPlayer(u"Anna"), 0);
    EXPECT_EQ(list.FindPlayer(u"x\\Y"), 1);
    EXPECT_EQ(list.FindPlayer(u"\u00c9VA"), 3);
    EXPECT_EQ(list.FindPlayer(u"annaanna9"), -1);
    EXPECT_EQ(list.FindPlayer(u""), -1);
    EXPECT_EQ(list.FindPlayer(nullptr), -1);
    // Four names are in the list already, so these four fill it.
    for (const char16_t *name : {u"p5", u"p6", u"p7", u"p8"}) {
        EXPECT_TRUE(list.AddPlayer(name));
    }
    EXPECT_EQ(list.GetCount(), 8);
    // The name is valid and new, so only the limit of eight can refuse it.
    EXPECT_FALSE(list.AddPlayer(u"p9"));
    EXPECT_EQ(list.GetCount(), 8);
    EXPECT_EQ(W(list.GetName(7)), u"p8");
    // An index outside the list gives an empty text and not null, which W relies on.
    EXPECT_EQ(W(list.GetName(8)), u"");
    EXPECT_EQ(W(list.GetName(-1)), u"");
}

TEST_F(PlayersTest, TheListIsSavedAndLoadedWithWholeNames) {
    // Eight units, but 24 bytes in UTF-8: a limit counted in bytes anywhere on the way to the file
    // would cut this name.
    const char16_t *longName = u"\u4e2d\u6587\u540d\u5b57\u4e2d\u6587\u540d\u5b57";
    {
        cPlayerList list;
        ASSERT_TRUE(list.AddPlayer(u"Anna"));
        ASSERT_TRUE(list.AddPlayer(longName));
        list.SelectPlayer(1);
        cPlayerProfile *p = list.GetCurrentProfile();
        EXPECT_STREQ(p->name.c_str(),
                     "\xe4\xb8\xad\xe6\x96\x87\xe5\x90\x8d\xe5\xad\x97\xe4\xb8\xad\xe6\x96\x87"
                     "\xe5\x90\x8d\xe5\xad\x97");
        p->SetLevel(4, true);
        // The test saves no profile by itself, so level 4, checked after loading, has to reach the
        // disk through the list and profile calls above.
        ASSERT_TRUE(list.Save());
    }
    const std::string profgame = Disk(ProfgameFile());
    EXPECT_NE(profgame.find("amount=2"), std::string::npos);
    // Stored names are numbered from 1 but current counts from 0, so current=1 means player2.
    EXPECT_NE(profgame.find("player1=Anna"), std::string::npos);
    EXPECT_NE(profgame.find("current=1"), std::string::npos);
    // The whole name is the section; no cut name shares it.
    const std::string file = Disk(ProfileFile());
    EXPECT_NE(file.find("[\xe4\xb8\xad\xe6\x96\x87\xe5\x90\x8d\xe5\xad\x97\xe4\xb8\xad\xe6\x96\x87"
                        "\xe5\x90\x8d\xe5\xad\x97_Normal]"),
              std::string::npos);

    // Without this, the new list could be given the values still held in memory, and the files
    // would go untested.
    iniUnloadAll();
    cPlayerList loaded;
    loaded.Load();
    ASSERT_EQ(loaded.GetCount(), 2);
    EXPECT_EQ(W(loaded.GetName(1)), W(longName));
    EXPECT_EQ(loaded.GetCurrent(), 1);
    EXPECT_EQ(loaded.GetCurrentProfile()->GetLevel(), 4);
    EXPECT_TRUE(loaded.GetCurrentProfile()->IsLevelStarted(4));
}

TEST_F(PlayersTest, SelectingSavesTheOldProfileAndLoadsTheNewOne) {
    cPlayerList list;
    ASSERT_TRUE(list.AddPlayer(u"Anna"));
    ASSERT_TRUE(list.AddPlayer(u"Bob"));
    cPlayerProfile *before = list.GetCurrentProfile();
    // The profile exists even with nobody selected, so callers get an object with an empty name
    // instead of null.
    EXPECT_TRUE(before->name.Empty()); // anonymous until someone is selected
    list.SelectPlayer(0);
    cPlayerProfile *anna = list.GetCurrentProfile();
    EXPECT_STREQ(anna->name.c_str(), "Anna");
    anna->SetLevel(7, true);
    // The same player again: saved and read back into the same profile.
    list.SelectPlayer(0);
    EXPECT_EQ(list.GetCurrentProfile(), anna);
    EXPECT_EQ(anna->GetLevel(), 7);
    list.SelectPlayerByName(u"BOB");
    EXPECT_EQ(list.GetCurrent(), 1);
    // Bob starts at level 1: the 7 of the profile used before him must not carry over.
    EXPECT_EQ(list.GetCurrentProfile()->GetLevel(), 1);
    // The switch to Bob wrote this value; the test itself never saves Anna's profile.
    EXPECT_STREQ(Stored("Anna_Normal", "Anna_Normal_level"), "7");
    // The start value differs from both the default of 0 and the expected 1, so a call that leaves
    // it alone is noticed.
    int stored = -5;
    iniGetSettingInt("Players", "current", &stored, 0);
    EXPECT_EQ(stored, 1);
    // An unknown name and an index past the end both leave the selection as it was.
    list.SelectPlayerByName(u"Nobody");
    list.SelectPlayer(5);
    EXPECT_EQ(list.GetCurrent(), 1);
}

TEST_F(PlayersTest, DeletingMovesTheCurrentPlayerAndRemovesEverySection) {
    struct Case {
        int players, current, deleted;
        int currentAfter;
        const char16_t *currentName; // null: none
    };
    // Deleting the current last player selects the one before; deleting the current first one
    // keeps index 0, where P1 now stands. A deletion below the current player moves the index from
    // 2 to 1 with the same person, and one above it changes nothing. With the only player gone,
    // the index is -1.
    const Case cases[] = {
        {3, 2, 2, 1, u"P1"}, {3, 0, 0, 0, u"P1"},    {3, 2, 0, 1, u"P2"},
        {3, 0, 2, 0, u"P0"}, {1, 0, 0, -1, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("delete " + std::to_string(c.deleted) + " of " + std::to_string(c.players) +
                     " while " + std::to_string(c.current) + " is current");
        // The cases use the same names, so profiles left by an earlier case would otherwise be
        // found here.
        PutProfileFile("");
        cPlayerList list;
        for (int i = 0; i < c.players; ++i) {
            const std::u16string name = u"P" + std::u16string(1, char16_t(u'0' + i));
            ASSERT_TRUE(list.AddPlayer(name.c_str()));
            list.SelectPlayer(i);
            // The level marks its owner: 12 belongs to P2, wherever the list has moved him.
            list.GetCurrentProfile()->SetLevel(10 + i, true);
            // Saving under each mode in turn makes every section exist, so the check after the
            // deletion has something to miss.
            for (int m = 0; m < kProfileModeCount; ++m) {
                list.GetCurrentProfile()->mode = m;
                ASSERT_TRUE(SaveProfile(list.GetCurrentProfile(), kProfileAll));
            }
            // The loop ends on the last mode, so it is set back before the next selection saves
            // this profile again.
            list.GetCurrentProfile()->mode = 1;
        }
        list.SelectPlayer(c.current);
        const std::string gone = "P" + std::to_string(c.deleted);
        // The result tells whether a player is still current afterwards, not whether a player was
        // removed.
        EXPECT_EQ(list.DeletePlayer(c.deleted), c.currentAfter >= 0 ? 1 : 0);
        EXPECT_EQ(list.GetCurrent(), c.currentAfter);
        EXPECT_EQ(list.GetCount(), c.players - 1);
        if (c.currentName != nullptr) {
            EXPECT_EQ(W(list.GetName(c.currentAfter)), W(c.currentName));
            // The names are two ASCII characters long, so copying them unit by unit into a narrow
            // string loses nothing.
            const std::string name(c.currentName, c.currentName + 2);
            EXPECT_STREQ(list.GetCurrentProfile()->name.c_str(), name.c_str());
            // The digit in the name is the player's first index, not the present one: P2 at index
            // 1 still has level 12.
            EXPECT_EQ(list.GetCurrentProfile()->GetLevel(), 10 + (name[1] - '0'));
        }
        // Besides the sections of the modes, the one with the bare player name must be gone too.
        EXPECT_EQ(Stored(gone.c_str(), "main_name"), nullptr);
        for (int m = 0; m < kProfileModeCount; ++m) {
            const std::string section = gone + "_" + GetGameModeName(m);
            EXPECT_EQ(Stored(section.c_str(), "main_name"), nullptr) << section;
        }
        for (int i = 0; i < c.players; ++i) {
            // The other players' sections have to survive; P1 and P10 style matching by prefix is
            // not enough to find what belongs to whom.
            if (i != c.deleted) {
                const std::string kept = "P" + std::to_string(i) + "_Easy";
                EXPECT_STREQ(Stored(kept.c_str(), "main_name"), kept.c_str());
            }
        }
        // The same name again starts from nothing.
        ASSERT_TRUE(list.AddPlayer(
            std::u16string(u"P" + std::u16string(1, char16_t(u'0' + c.deleted))).c_str()));
        // A new name goes to the end of the list. A section that outlived the deletion would show
        // here as level 10 or more instead of 1.
        list.SelectPlayer(list.GetCount() - 1);
        EXPECT_EQ(list.GetCurrentProfile()->GetLevel(), 1);
    }
}

TEST_F(PlayersTest, AStoredListIsAdmittedUnderTheNameRule) {
    PutProfgameFile(kBom + "[Players]\r\namount=13\r\ncurrent=3\r\nplayer1=Anna\r\nplayer2=ANNA\r\n"
                           "player3=Too long a name\r\nplayer4=Bob\r\nplayer5=\r\n"
                           "player6=A_Hard\r\nplayer7=C\r\nplayer8=D\r\nplayer9=E\r\nplayer10=F\r\n"
                           "player11=G\r\nplayer12=H\r\nplayer13=I\r\n");
    cPlayerList list;
    list.Load();
    // Of the 13 stored entries, the duplicate, the long name, the empty one and A_Hard drop out.
    // Nine remain and eight fit, so player13 is the one further name in the log.
    ASSERT_EQ(list.GetCount(), 8);
    const char16_t *expected[] = {u"Anna", u"Bob", u"C", u"D", u"E", u"F", u"G", u"H"};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(W(list.GetName(i)), W(expected[i])) << i;
    }
    // "current" names the fourth stored name, Bob, now at index 1.
    EXPECT_EQ(list.GetCurrent(), 1);
    EXPECT_STREQ(list.GetCurrentProfile()->name.c_str(), "Bob");
    const std::string log = Log();
    EXPECT_NE(log.find("player2=ANNA skipped"), std::string::npos);
    EXPECT_NE(log.find("player3=Too long a name skipped"), std::string::npos);
    EXPECT_NE(log.find("player6=A_Hard skipped"), std::string::npos);
    EXPECT_NE(log.find("1 further stored names skipped"), std::string::npos);
}

TEST_F(PlayersTest, AStoredCurrentPlayerThatIsNotThereSelectsNobody) {
    // The index is past the end, negative, or points at an entry that is refused or not stored. In
    // the row with the huge amount, current=0 means player1, which has no key, although player7
    // does. The last row gives its length of 21 because a string built from a plain literal would
    // end at its leading zero byte.
    const std::string cases[] = {
        "",
        kBom + "[Players]\r\n",
        kBom + "[Players]\r\namount=2\r\ncurrent=2\r\nplayer1=A\r\nplayer2=B\r\n",
        kBom + "[Players]\r\namount=2\r\ncurrent=-7\r\nplayer1=A\r\nplayer2=B\r\n",
        kBom + "[Players]\r\namount=2\r\ncurrent=-1\r\nplayer1=A\r\nplayer2=B\r\n",
        kBom + "[Players]\r\namount=2\r\ncurrent=1\r\nplayer1=A\r\nplayer2=B C\r\n",
        kBom + "[Players]\r\namount=-4\r\nplayer1=A\r\n",
        kBom + "[Players]\r\namount=2000000000\r\ncurrent=0\r\nplayer7=A\r\n",
        std::string("\x00\x01[Players]\xff\namount=\x80", 21),
    };
    for (const std::string &bytes : cases) {
        PutProfgameFile(bytes);
        cPlayerList list;
        list.Load();
        EXPECT_EQ(list.GetCurrent(), -1) << bytes;
        // Nobody selected still means a usable profile with an empty name.
        EXPECT_TRUE(list.GetCurrentProfile()->name.Empty()) << bytes;
    }
}

// A zero byte in "profgame.ini" drops no player: the names after it are
// read, the current player is still found, and the next save of the list
// keeps the damaged file beside the new one.
TEST_F(PlayersTest, AZeroByteInTheSettingsFileDropsNoPlayer) {
    // The s suffix keeps the full length of the literal; without it the text would end at the
    // first zero byte.
    const std::string damaged = kBom + "[Players]\r\namount=3\r\nplayer1=Anna\r\n\0\0"
                                       "player2=Bob\r\nplayer3=Cleo\0\r\ncurrent=2\r\n"s;
    PutProfgameFile(damaged);
    cPlayerList list;
    list.Load();
    ASSERT_EQ(list.GetCount(), 3);
    EXPECT_EQ(W(list.GetName(1)), W(u"Bob"));
    // The zero byte stands right after this name in the file and must not become part of it.
    EXPECT_EQ(W(list.GetName(2)), W(u"Cleo"));
    EXPECT_EQ(list.GetCurrent(), 2);
    EXPECT_NE(Log().find("Ini file (" + ProfgameFile() + ") holds zero bytes"), std::string::npos);
    ASSERT_TRUE(list.Save());
    // The copy is compared byte for byte with the file as it was before the save, zero bytes
    // included.
    EXPECT_EQ(Disk(ProfgameFile() + ".broken"), damaged);
    iniUnloadAll();
    cPlayerList back;
    back.Load();
    EXPECT_EQ(back.GetCount(), 3);
    EXPECT_EQ(back.GetCurrent(), 2);
}

TEST_F(PlayersTest, AFailedListSaveIsReportedAndKeepsTheOldList) {
    cPlayerList list;
    ASSERT_TRUE(list.AddPlayer(u"Anna"));
    ASSERT_TRUE(list.Save());
    // Bob is added only after this, so the kept text holds Anna alone and any partly written new
    // list would differ from it.
    const std::string before = Disk(ProfgameFile());
    ASSERT_TRUE(list.AddPlayer(u"Bob"));
    // One save is attempted for each step of writing a file, with just that step made to fail.
    for (int step = kFsStepOpen; step < kFsStepCount; ++step) {
        fsInjectFailure(static_cast<eFsStep>(step), 0);
        EXPECT_FALSE(list.Save()) << step;
        // The failure is taken away before the file is read for the comparison.
        fsClearInjectedFailures();
        EXPECT_EQ(Disk(ProfgameFile()), before) << step;
    }
    EXPECT_NE(Log().find("players list was not saved"), std::string::npos);
    // The failed saves left the list in memory whole, so one undisturbed save writes both players.
    EXPECT_TRUE(list.Save());
    iniUnloadAll();
    cPlayerList back;
    back.Load();
    EXPECT_EQ(back.GetCount(), 2);
}

} // namespace

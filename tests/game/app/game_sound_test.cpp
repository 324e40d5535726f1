// The music playlist with its episode tracks, and the stereo pan of a screen
// position.

#include <algorithm>
#include <set>

#include "engine/data/ini_file.h"
#include "game/app/game_sound.h"
#include "game/core/random_streams.h"
#include "tests/game/app/app_fixtures.h"
#include "tests/support/test_support.h"

namespace {

// Checks the playlist and the pan through their results alone. A test seeds Random, sets the music
// level, calls ReshufflePlaylist and reads the slots back through Tracks. The level has to be set
// before the reshuffle, because the choice of the episode track depends on it. The playlist is
// shared state, so ResetGameSound stands wherever a case must begin with a first reshuffle or a
// new pan factor.
class GameSoundTest : public apptest::AppTest {};

std::vector<int> Tracks() {
    const sMusicPlaylist &p = GetMusicPlaylist();
    return std::vector<int>(p.tracks, p.tracks + kPlaylistSlots);
}

TEST_F(GameSoundTest, FirstReshuffleTakesTheFirstFourOfTheShuffledGeneralTracks) {
    Random::Init(77);
    int expected[kGeneralTracks];
    for (int i = 0; i < kGeneralTracks; ++i) {
        expected[i] = i;
    }
    Random::ShuffleTrackList(expected);
    // The same seed again, so that the reshuffle draws the numbers the expected list was made
    // with. This holds only while ReshufflePlaylist draws nothing before its shuffle.
    Random::Init(77);
    SetMusicLevel(8); // no episode track
    ReshufflePlaylist();
    EXPECT_EQ(Tracks(), std::vector<int>(expected, expected + 4));
    EXPECT_FALSE(GetMusicPlaylist().first);
    EXPECT_EQ(GetMusicPlaylist().index, 0);
}

TEST_F(GameSoundTest, EpisodeTrackByLevel) {
    const struct {
        int level;
        int track; // -1: none
    } cases[] = {
        {12, 14}, {15, 14}, {22, 14}, {34, 13}, {44, 13}, {1, 15},   {6, 15}, {23, 15},
        {7, -1},  {8, -1},  {11, -1}, {33, -1}, {0, -1},  {105, -1}, // test levels are not special
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.level);
        for (int seed = 1; seed <= 6; ++seed) {
            // Without the reset, round 0 would be a later reshuffle from the second seed on, and
            // its check for exactly three general tracks could fail.
            ResetGameSound();
            Random::Init(seed * 1013);
            SetMusicLevel(c.level);
            // The first reshuffle of a run, then later ones.
            for (int round = 0; round < 3; ++round) {
                ReshufflePlaylist();
                const std::vector<int> tracks = Tracks();
                std::set<int> general;
                int generalCount = 0;
                for (int t : tracks) {
                    ASSERT_GE(t, 0);
                    ASSERT_LE(t, 15);
                    if (t < kGeneralTracks) {
                        general.insert(t);
                        ++generalCount;
                    } else {
                        // Only the level's own episode track.
                        EXPECT_EQ(t, c.track);
                    }
                }
                // A set drops repeats, so equal sizes mean that no general track fills two slots.
                // Copies of the episode track are not counted here.
                EXPECT_EQ(int(general.size()), generalCount);
                if (c.track < 0) {
                    EXPECT_EQ(generalCount, 4);
                } else {
                    // A later reshuffle may keep the old copy beside the new one.
                    EXPECT_GE(std::count(tracks.begin(), tracks.end(), c.track), 1);
                    // Four slots less one episode track leave three. Later rounds can hold two
                    // copies and so fewer general tracks.
                    if (round == 0) {
                        EXPECT_EQ(generalCount, 3);
                    }
                }
            }
        }
    }
}

TEST_F(GameSoundTest, LaterReshufflesBringOneToFourFreshGeneralTracks) {
    SetMusicLevel(8);
    Random::Init(5);
    ReshufflePlaylist();
    std::set<int> counts;
    for (int round = 0; round < 40; ++round) {
        const std::vector<int> before = Tracks();
        ReshufflePlaylist();
        const std::vector<int> after = Tracks();
        int fresh = 0;
        for (int t : after) {
            fresh += std::find(before.begin(), before.end(), t) == before.end() ? 1 : 0;
        }
        ASSERT_GE(fresh, 1);
        ASSERT_LE(fresh, 4);
        counts.insert(fresh);
    }
    // The counts lie in 1..4, so four different values mean that 1, 2, 3 and 4 have each come up
    // within the 40 rounds.
    EXPECT_EQ(counts.size(), 4u); // every count of fresh tracks occurs
}

TEST_F(GameSoundTest, NextTrackWalksTheSlotsAndStartsOver) {
    std::vector<int> slots;
    for (int i = 0; i < 6; ++i) {
        slots.push_back(GetMusicPlaylist().index);
        PlayNextMusicTrack(false);
    }
    EXPECT_EQ(slots, (std::vector<int>{0, 1, 2, 3, 0, 1}));
    // Six calls have left the index at 2. The reshuffle goes back to slot 0 and moves on to 1,
    // where a plain step would give 3.
    PlayNextMusicTrack(true); // a reshuffle starts at slot 0 again
    EXPECT_EQ(GetMusicPlaylist().index, 1);
}

TEST_F(GameSoundTest, PanOfAScreenPosition) {
    // The cases with a factor fit (x - 512) / 512 * factor, cut to -1..1: x 1000 with factor 3
    // gives about 2.86 and so 1. Without the key the pan is 0 even at the edges.
    const struct {
        const char *factor; // null: no key
        int x;
        float pan;
    } cases[] = {
        {"0.5", 1024, 0.5f}, {"0.5", 0, -0.5f},  {"0.5", 512, 0.0f},    {"3", 1000, 1.0f},
        {"3", -500, -1.0f},  {nullptr, 0, 0.0f}, {nullptr, 1024, 0.0f},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.x);
        const std::string ini = std::string("\xEF\xBB\xBF[main]\n") +
                                (c.factor ? std::string("pan_factor=") + c.factor + "\n" : "");
        ASSERT_TRUE(qvtest::WriteFile("data/snd/sounds.ini", ini));
        // Drops the loaded ini files, so that the sounds.ini just written is read instead of the
        // previous case's.
        iniUnloadAll();
        ResetGameSound();
        EXPECT_FLOAT_EQ(GetSoundPan(c.x), c.pan);
    }
}

TEST_F(GameSoundTest, NamelessPlaysAndHandlesDoNothing) {
    EXPECT_EQ(PlaySoundAt(100, nullptr, 1.0f), nullptr);
    EXPECT_EQ(PlaySoundAt(kNoSoundPosition, "", 1.0f), nullptr);
    PlaySoundHandleAt(100, nullptr, 1.0f);
    sTimedSound timed;
    timed.Play();
    // A timed sound with no name must not start its timer, neither in Play nor in an Update long
    // after it.
    timed.Update(5000);
    EXPECT_TRUE(timed.timer.IsStopped());
}

} // namespace

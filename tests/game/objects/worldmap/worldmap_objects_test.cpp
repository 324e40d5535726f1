// The world-map objects: the totem's states with their random start frames
// and its appearing sequence, the gate's hover animation, repeat and delayed
// sound, the telescope's swing and pauses, and their records in both forms.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/data/ini_file.h"
#include "game/core/binary_stream.h"
#include "game/core/random_streams.h"
#include "game/level/level_context.h"
#include "game/level/object_factory.h"
#include "game/objects/worldmap/worldmap_objects.h"

namespace {

using Map::cGlobalMapGate;
using Map::cGlobalMapTelescope;
using Map::cTotemForWorldMap;

// A player of frames x 100 ms, looping or not.
void GivePlayer(Map::cObject &o, int slot, int frames, bool loop) {
    sAnimInstance &p = o.GetAnimPlayer(slot);
    p.idHash = 0x100u + uint32_t(slot);
    p.frames = uint8_t(frames);
    // A player without frames still gets a period of 400 ms, so the case of no frames is tested
    // apart from a period of zero.
    p.timer.period = frames > 0 ? frames * 100 : 400;
    p.flags = loop ? uint8_t(kAnimLoop | kAnimCentre) : uint8_t(kAnimCentre);
}

// The appearing animation plays once for 300 ms, while slots 2 to 6 loop over 800 ms. The run
// times in the tests below are chosen against these lengths.
void GiveTotemPlayers(cTotemForWorldMap &t) {
    GivePlayer(t, cTotemForWorldMap::kAppearing, 3, false);
    for (int slot = 2; slot <= 6; ++slot) {
        GivePlayer(t, slot, 8, true);
    }
}

// The start time a state animation of 8 frames x 100 ms gets from the next
// draw of the logic stream seeded so.
int ExpectedStart(int seed) {
    // This seeds the shared stream and uses up one draw, so a caller has to seed again before the
    // totem takes its own.
    Random::Init(seed);
    const int r = Random::get(32768);
    // The integer division picks a whole frame: a draw of 10000 gives 80000 / 32768 = 2, which
    // starts at 200 ms.
    return (8 * r / 32768) * 100;
}

class WorldMapObjectsTest : public ::testing::Test {
protected:
    void SetUp() override {
        iniUnloadAll();
        Random::Init(1);
        sounds.clear();
        s_sounds = &sounds;
        // The handler captures nothing and reaches the running test's list through the static
        // pointer. Each call is kept as name@x, so one string comparison checks both.
        Map::SetPlayLevelSound([](const char *name, int x, float) {
            s_sounds->push_back(std::string(name) + "@" + std::to_string(x));
        });
    }
    void TearDown() override {
        // The handler goes before the fixture does, because s_sounds points into this object.
        Map::SetPlayLevelSound(nullptr);
        iniUnloadAll();
    }
    // Time passes in whole steps of 25 ms, so a length between two steps is rounded up: 30 ms runs
    // as 50.
    static void Run(Map::cObject &o, int ms) {
        for (int t = 0; t < ms; t += 25) {
            o.Animate(25);
        }
    }

    std::vector<std::string> sounds;
    static std::vector<std::string> *s_sounds;
};

std::vector<std::string> *WorldMapObjectsTest::s_sounds = nullptr;

TEST_F(WorldMapObjectsTest, TotemStatesShowTheirAnimationAtARandomFrame) {
    struct Case {
        int state;
        bool hidden;
    };
    for (const Case c : {Case{0, true}, Case{2, false}, Case{3, false}, Case{4, false}}) {
        SCOPED_TRACE(c.state);
        cTotemForWorldMap totem;
        GiveTotemPlayers(totem);
        totem.isFlipX = true;
        // The expected start comes from a first pass over the seed; the seed is then set again so
        // that SetState meets the same draw.
        const int expected = ExpectedStart(40 + c.state);
        Random::Init(40 + c.state);
        totem.SetState(c.state);
        EXPECT_EQ(totem.state, c.state);
        EXPECT_EQ(totem.IsHidden(), c.hidden);
        // State 0 only hides the totem here, so no animation or draw is checked for it.
        if (c.state != 0) {
            EXPECT_EQ(totem.currentAnimation, c.state);
            const sAnimInstance &p = totem.GetAnimPlayer(c.state);
            EXPECT_EQ(p.timer.value, expected);
            EXPECT_FALSE(p.timer.IsStopped());
            EXPECT_NE(p.flags & kAnimFlipX, 0) << "the object's flip";
            // Exactly one draw was taken.
            const int next = Random::get(32768);
            // Seeding again and dropping one number puts the stream where a single draw leaves it.
            // If SetState drew twice or not at all, the next numbers would differ.
            Random::Init(40 + c.state);
            Random::get(32768);
            EXPECT_EQ(Random::get(32768), next);
        }
    }
}

TEST_F(WorldMapObjectsTest, TwoCurrentTotemsStartAtTheFramesOfTheirOwnDraws) {
    Random::Init(5);
    // Evaluated from left to right, this is the same whole-frame choice as in ExpectedStart.
    const int first = 8 * Random::get(32768) / 32768 * 100;
    const int second = 8 * Random::get(32768) / 32768 * 100;
    // With equal frames the test could not tell two separate draws from one shared by both totems.
    ASSERT_NE(first, second) << "the seed must give two different frames";
    Random::Init(5);
    cTotemForWorldMap a;
    cTotemForWorldMap b;
    GiveTotemPlayers(a);
    GiveTotemPlayers(b);
    // The order matters: a takes the first number of the stream and b the second.
    a.SetState(cTotemForWorldMap::kCurrent);
    b.SetState(cTotemForWorldMap::kCurrent);
    EXPECT_EQ(a.GetAnimPlayer(2).timer.value, first);
    EXPECT_EQ(b.GetAnimPlayer(2).timer.value, second);
}

TEST_F(WorldMapObjectsTest, AStateAnimationWithoutFramesStartsAtItsBeginning) {
    cTotemForWorldMap totem;
    GiveTotemPlayers(totem);
    // This replaces the 8 frames given to slot 3. With no frames the choice becomes 0 * r / 32768,
    // so the start is 0 ms whatever is drawn.
    GivePlayer(totem, cTotemForWorldMap::kPassed, 0, true);
    totem.SetState(cTotemForWorldMap::kPassed);
    EXPECT_EQ(totem.GetAnimPlayer(3).timer.value, 0);
    EXPECT_FALSE(totem.IsHidden());
}

TEST_F(WorldMapObjectsTest, AnAppearingTotemWaitsHiddenThenPlaysOnceThenTurnsCurrent) {
    cTotemForWorldMap totem;
    GiveTotemPlayers(totem);
    totem.SetState(cTotemForWorldMap::kAppearing);
    EXPECT_TRUE(totem.IsHidden());
    EXPECT_EQ(totem.currentAnimation, 1);
    // 475 ms are 19 steps; the 20th, run below, completes the 500 ms of waiting.
    Run(totem, 475);
    EXPECT_TRUE(totem.IsHidden()) << "hidden for 500 ms";
    Run(totem, 25);
    EXPECT_FALSE(totem.IsHidden());
    EXPECT_EQ(totem.currentAnimation, 1);
    EXPECT_FALSE(totem.GetAnimPlayer(1).timer.IsStopped()) << "the appearing animation plays";
    // 300 ms are the full length of the appearing animation, and the one further step leaves room
    // for the change to the next one.
    Run(totem, 300);
    Run(totem, 25);
    EXPECT_EQ(totem.currentAnimation, 2) << "then the current animation follows";
    EXPECT_FALSE(totem.GetAnimPlayer(2).timer.IsStopped());
    // Only the animation moves on to slot 2; the state keeps the value it was set to.
    EXPECT_EQ(totem.state, cTotemForWorldMap::kAppearing);
}

TEST_F(WorldMapObjectsTest, TotemHoverKeepsItsSizeAndItsGlowsLoop) {
    cTotemForWorldMap totem;
    GiveTotemPlayers(totem);
    totem.OnLoaded();
    EXPECT_TRUE(totem.OnMouseEnter(sPoint{0, 0}));
    Run(totem, 100);
    EXPECT_FLOAT_EQ(totem.drawScale.current, 1.0f);
    // With the 100 ms before, this goes past the 800 ms of slots 5 and 6, so they can still be
    // running only if they were started over.
    Run(totem, 1000);
    EXPECT_FALSE(totem.GetAnimPlayer(5).timer.IsStopped()) << "looping glows restart";
    EXPECT_FALSE(totem.GetAnimPlayer(6).timer.IsStopped());
    EXPECT_FALSE(totem.Tick(100000));
    EXPECT_NE(totem.flags & Map::kObjClickable, 0u);
}

TEST_F(WorldMapObjectsTest, AShortHoverStartsTheGateAnimationOnceAndPlaysNoSound) {
    cGlobalMapGate gate;
    GivePlayer(gate, 1, 10, false); // 1000 ms, longer than the visit
    gate.sound.FromText("GateCreak");
    gate.x = 300.0f;
    EXPECT_TRUE(gate.OnMouseEnter(sPoint{0, 0}));
    // The period is not fixed but lies between 5 and 10 seconds, so the tests read it from the
    // gate.
    const int repeat = gate.repeatTimer.period;
    EXPECT_GE(repeat, 5000);
    EXPECT_LE(repeat, 10000);
    Run(gate, 200);
    gate.OnMouseLeave();
    EXPECT_TRUE(gate.OnMouseEnter(sPoint{0, 0})) << "accepted while playing";
    // Leaving stopped the sound timer, and entering again during the animation does not start it.
    EXPECT_TRUE(gate.soundTimer.IsStopped()) << "a playing animation restarts no timer";
    // The value is still the 200 ms of the first visit: the second entry did not start the
    // animation again.
    EXPECT_EQ(gate.GetAnimPlayer(1).timer.value, 200);
    // Long enough for the sound delay of 1500 ms to have run out, had the timer been going.
    Run(gate, 3000);
    EXPECT_TRUE(sounds.empty());
}

TEST_F(WorldMapObjectsTest, AStayingHoverPlaysTheSoundOnceAndRepeatsTheAnimation) {
    cGlobalMapGate gate;
    GivePlayer(gate, 1, 10, false);
    gate.sound.FromText("GateCreak");
    gate.x = 300.7f;
    gate.OnMouseEnter(sPoint{0, 0});
    const int repeat = gate.repeatTimer.period;
    // This ends one step short of the 1500 ms after which the sound is due.
    Run(gate, 1475);
    EXPECT_TRUE(sounds.empty());
    Run(gate, 25);
    ASSERT_EQ(sounds.size(), 1u);
    // The position 300.7 reaches the handler as a whole number with its fraction cut off, not
    // rounded to 301.
    EXPECT_EQ(sounds[0], "GateCreak@300");
    // The hover has now lasted 1475 + 25 + 1100 = 2600 ms, well past the 1000 ms of the animation
    // and before the earliest repeat at 5000.
    Run(gate, 1100);
    EXPECT_TRUE(gate.GetAnimPlayer(1).timer.IsStopped()) << "the hover animation played out";
    // The rest of the repeat period is rounded up to whole steps. With a period of 5010, 2410 ms
    // remain, (2410 + 24) / 25 * 25 gives 2425, and the total of 5025 is the first step at or past
    // it.
    Run(gate, (repeat - 2600 + 24) / 25 * 25);
    EXPECT_FALSE(gate.GetAnimPlayer(1).timer.IsStopped()) << "restarted by the repeat timer";
    EXPECT_EQ(sounds.size(), 1u) << "the sound plays once per entry";
}

TEST_F(WorldMapObjectsTest, AGateStartsClosedWithItsClosedPictureRunning) {
    cGlobalMapGate gate;
    GivePlayer(gate, 2, 4, true);
    // Nothing in the test starts slot 2 by hand, so OnLoaded has to.
    gate.OnLoaded();
    EXPECT_FALSE(gate.GetAnimPlayer(2).timer.IsStopped());
    EXPECT_EQ(gate.closed, 1) << "closed until the screen opens it";
    EXPECT_FALSE(gate.OnClick(true)) << "clicks are the screen's";
    EXPECT_FALSE(gate.Tick(100000));
}

TEST_F(WorldMapObjectsTest, TheTelescopeSwingsAlternatelyWithPausesOnItsEndFrames) {
    cGlobalMapTelescope telescope;
    GivePlayer(telescope, 0, 10, false); // 1000 ms swing
    // OnLoaded is not called here, so the test starts the first swing itself.
    telescope.GetAnimPlayer(0).Start(0);
    std::vector<bool> reversed;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        const sAnimInstance &swing = telescope.GetAnimPlayer(0);
        // The direction is noted before the swing runs, as it has changed by the next round.
        reversed.push_back((swing.flags & kAnimReverse) != 0);
        Run(telescope, 1000);
        EXPECT_TRUE(swing.timer.IsPaused()) << "rests at the end of its swing";
        // The rest lies 10 ms inside the end it reached: 990 of 1000 is still in the last frame,
        // and 10 after a reversed swing is in the first. Resting at exactly 1000 would be past the
        // last frame.
        EXPECT_EQ(swing.GetTime(), reversed.back() ? 10 : 990);
        // The pause starts in the step that ends the swing and counts that
        // step's time too.
        Run(telescope, 4950);
        // The 25 ms of the ending step and these 4950 make 4975, so one more step completes the
        // pause.
        EXPECT_TRUE(swing.timer.IsPaused()) << "for 5000 ms";
        Run(telescope, 25);
        EXPECT_FALSE(swing.timer.IsPaused());
        EXPECT_EQ(swing.timer.value, 0);
    }
    EXPECT_EQ(reversed, (std::vector<bool>{false, true, false}));
}

TEST_F(WorldMapObjectsTest, RecordsRoundTripInBothForms) {
    Map::RegisterWorldMapClasses();
    Map::cObjectFactory factory;
    cTotemForWorldMap totem;
    totem.level = 37;
    // The totem's own level hides a field of the same name in cObject. The two are set apart so
    // that a mix-up of them shows.
    totem.cObject::level = 0;
    cGlobalMapGate gate;
    gate.episode = 3;
    gate.sound.FromText("GateCreak");

    cBinaryStream out;
    ASSERT_TRUE(out.OpenWrite("record.bin"));
    // A record is the type name, a second string, the object's data and then its child script. The
    // factory reads in this order, so the calls below cannot be swapped.
    out.WriteString("globalTotem");
    out.WriteString("");
    totem.WriteBin(out);
    totem.WriteChildScriptBin(out);
    out.WriteString("cGlobalMapGate");
    out.WriteString("");
    gate.WriteBin(out);
    gate.WriteChildScriptBin(out);
    out.Close();
    cBinaryStream in;
    ASSERT_TRUE(in.OpenRead("record.bin"));
    factory.SetMenuMap(true);
    Map::cObject *a = factory.ReadRecord(in, nullptr);
    Map::cObject *b = factory.ReadRecord(in, nullptr);
    // Each reader took exactly the bytes its writer put out; one byte too many or too few in the
    // totem would also have shifted the gate's record.
    EXPECT_TRUE(in.IsAtEnd());
    auto *totemIn = dynamic_cast<cTotemForWorldMap *>(a);
    auto *gateIn = dynamic_cast<cGlobalMapGate *>(b);
    ASSERT_NE(totemIn, nullptr);
    ASSERT_NE(gateIn, nullptr);
    EXPECT_EQ(totemIn->level, 37);
    EXPECT_EQ(gateIn->episode, 3);
    EXPECT_STREQ(gateIn->sound.c_str(), "GateCreak");
    factory.DestroyObject(a);
    factory.DestroyObject(b);

    {
        // The block closes the stream, which puts the text on disk before ReadIni opens the file.
        std::ofstream ini("record.ini");
        ini << "[t]\ntype=globalTotem\nlevel=12\n\n[g]\ntype=cGlobalMapGate\nepisode=2\n";
    }
    cTotemForWorldMap fromIni;
    ASSERT_TRUE(fromIni.ReadIni("record.ini", "t"));
    EXPECT_EQ(fromIni.level, 12);
    EXPECT_EQ(fromIni.cObject::level, 0) << "the one key is the totem's level";
    cGlobalMapGate gateIni;
    ASSERT_TRUE(gateIni.ReadIni("record.ini", "g"));
    EXPECT_EQ(gateIni.episode, 2);
    EXPECT_TRUE(gateIni.sound.Empty());
    // The new sections go into the file that was just read, and fresh objects read them back, so
    // no value can be left over from the first reading.
    fromIni.WriteIni("record.ini", "t2");
    gateIni.sound.FromText("Horn");
    gateIni.WriteIni("record.ini", "g2");
    cTotemForWorldMap again;
    cGlobalMapGate gateAgain;
    ASSERT_TRUE(again.ReadIni("record.ini", "t2"));
    ASSERT_TRUE(gateAgain.ReadIni("record.ini", "g2"));
    EXPECT_EQ(again.level, 12);
    EXPECT_EQ(gateAgain.episode, 2);
    EXPECT_STREQ(gateAgain.sound.c_str(), "Horn");
}

TEST_F(WorldMapObjectsTest, ALongStoredGateSoundIsCutToTheField) {
    cGlobalMapGate gate;
    const std::string longName(120, 's');
    cBinaryStream out;
    ASSERT_TRUE(out.OpenWrite("gate.bin"));
    // The record is put together by hand so that all 120 characters reach the file, without
    // passing through the gate's own sound field first.
    gate.cObject::WriteBin(out);
    out.WriteInt(1);
    out.WriteString(longName.c_str());
    out.Close();
    cBinaryStream in;
    ASSERT_TRUE(in.OpenRead("gate.bin"));
    cGlobalMapGate read;
    ASSERT_TRUE(read.ReadBin(in));
    EXPECT_EQ(read.sound.Length(), 99);
    // The text was cut to 99 characters, but all 120 were read from the stream; otherwise a
    // following record would start in the middle of the name.
    EXPECT_TRUE(in.IsAtEnd());
}

} // namespace

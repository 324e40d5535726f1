/*
 * Runs a cAnimScript loaded from a small ini file against the fake engine of the animation
 * fixtures. Setup loads the animation table first and the script's two states after it, because
 * the layers take references on table animations. The tests pick a state with SetState, advance it
 * in 25 ms updates and read back the draws and sound plays that Engine() records. The state's
 * timer drives both: a layer is drawn while the timer is inside its window, and a trigger sounds
 * when its layer reaches a given frame.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/sound/sound.h"
#include "game/core/anim_script.h"
#include "game/core/animation_manager.h"
#include "game/core/name_hash.h"
#include "tests/game/core/anim_fixtures.h"
#include "tests/support/test_support.h"

namespace {

using animtest::AnimTest;
using animtest::Engine;
using animtest::Record;

// Layer keys are read from 1 upward until one is missing, so idle takes 1=back and 2=front, while
// 4=never is passed over because there is no 3. The sound list ends in a similar way: the empty
// sound1 stops it before sound2=late.
const char *const kScript = "[idle]\n"
                            "period=1000\n"
                            "x=10\n"
                            "y=5\n"
                            "1=back\n"
                            "2=front\n"
                            "4=never\n"
                            "sounds=idleSounds\n"
                            "[back]\n"
                            "anim=layerA\n"
                            "timeMin=0\n"
                            "timeMax=1\n"
                            "layer=-1\n"
                            "[front]\n"
                            "anim=layerB\n"
                            "x=4\n"
                            "y=-2\n"
                            "timeMin=0.5\n"
                            "timeMax=1.0\n"
                            "layer=3\n"
                            "[never]\n"
                            "anim=layerA\n"
                            "[idleSounds]\n"
                            "sound0=click\n"
                            "anim0=1\n"
                            "frame0=2\n"
                            "num0=1\n"
                            "sound1=\n"
                            "sound2=late\n"
                            "[fire]\n"
                            "1=cyc\n"
                            "2=half\n"
                            "[cyc]\n"
                            "anim=layerA\n"
                            "timeMin=0.5\n"
                            "timeMax=1\n"
                            "isCycle=1\n"
                            "xs=2\n"
                            "[half]\n"
                            "anim=flat\n"
                            "timeMin=0\n"
                            "timeMax=1\n"
                            "xs=0\n"
                            "ys=0\n";

// The script holds idle at states[0] and fire at states[1], with their layers in one shared array:
// 0 and 1 belong to idle, 2 and 3 to fire. The tests use these indexes, so changing the script
// text or the load order shifts them.
class AnimScriptTest : public AnimTest {
protected:
    void SetUp() override {
        AnimTest::SetUp();
        sAnimTableRecord a = Record("layerA", "", "a.png");
        a.period = 400;
        a.frames = 4;
        sAnimTableRecord b = Record("layerB", "", "b.png");
        b.frames = 4;
        sAnimTableRecord flat = Record("flat", "", "flat.png");
        flat.period = 0; // a table may carry period 0
        flat.frames = 4;
        animtest::LoadTable({a, b, flat});
        ASSERT_TRUE(qvtest::WriteFile("script.ini", kScript));
        script.LoadState("script.ini", "idle");
        script.LoadState("script.ini", "fire");
    }
    void TearDown() override {
        // The fake handle is not the sound registry's.
        for (sAnimScriptState &s : script.states) {
            for (int i = 0; i < s.triggers.Count(); ++i) {
                s.triggers[i].sound = nullptr;
            }
        }
        // Gives the layers' references back before the base fixture is taken down. After the Clear
        // test the script is already empty here, so a second Clear must do no harm.
        script.Clear();
        AnimTest::TearDown();
    }

    void Step(int n) {
        for (int i = 0; i < n; ++i) {
            script.Update(25);
        }
    }

    cAnimScript script;
    // The trigger test compares played sounds with this object's address. Being declared after
    // script it is destroyed first, so no trigger may still point to it by then.
    sSound handle{1};
};

TEST_F(AnimScriptTest, StatesAndLayersAreReadFromTheScript) {
    ASSERT_EQ(script.states.Count(), 2);
    EXPECT_STREQ(script.fileName.text, "script.ini");
    const sAnimScriptState &idle = script.states[0];
    EXPECT_EQ(idle.nameHash, HashString("idle"));
    EXPECT_EQ(idle.period, 1000);
    EXPECT_EQ(idle.x, 10);
    EXPECT_EQ(script.states[1].period, 2000) << "a missing period is 2000 ms";
    ASSERT_EQ(script.layers.Count(), 4) << "layers 1 and 2 of idle (no 3), 1 and 2 of fire";
    EXPECT_STREQ(script.layers[1].name.text, "front");
    EXPECT_EQ(script.layers[1].layer, 3);
    EXPECT_FLOAT_EQ(script.layers[1].timeMin, 0.5f);
    EXPECT_FLOAT_EQ(script.layers[1].xs, 1.0f) << "both scales missing give 1";
    EXPECT_FLOAT_EQ(script.layers[2].xs, 2.0f);
    EXPECT_FLOAT_EQ(script.layers[2].ys, 0.0f) << "one scale given keeps the other";
    EXPECT_EQ(script.layers[2].isCycle, 1);
    EXPECT_EQ(script.layers[3].stateHash, HashString("fire"));
    ASSERT_EQ(idle.triggers.Count(), 1) << "the sounds stop at the first empty entry";
    // The script's anim0 counts layers from 0 although the layer keys start at 1, so anim0=1 means
    // front, the layer under key 2.
    EXPECT_EQ(idle.triggers[0].layerIndex, 1);
    EXPECT_EQ(idle.triggers[0].frame, 2);
    EXPECT_EQ(idle.triggers[0].num, 1);
    EXPECT_STREQ(idle.soundSection.text, "idleSounds");
    // Each layer holds a reference on its animation.
    EXPECT_EQ(Core::cAnimationManager::Instance().FindDefByName("layerA")->refCount, 2);

    // Loads that add nothing.
    script.LoadState("", "idle");
    script.LoadState("absent.ini", "idle");
    script.LoadState("script.ini", "");
    EXPECT_EQ(script.states.Count(), 2);
}

TEST_F(AnimScriptTest, LayersShowInTheirWindowBehindOrInFront) {
    // A time of 0 asks for the state's own period and a repeating timer. A positive time, as in
    // SetState("fire", 500) further down, replaces the period and plays the state once.
    script.SetState("idle", 0);
    EXPECT_EQ(script.timer.period, 1000);
    EXPECT_TRUE(script.timer.flags & sTimer::kCyclic);
    const sPoint at{200, 100};
    script.DrawFront(at, false, kDrawStateStandard, 0);
    EXPECT_TRUE(Engine().draws.empty()) << "front layer's window opens at half time";
    script.DrawBack(at, false, kDrawStateStandard, 0);
    ASSERT_EQ(Engine().draws.size(), 1u);
    EXPECT_FLOAT_EQ(Engine().draws[0].x, 200 + 10 - 16);

    Step(30); // T = 750
    Engine().draws.clear();
    // The front window runs from 500 to 1000 ms, so at 750 the layer is half way through it. Its
    // animation is stretched over the window: half of 1000 ms is 500, and half of 4 frames is
    // frame 2.
    EXPECT_EQ(script.GetLayerTime(script.layers[1]), 500);
    EXPECT_EQ(script.GetLayerFrame(script.layers[1]), 2);
    const sDrawState glow = {4, 4, 1, 0x22, 7};
    // The highlight is a second draw at the same layer time that takes the caller's state and
    // colour. The first draw keeps the plain blended state whatever the caller passes.
    script.DrawFront(at, true, glow, 0x40FFFFFFu);
    ASSERT_EQ(Engine().draws.size(), 2u) << "the layer and its highlight";
    const sSpriteDrawRecord &layer = Engine().draws[0];
    EXPECT_FLOAT_EQ(layer.x, 200 + 14 - 16);
    EXPECT_FLOAT_EQ(layer.y, 100 + 3 - 8);
    EXPECT_EQ(layer.time, 500);
    EXPECT_EQ(layer.state, kAnimModeBlended);
    EXPECT_EQ(Engine().draws[1].state, glow);
    EXPECT_EQ(Engine().draws[1].diffuse[0], 0x40FFFFFFu);
    EXPECT_EQ(Engine().draws[1].time, 500);

    // Scaled script: offsets and sizes follow the scale.
    script.scale = 2.0f;
    Engine().draws.clear();
    script.DrawFront(at, false, glow, 0);
    ASSERT_EQ(Engine().draws.size(), 1u);
    EXPECT_FLOAT_EQ(Engine().draws[0].x, 200 + 28 - 32);
    EXPECT_FLOAT_EQ(Engine().draws[0].w, 64);

    script.hidden = 1;
    Engine().draws.clear();
    script.DrawFront(at, false, glow, 0);
    script.DrawBack(at, false, glow, 0);
    EXPECT_TRUE(Engine().draws.empty());
}

TEST_F(AnimScriptTest, CyclicLayersRunOnAndPeriodZeroShowsFrameZero) {
    script.SetState("fire", 0);
    EXPECT_EQ(script.timer.period, 2000);
    Step(60); // T = 1500
    // The window opens at 1000 of 2000 ms, so 500 ms have passed in it. A cyclic layer counts them
    // as they are instead of stretching its animation over the window. GetLayerTime returns the
    // 500 unwrapped, while the frame wraps: 500 in a 400 ms period is 100 into the second round,
    // which at 100 ms a frame is frame 1.
    EXPECT_EQ(script.GetLayerTime(script.layers[2]), 500);
    EXPECT_EQ(script.GetLayerFrame(script.layers[2]), 1);
    EXPECT_EQ(script.GetLayerFrame(script.layers[3]), 0);
    script.DrawFront(sPoint{0, 0}, false, kDrawStateStandard, 0);
    EXPECT_EQ(Engine().draws.size(), 2u);

    // Played once over a given time, then stopped and drawn no more.
    script.SetState("fire", 500);
    EXPECT_FALSE(script.timer.flags & sTimer::kCyclic);
    int completed = 0;
    for (int i = 0; i < 30; ++i) {
        completed += script.Update(25) ? 1 : 0;
    }
    EXPECT_EQ(completed, 1);
    Engine().draws.clear();
    script.DrawFront(sPoint{0, 0}, false, kDrawStateStandard, 0);
    EXPECT_TRUE(Engine().draws.empty());
    // Unknown states keep the period; empty names do nothing.
    script.SetState("nothing", 0);
    EXPECT_EQ(script.timer.period, 500);
    script.SetState("", 0);
    // The unknown name was stored as the current state, and the empty name after it left that in
    // place.
    EXPECT_EQ(script.stateHash, HashString("nothing"));
}

TEST_F(AnimScriptTest, TriggerPlaysOncePerStateRunUntilRestarted) {
    script.states[0].triggers[0].sound = &handle;
    script.x = 300;
    script.SetState("idle", 0);
    Step(80); // two runs of the state: frame 2 of the front layer comes twice
    ASSERT_EQ(Engine().plays.size(), 1u);
    EXPECT_EQ(Engine().plays[0].sound, &handle);
    EXPECT_EQ(Engine().plays[0].x, 300);
    EXPECT_FLOAT_EQ(Engine().plays[0].volume, 1.0f);
    // Restart arms the trigger again, which the timer's own wrap into a second run did not. The 40
    // steps make one more full run.
    script.Restart();
    Step(40);
    EXPECT_EQ(Engine().plays.size(), 2u);

    // Hidden, silent or with sounds off: nothing plays.
    struct Case {
        const char *what;
        uint8_t hidden;
        float volume;
        uint8_t soundsOn;
    };
    const Case quiet[] = {{"hidden", 1, 1.0f, 1}, {"volume 0", 0, 0.0f, 1}, {"off", 0, 1.0f, 0}};
    for (const Case &c : quiet) {
        SCOPED_TRACE(c.what);
        script.hidden = c.hidden;
        script.volume = c.volume;
        script.soundsOn = c.soundsOn;
        // SetState also arms the trigger again, as the fading part below shows, so the silence
        // comes from the case's setting and not from a spent trigger.
        script.SetState("idle", 0);
        Step(40);
        EXPECT_EQ(Engine().plays.size(), 2u);
    }
    // A fading script plays at its falling volume, never below 0.
    script.hidden = 0;
    script.soundsOn = 1;
    script.volume = 1.0f;
    script.fading = 1;
    script.SetState("idle", 0);
    Step(40);
    ASSERT_EQ(Engine().plays.size(), 3u);
    // Frame 2 of the front layer opens at 750 ms, about 30 updates in, by when the volume has lost
    // 0.31. The 100 further steps take it to exactly 0, where it has to stop.
    EXPECT_NEAR(Engine().plays[2].volume, 0.69f, 1e-4);
    Step(100);
    EXPECT_EQ(script.volume, 0.0f);
}

TEST_F(AnimScriptTest, ClearReleasesLayerAnimations) {
    EXPECT_GT(Engine().live, 0);
    script.Clear();
    EXPECT_EQ(script.layers.Count(), 0);
    EXPECT_EQ(script.states.Count(), 0);
    EXPECT_EQ(Core::cAnimationManager::Instance().FindDefByName("layerA")->refCount, 0);
    EXPECT_EQ(Engine().live, 0);
    EXPECT_TRUE(script.timer.IsStopped());
}

} // namespace

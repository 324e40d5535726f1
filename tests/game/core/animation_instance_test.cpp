/*
 * Checks how sAnimInstance turns its timer and flags into a time, a frame and a draw. The first
 * tests use instances from Instance(), which have no sprite, and follow the timer through Start,
 * Update, Stop and Resume. The AnimTest cases load a table into the animation manager, Assign an
 * entry to a local instance and compare the draws, reference counts and live sprites recorded by
 * the fake engine. An Assign has to be matched by a Release, made by hand or by the destruction of
 * a player set, for the counts to return to zero.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "game/core/animation_instance.h"
#include "game/core/animation_manager.h"
#include "game/core/name_hash.h"
#include "tests/game/core/anim_fixtures.h"

namespace {

using animtest::AnimTest;
using animtest::Engine;
using animtest::Record;

// Replaces the default flags outright, so looping and centring are off unless passed in. The
// period is written straight to the timer and not through SetPeriod, which also moves the value of
// a count-down timer. The timer is left stopped until the test starts it.
sAnimInstance Instance(uint8_t flags, int period = 1000, int frames = 10) {
    sAnimInstance a;
    a.flags = flags;
    a.timer.period = period;
    a.SetFrames(frames);
    return a;
}

TEST(AnimInstance, NewInstanceIsAStoppedLoopingCentredFrame) {
    const sAnimInstance a;
    EXPECT_EQ(a.idHash, 0u);
    EXPECT_EQ(a.sprite, nullptr);
    EXPECT_EQ(a.flags, kAnimLoop | kAnimCentre);
    EXPECT_EQ(a.timer.value, 0);
    EXPECT_EQ(a.timer.period, 1000);
    EXPECT_EQ(a.timer.flags, sTimer::kStopped);
    EXPECT_EQ(a.FrameCount(), 1);
    EXPECT_EQ(a.GetTime(), 0);
}

TEST(AnimInstance, LoopingInstanceStartsOverAfterItsPeriod) {
    sAnimInstance a = Instance(kAnimLoop);
    a.Start(0);
    int completed = 0;
    for (int i = 1; i <= 41; ++i) {
        if (a.Update(25)) {
            ++completed;
            // 40 updates of 25 ms fill the 1000 ms period. The 41st already belongs to the next
            // round and shows 25.
            EXPECT_EQ(i, 40);
        }
    }
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(a.GetTime(), 25);
    EXPECT_FALSE(a.timer.IsStopped());
}

// The hold flag is taken from holdLastFrame at Start and again at each
// restart of a looping instance, so a change of the flags in between shows
// from the next round on: a stopped copy shows its time only while it holds.
TEST(AnimInstance, LoopingInstanceRereadsItsHoldFlagAtARestart) {
    struct Case {
        uint8_t atStart;
        uint8_t afterStart;
    } cases[] = {
        {kAnimLoop | kAnimHoldLastFrame, kAnimLoop},
        {kAnimLoop, kAnimLoop | kAnimHoldLastFrame},
    };
    auto stoppedTime = [](sAnimInstance a) {
        a.Stop();
        return a.GetTime();
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.atStart));
        const bool heldFirst = (c.atStart & kAnimHoldLastFrame) != 0;
        sAnimInstance a = Instance(c.atStart);
        a.Start(0);
        a.flags = c.afterStart;
        for (int i = 0; i < 10; ++i) {
            EXPECT_FALSE(a.Update(25));
        }
        EXPECT_EQ((a.timer.flags & sTimer::kHold) != 0, heldFirst) << "before the restart";
        EXPECT_EQ(stoppedTime(a), heldFirst ? 250 : 0);
        for (int i = 0; i < 30; ++i) {
            a.Update(25);
        }
        EXPECT_FALSE(a.timer.IsStopped()); // restarted on the fortieth update
        a.Update(25);
        // The restart on update 40 put the value back to 0 and read the changed flags. Update 41
        // brings it to 25, which a stopped copy shows only if hold is now set.
        EXPECT_EQ((a.timer.flags & sTimer::kHold) != 0, !heldFirst) << "after the restart";
        EXPECT_EQ(stoppedTime(a), heldFirst ? 0 : 25);
    }
}

// The time and frame an instance shows, for every flag that changes them,
// after the given updates from Start(0).
TEST(AnimInstance, ShownTimeForEachFlagCombination) {
    struct Case {
        const char *what;
        uint8_t flags;
        int updates; // of 25 ms
        // In reverse this is the period less the timer value, kept to at most 999: value 250 gives
        // 750 and value 0 gives 999. A held forward end is capped at 999 too.
        int time;
        // Follows the timer value and not the shown time: in reverse at value 250 the time is 750,
        // but the frame is 250 * 10 / 1000 = 2. A held end gives 10, the frame count, which stands
        // for the last frame.
        int frame;
        bool stopped;
    };
    const Case cases[] = {
        {"plain, running", 0, 10, 250, 2, false},
        {"plain, at its end", 0, 40, 0, 0, true},
        {"plain, long after", 0, 60, 0, 0, true},
        {"hold, at its end", kAnimHoldLastFrame, 40, 999, 10, true},
        {"hold, long after", kAnimHoldLastFrame, 60, 999, 10, true},
        {"loop, once round", kAnimLoop, 40, 0, 0, false},
        {"loop, on", kAnimLoop, 44, 100, 1, false},
        {"loop and hold", kAnimLoop | kAnimHoldLastFrame, 44, 100, 1, false},
        {"reverse, start", kAnimReverse, 0, 999, 0, false},
        {"reverse, running", kAnimReverse, 10, 750, 2, false},
        {"reverse, at its end", kAnimReverse, 40, 0, 0, true},
        {"reverse and hold, at its end", kAnimReverse | kAnimHoldLastFrame, 40, 0, 10, true},
        {"reverse loop, on", kAnimReverse | kAnimLoop, 44, 900, 1, false},
        // Flips, centre and add change only the drawing.
        {"flips, centre, add", kAnimFlipX | kAnimFlipY | kAnimCentre | kAnimAdd, 10, 250, 2, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        sAnimInstance a = Instance(c.flags);
        a.Start(0);
        for (int i = 0; i < c.updates; ++i) {
            a.Update(25);
        }
        EXPECT_EQ(a.GetTime(), c.time);
        EXPECT_EQ(a.GetFrameIndex(), c.frame);
        EXPECT_EQ(a.timer.IsStopped(), c.stopped);
    }
}

TEST(AnimInstance, ReverseAndStoppedTimes) {
    sAnimInstance a = Instance(kAnimReverse);
    a.timer.flags = 0;
    a.timer.value = 0;
    EXPECT_EQ(a.GetTime(), 999);
    a.timer.value = 250;
    EXPECT_EQ(a.GetTime(), 750);
    a.Stop();
    EXPECT_EQ(a.GetTime(), 0) << "a stopped instance that does not hold shows time 0";
    // Stop left the value at 250, so with hold set the reversed time 1000 - 250 shows again.
    a.timer.flags |= sTimer::kHold;
    EXPECT_EQ(a.GetTime(), 750);
}

TEST(AnimInstance, FramesAndTimes) {
    const sAnimInstance a = Instance(0, 1000, 4);
    EXPECT_EQ(a.FrameToTime(0), 0);
    EXPECT_EQ(a.FrameToTime(1), 250);
    EXPECT_EQ(a.FrameToTime(3), 750);
    // The result is 10 ms before the end of the period. Plain multiplication would give 4 * 250 =
    // 1000, which TimeToFrame wraps round to frame 0.
    EXPECT_EQ(a.FrameToTime(4), 990) << "the frame count names the last frame";
    EXPECT_EQ(a.TimeToFrame(0), 0);
    EXPECT_EQ(a.TimeToFrame(749), 2);
    EXPECT_EQ(a.TimeToFrame(1250), 1);
    // Period 0 and no frames divide by nothing.
    sAnimInstance z = Instance(0, 0, 0);
    z.timer.value = 30;
    EXPECT_EQ(z.GetFrameIndex(), 0);
    EXPECT_EQ(z.TimeToFrame(30), 0);
    EXPECT_EQ(z.FrameToTime(3), 0);
    EXPECT_FLOAT_EQ(z.GetProgress(), 0.0f);
    // Sprite timing is switched on with no sprite and a period of 0, so there is neither a sprite
    // period to scale to nor a period to divide by, and the time must still be 0.
    z.flags |= kAnimSpriteTimed;
    z.timer.flags = 0;
    EXPECT_EQ(z.GetTime(), 0);
    // Frame counts keep to 7 bits and the texel-inset bit stays the owner's.
    sAnimInstance f;
    f.frames = kAnimTexelInset;
    // The low 7 bits of -1 give 127. Storing them must not disturb the inset bit, which lies
    // outside them.
    f.SetFrames(-1);
    EXPECT_EQ(f.FrameCount(), 127);
    EXPECT_EQ(f.frames & kAnimTexelInset, kAnimTexelInset);
}

TEST(AnimInstance, FreezeStopAndResume) {
    sAnimInstance a = Instance(kAnimHoldLastFrame);
    a.FreezeOnLastFrame();
    // The timer stands 10 ms short of the period and is paused, not stopped, so the update of 500
    // moves nothing and Resume can go on from here.
    EXPECT_EQ(a.timer.value, 990);
    EXPECT_TRUE(a.timer.IsPaused());
    EXPECT_FALSE(a.timer.IsStopped());
    EXPECT_FALSE(a.Update(500));
    EXPECT_EQ(a.GetTime(), 990);
    a.Resume();
    EXPECT_TRUE(a.Update(10));
    // 990 + 10 ends the round. The hold applies here although Start, which takes it from the
    // flags, was not called.
    EXPECT_EQ(a.GetTime(), 999) << "held on the last frame";
    sAnimInstance down = Instance(0);
    down.timer.flags |= sTimer::kCountDown;
    down.FreezeOnLastFrame();
    // When counting down the last frame lies at the low end, so the 10 ms margin is measured from
    // 0. SetPeriod then puts the value at the new starting point, 600, and Start(100) places it
    // 100 ms into the run, at 600 - 100 = 500.
    EXPECT_EQ(down.timer.value, 10);
    down.SetPeriod(600);
    EXPECT_EQ(down.timer.value, 600);
    down.Start(100);
    EXPECT_EQ(down.timer.value, 500);
    sAnimInstance s = Instance(kAnimLoop);
    s.Start(300);
    s.Stop();
    EXPECT_EQ(s.timer.value, 300) << "Stop keeps the value";
}

TEST_F(AnimTest, SpriteTimedInstanceFollowsTheSpritePeriod) {
    animtest::LoadTable({Record("t")});
    sAnimInstance a;
    a.Assign(*Core::cAnimationManager::Instance().Get("t"));
    a.SetSpriteTimed(1000); // the fake sprite's own period is 400 ms
    a.Start(250);
    // 250 of 1000 ms is a quarter of the round, and a quarter of the sprite's 400 ms is 100.
    EXPECT_EQ(a.GetTime(), 100);
    a.Release();
}

TEST_F(AnimTest, AssignCopiesAndReferencesReleaseKeepsTheHash) {
    sAnimTableRecord r = Record("walk", "", "walk.png");
    r.period = 640;
    r.frames = 8;
    r.add = 1;
    animtest::LoadTable({r});
    Core::cAnimationManager &m = Core::cAnimationManager::Instance();
    sAnimInstance *table = m.Get("walk");
    ASSERT_NE(table, nullptr);
    sAnimInstance a;
    // Sets the inset bit together with a different count, to show that Assign replaces the 3 with
    // 8 and keeps the bit.
    a.frames = kAnimTexelInset | 3;
    a.Assign(*table);
    EXPECT_EQ(a.idHash, HashString("walk"));
    EXPECT_EQ(a.sprite, table->sprite);
    EXPECT_EQ(a.flags, table->flags);
    EXPECT_EQ(a.timer.period, 640);
    EXPECT_EQ(a.frames, kAnimTexelInset | 8);
    EXPECT_EQ(m.FindDefByName("walk")->refCount, 1);
    // An extra reference taken here would not be given back by the single Release below, and the
    // sprite would stay loaded.
    a.Assign(a);
    EXPECT_EQ(m.FindDefByName("walk")->refCount, 1) << "self-assignment takes no reference";
    a.Release();
    EXPECT_EQ(a.sprite, nullptr);
    EXPECT_EQ(a.idHash, HashString("walk"));
    EXPECT_EQ(m.FindDefByName("walk")->refCount, 0);
    EXPECT_EQ(m.FindDefByName("walk")->anim.sprite, nullptr);
    sAnimInstance none;
    none.Release();
    EXPECT_EQ(Engine().releases, 1);
}

TEST_F(AnimTest, OwnSpritesAreLoadedAndReleasedByTheInstance) {
    sAnimInstance a;
    a.SetFrames(6);
    ASSERT_TRUE(a.LoadOwnSprite("own.png", "own_a.png"));
    auto *sprite = static_cast<animtest::cFakeSprite *>(a.sprite);
    EXPECT_EQ(sprite->alpha, "own_a.png");
    EXPECT_EQ(sprite->framesSet, 6);
    ASSERT_TRUE(a.LoadOwnSprite("own2.png", nullptr));
    EXPECT_EQ(Engine().live, 1) << "the old one was released";
    // The old sprite is released even when the new one fails to load, so the instance is left with
    // none. The ReleaseOwnSprite that follows has to accept that.
    EXPECT_FALSE(a.LoadOwnSprite("missing.png", nullptr));
    EXPECT_EQ(Engine().live, 0);
    a.ReleaseOwnSprite();
}

// ---- drawing ----

struct sDrawCase {
    const char *what;
    uint8_t flags;
    float x, y, w, h;
    sDrawState state;
};

TEST_F(AnimTest, DrawPlacesMirrorsAndBlendsByFlags) {
    animtest::LoadTable({Record("d")}); // 32 x 16 frames
    const sDrawCase cases[] = {
        {"top-left", 0, 100, 50, 32, 16, kAnimModeBlended},
        {"centred", kAnimCentre, 84, 42, 32, 16, kAnimModeBlended},
        {"flipped", kAnimFlipX | kAnimFlipY, 100, 50, -32, -16, kAnimModeBlended},
        {"centred flipX, add", kAnimCentre | kAnimFlipX | kAnimAdd, 84, 42, -32, 16,
         kAnimModeAdditive},
    };
    sAnimInstance a;
    a.Assign(*Core::cAnimationManager::Instance().Get("d"));
    a.SetFrames(4);
    for (const sDrawCase &c : cases) {
        SCOPED_TRACE(c.what);
        a.flags = c.flags;
        Engine().draws.clear();
        a.Draw(sPoint{100, 50});
        // Frame 4 of 4 names the last frame, so this draw is recorded at 990 ms. Its rectangle
        // must still match those of the other two calls.
        a.DrawFrame(sPoint{100, 50}, 4);
        a.DrawAtF(sPointF{100.0f, 50.0f});
        ASSERT_EQ(Engine().draws.size(), 3u);
        for (int k = 0; k < 3; ++k) {
            const sSpriteDrawRecord &r = Engine().draws[size_t(k)];
            EXPECT_FLOAT_EQ(r.x, c.x);
            EXPECT_FLOAT_EQ(r.y, c.y);
            EXPECT_FLOAT_EQ(r.w, c.w);
            EXPECT_FLOAT_EQ(r.h, c.h);
            EXPECT_EQ(r.state, c.state);
            EXPECT_EQ(r.sprite, a.sprite);
            EXPECT_EQ(r.srcW, 32);
            EXPECT_EQ(r.srcH, 16);
            EXPECT_EQ(r.diffuse[0], 0xFFFFFFFFu);
        }
        EXPECT_EQ(Engine().draws[1].time, 990);
    }
    a.Release();
    a.Draw(sPoint{0, 0});
    EXPECT_EQ(Engine().draws.size(), 3u) << "no sprite, no draw";
}

TEST_F(AnimTest, ScaledDrawsFadeTintAndCentreByTheDrawnSize) {
    animtest::LoadTable({Record("s")});
    sAnimInstance a;
    a.Assign(*Core::cAnimationManager::Instance().Get("s"));
    a.flags = kAnimCentre;
    // The frame is drawn 64 x 8 and centred by that size: 100 - 32 = 68 and 100 - 4 = 96. An alpha
    // below 256 fills all four colour bytes, so the 128 of the next draw gives 0x80808080.
    a.DrawScaledAlpha(sPoint{100, 100}, 300, 2.0f, 0.5f);
    a.DrawScaledAlpha(sPoint{100, 100}, 128, 1.0f, 1.0f);
    a.flags = kAnimCentre | kAnimAdd | kAnimFlipX;
    // With the same flags DrawScaled picks the tinted mode and DrawScaledAlpha the faded one. At
    // 1.5 the frame is 48 x 24, so x is 100 - 24 = 76, and the flip makes the width -48.
    a.DrawScaled(sPoint{100, 100}, 64, 1.5f);
    a.DrawScaledAlpha(sPoint{100, 100}, 255, 1.0f, 1.0f);
    a.DrawFrameScaled(sPointF{0.5f, 2.0f}, sPoint{100, 100}, 0);
    a.DrawEx(sPoint{10, 10}, kAnimModeAdditiveTinted, 7, 0x80FF0000u, -1, 1.0f, 1.0f);
    const auto &d = Engine().draws;
    ASSERT_EQ(d.size(), 6u);
    EXPECT_EQ(d[0].diffuse[0], 0xFFFFFFFFu) << "alpha 256 and above is untinted";
    EXPECT_EQ(d[0].state, kAnimModeBlendedFaded);
    EXPECT_FLOAT_EQ(d[0].x, 68.0f);
    EXPECT_FLOAT_EQ(d[0].y, 96.0f);
    EXPECT_FLOAT_EQ(d[0].w, 64.0f);
    EXPECT_FLOAT_EQ(d[0].h, 8.0f);
    for (uint32_t c : d[1].diffuse) {
        EXPECT_EQ(c, 0x80808080u);
    }
    EXPECT_EQ(d[2].state, kAnimModeAdditiveTinted);
    EXPECT_EQ(d[2].diffuse[3], 0x40404040u);
    EXPECT_FLOAT_EQ(d[2].x, 76.0f);
    EXPECT_FLOAT_EQ(d[2].w, -48.0f);
    EXPECT_FLOAT_EQ(d[2].h, 24.0f);
    EXPECT_EQ(d[3].state, kAnimModeAdditiveFaded);
    EXPECT_FLOAT_EQ(d[4].x, 92.0f);
    EXPECT_FLOAT_EQ(d[4].y, 84.0f);
    EXPECT_FLOAT_EQ(d[4].w, -16.0f);
    EXPECT_FLOAT_EQ(d[4].h, 32.0f);
    sDrawState masked = kAnimModeAdditiveTinted;
    masked.mask = 7;
    EXPECT_EQ(d[5].state, masked);
    EXPECT_EQ(d[5].diffuse[1], 0x80FF0000u);
    a.Release();
}

TEST_F(AnimTest, RotatedDrawsTurnTheCornersAboutTheCentre) {
    animtest::LoadTable({Record("r")});
    sAnimInstance a;
    a.Assign(*Core::cAnimationManager::Instance().Get("r"));
    a.flags = kAnimCentre;
    const float quarter = float(M_PI / 2.0);
    a.DrawRotated(sPointF{200.0f, 100.0f}, 0.0f, 1.0f, 1.0f);
    a.DrawRotated(sPointF{200.0f, 100.0f}, quarter, 2.0f, 1.0f);
    // The bit stays set for the draws below, yet it narrows the source in DrawRotated and not in
    // DrawRotatedEx: the right edge is 30 in the first and the full 32 in the second.
    a.frames |= kAnimTexelInset;
    a.DrawRotated(sPointF{0.0f, 0.0f}, 0.0f, 1.0f, 1.0f);
    a.DrawRotatedEx(sPointF{0.0f, 0.0f}, 0.0f, kAnimModeBlendedFaded, 3, 0x11223344u, 0x01020304u);
    a.DrawRotatedEx(sPointF{0.0f, 0.0f}, 0.0f, sDrawState{1, 1, 1, 0x65, 3}, 3, 0, 0);
    a.flags |= kAnimAdd;
    a.DrawRotatedColored(sPoint{0, 0}, nullptr, 0.0f, 0x7F7F7F7Fu, 0, 1.0f, 1.0f);
    const auto &q = Engine().quads;
    ASSERT_EQ(q.size(), 6u);
    const float x0[4] = {184, 216, 216, 184};
    const float y0[4] = {92, 92, 108, 108};
    // A quarter turn: x' = dy, y' = -dx with half sizes 32 and 8.
    const float x1[4] = {192, 192, 208, 208};
    // Corners run top-left, top-right, bottom-right, bottom-left. The first has dx = -32 and dy =
    // -8, so it lands at x = 200 - 8 = 192 and y = 100 + 32 = 132.
    const float y1[4] = {132, 68, 68, 132};
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(q[0].dstX[k], x0[k], 1e-4);
        EXPECT_NEAR(q[0].dstY[k], y0[k], 1e-4);
        EXPECT_NEAR(q[1].dstX[k], x1[k], 1e-4);
        EXPECT_NEAR(q[1].dstY[k], y1[k], 1e-4);
    }
    EXPECT_FLOAT_EQ(q[0].srcX[2], 32.0f);
    EXPECT_FLOAT_EQ(q[0].srcY[2], 16.0f);
    EXPECT_FLOAT_EQ(q[2].srcX[0], 1.0f);
    EXPECT_FLOAT_EQ(q[2].srcX[2], 30.0f);
    EXPECT_FLOAT_EQ(q[2].srcY[2], 14.0f);
    EXPECT_FLOAT_EQ(q[3].srcX[2], 32.0f) << "only the plain rotated draw insets";
    sDrawState faded = kAnimModeBlendedFaded;
    faded.mask = 3;
    EXPECT_EQ(q[3].state, faded);
    EXPECT_EQ(q[3].diffuse[2], 0x11223344u);
    EXPECT_EQ(q[3].specular[1], 0x01020304u);
    EXPECT_EQ(q[4].state, kAnimModeBlended) << "colour op 1 selects the plain modes";
    EXPECT_EQ(q[5].state, kAnimModeAdditiveFaded);
    a.Release();
}

// ---- player sets ----

TEST_F(AnimTest, PlayerSetsGiveTheDefaultOutOfRangeAndReleaseWhenDestroyed) {
    animtest::LoadTable({Record("p")});
    Core::cAnimationManager &m = Core::cAnimationManager::Instance();
    // The log may already hold text, so its size is compared with this one at the end. Releasing
    // an instance twice would make it grow.
    const size_t logBefore = animtest::ErrorLogText().size();
    {
        sAnimWorkerSet worker;
        sAnimObjectSet object;
        worker[26][7].Assign(*m.Get("p"));
        object[14].Assign(*m.Get("p"));
        EXPECT_EQ(m.FindDefByName("p")->refCount, 2);
        EXPECT_EQ(object[15].idHash, 0u);
        // Indexes past the end and below 0 lead to one shared default instance, hence the equal
        // addresses. It has no sprite, so drawing it does nothing. The last valid indexes are 14
        // for objects and 26 for the first index of workers.
        EXPECT_EQ(&object[15], &object[-1]);
        EXPECT_EQ(&worker[27][0], &worker[-5][0]);
        EXPECT_EQ(object[99].sprite, nullptr);
        object[99].Draw(sPoint{0, 0});
        EXPECT_TRUE(Engine().draws.empty());
    }
    EXPECT_EQ(m.FindDefByName("p")->refCount, 0);
    EXPECT_EQ(Engine().live, 0);
    EXPECT_EQ(animtest::ErrorLogText().size(), logBefore) << "each instance released once";
}

} // namespace

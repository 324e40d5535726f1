// The flying message: its life, its text and where it is drawn.

#include <gtest/gtest.h>

#include <string>

#include "game/objects/effects/flying_message.h"

namespace {

using Fx::cFlyingMessage;

// Passing cases pin the clamp: the text is centred on x, but its centre is held at least half the
// text width inside 20 and 1004.
TEST(FlyingMessage, StaysOnScreen) {
    // x is the wanted centre, f the text width and left the expected left edge. With room on both
    // sides 500 - 100 / 2 gives 450.
    struct Case {
        int x, f;
        int left;
    } cases[] = {
        {1000, 120, 884},                 // centre 1004 - 60 = 944
        {1004, 0, 1004},                  // the edge itself is still inside
        {10, 60, 20},                     // centre 30 + 20 = 50
        {500, 100, 450},  {-300, 41, 20}, // integer halves: 20 + 20 - 20
    };
    for (const Case &c : cases) {
        EXPECT_EQ(cFlyingMessage::TextLeft(c.x, c.f), c.left) << c.x << " " << c.f;
    }
}

TEST(FlyingMessage, RisesOpaqueThenFadesAndDies) {
    cFlyingMessage m;
    m.SetPositionInt(sPoint{300, 400});
    m.Start(u"", nullptr);
    EXPECT_EQ(m.Text()[0], 0);
    EXPECT_FALSE(m.IsClickable());
    int ms = 0;
    // The step that kills the message returns true and is not added to ms, so ms ends one step
    // short of the real life.
    while (!m.Tick(25)) {
        ms += 25;
        ASSERT_LT(ms, 4000);
        if (ms == 975) {
            EXPECT_EQ(m.Alpha(), 255.0f) << "opaque for the first second";
        }
        if (ms == 2000) {
            EXPECT_NEAR(m.Alpha(), 127.5f, 13.0f);
        }
    }
    // Killed in the step that completes the fade: about three seconds.
    EXPECT_GE(ms, 2950);
    EXPECT_LE(ms, 3000);
    EXPECT_TRUE(m.IsRemoved());
    EXPECT_EQ(m.Alpha(), 0.0f);
    // The killing step still moves the message, hence the + 1: ms = 2975 means 120 steps and a Y
    // of 400 - 180 = 220.
    EXPECT_FLOAT_EQ(m.Y(), 400.0f - 1.5f * float(ms / 25 + 1));
    EXPECT_EQ(m.X(), 300.0f);
}

TEST(FlyingMessage, LongTextIsCutAndAnimationNeedsText) {
    const std::u16string sixty(60, u'x');
    // The test only compares this address, and no real animation stands behind it.
    const sAnimInstance *anim = reinterpret_cast<const sAnimInstance *>(&sixty);
    cFlyingMessage m;
    m.Start(sixty.c_str(), anim);
    EXPECT_EQ(std::u16string(m.Text()), std::u16string(49, u'x'));
    EXPECT_EQ(m.Animation(), anim);
    cFlyingMessage empty;
    empty.Start(nullptr, anim);
    EXPECT_EQ(empty.Animation(), nullptr);
    EXPECT_EQ(empty.Text()[0], 0);
}

} // namespace

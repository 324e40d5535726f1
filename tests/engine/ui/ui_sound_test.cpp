/*
 * Moves a button through its states and identifies the sounds it starts by the level of the
 * captured output. The test steps the clock and the sink itself with the sound thread off, so
 * playback advances only when level() is called. The windows live in an inner scope and are gone
 * before the sound system shuts down.
 */
#include <gtest/gtest.h>

#include "engine/platform/sys_codes.h"
#include "engine/ui/ui_widgets.h"
#include "tests/engine/sound/sound_test_util.h"
#include "tests/engine/ui/ui_fixture.h"

namespace {

// The state sounds of a button, heard on the headless sink.
TEST(UiStateSounds, HoverAndPressPlayTheirSounds) {
    using namespace sndtest;
    CHeadlessAudioSink sink;
    Clock().store(1000);
    sndSetClock(&ReadClock);
    sndSetThreadEnabled(false);
    audioSetOutput(&sink);
    sink.SetCapture(true);
    sndInit(nullptr);
    ASSERT_EQ(sndIsInited(), 1);
    sndSetCategoryVolume(1.0f, 0);
    // The two constant levels, 1000 and 2000, tell the sounds apart even when they are mixed.
    ASSERT_TRUE(WriteWav("hover.wav", Constant(4410, 1000)));
    ASSERT_TRUE(WriteWav("press.wav", Constant(4410, 2000)));
    ASSERT_TRUE(WriteScript("ui_sounds.ini",
                            "[main]\r\nmaxvolume=1\r\n[hover]\r\nsound=hover.wav\r\n"
                            "[press]\r\nsound=press.wav\r\n"));
    sndLoadScript("ui_sounds.ini");
    ASSERT_TRUE(qvtest::WriteFile("snd_btn.ini", "[B]\nxs=20\nys=20\nsndNormalActive=hover\n"
                                                 "sndActivePress=press\n"));
    {
        uitest::cRecorder root;
        UIWnd *b = root.AddChild(uiCreateWidget("sprite"));
        b->Load("snd_btn.ini", "B");
        auto level = [&] {
            sink.ClearCaptured();
            Clock().fetch_add(10);
            sink.Advance(10);
            return sink.Captured().empty() ? 0 : static_cast<int>(sink.Captured()[0]);
        };
        EXPECT_EQ(level(), 0);
        uitest::SendEvent(&root, WM_MOUSEMOVE, 0, uiPackPoint(5, 5)); // 1 -> 2
        EXPECT_EQ(level(), 1000);
        uitest::SendEvent(&root, WM_KEYDOWN, VK_LBUTTON, uiPackPoint(5, 5)); // 2 -> 3
        // The hover sound is still playing, so the sum is 1000 + 2000.
        EXPECT_EQ(level(), 3000);
        // Other changes are silent: 3 -> 2, 2 -> 1.
        for (int i = 0; i < 20; ++i)
            level();
        // Twenty steps of 10 have let both sounds run out, so a new one would show up.
        b->SetState(kUIStateActive);
        b->SetState(kUIStateNormal);
        EXPECT_EQ(level(), 0);
    }
    sndDone();
    // The sink is a local object, so the output must let go of it before the test returns.
    audioSetOutput(nullptr);
    sndSetClock(nullptr);
    sndSetThreadEnabled(true);
    iniUnloadAll();
}

} // namespace

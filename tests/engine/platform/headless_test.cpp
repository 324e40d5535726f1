// The headless back end and its script: parsing and refusal, when events
// are due on the virtual clock, how a run stops, the screenshot, and the
// single-instance lock with its raise request.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/platform/audio/sound_mixer.h"
#include "engine/platform/draw/png_file.h"
#include "engine/platform/headless_backend.h"
#include "engine/platform/headless_script.h"
#include "engine/platform/platform.h"
#include "tests/support/test_support.h"

namespace {

TEST(HeadlessScript, ParsesEveryEventKind) {
    sScript script;
    std::string error;
    ASSERT_TRUE(scriptParse("# a comment line\n"
                            "\n"
                            "   0f keydown a 2   # trailing comment\n"
                            "250ms keyup F12\r\n"
                            "3f key 0x41\n"
                            "3f text a # b\n"
                            "4f char 0xE9\n"
                            "4f imechar 20013\n"
                            "5f move -3 7\n"
                            "5f down RIGHT 1 2\n"
                            "5f dblclick middle 1 2\n"
                            "5f wheel -2 1 2\n"
                            "6f leave\n"
                            "6f focus 0\n"
                            "6f syscommand maximize\n"
                            "6f joy axes 0 65535\n"
                            "6f joy button 4 up\n"
                            "7f screenshot out.png\n",
                            &script, &error))
        << error;
    // Fatal on a mismatch, because the checks below index up to events[15] and would read past the
    // end of a shorter list.
    ASSERT_EQ(script.events.size(), 16u);
    const sScriptEvent &k = script.events[0];
    EXPECT_TRUE(k.byFrame);
    EXPECT_EQ(k.kind, eScriptEvent::KeyDown);
    // The script says a lower-case a and the stored code is that of the capital, 65. The 2 behind
    // it is the repeat count, kept in b.
    EXPECT_EQ(k.a, 'A');
    EXPECT_EQ(k.b, 2);
    EXPECT_EQ(k.line, 3);
    EXPECT_FALSE(script.events[1].byFrame);
    // The unit is gone after parsing: when counts milliseconds if byFrame is false and frames if
    // it is true. This line also ends in CR LF, which must not stick to the key name.
    EXPECT_EQ(script.events[1].when, 250u);
    // F12 lies 11 above VK_F1: 0x70 + 11 = 0x7B.
    EXPECT_EQ(script.events[1].a, 0x7B);
    EXPECT_EQ(script.events[3].text, u"a # b"); // text runs to the line end
    EXPECT_EQ(script.events[4].text, u"\u00e9");
    EXPECT_EQ(script.events[6].x, -3);
    EXPECT_EQ(script.events[7].a, 2);
    EXPECT_EQ(script.events[9].a, -2);
    // The word maximize is stored as the Windows command code SC_MAXIMIZE.
    EXPECT_EQ(script.events[12].a, 0xF030);
    EXPECT_TRUE(script.usesJoystick);
    EXPECT_EQ(script.events[15].text8, "out.png");
}

// The two long numbers are the largest accepted: 2 to the power 40 for frames, and 10000 times
// that for milliseconds. One more of either is refused in StartRefusesABadScriptOrSwitch, so a
// change of the limits has to touch both tests.
TEST(HeadlessScript, TimeUnitsInAnyCaseUpToWhatARunCanReach) {
    const struct {
        const char *text;
        bool byFrame;
        uint64_t when;
    } cases[] = {
        {"0F close\n", true, 0},
        {"5MS close\n", false, 5},
        {"7Ms close\n", false, 7},
        {"3f close\n", true, 3},
        {"1099511627776f close\n", true, 1099511627776ull},
        {"10995116277760000ms close\n", false, 10995116277760000ull},
    };
    for (const auto &c : cases) {
        sScript script;
        std::string error;
        ASSERT_TRUE(scriptParse(c.text, &script, &error)) << c.text << error;
        ASSERT_EQ(script.events.size(), 1u) << c.text;
        EXPECT_EQ(script.events[0].byFrame, c.byFrame) << c.text;
        EXPECT_EQ(script.events[0].when, c.when) << c.text;
    }
}

TEST(HeadlessScript, RefusesMalformedLinesWithTheLineNumber) {
    const struct {
        const char *text;
        const char *expect;
    } cases[] = {
        {"keydown A\n", "line 1: expected a time"},
        {"0f text ok\n12 keydown A\n", "line 2: expected a time"},
        {"-5ms key A\n", "line 1: expected a time"},
        {"5x key A\n", "line 1: expected a time"},
        {"0f\n", "line 1: missing event"},
        {"0f jump\n", "line 1: unknown event"},
        {"0f key NOPE\n", "line 1: unknown key"},
        {"0f key A B\n", "line 1: usage"},
        {"0f keydown A 0\n", "line 1: bad repeat"},
        {"0f move 1\n", "line 1: usage: MOVE"},
        {"0f move 1 40000\n", "line 1: usage: MOVE"},
        {"0f click up 1 2\n", "line 1: usage"},
        {"0f wheel 0 1 2\n", "line 1: usage: WHEEL"},
        {"0f focus 2\n", "line 1: usage: FOCUS"},
        {"0f leave now\n", "line 1: LEAVE takes no arguments"},
        {"0f joy button 5 down\n", "line 1: usage: JOY"},
        {"0f text \xC3\n", "line 1: the text is not valid UTF-8"},
        {"0f text\n", "line 1: TEXT needs"},
        {"0f char 70000\n", "line 1: usage: CHAR"},
        {"0f syscommand jump\n", "line 1: unknown system command"},
        {"99999999999999999999ms close\n", "line 1: expected a time"},
    };
    for (const auto &c : cases) {
        sScript script;
        std::string error;
        EXPECT_FALSE(scriptParse(c.text, &script, &error)) << c.text;
        // With the start position 0, rfind matches at the very beginning or not at all, so this is
        // a test for a prefix. The wording after the prefix may change without breaking it.
        EXPECT_EQ(error.rfind(c.expect, 0), 0u) << c.text << " -> " << error;
        // A refusal leaves no events at all, not even the good first line of the second case, so
        // half a script cannot be run by mistake.
        EXPECT_TRUE(script.events.empty());
    }
}

// A refused start returns 0, explains itself in the error string and leaves no back end installed.
// Errors in a script name the file as well as the line, which scriptParse alone cannot do because
// it is given just the text.
TEST(HeadlessScript, StartRefusesABadScriptOrSwitch) {
    ASSERT_TRUE(qvtest::WriteFile("bad.txt", "0f close\n1f close me\n"));
    const struct {
        std::vector<const char *> args;
        const char *expect;
    } cases[] = {
        {{"p", "--backend=headless", "--script=bad.txt"}, "bad.txt: line 2"},
        {{"p", "--backend=headless", "--script=missing.txt"}, "missing.txt: cannot read"},
        {{"p", "--backend=headless", "--frames=0"}, "--frames"},
        {{"p", "--backend=headless", "--frame-ms=x"}, "--frame-ms"},
        {{"p", "--backend=headless", "--screen=10by20"}, "--screen"},
        {{"p", "--backend=headless", "--seed=-1"}, "--seed"},
        {{"p", "--backend=nosuch"}, "unknown back end"},
        // A typo is no switch: refused, not ignored.
        {{"p", "--backend=headless", "--frame=3"}, "unknown switch --frame "},
        {{"p", "--backend=headless", "--Frames=3"}, "unknown switch --Frames "},
        {{"p", "--backend=headless", "--script=."}, "the script \".\" is not a file"},
        {{"p", "--backend=headless", "--audio-wav=."}, "--audio-wav: cannot write \".\""},
        {{"p", "--backend=headless", "--audio-wav=no/such/folder/out.wav"}, "--audio-wav: cannot"},
        {{"p", "--backend=headless", "--frames=1099511627777"}, "--frames"},
        {{"p", "--backend=headless", "--script=far.txt"},
         "far.txt: line 1: \"1099511627777f\" is beyond the frame count a run can reach"},
        {{"p", "--backend=headless", "--script=late.txt"},
         "late.txt: line 1: \"10995116277760001ms\" is beyond the clock"},
    };
    // The table holds the names; the files have to exist by the time platStart reads them in the
    // loop. Each time is one past the largest that the parser accepts.
    ASSERT_TRUE(qvtest::WriteFile("far.txt", "1099511627777f close\n"));
    ASSERT_TRUE(qvtest::WriteFile("late.txt", "10995116277760001ms close\n"));
    for (const auto &c : cases) {
        std::string error;
        EXPECT_EQ(platStart(static_cast<int>(c.args.size()), c.args.data(), &error), 0);
        // The text may stand anywhere in the message. The space at the end of "unknown switch
        // --frame " matters: without it the row would also match a message about --frames.
        EXPECT_NE(error.find(c.expect), std::string::npos) << error;
        EXPECT_EQ(platGetBackend(), nullptr);
    }
    // The environment chooses when the command line does not.
    setenv("QUORVANE_BACKEND", "nosuch", 1);
    // Without a switch the name in the variable is taken and refused. The variable is still set
    // for the second start, which succeeds because the command line wins.
    const char *plain[] = {"p"};
    std::string error;
    EXPECT_EQ(platStart(1, plain, &error), 0);
    const char *chosen[] = {"p", "--backend=headless"};
    EXPECT_EQ(platStart(2, chosen, &error), 1);
    EXPECT_STREQ(platGetBackend()->Name(), "headless");
    // The environment belongs to the whole process, so the variable would otherwise reach the
    // tests that run after this one.
    unsetenv("QUORVANE_BACKEND");
    platShutdown();
}

// Runs a script against the platform functions without platStart. A test calls Start, moves the
// virtual clock with platFramePassed, platSleep or platWaitMessage, and looks at what Drain
// returns. No real time passes on that clock, so the expected times are exact.
class HeadlessRun : public ::testing::Test {
protected:
    // Parses the script, installs a new back end and makes its window, in that order, since the
    // window is made by the installed back end. A maxFrames of 0 sets no limit on the frames. The
    // returned pointer does not own the back end: it is good until platShutdown or the next Start
    // replaces it.
    CHeadlessBackend *Start(const std::string &script, uint64_t maxFrames = 0,
                            uint32_t frameMs = 25) {
        sHeadlessConfig config;
        std::string error;
        EXPECT_TRUE(scriptParse(script, &config.script, &error)) << error;
        config.maxFrames = maxFrames;
        config.frameMs = frameMs;
        auto backend = std::make_unique<CHeadlessBackend>(std::move(config));
        // Read before the unique_ptr is moved away in the next statement.
        CHeadlessBackend *raw = backend.get();
        platSetBackend(std::move(backend));
        sPlatWindowDesc desc;
        desc.title = u"Run";
        desc.x = 10;
        desc.y = 20;
        desc.clientWidth = 64;
        desc.clientHeight = 48;
        EXPECT_NE(platCreateWindow(desc), nullptr);
        return raw;
    }
    void TearDown() override { platShutdown(); }

    // Takes every queued message (the way the frame drains) and names it.
    std::vector<uint32_t> Drain() {
        std::vector<uint32_t> out;
        sPlatMessage m;
        // Each message is dispatched before the next one is taken, as its effects belong to the
        // test: it is the dispatch of the close command that makes the window go away.
        while (platPeekMessage(&m)) {
            out.push_back(m.message);
            platDispatchMessage(m);
        }
        return out;
    }
};

TEST_F(HeadlessRun, EventsComeWhenTheirTimeOrFrameIsReached) {
    CHeadlessBackend *b = Start("0f focus 0\n"
                                "2f focus 1\n"
                                "60ms focus 0\n"
                                "61ms focus 1\n");
    // An event at 0f is due before any frame has passed.
    EXPECT_EQ(Drain(), std::vector<uint32_t>{WM_ACTIVATEAPP});
    platFramePassed(); // frame 1 at 25 ms
    EXPECT_TRUE(Drain().empty());
    platFramePassed(); // frame 2 at 50 ms
    EXPECT_EQ(Drain(), std::vector<uint32_t>{WM_ACTIVATEAPP});
    EXPECT_EQ(platNowMs(), 50u);
    // The clock goes from 50 to 60 ms, which reaches the 60ms event in the middle of a frame;
    // timed events do not wait for the frame to end.
    platSleep(10); // a sleep moves the clock
    EXPECT_EQ(Drain(), std::vector<uint32_t>{WM_ACTIVATEAPP});
    // Waiting jumps the clock to the next event.
    platWaitMessage();
    EXPECT_EQ(platNowMs(), 61u);
    EXPECT_EQ(Drain(), std::vector<uint32_t>{WM_ACTIVATEAPP});
    EXPECT_EQ(b->PendingEvents(), 0u);
    // A frame that took longer than the frame time is not stretched further.
    platSleep(100);
    // The sleep took the clock from 61 to 161 ms, far past the 25 ms of the frame, so passing the
    // frame adds nothing.
    platFramePassed();
    EXPECT_EQ(platNowMs(), 161u);
}

// Three ways to an end: the script runs out, the frame limit is reached, or the program waits with
// no event to come. Each first shows as the close command, so that the program can leave by its
// usual path. Start is called again for each part and replaces the back end before.
TEST_F(HeadlessRun, RunStopsAtTheScriptsEndOrAfterTheFrames) {
    Start("1f focus 0\n");
    platFramePassed();
    EXPECT_EQ(Drain(), std::vector<uint32_t>{WM_ACTIVATEAPP});
    EXPECT_EQ(platGetWindow() != nullptr, true);
    platFramePassed(); // the frame after the last event: the window closes
    EXPECT_EQ(Drain(), std::vector<uint32_t>{WM_SYSCOMMAND}); // the close command
    // Gone because Drain dispatched the close command; taking the message alone would not show
    // this.
    EXPECT_EQ(platGetWindow(), nullptr);

    // The limit of 3 frames comes long before the event at frame 100, which is therefore never
    // delivered.
    Start("100f focus 0\n", 3);
    platFramePassed();
    platFramePassed();
    EXPECT_TRUE(Drain().empty());
    platFramePassed();
    EXPECT_EQ(Drain(), std::vector<uint32_t>{WM_SYSCOMMAND}); // the close command

    // A loop that waits with nothing left to come is ended too.
    Start("");
    platWaitMessage();
    EXPECT_EQ(Drain(), std::vector<uint32_t>{WM_SYSCOMMAND}); // the close command
    platWaitMessage(); // and when that was not enough, the quit
    EXPECT_EQ(Drain(), std::vector<uint32_t>{WM_QUIT});
}

TEST_F(HeadlessRun, KeyDataWordsCarryAltPreviousStateAndRelease) {
    Start("0f keydown ALT\n"
          "0f keydown X\n"
          "0f keyup X\n"
          "0f keyup ALT\n"
          "0f keydown B\n"
          "0f keydown B\n"
          "0f keydown F10\n");
    std::vector<sPlatMessage> got;
    sPlatMessage m;
    // Taken but not dispatched: the test wants the raw words, and taking a message is already
    // enough to update the key state checked at the end.
    while (platPeekMessage(&m)) {
        got.push_back(m);
    }
    // ALT held turns X into a system key and sets the ALT bit. The release of ALT itself is still
    // a system message but no longer carries that bit. F10 is a system key without ALT. The second
    // B in a row has the previous-state bit, as a held key repeats. The 1 in the low bits is the
    // repeat count.
    const struct {
        uint32_t message;
        int key;
        uint32_t data;
    } expected[] = {
        {WM_SYSKEYDOWN, VK_MENU, kKeyDataAlt | 1},
        {WM_SYSKEYDOWN, 'X', kKeyDataAlt | 1},
        {WM_SYSKEYUP, 'X', kKeyDataAlt | kKeyDataPrevious | kKeyDataReleased | 1},
        {WM_SYSKEYUP, VK_MENU, kKeyDataPrevious | kKeyDataReleased | 1},
        {WM_KEYDOWN, 'B', 1},
        {WM_KEYDOWN, 'B', kKeyDataPrevious | 1},
        {WM_SYSKEYDOWN, VK_F1 + 9, 1},
    };
    ASSERT_EQ(got.size(), std::size(expected));
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].message, expected[i].message) << i;
        EXPECT_EQ(got[i].wParam, static_cast<sysWParam>(expected[i].key)) << i;
        // The whole word is compared, so the bits for the scan code must be zero too.
        EXPECT_EQ(static_cast<uint32_t>(got[i].lParam), expected[i].data) << i;
    }
    // The key-state query follows the messages taken.
    EXPECT_NE(platGetKeyState('B') & 0x8000, 0);
    // X and ALT were released by the script, while B above never was.
    EXPECT_EQ(platGetKeyState('X') & 0x8000, 0);
    EXPECT_EQ(platGetKeyState(VK_MENU) & 0x8000, 0);
    // Codes outside the key table, below it or above it, answer 0 instead of reading past its
    // ends.
    EXPECT_EQ(platGetKeyState(-1), 0);
    EXPECT_EQ(platGetKeyState(300), 0);
}

TEST_F(HeadlessRun, ScreenshotWritesTheLastFrameAsPng) {
    CHeadlessBackend *b = Start("");
    EXPECT_FALSE(b->WriteScreenshot("none.png")); // nothing presented yet
    // A 3 x 2 frame inside rows of 4 pixels.
    const uint32_t pixels[8] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xDEADBEEF,
                                0x00123456, 0xFFFFFFFF, 0xFF000000, 0xDEADBEEF};
    // The last argument is the row length in pixels, 4, one more than the width. The 0xDEADBEEF at
    // the end of each row must not reach the file, and 0x00123456 must come out as 0xFF123456.
    platPresentFrame(pixels, 3, 2, 4);
    ASSERT_TRUE(b->WriteScreenshot("shot.png"));
    std::vector<uint32_t> back;
    int w = 0;
    int h = 0;
    std::string error;
    ASSERT_TRUE(drawReadPng("shot.png", &back, &w, &h, &error)) << error;
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);
    // The colours of the frame, opaque, without the padding of its rows.
    EXPECT_EQ(back, (std::vector<uint32_t>{0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF123456,
                                           0xFFFFFFFF, 0xFF000000}));
    // A frame is there this time, so the refusal comes from the folder.
    EXPECT_FALSE(b->WriteScreenshot("/nonexistent-folder/x.png"));
}

TEST_F(HeadlessRun, AScreenshotThatCannotBeWrittenEndsTheRunAndFailsIt) {
    const uint32_t pixel = 0xFF336699;
    // A scripted one: the run is closed at once, and its end reports the failure.
    CHeadlessBackend *b = Start("0f screenshot no-such-folder/a.png\n"
                                "50f focus 0\n");
    // The frame is presented before the first message is asked for, as that is when the script's
    // screenshot is taken. The expected message thus speaks of the file and not of a missing
    // frame.
    platPresentFrame(&pixel, 1, 1, 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(Drain(), std::vector<uint32_t>{WM_SYSCOMMAND}); // the close command
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "headless: line 1: cannot write the screenshot \"no-such-folder/a.png\"\n");
    EXPECT_EQ(b->FailedScreenshots(), 1);
    // The result of platShutdown carries the failure out of the run, so a program can return it as
    // its exit code.
    EXPECT_EQ(platShutdown(), 1);

    // The one of --screenshot, written when the run ends: 0 when written, 1
    // with the message when not.
    struct Case {
        const char *path;
        bool present;
        int result;
        const char *message;
    };
    for (const Case &c :
         {Case{"end.png", true, 0, ""},
          Case{"no-such-folder/end.png", true, 1,
               "headless: cannot write the screenshot \"no-such-folder/end.png\"\n"},
          Case{"end2.png", false, 1,
               "headless: cannot write the screenshot \"end2.png\" (no frame was presented)\n"}}) {
        // No window and no script are needed here: the picture is written inside platShutdown,
        // which is why the capture of stderr surrounds just that call.
        sHeadlessConfig config;
        config.screenshotAtEnd = c.path;
        platSetBackend(std::make_unique<CHeadlessBackend>(std::move(config)));
        if (c.present) {
            platPresentFrame(&pixel, 1, 1, 1);
        }
        testing::internal::CaptureStderr();
        EXPECT_EQ(platShutdown(), c.result) << c.path;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
    }
    std::vector<uint32_t> back;
    int w = 0;
    int h = 0;
    std::string error;
    // The result 0 is checked against the file itself, which must hold the presented pixel.
    ASSERT_TRUE(drawReadPng("end.png", &back, &w, &h, &error)) << error;
    EXPECT_EQ(back, std::vector<uint32_t>{pixel});
}

TEST_F(HeadlessRun, MessageBoxesGoToTheLog) {
    // The hook is a plain function pointer, so its lambda cannot capture a local. Being static,
    // the string outlives the test and is cleared first in case the test is repeated.
    static std::string logged;
    logged.clear();
    platSetLogHook([](const char *line) { logged += line; });
    CHeadlessBackend *b = Start("");
    testing::internal::CaptureStderr();
    // Nobody is there to answer, so the box returns at once with the agreeing button: OK here, Yes
    // for the question below.
    EXPECT_EQ(platMessageBox("Disk full", "Error", MB_OK | MB_ICONERROR), IDOK);
    EXPECT_EQ(platMessageBox("Quit?", "Ask", MB_YESNO), IDYES);
    const std::string err = testing::internal::GetCapturedStderr();
    platSetLogHook(nullptr);
    EXPECT_EQ(b->MessageBoxes(), (std::vector<std::string>{"Error: Disk full", "Ask: Quit?"}));
    EXPECT_NE(logged.find("message box \"Error\": Disk full\n"), std::string::npos);
    EXPECT_NE(err.find("message box \"Ask\": Quit?\n"), std::string::npos);
}

TEST_F(HeadlessRun, SecondClaimRaisesTheHolder) {
    CHeadlessBackend *b = Start("");
    const char *folder = std::getenv("XDG_DATA_HOME");
    // The slash in the name is turned into an underscore for the files, My_Game.lock and
    // My_Game.raise; kept as it is, it would point into a subfolder.
    ASSERT_EQ(platClaimSingleInstance(folder, "My/Game"), 1);
    // A second copy: its own open of the same lock file.
    const std::string lock = std::string(folder) + "/My_Game.lock";
    const int fd = open(lock.c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    close(fd);
    // Claiming again from here counts as the holder; a raise request arrives
    // through the pipe as a second process would send it.
    const int pipe = open((std::string(folder) + "/My_Game.raise").c_str(), O_WRONLY | O_NONBLOCK);
    // A pipe opened for writing without blocking fails when no one has it open for reading, so
    // this also proves that the holder is listening.
    ASSERT_GE(pipe, 0);
    ASSERT_EQ(write(pipe, "R", 1), 1);
    close(pipe);
    EXPECT_EQ(Drain(), (std::vector<uint32_t>{WM_SIZE, WM_ACTIVATEAPP, WM_SIZE, WM_ACTIVATEAPP}));
    // Read after Drain, since the request is noticed while messages are being taken.
    EXPECT_EQ(b->RaiseCount(), 1);
    EXPECT_FALSE(b->WindowMinimized());
    platReleaseSingleInstance();
    // Released: the next claim holds it again.
    EXPECT_EQ(platClaimSingleInstance(folder, "My/Game"), 1);
    platReleaseSingleInstance();
    // An empty folder gives -1, which a caller can tell from the 1 of a claim that holds.
    EXPECT_EQ(platClaimSingleInstance("", "x"), -1);
}

TEST(PlatformHelpers, PackedWords) {
    // The x goes into the low 16 bits and y into the high ones. A negative x is cut to 0xFFFF and
    // must not spill into y.
    EXPECT_EQ(platMakePointParam(-1, 2), static_cast<sysLParam>(0x0002FFFF));
    // -120 as 16 bits is 0xFF88, placed above the key flags; MK_SHIFT is 4.
    EXPECT_EQ(platMakeWheelParam(-120, MK_SHIFT), static_cast<sysWParam>(0xFF880004));
    // The count 0x12345 is cut to its low 16 bits, 0x2345, the scan code 0x1E sits in bits 16 to
    // 23, and the four flags are bits 24, 29, 30 and 31, together 0xE1000000.
    EXPECT_EQ(platMakeKeyData(0x12345, 0x1E, true, true, true, true), 0xE11E2345u);
}

} // namespace

namespace {

TEST_F(HeadlessRun, SoundIsMixedAsTheVirtualClockAdvances) {
    CHeadlessBackend *b = Start("0ms move 1 1\n", 0, 25);
    ASSERT_EQ(audioGetOutput(), &b->Audio()) << "the back end is the sound output";
    CSoundMixer mixer;
    ASSERT_TRUE(audioGetOutput()->Open(&mixer));
    b->Audio().SetCapture(true);
    platSleep(100); // the first reading only sets the start
    platSleep(100);
    // 100 ms at 44,100 frames a second is 4410; the first 100 ms do not count, as no start was set
    // before them.
    EXPECT_EQ(b->Audio().FramesMixed(), 4410u);
    sPlatMessage m;
    while (platPeekMessage(&m))
        platDispatchMessage(m);
    platFramePassed(); // the clock is already past this frame's time
    EXPECT_EQ(b->Audio().FramesMixed(), 4410u);
    platFramePassed(); // a frame takes 25 ms: 1102.5 frames more, counted exactly
    // 125 ms are 5512.5 frames, and the integer division gives 5512. Computing from the total time
    // keeps the lost halves from adding up over many frames.
    EXPECT_EQ(b->Audio().FramesMixed(), 125u * 441u / 10u);
    // The mixer is a local and dies before TearDown shuts the back end down, so the output has to
    // let go of it here.
    audioGetOutput()->Close();
}

} // namespace

// Lock step: the fixed clock of the frames, the record of the input taken,
// the stand at the frame the driver allows, and the switch's refusals.

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <sys/stat.h>
#include <thread>

#include "engine/platform/headless_backend.h"
#include "engine/platform/headless_script.h"
#include "engine/platform/lockstep.h"
#include "engine/platform/platform.h"
#include "tests/support/test_support.h"

namespace {

// A headless back end with its own script and frame time inside lock step
// through the folder, its window made.
std::unique_ptr<CPlatformBackend> Wrapped(const std::string &folder, const std::string &script,
                                          uint32_t innerFrameMs) {
    mkdir(folder.c_str(), 0700);
    std::remove((folder + "/taken").c_str());
    sHeadlessConfig config;
    std::string error;
    EXPECT_TRUE(scriptParse(script, &config.script, &error)) << error;
    config.frameMs = innerFrameMs;
    auto inner = std::make_unique<CHeadlessBackend>(std::move(config));
    auto backend = platLockstepBackend(std::move(inner), folder, &error);
    EXPECT_NE(backend, nullptr) << error;
    sPlatWindowDesc desc;
    desc.clientWidth = 64;
    desc.clientHeight = 48;
    EXPECT_EQ(backend->CreateMainWindow(desc), 1);
    return backend;
}

std::string Taken(const std::string &folder) {
    std::string text;
    qvtest::ReadFile(folder + "/taken", &text);
    return text;
}

TEST(Lockstep, FramesTakeTheStepAndTheInputIsRecorded) {
    auto backend = Wrapped("free", "0f key SPACE\n2f click left 5 6\n2f text hi\n", 40);
    ASSERT_TRUE(qvtest::WriteFile("free/go", "free\n"));
    CPlatformQueue queue;
    int messages = 0;
    auto drain = [&] {
        sPlatMessage m;
        while (queue.Take(&m)) {
            ++messages;
        }
    };
    for (int frame = 0; frame < 3; ++frame) {
        backend->PumpEvents(queue);
        drain();
        backend->FramePassed(queue);
    }
    // 25 ms a frame, not the inner back end's 40; a sleep counts towards
    // its frame's step and beyond it.
    EXPECT_EQ(backend->NowMs(), 75u);
    backend->SleepMs(10);
    backend->FramePassed(queue);
    EXPECT_EQ(backend->NowMs(), 100u);
    backend->SleepMs(100);
    backend->FramePassed(queue);
    EXPECT_EQ(backend->NowMs(), 200u);
    // Every message reaches the queue (the hit tests too); the input is
    // recorded with the frames passed before it.
    EXPECT_EQ(messages, 2 + 4 + 2);
    EXPECT_EQ(Taken("free"), "0 keydown 32\n0 keyup 32\n"
                             "2 down left 5 6\n2 up left 5 6\n2 char 104\n2 char 105\n"
                             "3 syscommand 61536\n"); // the headless end of the script
}

TEST(Lockstep, StandsWhereTheDriverSaysAndTakesInputMeanwhile) {
    auto backend = Wrapped("held", "1f key A\n", 25);
    ASSERT_TRUE(qvtest::WriteFile("held/go", "1\n"));
    CPlatformQueue queue;
    std::atomic<int> released{0};
    // The driver: lets the game on only once it stands, and checks that it
    // stands until then.
    std::thread driver([&] {
        while (Taken("held").find("1 gate\n") == std::string::npos) {
            std::this_thread::yield();
        }
        while (Taken("held").find("1 keyup 65\n") == std::string::npos) {
            std::this_thread::yield();
        }
        EXPECT_EQ(released.load(), 0);
        ASSERT_TRUE(qvtest::WriteFile("held/go", "2\n"));
        while (Taken("held").find("2 gate\n") == std::string::npos) {
            std::this_thread::yield();
        }
        EXPECT_EQ(released.load(), 1);
        ASSERT_TRUE(qvtest::WriteFile("held/go", "free\n"));
    });
    backend->PumpEvents(queue); // frame 1 is allowed
    backend->FramePassed(queue);
    backend->PumpEvents(queue); // stands until "go" allows frame 2
    released = 1;
    sPlatMessage m;
    bool keyQueued = false;
    while (queue.Take(&m)) {
        keyQueued = keyQueued || m.message == WM_KEYUP;
    }
    EXPECT_TRUE(keyQueued); // taken during the stand, before frame 2
    backend->FramePassed(queue);
    backend->PumpEvents(queue);
    released = 2;
    driver.join();
    EXPECT_EQ(Taken("held"), "1 gate\n1 keydown 65\n1 keyup 65\n2 syscommand 61536\n2 gate\n");
    // Without its window the game never stands (the shutdown).
    ASSERT_TRUE(qvtest::WriteFile("held/go", "0\n"));
    backend->DestroyMainWindow();
    backend->FramePassed(queue);
    backend->PumpEvents(queue);
}

TEST(Lockstep, TheSwitchWantsAWritableFolder) {
    const char *none[] = {"p", "--backend=headless", "--lockstep"};
    const char *missing[] = {"p", "--backend=headless", "--lockstep=no/such/folder"};
    std::string error;
    EXPECT_EQ(platStart(3, none, &error), 0);
    EXPECT_NE(error.find("--lockstep wants a folder"), std::string::npos) << error;
    EXPECT_EQ(platStart(3, missing, &error), 0);
    EXPECT_NE(error.find("--lockstep: cannot write \"no/such/folder/taken\""), std::string::npos)
        << error;
    EXPECT_EQ(platGetBackend(), nullptr);
    // Not a switch of the back end: the headless one does not refuse it.
    mkdir("started", 0700);
    const char *good[] = {"p", "--backend=headless", "--lockstep=started"};
    EXPECT_EQ(platStart(3, good, &error), 1) << error;
    EXPECT_STREQ(platGetBackend()->Name(), "headless");
    platShutdown();
}

} // namespace

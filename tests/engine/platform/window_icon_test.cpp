// The program's icon resources and WM_SETICON: the picture of the game
// folder is loaded once, reaches the back end through the default window
// procedure, and a missing or foreign icon changes nothing.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "engine/platform/draw/png_file.h"
#include "engine/platform/headless_backend.h"
#include "engine/platform/platform.h"

namespace {

// Each test gets a fresh headless back end with one 32 by 32 window, and the platform's log lines
// are collected in g_log. The tests write PNG files under res, load them by number, send the
// handle as a window message and read back what the back end holds. The log is the second witness:
// it stays empty when a load works and gains one line for each load that fails.
std::vector<std::string> g_log;

void Keep(const char *line) {
    g_log.emplace_back(line);
}

class WindowIcon : public ::testing::Test {
protected:
    void SetUp() override {
        g_log.clear();
        platSetLogHook(&Keep);
        auto backend = std::make_unique<CHeadlessBackend>(sHeadlessConfig{});
        // Taken before the move, which leaves backend null. The platform owns the object from then
        // on; this pointer only looks at it.
        headless_ = backend.get();
        platSetBackend(std::move(backend));
        sPlatWindowDesc desc;
        desc.title = u"Icon";
        desc.clientWidth = 32;
        desc.clientHeight = 32;
        ASSERT_NE(platCreateWindow(desc), nullptr);
    }
    void TearDown() override {
        platShutdown();
        platSetLogHook(nullptr);
    }
    CHeadlessBackend *headless_ = nullptr;
};

TEST_F(WindowIcon, ResourcePictureReachesTheWindowOnce) {
    mkdir("res", 0755);
    // Straight alpha survives: a half-transparent pixel stays as it is.
    const std::vector<uint32_t> pixels = {0xFFFF0000, 0x8000FF00, 0x00000000,
                                          0xFF0000FF, 0xFFFFFFFF, 0x40102030};
    // Six pixels as 3 by 2: with unequal sides, a swapped width and height would show.
    ASSERT_TRUE(drawWritePng("res/icon7.png", pixels.data(), 3, 2, 3, true));
    void *icon = platLoadIcon(7);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(platLoadIcon(7), icon); // loaded once, the same handle after
    const sPlatIcon *found = platFindIcon(icon);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->width, 3);
    EXPECT_EQ(found->height, 2);

    platSendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<sysLParam>(icon));
    EXPECT_EQ(headless_->WindowIcon(), pixels);
    EXPECT_EQ(headless_->WindowIconWidth(), 3);
    EXPECT_TRUE(g_log.empty());
}

TEST_F(WindowIcon, MissingOrForeignIconsChangeNothing) {
    EXPECT_EQ(platLoadIcon(4242), nullptr);
    ASSERT_EQ(g_log.size(), 1u);
    EXPECT_NE(g_log[0].find("res/icon4242.png"), std::string::npos) << g_log[0];

    mkdir("res", 0755);
    FILE *f = std::fopen("res/icon4243.png", "wb");
    ASSERT_NE(f, nullptr);
    // The text begins with the eight-byte PNG signature, so the load gets past a signature check
    // and has to fail on what follows.
    std::fputs("\x89PNG\r\n\x1a\n cut short", f);
    std::fclose(f);
    EXPECT_EQ(platLoadIcon(4243), nullptr);
    // One line from the missing file and one from the damaged file.
    EXPECT_EQ(g_log.size(), 2u);

    int notAnIcon = 0;
    platSendMessage(WM_SETICON, ICON_BIG, 0);
    // The address of a local int stands for a handle that platLoadIcon never gave out.
    platSendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<sysLParam>(&notAnIcon));
    EXPECT_TRUE(headless_->WindowIcon().empty());
    EXPECT_EQ(platFindIcon(&notAnIcon), nullptr);
}

} // namespace

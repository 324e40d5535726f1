/*
 * Builds the world a menu test runs in and drives it the way a player would. Setting up copies
 * layouts and pictures into the working folder's data tree, opens a headless screen and installs a
 * root window, and tearing down undoes the shared settings. Input helpers send messages and
 * stepping advances time, while drawing is a separate call. The pixel and reference checks read
 * the last frame drawn, so a draw has to come before them. Lookups start from whatever screen the
 * root holds at that moment.
 */
#include "tests/game/ui/menus/menu_fixture.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

// The engine widget tests' block font and picture writers.
#include "tests/engine/ui/ui_fixture.cpp" // NOLINT(bugprone-suspicious-include)

#include "engine/data/error_log.h"
#include "engine/data/ini_file.h"
#include "engine/gfx/graphics.h"
#include "engine/platform/draw/png_file.h"
#include "engine/platform/sys_codes.h"
#include "engine/sound/sound_device.h"
#include "game/app/game_hooks.h"
#include "game/core/widgets/game_root.h"
#include "game/ui/menus/dialogs.h"
#include "game/ui/menus/main_menu.h"
#include "game/ui/menus/menu_screens.h"
#include "game/ui/menus/players_menu.h"
#include "tests/game/app_state_reset.h"
#include "tests/support/screen_test.h"
#include "tests/support/test_support.h"

namespace menutest {

namespace {

constexpr int kScreenW = 1024;
constexpr int kScreenH = 768;

// Merges the source folder into the target, overwriting files of the same name. A failed assertion
// here leaves only this helper, so the caller carries on with the failure recorded.
void CopyTree(const std::string &from, const std::string &to) {
    std::error_code ec;
    std::filesystem::create_directories(to, ec);
    std::filesystem::copy(qvtest::SourcePath(from), to,
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::overwrite_existing,
                          ec);
    ASSERT_FALSE(ec) << from << ": " << ec.message();
}

// The PNG files directly in a folder of the built game.
void CopyPictures(const std::string &from, const std::string &to) {
    std::error_code ec;
    // A folder that cannot be opened gives an empty loop with the error set, and the check after
    // the loop reports it.
    for (const auto &entry : std::filesystem::directory_iterator(from, ec)) {
        if (entry.path().extension() == ".png") {
            std::filesystem::copy_file(entry.path(), to + "/" + entry.path().filename().string(),
                                       std::filesystem::copy_options::overwrite_existing, ec);
            ASSERT_FALSE(ec) << entry.path() << ": " << ec.message();
        }
    }
    ASSERT_FALSE(ec) << from << ": " << ec.message();
}

// The popup a menu screen holds, if any.
UIWnd *PopupOf(UIWnd *window) {
    if (auto *menu = dynamic_cast<Menu::UIMainMenu *>(window)) {
        return menu->popup.Popup();
    }
    if (auto *players = dynamic_cast<Menu::UIPlayersMenu *>(window)) {
        return players->popup.Popup();
    }
    return nullptr;
}

} // namespace

void MenuTest::SetUp() {
    gametest::ResetAppFlowState();
    // The application loading opens the sound: no thread, the steps drive it.
    sndSetThreadEnabled(false);
    qvtest::ClearErrorLog();
    sHeadlessConfig config;
    config.screenWidth = kScreenW;
    config.screenHeight = kScreenH;
    backend = qvtest::OpenHeadlessScreen(kScreenW, kScreenH, u"menus", config);
    // Without a screen the rest of the setup and the test body are skipped, though the teardown
    // still runs.
    ASSERT_NE(backend, nullptr);
    // The font files are written to the working folder itself, outside "data", and copied from
    // there under three names further down.
    uitest::WriteFont();
    qvtest::ClearDataFolders();
    std::error_code ec;
    CopyTree("content/data/menu", "data/menu");
    CopyTree("content/data/logo", "data/logo");
    // The pictures the layouts name, as the content build drew them.
    for (const char *folder : {"data/menu", "data/logo"}) {
        // Copying single files creates no folders, so the layout trees must already be in place.
        CopyPictures(qvtest::BinaryPath(std::string("game/") + folder), folder);
    }
    std::filesystem::copy_file(qvtest::SourcePath("content/data/translation.ini"),
                               "data/translation.ini",
                               std::filesystem::copy_options::overwrite_existing, ec);
    std::filesystem::create_directories("data/fonts", ec);
    for (const char *fontName : {"main18", "small14", "title32"}) {
        const std::string base = std::string("data/fonts/") + fontName;
        std::filesystem::copy_file("font.png", base + ".png",
                                   std::filesystem::copy_options::overwrite_existing, ec);
        std::filesystem::copy_file("font.fh", base + ".fh",
                                   std::filesystem::copy_options::overwrite_existing, ec);
    }
    auto *root = new UIWnd();
    root->xs = kScreenW;
    root->ys = kScreenH;
    SetRootWindow(root);
    // Each RunAppSteps(25) then runs exactly one step.
    GetAppState().accumulator = -25.0f;
    InstallMenuScreens();
}

void MenuTest::TearDown() {
    gametest::ResetAppFlowState();
    // Sound is closed while its thread is still switched off, as it was during the test. The
    // switch outlives the fixture, so it is turned back on for later tests.
    sndDone();
    sndSetThreadEnabled(true);
    qvtest::CloseHeadlessScreen();
}

// Forty steps make 1000 ms. Nothing is drawn, so code that waits for a draw stays where it is.
void MenuTest::Steps(int n) {
    for (int i = 0; i < n; ++i) {
        RunAppSteps(25.0f);
    }
}

// Press and release arrive with no step between them. No character message is sent, so text for a
// field has to go through Type.
void MenuTest::Key(int key) {
    HandleAppMessage(WM_KEYDOWN, key, 0);
    HandleAppMessage(WM_KEYUP, key, 0);
}

void MenuTest::Type(const char16_t *text) {
    // One message goes out per UTF-16 unit, so U+1F600 arrives as 0xD83D and then 0xDE00. An empty
    // text sends nothing.
    for (const char16_t *c = text; *c != 0; ++c) {
        HandleAppMessage(WM_CHAR, int(*c), 0);
    }
}

void MenuTest::MoveTo(int x, int y) {
    HandleAppMessage(WM_MOUSEMOVE, 0, uiPackPoint(x, y));
}

void MenuTest::ClickAt(int x, int y) {
    const int at = uiPackPoint(x, y);
    // The pointer is moved first, so the press finds it already at the spot.
    HandleAppMessage(WM_MOUSEMOVE, 0, at);
    HandleAppMessage(WM_KEYDOWN, VK_LBUTTON, at);
    HandleAppMessage(WM_KEYUP, VK_LBUTTON, at);
}

void MenuTest::Click(const UIWnd *window) {
    ASSERT_NE(window, nullptr);
    // Window positions are used as screen coordinates, with no parent offset added. With x 100 and
    // width 25 the click lands at 112. It goes to that point, whatever window lies there.
    ClickAt(window->x + window->xs / 2, window->y + window->ys / 2);
}

UIWnd *MenuTest::Screen() {
    UIWnd *root = GetRootWindow();
    if (root == nullptr || root->GetChildCount() != 1) {
        return nullptr;
    }
    return root->GetChild(0);
}

// Depth first and without regard to letter case, starting with the window itself. A held popup is
// searched before the children, so a name present in both gives the popup's window.
UIWnd *MenuTest::Find(const char *name, UIWnd *from) {
    if (from == nullptr) {
        from = Screen();
        if (from == nullptr) {
            return nullptr;
        }
    }
    if (strCmpNoCase(from->name, name) == 0) {
        return from;
    }
    if (UIWnd *popup = PopupOf(from)) {
        if (UIWnd *found = Find(name, popup)) {
            return found;
        }
    }
    for (int i = 0; i < from->GetChildCount(); ++i) {
        if (UIWnd *found = Find(name, from->GetChild(i))) {
            return found;
        }
    }
    return nullptr;
}

std::string MenuTest::Text(const UIWnd *window) {
    std::string out;
    if (window != nullptr) {
        for (const char16_t *c = window->text.c_str(); *c != 0; ++c) {
            // Only the low byte of each unit is kept, so the result is meant for plain ASCII
            // comparisons: U+03A9 would come out as 0xA9.
            out += char(*c);
        }
    }
    return out;
}

std::string MenuTest::ErrorLog() {
    return qvtest::ErrorLogText();
}

void MenuTest::WriteData(const std::string &path, const std::string &text) {
    // Loaded ini files are dropped so that the next read takes the new text from disk.
    iniUnloadAll();
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    // The UTF-8 byte order mark is added here, so callers pass plain text, and ReadData takes it
    // off again.
    ASSERT_TRUE(qvtest::WriteFile(path, "\xEF\xBB\xBF" + text));
}

bool MenuTest::ReadData(const std::string &path, std::string *text) {
    if (!qvtest::ReadFile(path, text)) {
        return false;
    }
    // Searching backwards from position 0 tests only the start of the text. A file without the
    // mark is returned unchanged.
    if (text->rfind("\xEF\xBB\xBF", 0) == 0) {
        text->erase(0, 3);
    }
    return true;
}

void MenuTest::WritePicture(const std::string &path, int w, int h, uint32_t argb) {
    uitest::WriteSprite(path, w, h, std::vector<uint32_t>(size_t(w) * size_t(h), argb));
}

void MenuTest::DrawFrame() {
    DrawAppFrame();
}

uint32_t MenuTest::Pixel(int x, int y) const {
    // Rows follow each other in the frame: at width 1024 the pixel (10, 10) is element 10250. The
    // mask drops the alpha byte. Coordinates are not checked and must lie inside the frame.
    return backend->LastFrame()[size_t(y) * size_t(backend->LastFrameWidth()) + size_t(x)] &
           0xFFFFFFu;
}

::testing::AssertionResult MenuTest::MatchesReference(const char *name) const {
    // The name carries no folder or extension. The path points into the source tree, not the
    // test's working folder.
    return qvtest::MatchesReferenceImage(
        backend->LastFrame(), backend->LastFrameWidth(), backend->LastFrameHeight(),
        qvtest::SourcePath(std::string("tests/game/ui/menus/ref/") + name + ".png"));
}

} // namespace menutest

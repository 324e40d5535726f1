/*
 * Gives each story test a fresh game: SetUp resets the application state, opens a headless screen,
 * refills the data folder and installs a root window with the story windows and two marker
 * screens. The input helpers then send messages to the application's handler and Steps advances
 * its clock, so a test drives the same path as a player. Results are read back from the root's
 * only child, or from the last drawn frame. The level given to the loading marker is kept in a
 * file-level variable, which is cleared before and after each test.
 */
#include "tests/game/ui/story/story_fixture.h"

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
#include "game/app/app_seams.h"
#include "game/app/game_hooks.h"
#include "game/core/widgets/game_root.h"
#include "game/ui/story/story_windows.h"
#include "tests/game/app_state_reset.h"
#include "tests/support/screen_test.h"
#include "tests/support/test_support.h"

namespace storytest {

namespace {

constexpr int kScreenW = 1024;
constexpr int kScreenH = 768;

// Kept outside the fixture because MarkerLoading is a free function with no test object to write
// to.
int g_loadingLevel = 0;

// The name is what ScreenIs compares, so it is all that tells one marker from another.
UIWnd *Marker(const char *markerName) {
    auto *window = new UIWnd();
    strCopyN(window->name, markerName, kUINameSize);
    window->xs = kScreenW;
    window->ys = kScreenH;
    return window;
}

UIWnd *MarkerMap() {
    return Marker(kMapScreen);
}

// Only the level is recorded; the task container and the other number are ignored.
UIWnd *MarkerLoading(Task::cLevelTaskContainer *, int, int level) {
    g_loadingLevel = level;
    return Marker(kLoadingScreen);
}

void ResetState() {
    gametest::ResetAppFlowState();
    g_loadingLevel = 0;
}

// The source is taken from the source tree and the target from the current folder. A folder that
// cannot be made shows up as the copy's own error, since both calls share ec.
void CopyFile(const char *from, const std::string &to) {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(to).parent_path(), ec);
    std::filesystem::copy_file(qvtest::SourcePath(from), to,
                               std::filesystem::copy_options::overwrite_existing, ec);
    ASSERT_FALSE(ec) << from << ": " << ec.message();
}

void Picture(const char *path, int w, int h, uint32_t argb) {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    // The sides are widened before they are multiplied, so the pixel count is not computed in int.
    uitest::WriteSprite(path, w, h, std::vector<uint32_t>(size_t(w) * size_t(h), argb));
}

} // namespace

// The order matters: state left by an earlier test goes first, then the screen opens, then the
// data folder is emptied and refilled, and the windows that use those files come last. A fatal
// failure on the way, also one inside CopyFile, makes gtest skip the test body but still run
// TearDown.
void StoryTest::SetUp() {
    ResetState();
    qvtest::ClearErrorLog();
    sHeadlessConfig config;
    config.screenWidth = kScreenW;
    config.screenHeight = kScreenH;
    backend = qvtest::OpenHeadlessScreen(kScreenW, kScreenH, u"story", config);
    ASSERT_NE(backend, nullptr);
    uitest::WriteFont();
    // Must come before the first copy, as it deletes the whole data folder. The font files just
    // written lie outside that folder and survive to be copied below.
    qvtest::ClearDataFolders();
    std::error_code ec;
    CopyFile("content/data/menu/comics.ini", "data/menu/comics.ini");
    CopyFile("content/data/menu/UIBook.ini", "data/menu/UIBook.ini");
    CopyFile("content/data/translation.ini", "data/translation.ini");
    CopyFile("content/data/interface/UIRunesInterface.ini", "data/interface/UIRunesInterface.ini");
    CopyFile("content/data/interface/artefact.ini", "data/interface/artefact.ini");
    CopyFile("content/data/interface/achievementsInterface.ini",
             "data/interface/achievementsInterface.ini");
    CopyFile("content/data/interface/questWnd.ini", "data/interface/questWnd.ini");
    // The data folder itself already exists by now, made by the single-file copies above.
    std::filesystem::copy(qvtest::SourcePath("content/data/quest"), "data/quest",
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::overwrite_existing,
                          ec);
    ASSERT_FALSE(ec) << ec.message();
    // The three font names all get the same block font, so text has the same glyphs whichever font
    // a layout asks for.
    for (const char *fontName : {"main18", "small14", "title32"}) {
        const std::string base = std::string("data/fonts/") + fontName;
        std::filesystem::create_directories("data/fonts", ec);
        std::filesystem::copy_file("font.png", base + ".png",
                                   std::filesystem::copy_options::overwrite_existing, ec);
        std::filesystem::copy_file("font.fh", base + ".fh",
                                   std::filesystem::copy_options::overwrite_existing, ec);
    }
    // Solid stand-ins for the drawn pictures the layouts name.
    Picture("data/menu/background.png", 1024, 768, 0xFF402810u);
    for (int page = 1; page <= 25; ++page) {
        Picture(("data/menu/comics/page_" + std::to_string(page) + ".png").c_str(), 1024, 768,
                0xFF402810u);
    }
    Picture("data/menu/panel.png", 400, 300, 0xFF206040u);
    Picture("data/art/bonus/gem.png", 48, 48, 0xFF30C0E0u);
    // Colours and icon names are paired by position: wood takes the first, star the eighth. An
    // icon added to the list below needs a colour here, or the index runs past the end.
    const uint32_t iconColours[] = {0xFFA06030u, 0xFF909090u, 0xFF3070E0u, 0xFFE04040u,
                                    0xFFF0D020u, 0xFF40A040u, 0xFFE0E0E0u, 0xFFF0A020u};
    int colour = 0;
    for (const char *icon : {"wood", "stone", "water", "food", "gold", "worker", "clock", "star"}) {
        Picture((std::string("data/art/icons/") + icon + ".png").c_str(), 48, 48,
                iconColours[colour++]);
    }
    Picture("data/art/fx/dot.png", 16, 16, 0xFFFFFFFFu);
    Picture("data/interface/frame_center.png", 120, 120, 0xFF806040u);
    Picture("data/interface/frame_up.png", 400, 16, 0xFFC0A060u);
    // Screen() looks for the current screen among this window's children, so the root itself stays
    // a plain window.
    auto *root = new UIWnd();
    root->xs = kScreenW;
    root->ys = kScreenH;
    SetRootWindow(root);
    GetAppState().accumulator = -25.0f;
    InstallStoryWindows();
    // The seams are copied, changed and set back, so all but these two keep their present
    // functions.
    sAppSeams seams = AppSeams();
    seams.createGlobalMap = MarkerMap;
    seams.createLevelLoading = MarkerLoading;
    SetAppSeams(seams);
}

void StoryTest::TearDown() {
    // The application state is reset while the screen is still open.
    ResetState();
    qvtest::CloseHeadlessScreen();
}

// Each pass hands the application 25 ms, so Steps(4) advances it by 100 ms in four calls.
void StoryTest::Steps(int n) {
    for (int i = 0; i < n; ++i) {
        RunAppSteps(25.0f);
    }
}

void StoryTest::Key(int key) {
    HandleAppMessage(WM_KEYDOWN, key, 0);
    HandleAppMessage(WM_KEYUP, key, 0);
}

void StoryTest::MoveTo(int x, int y) {
    HandleAppMessage(WM_MOUSEMOVE, 0, uiPackPoint(x, y));
}

// The pointer is moved to the point before the button goes down, and all three messages carry the
// same packed position.
void StoryTest::ClickAt(int x, int y) {
    const int at = uiPackPoint(x, y);
    HandleAppMessage(WM_MOUSEMOVE, 0, at);
    HandleAppMessage(WM_KEYDOWN, VK_LBUTTON, at);
    HandleAppMessage(WM_KEYUP, VK_LBUTTON, at);
}

void StoryTest::Click(const UIWnd *window) {
    ASSERT_NE(window, nullptr);
    // Aims at the centre in whole pixels: a window at x=100 with a width of 41 is clicked at
    // x=120.
    ClickAt(window->x + window->xs / 2, window->y + window->ys / 2);
}

UIWnd *StoryTest::Screen() {
    UIWnd *root = GetRootWindow();
    // More than one child also gives null, so ScreenIs fails while an old and a new screen are
    // both present.
    if (root == nullptr || root->GetChildCount() != 1) {
        return nullptr;
    }
    return root->GetChild(0);
}

bool StoryTest::ScreenIs(const char *screenName) {
    UIWnd *screen = Screen();
    return screen != nullptr && std::strcmp(screen->name, screenName) == 0;
}

std::string StoryTest::Text(const UIWnd *window) {
    std::string out;
    if (window != nullptr) {
        for (const char16_t *c = window->text.c_str(); *c != 0; ++c) {
            // Each UTF-16 unit is cut to one char, so the result is meaningful for ASCII text
            // only. A null window gives an empty string.
            out += char(*c);
        }
    }
    return out;
}

int StoryTest::LoadingLevel() {
    return g_loadingLevel;
}

void StoryTest::WriteData(const std::string &path, const std::string &text) {
    // Loaded ini files are dropped first, so the next load reads the new text from disk and not an
    // earlier copy.
    iniUnloadAll();
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    ASSERT_TRUE(qvtest::WriteFile(path, "\xEF\xBB\xBF" + text));
}

void StoryTest::DrawFrame() {
    DrawAppFrame();
}

::testing::AssertionResult StoryTest::MatchesReference(const char *refName) const {
    // Compares the last frame the backend holds, so call DrawFrame after the final change. The
    // path points into the source tree, which is where an update run writes the new picture.
    return qvtest::MatchesReferenceImage(
        backend->LastFrame(), backend->LastFrameWidth(), backend->LastFrameHeight(),
        qvtest::SourcePath(std::string("tests/game/ui/story/ref/") + refName + ".png"));
}

} // namespace storytest

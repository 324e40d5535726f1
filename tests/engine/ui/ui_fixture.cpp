/*
 * Gives widget tests a complete engine without a real screen. SetUp installs the back end, opens a
 * window, starts the graphics device and writes the font and sprite files; TearDown takes this
 * apart again. Input goes straight to the root window's handlers, except for the mode words, which
 * pass through the window procedure. DrawFrame renders a window tree into the back end, and Pixel
 * and MatchesReference read that last frame, so a draw has to come first.
 */
#include "tests/engine/ui/ui_fixture.h"

#include <cstdlib>
#include <cstring>

#include "engine/app/app_frame.h"
#include "engine/data/ini_file.h"
#include "engine/gfx/draw_batch.h"
#include "engine/gfx/graphics.h"
#include "engine/gfx/sprites.h"
#include "engine/platform/draw/draw_device.h"
#include "engine/platform/draw/png_file.h"
#include "engine/platform/sys_codes.h"
#include "tests/support/test_support.h"

namespace uitest {

int cRecorder::OnCommand(UIWnd *sender) {
    // The name is copied before either removal below, so the record does not depend on the sender
    // staying alive.
    commands.emplace_back(sender->name);
    if (!removeOnCommand.empty() && removeOnCommand == sender->name) {
        // Goes through the sender's own parent, which need not be this recorder when the sender
        // sits deeper in the tree.
        sender->parent->RemoveChild(sender);
    }
    if (!removeChildOnCommand.empty()) {
        RemoveChild(FindChild(removeChildOnCommand.c_str()));
    }
    return 1;
}

int cRecorder::OnNotify(UIWnd *sender, int code) {
    notes.emplace_back(sender->name, code);
    return 1;
}

void cRecorder::OnFocusChanged() {
    ++focusChanges;
    UIWnd::OnFocusChanged();
}

int cRecorder::OnMouseMove(int buttons, int position) {
    // Updated before the base handler, which then runs with the mouse focus already matching the
    // pointer.
    UpdateMouseFocus(buttons, position);
    return UIWnd::OnMouseMove(buttons, position);
}

void LoadLayout(UIWnd *window, const char *file, const char *section) {
    window->Load(file, section);
    for (int i = 0; i < 100; ++i) {
        char key[32];
        std::snprintf(key, sizeof key, "child%d", i);
        const std::string childSection = iniGetString(file, section, key, "");
        // Numbering has to be gapless: with child0 and child2 but no child1, only child0 is
        // loaded. A type that yields no widget is merely skipped and the count goes on.
        if (childSection.empty())
            break;
        const std::string type = iniGetString(file, childSection.c_str(), "type", "");
        UIWnd *child = uiCreateWidget(type.c_str());
        if (!child)
            continue;
        // Attached first, so that Load runs on a child that already has its parent.
        window->AddChild(child);
        child->Load(file, childSection.c_str());
    }
}

void SendEvent(UIWnd *root, int code, int a, int b) {
    // Held until the handler returns, because handlers can remove windows in the middle of a
    // dispatch, as cRecorder::OnCommand does.
    UIWndGuard guard(root);
    switch (code) {
    case WM_KEYDOWN:
        root->OnKeyDown(a, b);
        break;
    case WM_KEYUP:
        root->OnKeyUp(a, b);
        break;
    case WM_CHAR:
        root->OnChar(a, b);
        break;
    case WM_MOUSEMOVE:
        root->OnMouseMove(a, b);
        break;
    case WM_MOUSEWHEEL:
        // The wheel delta is the signed high word of a: 0x00780000 gives 120 and 0xFF880000 gives
        // -120. The shift is done unsigned, and int16_t then restores the sign.
        root->OnMouseWheel(static_cast<int16_t>(static_cast<uint32_t>(a) >> 16), a, b);
        break;
    default:
        break;
    }
}

// The move carries no buttons, so it counts as hovering, not dragging, and puts the mouse focus on
// the target before the press. Buttons travel as key codes in key messages.
void Click(UIWnd *root, int x, int y) {
    const int at = uiPackPoint(x, y);
    SendEvent(root, WM_MOUSEMOVE, 0, at);
    SendEvent(root, WM_KEYDOWN, VK_LBUTTON, at);
    SendEvent(root, WM_KEYUP, VK_LBUTTON, at);
}

// Sends no WM_CHAR, so text for an edit has to be sent separately.
void KeyPress(UIWnd *root, int key, int keyData) {
    SendEvent(root, WM_KEYDOWN, key, keyData);
    SendEvent(root, WM_KEYUP, key, keyData);
}

namespace {
void TypeWord(const char *word) {
    for (const char *c = word; *c; ++c)
        sysWndProc(nullptr, WM_CHAR, static_cast<sysWParam>(*c), 0);
}
} // namespace

void SetEditMode(bool on) {
    // The typed word toggles the mode, so it is typed only when the current state differs from the
    // wanted one. The flag is an int and is reduced to a bool before comparing.
    if ((sysGetWidgetEditFlag() != 0) != on)
        TypeWord("uiedit");
}

void SetBoundsMode(bool on) {
    if ((sysGetWidgetBoundsFlag() != 0) != on)
        TypeWord("uibound");
}

void WriteSprite(const std::string &name, int width, int height,
                 const std::vector<uint32_t> &argb) {
    // A failed ASSERT leaves only this function; the caller carries on with the test marked as
    // failed.
    ASSERT_TRUE(drawWritePng(name.c_str(), argb.data(), width, height, width, true)) << name;
}

std::vector<uint32_t> Framed(int width, int height, uint32_t fill, uint32_t border) {
    std::vector<uint32_t> out(static_cast<size_t>(width) * height, fill);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (x == 0 || y == 0 || x == width - 1 || y == height - 1)
                out[static_cast<size_t>(y) * width + x] = border;
    return out;
}

namespace {

// A bitmap font of blocks: every printable ASCII character is a 4 x 6 block
// (one pixel of it cut out where the code says) in a cell 5 wide; the space
// is 3 wide. Line height 8.
void WriteFont() {
    const int cell = 5;
    const int first = 33, last = 126;
    const int width = (last - first + 1) * cell;
    std::vector<uint32_t> img(static_cast<size_t>(width) * 8, 0x00000000u);
    // The header counts 94 block characters plus the space: "470 8 95".
    std::string fh = std::to_string(width) + " 8 " + std::to_string(last - first + 2) + "\n";
    fh += "32 0 0 0 3 0\n";
    for (int c = first; c <= last; ++c) {
        // For 'A' (65) the cell starts at 160 and the cut pixel is column 1, row 6. The pattern
        // repeats every 12 codes, so 'A' and 'M' look alike.
        const int x0 = (c - first) * cell;
        for (int gy = 1; gy < 7; ++gy)
            for (int gx = 0; gx < 4; ++gx)
                if (!(gx == c % 4 && gy == 1 + c % 6))
                    img[static_cast<size_t>(gy) * width + x0 + gx] = 0xFFFFFFFFu;
        fh += std::to_string(c) + " " + std::to_string(x0) + " 0 0 5 0\n";
    }
    WriteSprite("font.png", width, 8, img);
    ASSERT_TRUE(qvtest::WriteFile("font.fh", fh));
}

void WriteSprites() {
    WriteSprite("n.png", 40, 16, Framed(40, 16, 0xFF3050C0u, 0xFFFFFFFFu));
    WriteSprite("a.png", 40, 16, Framed(40, 16, 0xFF30A040u, 0xFFFFFFFFu));
    WriteSprite("p.png", 40, 16, Framed(40, 16, 0xFFC03030u, 0xFFFFFFFFu));
    WriteSprite("i.png", 40, 16, Framed(40, 16, 0xFF606060u, 0xFF909090u));
    WriteSprite("cl.png", 6, 16, Framed(6, 16, 0xFFE0A000u, 0xFFFFFFFFu));
    WriteSprite("cr.png", 6, 16, Framed(6, 16, 0xFF00A0E0u, 0xFFFFFFFFu));
    std::vector<uint32_t> mid(10 * 16);
    // Red climbs by 25 per column, from 0 to 225, so it stays within its byte and tells the
    // columns apart.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 10; ++x)
            mid[static_cast<size_t>(y) * 10 + x] = 0xFF000000u | (25u * x) << 16 | 0x40u << 8;
    WriteSprite("cm.png", 10, 16, mid);
    WriteSprite("te.png", 100, 8, Framed(100, 8, 0xFF404040u, 0xFF808080u));
    WriteSprite("tf.png", 100, 8, Framed(100, 8, 0xFFE0C020u, 0xFFFFFFFFu));
    WriteSprite("th.png", 6, 12, Framed(6, 12, 0xFFFFFFFFu, 0xFF000000u));
    std::vector<uint32_t> arrow(10 * 16, 0x00000000u);
    // A left-pointing arrow: row 0 fills columns 8 to 9, rows 7 and 8 fill 1 to 9, and row 15 is
    // back to 8 to 9.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 10; ++x)
            if (x >= (y < 8 ? 8 - y : y - 7))
                arrow[static_cast<size_t>(y) * 10 + x] = 0xFFF0F0F0u;
    WriteSprite("al.png", 10, 16, arrow);
    std::vector<uint32_t> flipped(arrow.size());
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 10; ++x)
            flipped[static_cast<size_t>(y) * 10 + x] = arrow[static_cast<size_t>(y) * 10 + 9 - x];
    WriteSprite("ar.png", 10, 16, flipped);
    WriteSprite("e.png", 80, 14, Framed(80, 14, 0xFF101010u, 0xFFA0A0A0u));
}

} // namespace

void UiTest::SetUp() {
    sHeadlessConfig config;
    config.screenWidth = kWidth;
    config.screenHeight = kHeight;
    auto b = std::make_unique<CHeadlessBackend>(config);
    // Ownership moves to the platform on the next line; this plain pointer is kept for reading
    // frames and must not be used after platShutdown.
    backend = b.get();
    platSetBackend(std::move(b));
    sPlatWindowDesc desc;
    desc.title = u"ui";
    desc.clientWidth = kWidth;
    desc.clientHeight = kHeight;
    desc.wndProc = platDefWindowProc;
    ASSERT_NE(platCreateWindow(desc), nullptr);
    ASSERT_EQ(grInit(kWidth, kHeight, 32, 0, 0, nullptr), kGrInitOk);
    WriteFont();
    WriteSprites();
    SetEditMode(false);
    SetBoundsMode(false);
}

// Windows holding sprites or fonts must be gone before this runs, since grDone closes the device
// they came from. The modes are reset because they outlive a single test.
void UiTest::TearDown() {
    SetEditMode(false);
    SetBoundsMode(false);
    iniUnloadAll();
    grDone(0);
    grSetHooks(sGrHooks{});
    platShutdown();
}

std::string UiTest::Layout(const std::string &name) {
    std::string bytes;
    // EXPECT is used because a fatal assertion cannot appear in a function that returns a value.
    EXPECT_TRUE(qvtest::ReadFile(qvtest::SourcePath("tests/engine/ui/layouts/" + name), &bytes))
        << name;
    EXPECT_TRUE(qvtest::WriteFile(name, bytes));
    return name;
}

void UiTest::DrawFrame(UIWnd *root, uint32_t background) {
    grBeginScene();
    // Covers the whole screen, so nothing from an earlier frame shows through.
    grFillRect(0, 0, kWidth, kHeight, background);
    root->Draw();
    grEndScene(nullptr, nullptr);
}

// Alpha is forced to opaque, so expected colours are written as 0xFFrrggbb. The point must lie
// inside the last frame.
uint32_t UiTest::Pixel(int x, int y) const {
    return backend->LastFrame()[static_cast<size_t>(y) * backend->LastFrameWidth() + x] |
           0xFF000000u;
}

::testing::AssertionResult UiTest::MatchesReference(const char *name) const {
    const std::vector<uint32_t> &frame = backend->LastFrame();
    const int width = backend->LastFrameWidth();
    const int height = backend->LastFrameHeight();
    const std::string path =
        qvtest::SourcePath(std::string("tests/engine/ui/ref/") + name + ".png");
    if (frame.size() != static_cast<size_t>(width) * height || width <= 0)
        return ::testing::AssertionFailure() << "no frame for " << name;
    const char *update = std::getenv("QV_UPDATE_REFERENCES");
    // With the variable set to exactly "1" the frame becomes the new reference and the check
    // passes without comparing anything.
    if (update && std::strcmp(update, "1") == 0) {
        if (!drawWritePng(path.c_str(), frame.data(), width, height, width))
            return ::testing::AssertionFailure() << "cannot write " << path;
        return ::testing::AssertionSuccess();
    }
    std::vector<uint32_t> ref;
    int rw = 0, rh = 0;
    std::string error;
    if (!drawReadPng(path.c_str(), &ref, &rw, &rh, &error))
        return ::testing::AssertionFailure() << "reference " << path << ": " << error;
    // Equal sizes are required before the loop, which uses one index for both pictures.
    if (rw != width || rh != height)
        return ::testing::AssertionFailure() << name << ": size differs from the reference";
    // The match is exact in red, green and blue, with no tolerance; alpha is ignored.
    int bad = 0;
    for (size_t i = 0; i < ref.size(); ++i)
        if ((frame[i] & 0xFFFFFF) != (ref[i] & 0xFFFFFF))
            ++bad;
    if (bad)
        return ::testing::AssertionFailure() << name << ": " << bad << " pixels differ";
    return ::testing::AssertionSuccess();
}

} // namespace uitest

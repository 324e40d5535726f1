#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/gfx/graph_font.h"
#include "engine/gfx/graphics.h"
#include "engine/gfx/sprites.h"
#include "engine/platform/sys_codes.h"
#include "engine/ui/ui_switches.h"
#include "tests/engine/ui/ui_fixture.h"
#include "tests/support/test_support.h"

namespace {

using uitest::cRecorder;
using uitest::UiTest;

class UiWidgetsTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        font = grLoadFont("font.png");
        ASSERT_NE(font, nullptr);
    }
    void TearDown() override {
        grReleaseFont(font);
        UiTest::TearDown();
    }
    std::vector<std::u16string> Wrap(const std::u16string &text, int width, float xFont = 1.0f) {
        std::vector<sUITextLine> lines(64);
        const int n = uiWrapText(font, text.c_str(), width, xFont, lines.data(), 64);
        std::vector<std::u16string> out;
        for (int i = 0; i < n && i < 64; ++i)
            out.push_back(text.substr(static_cast<size_t>(lines[static_cast<size_t>(i)].start),
                                      static_cast<size_t>(lines[static_cast<size_t>(i)].length)));
        return out;
    }
    CGraphFont *font = nullptr;
};

TEST_F(UiWidgetsTest, FactoryMakesTheEngineWidgetsByName) {
    struct Case {
        const char *name;
        bool made;
    } cases[] = {{"sprite", true}, {"SPRITE", true},   {"ieButton", true},  {"TEXT", true},
                 {"switch", true}, {"progress", true}, {"progress2", true}, {"SwitchSelect", true},
                 {"ieedit", true}, {"button", false},  {"", false},         {nullptr, false}};
    for (const Case &c : cases) {
        UIWnd *w = uiCreateWidget(c.name);
        EXPECT_EQ(w != nullptr, c.made) << (c.name ? c.name : "null");
        delete w;
    }
    UIWnd *w = uiCreateWidget("progress2");
    EXPECT_NE(dynamic_cast<UIProgress2 *>(w), nullptr);
    delete w;
    w = uiCreateWidget("ieEdit");
    EXPECT_NE(dynamic_cast<UIEditIE *>(w), nullptr);
    delete w;
}

TEST_F(UiWidgetsTest, WordWrap) {
    // Every glyph advances 5, the blank 3.
    const std::u16string a10(10, u'a'), b10(10, u'b'), c10(10, u'c'), w30(30, u'w');
    using L = std::vector<std::u16string>;
    EXPECT_EQ(Wrap(a10 + u" " + b10 + u" " + c10, 100), (L{a10, b10, c10}));
    EXPECT_EQ(Wrap(u"ab cd<>ef", 100), (L{u"ab cd", u"ef"}));
    EXPECT_EQ(Wrap(u"ab<><>cd", 100), (L{u"ab", u"", u"cd"}));
    // A forced break ends the line as it stands, without a width test.
    EXPECT_EQ(Wrap(a10 + u" " + b10 + u"<>" + c10, 100), (L{a10 + u" " + b10, c10}));
    EXPECT_EQ(Wrap(u"x " + w30 + u" y", 100), (L{u"x", w30, u"y"})); // too wide: alone
    EXPECT_EQ(Wrap(u"ab   cd", 20), (L{u"ab  ", u"cd"}));            // each blank is a break point
    EXPECT_EQ(Wrap(u"ab   cd", 10), (L{u"ab", u"cd"}));          // leading blanks of a line skipped
    EXPECT_EQ(Wrap(a10 + u"\u00AD" + b10, 60), (L{a10, b10}));   // soft hyphen breaks
    EXPECT_EQ(Wrap(a10 + u" " + b10, 0), (L{a10 + u" " + b10})); // no width: no wrap
    EXPECT_EQ(Wrap(u"aa bb", 40, 2.0f), (L{u"aa", u"bb"}));      // widths scaled by xFont
    EXPECT_EQ(Wrap(u"", 100), (L{u""}));
    // A word without break point longer than a line is cut at 1,023 units.
    const std::u16string huge(3000, u'z');
    const L cut = Wrap(huge + u" end", 100);
    ASSERT_EQ(cut.size(), 2u);
    EXPECT_EQ(cut[0].size(), 1023u);
    EXPECT_EQ(cut[1], u"end");
}

// Records where each line goes.
class cLineRecorder : public UITextStatic {
public:
    std::vector<std::pair<int, int>> at;
    std::vector<std::u16string> lines;
    void DrawLine(const char16_t *line, int lx, int ly) override {
        at.emplace_back(lx, ly);
        lines.emplace_back(line);
        UITextStatic::DrawLine(line, lx, ly);
    }
};

TEST_F(UiWidgetsTest, TextLayoutLineHeightAndAlignment) {
    ASSERT_TRUE(qvtest::WriteFile("text.ini", "[A]\nx=10\ny=20\nxs=40\nys=60\nname=aa bb<>cc\n"
                                              "font=font.png\nspacing=1.01\nyFont=1.5\n"
                                              "xalign=0\nyalign=0\n"
                                              "[B]\nx=10\ny=20\nxs=40\nys=60\nname=aa\n"
                                              "font=font.png\nspacing=1.3\nyFont=4\n"
                                              "xalign=1\nyalign=1\n"
                                              "[C]\nname=q\nfont=font.png\nspacing=-2\n"));
    struct Case {
        const char *section;
        std::vector<std::pair<int, int>> at;
    } cases[] = {
        // h = trunc(8 x 1.5) = 12; 2 lines centred in 60: 20 + (60 - 24) / 2.
        {"A", {{30, 38}, {30, 50}}},
        // h = round(8 x 1.3) = 10, yFont ignored; bottom: 20 + 60 - 10.
        {"B", {{50, 70}}},
        // a spacing <= 0 becomes 1: h = 8, centred in no height.
        {"C", {{0, -4}}},
    };
    for (const Case &c : cases) {
        cLineRecorder t;
        t.Load("text.ini", c.section);
        grBeginScene();
        t.Draw();
        grEndScene(nullptr, nullptr);
        EXPECT_EQ(t.at, c.at) << c.section;
    }
}

TEST_F(UiWidgetsTest, SpriteButtonPressAndCommand) {
    ASSERT_TRUE(qvtest::WriteFile("btn.ini", "[B]\nx=10\ny=10\nnormal=n.png\nactive=a.png\n"
                                             "press=p.png\n"));
    cRecorder root;
    UIWnd *b = root.AddChild(uiCreateWidget("sprite"));
    b->Load("btn.ini", "B");
    struct Step {
        int code, key, x, y;
        int state;
        size_t commands;
    } steps[] = {
        {WM_KEYDOWN, VK_RETURN, 0, 0, kUIStateNormal, 0}, // not active yet
        {WM_MOUSEMOVE, 0, 20, 15, kUIStateActive, 0},     // hovered
        {WM_KEYDOWN, VK_LBUTTON, 20, 15, kUIStatePress, 0},
        {WM_KEYUP, VK_LBUTTON, 100, 100, kUIStateActive, 0}, // released elsewhere
        {WM_KEYDOWN, VK_RETURN, 0, 0, kUIStatePress, 0},
        {WM_KEYUP, VK_RETURN, 0, 0, kUIStateActive, 1},
        {WM_KEYDOWN, VK_LBUTTON, 20, 15, kUIStatePress, 1},
        {WM_KEYUP, VK_LBUTTON, 20, 15, kUIStateActive, 2},
    };
    for (const Step &s : steps) {
        uitest::SendEvent(&root, s.code, s.key, uiPackPoint(s.x, s.y));
        EXPECT_EQ(b->state, s.state) << s.code << " " << s.key;
        EXPECT_EQ(root.commands.size(), s.commands);
    }
    // State 0 takes nothing.
    b->SetState(kUIStateIgnore);
    root.focus = 0;
    uitest::SendEvent(&root, WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_EQ(b->state, kUIStateIgnore);
}

TEST_F(UiWidgetsTest, ThreePartButtonsTileOrStretchTheMiddle) {
    const std::string file = Layout("widgets.ini");
    cRecorder root;
    for (const char *name : {"Ok", "Half"}) {
        UIWnd *w = root.AddChild(uiCreateWidget("ieButton"));
        w->Load(file.c_str(), name);
    }
    DrawFrame(&root);
    // Ok: caps at 10 and 64, the middle tiled from 16: 10-wide tiles restart
    // their gradient at 26 and end cut at 64.
    EXPECT_EQ(Pixel(12, 12), 0xFFE0A000u);
    EXPECT_EQ(Pixel(66, 12), 0xFF00A0E0u);
    EXPECT_EQ(Pixel(16, 12), Pixel(26, 12));
    EXPECT_NE(Pixel(16, 12), Pixel(25, 12));
    // Half: no right cap, the middle stretched over the width from 86.
    EXPECT_EQ(Pixel(82, 12), 0xFFE0A000u);
    EXPECT_NE(Pixel(100, 12), Pixel(110, 12));
    EXPECT_NE(Pixel(135, 12), 0xFF202830u);
    EXPECT_TRUE(MatchesReference("three_part_buttons"));
}

TEST_F(UiWidgetsTest, EditKeysAndCharacters) {
    const std::string file = Layout("widgets.ini");
    cRecorder root;
    root.Load(file.c_str(), "Main"); // the font the edit gets from its parent
    UIEditIE *e = static_cast<UIEditIE *>(root.AddChild(uiCreateWidget("ieEdit")));
    e->Load(file.c_str(), "Name");
    EXPECT_EQ(e->lengthLimit, 5);
    EXPECT_EQ(e->cursorColor.argb, 0xFFFF0000u);
    struct Step {
        int code, key;
        int result;
        const char16_t *text;
        int cursor;
    } steps[] = {
        {WM_KEYDOWN, VK_BACK, 0, u"", 0}, // nothing before the cursor
        {WM_KEYDOWN, VK_LEFT, 1, u"", 0}, // stays at 0
        {WM_CHAR, 'a', 1, u"a", 1},
        {WM_CHAR, 'b', 1, u"ab", 2},
        {WM_CHAR, 31, 0, u"ab", 2},    // control characters
        {WM_CHAR, 0x416, 0, u"ab", 2}, // no glyph in the font
        {WM_KEYDOWN, VK_HOME, 1, u"ab", 0},
        {WM_CHAR, 'c', 1, u"cab", 1},
        {WM_CHAR, 'd', 1, u"cdab", 2},
        {WM_CHAR, 'e', 0, u"cdab", 2}, // strsize 5: a fifth character is refused
        {WM_KEYDOWN, VK_DELETE, 1, u"cdb", 2},
        {WM_KEYDOWN, VK_END, 1, u"cdb", 3},
        {WM_KEYDOWN, VK_DELETE, 0, u"cdb", 3},
        {WM_KEYDOWN, VK_RIGHT, 1, u"cdb", 3},
        {WM_KEYDOWN, VK_BACK, 1, u"cd", 2},
        {WM_KEYDOWN, 'Q', 0, u"cd", 2},
    };
    for (const Step &s : steps) {
        int r = 0;
        if (s.code == WM_KEYDOWN)
            r = e->OnKeyDown(s.key, 0);
        else
            r = e->OnChar(s.key, 0);
        EXPECT_EQ(r, s.result) << s.code << " " << s.key;
        EXPECT_EQ(std::u16string(e->text.c_str()), s.text) << s.key;
        EXPECT_EQ(e->cursor, s.cursor) << s.key;
    }
    // Enter (released) reports the edit.
    uitest::SendEvent(&root, WM_KEYUP, VK_RETURN, 0);
    ASSERT_EQ(root.commands.size(), 1u);
    EXPECT_EQ(root.commands[0], "Name");

    // A character that would make the text as wide as the widget is refused.
    e->xs = 15; // "cd" is 10 wide, "cdx" 15
    EXPECT_EQ(e->OnChar('x', 0), 0);
    EXPECT_EQ(e->cursor, 2);
    e->xs = 16;
    EXPECT_EQ(e->OnChar('x', 0), 1);
    // A cursor set beyond the text acts at its end.
    e->SetValue(900.0f);
    EXPECT_EQ(e->cursor, 900);
    EXPECT_EQ(e->OnKeyDown(VK_BACK, 0), 1);
    EXPECT_EQ(std::u16string(e->text.c_str()), u"cd");
    e->SetValue(5000.0f);
    EXPECT_EQ(e->cursor, 1024);
}

TEST_F(UiWidgetsTest, EditCursorBlinks) {
    const std::string file = Layout("widgets.ini");
    cRecorder root;
    root.Load(file.c_str(), "Main"); // the font the edit gets from its parent
    UIEditIE *e = static_cast<UIEditIE *>(root.AddChild(uiCreateWidget("ieEdit")));
    e->Load(file.c_str(), "Name");
    e->SetTextUtf8("ab");
    e->cursor = 1;
    e->state = kUIStateActive;
    // The bar: x 80 + 5, rows 32 + (14 - 8) / 2 = 35 to 42.
    e->clock = 512;
    DrawFrame(&root);
    EXPECT_EQ(Pixel(86, 38), 0xFFFF0000u);
    e->clock = 1024;
    DrawFrame(&root);
    EXPECT_NE(Pixel(86, 38), 0xFFFF0000u);
    e->clock = 512;
    e->state = kUIStateNormal;
    DrawFrame(&root);
    EXPECT_NE(Pixel(86, 38), 0xFFFF0000u);
}

// The cursor bar starts after the characters before it, shifted by half the
// free width when the text is centred.
TEST_F(UiWidgetsTest, EditCursorFollowsTheTextAlignment) {
    const std::string file = Layout("widgets.ini");
    struct Case {
        int xalign;
        int cursor;
        int barX; // first column of the 3-pixel bar
    } cases[] = {
        {-1, 1, 85}, // 80 + 5
        {0, 1, 120}, // 80 + 5 + (80 - 10) / 2
        {0, 2, 125}, // 80 + 10 + 35
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.barX);
        cRecorder root;
        root.Load(file.c_str(), "Main");
        UIEditIE *e = static_cast<UIEditIE *>(root.AddChild(uiCreateWidget("ieEdit")));
        e->Load(file.c_str(), "Name");
        e->xalign = static_cast<int8_t>(c.xalign);
        e->SetTextUtf8("ab");
        e->cursor = static_cast<int16_t>(c.cursor);
        e->state = kUIStateActive;
        e->clock = 512;
        DrawFrame(&root);
        EXPECT_NE(Pixel(c.barX - 1, 38), 0xFFFF0000u);
        EXPECT_EQ(Pixel(c.barX, 38), 0xFFFF0000u);
        EXPECT_EQ(Pixel(c.barX + 2, 38), 0xFFFF0000u);
        EXPECT_NE(Pixel(c.barX + 3, 38), 0xFFFF0000u);
    }
}

// A sprite widget draws its children first to last (the last on top), the
// base window last to first (the first on top).
TEST_F(UiWidgetsTest, ChildrenDrawOrderOfSpriteAndBaseWindows) {
    ASSERT_TRUE(qvtest::WriteFile("stack.ini", "[Blue]\nx=10\ny=10\nnormal=n.png\n"
                                               "[Green]\nx=10\ny=10\nnormal=a.png\n"));
    for (const char *type : {"sprite", ""}) {
        SCOPED_TRACE(type);
        cRecorder root;
        UIWnd *holder = *type ? uiCreateWidget(type) : new UIWnd();
        root.AddChild(holder);
        for (const char *section : {"Blue", "Green"}) {
            UIWnd *child = holder->AddChild(uiCreateWidget("sprite"));
            child->Load("stack.ini", section);
        }
        DrawFrame(&root);
        EXPECT_EQ(Pixel(20, 15), *type ? 0xFF30A040u : 0xFF3050C0u);
    }
}

// Lines of a widget text split at "<>" are two font heights apart.
TEST_F(UiWidgetsTest, WidgetTextLinesStepTwoFontHeights) {
    ASSERT_TRUE(qvtest::WriteFile("lines.ini", "[T]\nx=10\ny=10\nxs=60\nys=40\n"
                                               "name=ab<>cd<>ef\nfont=font.png\n"
                                               "xalign=-1\nyalign=-1\n"));
    cRecorder root;
    UIWnd *t = root.AddChild(uiCreateWidget("sprite"));
    t->Load("lines.ini", "T");
    DrawFrame(&root);
    // The first row of each line's glyphs.
    auto inked = [&](int y) {
        for (int x = 10; x < 20; ++x)
            if (Pixel(x, y) == 0xFFFFFFFFu)
                return true;
        return false;
    };
    std::vector<int> tops;
    for (int y = 1; y < kHeight; ++y) {
        if (inked(y) && !inked(y - 1))
            tops.push_back(y);
    }
    ASSERT_EQ(tops.size(), 3u);
    EXPECT_EQ(tops[1] - tops[0], 16);
    EXPECT_EQ(tops[2] - tops[1], 16);
}

TEST_F(UiWidgetsTest, PromptFollowsTheButtonState) {
    cRecorder root;
    UIWndButtonPrompt *b = new UIWndButtonPrompt();
    root.AddChild(b);
    UIWnd *prompt = new UIWnd();
    b->SetPrompt(prompt);
    b->state = kUIStateActive;
    b->OnFocusChanged();
    EXPECT_FALSE(prompt->IsHidden());
    b->state = kUIStateNormal;
    b->OnFocusChanged();
    EXPECT_TRUE(prompt->IsHidden());
    // A layout without "prompt" drops it.
    ASSERT_TRUE(qvtest::WriteFile("p.ini", "[P]\nx=1\n"));
    b->Load("p.ini", "P");
    EXPECT_EQ(b->prompt, nullptr);
}

} // namespace

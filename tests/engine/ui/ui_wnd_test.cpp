#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/app/app_frame.h"
#include "engine/data/ini_file.h"
#include "engine/platform/platform.h"
#include "engine/platform/sys_codes.h"
#include "engine/ui/ui_wnd.h"
#include "tests/engine/ui/ui_fixture.h"
#include "tests/support/test_support.h"

namespace {

using uitest::cRecorder;
using uitest::UiTest;

// A window that counts its deletions and can act on itself from its handlers.
int g_deleted = 0;
class cCounted : public UIWnd {
public:
    explicit cCounted(const char *n = "w", int8_t st = kUIStateNormal) {
        std::snprintf(name, sizeof name, "%s", n);
        state = st;
    }
    ~cCounted() override { ++g_deleted; }
    // Key 'X' asks the parent to remove this window, then touches its own
    // fields (the deletion must wait until this handler has returned).
    int OnKeyUp(int key, int lParam) override {
        if (key == 'X' && parent) {
            UIWnd *p = parent;
            p->RemoveChild(this);
            readdRefused = p->AddChild(this) == nullptr; // on its way out
            clock += 1;
            return OnCommand(this);
        }
        return UIWnd::OnKeyUp(key, lParam);
    }
    // Removes a sibling and itself during the update walk.
    int Update(int ms) override {
        if (killSibling && parent) {
            UIWnd *p = parent;
            p->RemoveChild(p->FindChild(killSibling));
            p->RemoveChild(this);
            clock += ms;
            return 0;
        }
        return UIWnd::Update(ms);
    }
    const char *killSibling = nullptr;
    static inline bool readdRefused = false;
};

class UiWndTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        g_deleted = 0;
    }
};

TEST_F(UiWndTest, ChildrenFocusAndRemoval) {
    cRecorder root;
    UIWnd *a = root.AddChild(new cCounted("a"));
    UIWnd *b = root.AddChild(new cCounted("B"));
    UIWnd *c = root.AddChild(new cCounted("c"));
    EXPECT_EQ(root.focus, 2);
    EXPECT_EQ(root.GetChildCount(), 3);
    EXPECT_EQ(root.FindChild("b"), b);
    EXPECT_EQ(root.FindChildIndex("C"), 2);
    EXPECT_EQ(root.FindChild("d"), nullptr);
    EXPECT_EQ(c->parent, &root);
    EXPECT_EQ(root.AddChild(nullptr), nullptr);

    // Removing the focused last child moves the focus to the new last one.
    root.RemoveChild(c);
    EXPECT_EQ(g_deleted, 1);
    EXPECT_EQ(root.focus, 1);
    EXPECT_EQ(root.focusChanges, 1);
    // Removing an earlier child keeps the index, which now names another child
    // or, beyond the end, moves to the last one.
    root.focus = 0;
    root.RemoveChild(a);
    EXPECT_EQ(root.focus, 0);
    EXPECT_EQ(root.FocusedChild(), b);
    EXPECT_EQ(root.focusChanges, 1); // the index stayed in range: no call

    // A window that was nobody's child is still deleted.
    root.RemoveChild(new cCounted("stray"));
    EXPECT_EQ(g_deleted, 3);
    EXPECT_EQ(root.GetChildCount(), 1);
}

TEST_F(UiWndTest, RemovingAnotherParentsChildTakesItOutThere) {
    cRecorder one, two;
    UIWnd *x1 = one.AddChild(new cCounted("x1"));
    UIWnd *x2 = one.AddChild(new cCounted("x2"));
    two.AddChild(new cCounted("y"));
    two.RemoveChild(x1);
    EXPECT_EQ(g_deleted, 1);
    ASSERT_EQ(one.GetChildCount(), 1);
    EXPECT_EQ(one.GetChild(0), x2);
    EXPECT_EQ(two.GetChildCount(), 1);
    // Deleting a window directly also takes it out of its parent.
    delete x2;
    EXPECT_EQ(one.GetChildCount(), 0);
    EXPECT_EQ(one.focus, -1);
}

TEST_F(UiWndTest, TheChildArrayRefusesTheHundredTwentyEighthChild) {
    UIWnd root;
    std::snprintf(root.name, sizeof root.name, "Full");
    for (int i = 0; i < 127; ++i)
        ASSERT_NE(root.AddChild(new cCounted("c")), nullptr) << i;
    cCounted *extra = new cCounted("extra");
    EXPECT_EQ(root.AddChild(extra), nullptr);
    EXPECT_EQ(root.GetChildCount(), 127);
    EXPECT_EQ(extra->parent, nullptr);
    EXPECT_EQ(root.focus, 126);
    delete extra; // the caller keeps it
    std::string log;
    ASSERT_TRUE(qvtest::ReadFile("gerr.log", &log));
    EXPECT_NE(log.find("\"Full\" cannot take another child"), std::string::npos);
}

TEST_F(UiWndTest, SetFocusWrapsToTheNextNormalChild) {
    struct Case {
        int states[3];
        int focus, index, direction, expected;
    } cases[] = {
        {{1, 0, 1}, -1, 5, 1, 2},  // 5 wraps to 2
        {{1, 0, 1}, 0, 1, 0, 2},   // direction from the index: forward, skips 0-state
        {{1, 1, 0}, 1, 0, 0, 0},   // backward
        {{0, 0, 0}, -1, 0, 1, -1}, // nobody can take it
        {{1, 3, 1}, 1, 1, 1, 1},   // the focused child stays focused
    };
    for (const Case &k : cases) {
        UIWnd root;
        cCounted *w[3];
        for (int i = 0; i < 3; ++i)
            w[i] = static_cast<cCounted *>(root.AddChild(new cCounted("c")));
        for (int i = 0; i < 3; ++i)
            w[i]->state = static_cast<int8_t>(k.states[i]);
        root.focus = static_cast<int8_t>(k.focus);
        root.SetFocus(k.index, k.direction);
        EXPECT_EQ(root.focus, k.expected) << k.index;
        if (k.expected >= 0 && k.states[k.expected] == 1) {
            EXPECT_EQ(w[k.expected]->state, kUIStateActive);
        }
        if (k.focus >= 0 && k.focus != k.expected && k.states[k.focus] >= 2) {
            EXPECT_EQ(w[k.focus]->state, kUIStateNormal);
        }
    }
    UIWnd empty;
    empty.focus = 3;
    empty.SetFocus(0, 1);
    EXPECT_EQ(empty.focus, -1);
}

TEST_F(UiWndTest, StatesHitTestAndMouseFocus) {
    cRecorder root;
    UIWnd *a = root.AddChild(new cCounted("a"));
    UIWnd *b = root.AddChild(new cCounted("b"));
    a->x = 0, a->y = 0, a->xs = 10, a->ys = 10;
    b->x = 20, b->y = 0, b->xs = -10, b->ys = 10; // negative sizes hit by their size
    EXPECT_EQ(b->HitTest(29, 9), 1);
    EXPECT_EQ(b->HitTest(30, 0), 0);
    b->SetState(kUIStateIgnore);
    EXPECT_EQ(root.focus, -1);

    root.SetFocus(0, 1);
    root.UpdateMouseFocus(0, uiPackPoint(25, 5)); // b is in state 0: not taken
    EXPECT_EQ(root.focus, 0);
    a->state = kUIStatePress;
    root.UpdateMouseFocus(0, uiPackPoint(50, 50)); // left the pressed child
    EXPECT_EQ(a->state, kUIStateActive);

    a->SetHidden(true);
    EXPECT_EQ(a->HitTest(5, 5), 0);
    EXPECT_EQ(a->Update(25), 0);
    EXPECT_EQ(a->clock, 0);
    // A hidden window still receives input passed to it.
    cRecorder *inner = new cRecorder();
    a->AddChild(inner);
    struct cKeys : UIWnd {
        int downs = 0;
        int OnKeyDown(int, int) override { return ++downs; }
    };
    cKeys *leaf = new cKeys();
    inner->AddChild(leaf);
    inner->SetHidden(true);
    root.focus = 0;
    uitest::SendEvent(&root, WM_KEYDOWN, 'K', 0);
    EXPECT_EQ(leaf->downs, 1);
    a->SetHidden(false);
}

TEST_F(UiWndTest, DeletionInsideAHandlerWaitsUntilItReturns) {
    // The button asks its own parent to remove it, then goes on using itself.
    {
        cRecorder root;
        UIWnd *screen = root.AddChild(new UIWnd());
        screen->AddChild(new cCounted("button"));
        uitest::SendEvent(&root, WM_KEYUP, 'X', 0);
        EXPECT_EQ(g_deleted, 1);
        EXPECT_EQ(screen->GetChildCount(), 0);
        EXPECT_TRUE(root.commands.empty()); // out of the tree: its command reaches nobody
        EXPECT_TRUE(cCounted::readdRefused);
    }
    g_deleted = 0;
    // A command makes the root remove the whole screen holding the sender.
    {
        struct cForward : cCounted {
            using cCounted::cCounted;
            int OnKeyUp(int, int) override {
                const int r = OnCommand(this);
                clock += 1; // still alive here
                return r;
            }
        };
        cRecorder root;
        root.removeChildOnCommand = "screen";
        UIWnd *screen = root.AddChild(new UIWnd());
        std::snprintf(screen->name, sizeof screen->name, "screen");
        screen->AddChild(new cForward("fw"));
        uitest::SendEvent(&root, WM_KEYUP, VK_RETURN, 0);
        ASSERT_EQ(root.commands.size(), 1u);
        EXPECT_EQ(root.commands[0], "fw");
        EXPECT_EQ(root.GetChildCount(), 0);
        EXPECT_EQ(g_deleted, 1);
    }
    g_deleted = 0;
    // During the update walk a child removes an earlier sibling and itself.
    {
        cRecorder root;
        root.AddChild(new cCounted("first"));
        cCounted *mid = static_cast<cCounted *>(root.AddChild(new cCounted("mid")));
        cCounted *last = static_cast<cCounted *>(root.AddChild(new cCounted("last")));
        last->killSibling = "first";
        UIWndGuard g(&root);
        EXPECT_EQ(root.Update(25), 0);
        EXPECT_EQ(g_deleted, 2);
        EXPECT_EQ(root.GetChildCount(), 1);
        EXPECT_EQ(mid->clock, 25); // still updated once
    }
}

TEST_F(UiWndTest, LoadingReadsTheLayoutKeys) {
    std::filesystem::create_directories("data");
    std::string tr;
    ASSERT_TRUE(
        qvtest::ReadFile(qvtest::SourcePath("tests/engine/ui/layouts/translation.ini"), &tr));
    ASSERT_TRUE(qvtest::WriteFile("data/translation.ini", tr));
    const std::string file = Layout("base.ini");
    UIWnd panel;
    panel.Load(file.c_str(), "Panel");
    EXPECT_STREQ(panel.name, "Panel");
    EXPECT_EQ(panel.x, 10);
    EXPECT_EQ(panel.iniY, 20);
    EXPECT_EQ(panel.xs, 40); // from the normal sprite
    EXPECT_EQ(panel.ys, 16);
    EXPECT_NE(panel.sprites[kUIStateNormal], nullptr);
    EXPECT_NE(panel.sprites[kUIStateActive], nullptr);
    EXPECT_EQ(panel.sprites[kUIStatePress], nullptr);
    EXPECT_EQ(panel.flips, 0x02 | 0x40); // normal: bit 1, active vertical: bit 2 + 4
    EXPECT_EQ(panel.flags & kUIFlagSelectMask, 2 << kUISelectShift); // 6 & 3
    EXPECT_EQ(panel.xalign, -1);
    EXPECT_EQ(panel.yalign, 1);
    EXPECT_EQ(std::u16string(panel.text.c_str()), u"Hello");
    EXPECT_NE(panel.font, nullptr);
    EXPECT_STREQ(panel.sndNormalActive, "click_a_very_lo"); // 15 characters kept
    ASSERT_NE(panel.effect, nullptr);
    EXPECT_EQ(panel.effect->type, 2);
    EXPECT_EQ(panel.effect->period, 500);
    EXPECT_EQ(panel.effect->targetX, 100);
    EXPECT_EQ(panel.effect->scale, 0.0f); // negative becomes 0
    EXPECT_FLOAT_EQ(panel.effect->rotate, 90.0f * 3.141590118408203f / 180.0f);
    // Degrees times the constant, then divided by 180: half a turn is the
    // constant itself, to the last bit.
    ASSERT_TRUE(qvtest::WriteFile("rot.ini", "[R]\ntype=1\nrotate=180\n"));
    sUIEffect halfTurn;
    halfTurn.Load("rot.ini", "R");
    EXPECT_EQ(halfTurn.rotate, 3.141590118408203f);

    UIWnd sized;
    sized.Load(file.c_str(), "Sized");
    EXPECT_EQ(sized.xs, 30); // given sizes win over the sprite's
    EXPECT_EQ(std::u16string(sized.text.c_str()), u"Good day");

    // A reload keeps the current position and size, re-reads the rest.
    panel.Move(5, 5);
    panel.xs = 77;
    panel.SetText(u"changed");
    panel.Reload(0);
    EXPECT_EQ(panel.x, 15);
    EXPECT_EQ(panel.xs, 77);
    EXPECT_EQ(std::u16string(panel.text.c_str()), u"Hello");
    EXPECT_STREQ(panel.name, "Panel");
}

TEST_F(UiWndTest, EffectsGateInput) {
    const std::string file = Layout("base.ini");
    struct Case {
        const char *section;
        int clock;
        int consumed;
    } cases[] = {
        {"Never", 0, 1},     {"Panel", 0, 0}, {"Panel", 500, 0}, {"Panel", 501, 1},
        {"Hold", 100000, 0}, {"Zero", 0, 0},  {"Zero", 1, 1},
    };
    for (const Case &c : cases) {
        UIWnd w;
        w.Load(file.c_str(), c.section);
        w.clock = c.clock;
        EXPECT_EQ(w.OnKeyDown(VK_RETURN, 0), c.consumed) << c.section << " " << c.clock;
        EXPECT_EQ(w.OnChar('a', 0), c.consumed);
        EXPECT_EQ(w.OnMouseWheel(120, 0, 0), c.consumed);
    }
    // Progress: a period of 0 or less is at its end at once.
    sUIEffect e;
    e.type = 2;
    e.period = 0;
    EXPECT_EQ(e.Progress(0), 1.0f);
    e.period = -5;
    EXPECT_EQ(e.Progress(3), 1.0f);
    e.period = 400;
    EXPECT_EQ(e.Progress(100), 0.25f);
    EXPECT_EQ(e.Progress(900), 1.0f);
}

TEST_F(UiWndTest, EffectTransformDrawsTheWindowScaledAndMoved) {
    // A sprite window in a zooming effect: at its start it is drawn at scale
    // 0 (nothing), halfway at half size moved halfway to the target.
    const std::string file = "fx.ini";
    ASSERT_TRUE(qvtest::WriteFile(file, "[W]\nx=20\ny=20\nxs=40\nys=16\n"
                                        "effect=E\n[E]\ntype=2\nperiod=400\nx=140\ny=80\n"));
    UIWnd root;
    UIWnd *w = uiCreateWidget("sprite");
    root.AddChild(w);
    w->Load(file.c_str(), "W");
    ASSERT_EQ(w->sprites[1], nullptr);
    // Give it a sprite by loading one more key set.
    ASSERT_TRUE(qvtest::WriteFile("fx2.ini", "[W]\nnormal=n.png\n"));
    w->LoadFromIni("fx2.ini", "W", 1);
    DrawFrame(&root);
    EXPECT_EQ(Pixel(40, 28), 0xFF202830u); // scale 0 at the start
    w->clock = 200;
    DrawFrame(&root);
    // e = 0.5: centre (40, 28) moves to (90, 54); half size 20 x 8.
    EXPECT_EQ(Pixel(90, 54), 0xFF3050C0u);
    EXPECT_EQ(Pixel(40, 28), 0xFF202830u);
    EXPECT_EQ(Pixel(102, 54), 0xFF202830u);
    w->clock = 400;
    DrawFrame(&root);
    EXPECT_EQ(Pixel(40, 28), 0xFF3050C0u); // back in place at full size
}

TEST_F(UiWndTest, TextSetters) {
    UIWnd w;
    w.SetTextF("%d-%s", 42, "x");
    EXPECT_EQ(std::u16string(w.text.c_str()), u"42-x");
    std::string longArg(400, 'a');
    w.SetTextF("%s!", longArg.c_str());
    EXPECT_EQ(w.text.Length(), 255); // the 256-byte buffer, cut
    w.SetTextUtf8("\xD0\x96");
    EXPECT_EQ(std::u16string(w.text.c_str()), u"\u0416");
    w.SetText(w.text.c_str());
    EXPECT_EQ(w.text.Length(), 1);
    w.SetColor(0x80FF0000u);
    EXPECT_EQ(w.color.argb, 0x80FF0000u);
}

TEST_F(UiWndTest, EditModeSelectsMovesAndSavesAWindow) {
    const std::string file = "edit.ini";
    ASSERT_TRUE(qvtest::WriteFile(file, "[Btn]\nx=20\ny=30\nnormal=n.png\n"));
    cRecorder root;
    UIWnd *btn = root.AddChild(uiCreateWidget("sprite"));
    btn->Load(file.c_str(), "Btn");
    uitest::SetEditMode(true);
    EXPECT_NE(sysGetWidgetBoundsFlag(), 0);

    uitest::KeyPress(&root, VK_RIGHT); // not selected: nothing moves
    EXPECT_EQ(btn->x, 20);
    uitest::SendEvent(&root, WM_KEYUP, VK_LBUTTON, uiPackPoint(25, 35));
    EXPECT_NE(btn->flags & kUIFlagEditSelected, 0);
    DrawFrame(&root);
    EXPECT_EQ(Pixel(20, 30), 0xFFFFFFFFu); // white outline of the selection

    platSetKeyDown(VK_SHIFT, true);
    uitest::SendEvent(&root, WM_KEYUP, VK_RIGHT, 0);
    platSetKeyDown(VK_SHIFT, false);
    EXPECT_EQ(btn->x, 30);
    uitest::SendEvent(&root, WM_KEYUP, VK_DOWN, static_cast<int>(kKeyDataAlt));
    EXPECT_EQ(btn->ys, 17);
    uitest::SendEvent(&root, WM_KEYUP, VK_UP, 0);
    EXPECT_EQ(btn->y, 29);
    uitest::SendEvent(&root, WM_KEYUP, VK_F1 + 1, 0);
    EXPECT_EQ(btn->flags & kUIFlagEditSelected, 0);
    uitest::SetEditMode(false);

    iniUnloadAll();
    EXPECT_EQ(iniGetInt(file.c_str(), "Btn", "x", 0), 30);
    EXPECT_EQ(iniGetInt(file.c_str(), "Btn", "y", 0), 29);
    EXPECT_EQ(iniGetInt(file.c_str(), "Btn", "xs", 0), 40);
    EXPECT_EQ(iniGetInt(file.c_str(), "Btn", "ys", 0), 17);
    DrawFrame(&root);
    EXPECT_NE(Pixel(30, 29), 0xFFFF00FFu); // no outline outside the modes
}

// The update walk goes from the last child to the first and stops at the
// first child that answers non-zero.
TEST_F(UiWndTest, UpdateRunsLastToFirstAndStopsAtAnAnswer) {
    struct cStep : UIWnd {
        std::string *order = nullptr;
        int answer = 0;
        int Update(int ms) override {
            *order += name;
            UIWnd::Update(ms);
            return answer;
        }
    };
    struct Case {
        int answers[3];
        const char *order;
        int result;
    } cases[] = {
        {{0, 0, 0}, "cba", 0},
        {{0, 1, 0}, "cb", 1},
        {{1, 0, 1}, "c", 1},
    };
    for (const Case &k : cases) {
        std::string order;
        UIWnd root;
        cStep *w[3];
        for (int i = 0; i < 3; ++i) {
            w[i] = new cStep();
            std::snprintf(w[i]->name, sizeof w[i]->name, "%c", 'a' + i);
            w[i]->order = &order;
            w[i]->answer = k.answers[i];
            root.AddChild(w[i]);
        }
        EXPECT_EQ(root.Update(25), k.result) << k.order;
        EXPECT_EQ(order, k.order);
        EXPECT_EQ(root.clock, 25);
        EXPECT_EQ(w[0]->clock, std::string(k.order).find('a') != std::string::npos ? 25 : 0);
    }
}

// A child's font is replaced by its new parent's, or dropped when the parent
// has none.
TEST_F(UiWndTest, AddChildGivesTheChildItsParentsFont) {
    ASSERT_TRUE(qvtest::WriteFile("fonts.ini", "[F]\nfont=font.png\n"));
    for (const bool parentHasFont : {false, true}) {
        UIWnd root;
        if (parentHasFont) {
            root.Load("fonts.ini", "F");
            ASSERT_NE(root.font, nullptr);
        }
        UIWnd *child = new UIWnd();
        child->Load("fonts.ini", "F");
        ASSERT_NE(child->font, nullptr);
        root.AddChild(child);
        EXPECT_EQ(child->font, root.font) << parentHasFont;
    }
}

// Effects drawn through their transform, seen in the pixels of a window
// whose left half is blue and right half red.
TEST_F(UiWndTest, EffectsEaseTheMoveAndTurnCounterClockwise) {
    std::vector<uint32_t> halves(40 * 16);
    for (int i = 0; i < 40 * 16; ++i)
        halves[static_cast<size_t>(i)] = (i % 40) < 20 ? 0xFF0000FFu : 0xFFFF0000u;
    uitest::WriteSprite("halves.png", 40, 16, halves);
    // The window's centre is (40, 28); each effect keeps the size.
    ASSERT_TRUE(qvtest::WriteFile("fx.ini", "[W]\nx=20\ny=20\nnormal=halves.png\n"
                                            "[Linear]\ntype=2\nperiod=400\nx=140\ny=80\nscale=1\n"
                                            "[Eased]\ntype=4\nperiod=400\nx=140\ny=80\nscale=1\n"
                                            "[EasedOn]\ntype=5\nperiod=400\nx=140\ny=80\nscale=1\n"
                                            "[Turn]\ntype=3\nperiod=400\nx=40\ny=28\nscale=1\n"
                                            "rotate=90\n"));
    struct Case {
        const char *effect;
        int clock;
        int cx, cy;     // where the centre is drawn
        uint32_t above; // 10 pixels above it
        uint32_t below; // and below
    } cases[] = {
        // Halfway: linear moves half the way back from the target, eased a
        // quarter (e = 0.5, f = e x e), type 5 a quarter toward it.
        {"Linear", 200, 90, 54, 0, 0},
        {"Eased", 200, 65, 41, 0, 0},
        {"EasedOn", 200, 65, 41, 0, 0},
        {"Eased", 100, 96, 57, 0, 0}, // e = 0.75: f = 0.5625
        // A quarter turn at its end: the right half (red) is drawn above.
        {"Turn", 400, 40, 28, 0xFFFF0000u, 0xFF0000FFu},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.effect) + " at " + std::to_string(c.clock));
        UIWnd root;
        UIWnd *w = root.AddChild(uiCreateWidget("sprite"));
        w->Load("fx.ini", "W");
        sUIEffect *e = new sUIEffect();
        e->Load("fx.ini", c.effect);
        delete w->effect;
        w->effect = e;
        w->clock = c.clock;
        DrawFrame(&root);
        EXPECT_NE(Pixel(c.cx, c.cy), 0xFF202830u);
        EXPECT_EQ(Pixel(c.cx + 22, c.cy), 0xFF202830u); // the window is 40 wide
        if (c.above != 0) {
            EXPECT_EQ(Pixel(c.cx, c.cy - 10), c.above);
            EXPECT_EQ(Pixel(c.cx, c.cy + 10), c.below);
        } else {
            EXPECT_EQ(Pixel(c.cx - 10, c.cy), 0xFF0000FFu);
            EXPECT_EQ(Pixel(c.cx + 10, c.cy), 0xFFFF0000u);
        }
    }
}

TEST_F(UiWndTest, MoveAndSetPosCarryTheChildren) {
    UIWnd root;
    UIWnd *c = root.AddChild(new cCounted("c"));
    c->x = 5;
    c->y = 6;
    root.Move(10, 20);
    EXPECT_EQ(c->x, 15);
    EXPECT_EQ(root.y, 20);
    const int pos[2] = {0, 0};
    root.SetPos(pos);
    EXPECT_EQ(c->x, 5);
    EXPECT_EQ(c->y, 6);
    int out[2];
    EXPECT_EQ(root.GetPos(out)[0], 0);
}

} // namespace

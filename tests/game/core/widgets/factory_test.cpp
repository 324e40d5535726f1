// The game widget factory, the creation functions, the menus' mouse focus
// and the root screen switch.

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

#include "engine/gfx/graphics.h"
#include "engine/gfx/sprites.h"
#include "engine/platform/sys_codes.h"
#include "game/core/widgets/core_decor.h"
#include "game/core/widgets/core_layouts.h"
#include "game/core/widgets/core_widgets.h"
#include "game/core/widgets/game_root.h"
#include "game/core/widgets/widget_factory.h"
#include "tests/game/core/widgets/widget_fixture.h"

namespace {

using uitest::cRecorder;
using widgettest::WidgetTest;

constexpr uint32_t kBackground = 0xFF202830u;

// A window that says when it is deleted and counts the mouse moves that
// reach it.
class cProbe : public UIWndSprite {
public:
    // The flag belongs to the test and must outlive the probe, because the destructor writes
    // through the pointer. Null means that nobody wants to know.
    explicit cProbe(bool *deleted = nullptr) : m_deleted(deleted) {}
    ~cProbe() override {
        if (m_deleted != nullptr)
            *m_deleted = true;
    }
    // Counts the call without passing it to the base class, so moves is exactly the number of
    // mouse moves delivered to this window.
    int OnMouseMove(int, int) override {
        ++moves;
        return 0;
    }
    int moves = 0;

private:
    bool *m_deleted;
};

class FactoryTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        file = GameLayout("factory.ini");
    }
    // Children go before the base fixture is torn down. A root that a test left behind is unhooked
    // before it is deleted, so the global root pointer never names a dead window.
    void TearDown() override {
        RemoveChildren(&parent);
        if (UIWnd *root = GetRootWindow()) {
            SetRootWindow(nullptr);
            delete root;
        }
        WidgetTest::TearDown();
    }
    std::string file;
    cRecorder parent;
};

// A null window gives false, so a type the factory does not know fails its check instead of
// crashing.
template <typename T> bool Is(UIWnd *w) {
    return dynamic_cast<T *>(w) != nullptr;
}

TEST_F(FactoryTest, FactoryKnowsTheGameKindsThenTheEngines) {
    // "box" and "BOX" give the same class, because type names are matched without regard to case.
    // The last rows are engine kinds, reached through the same call.
    struct Case {
        const char *type;
        bool (*is)(UIWnd *);
    } cases[] = {
        {"box", Is<Core::UIBoxLayout>},
        {"BOX", Is<Core::UIBoxLayout>},
        {"hint", Is<Core::UIHint>},
        {"colorText", Is<Core::UIColorText>},
        {"typingtext", Is<Core::UITypingText>},
        {"fade", Is<Core::UIFade>},
        {"floatButton", Is<Core::UIFloatingButton>},
        {"wndMouse", Is<Core::UIWndWithMouseTest>},
        {"frame", Is<Core::UIFrame>},
        {"table", Is<Core::UITableLayout>},
        {"iconWithNumber", Is<Core::UIIconWithNumber>},
        {"rollingSprite", Is<Core::UIRollingSprite>},
        {"anim", Is<Core::UIAnimWnd>},
        {"arrowsMarker", Is<Core::UIArrowsMarker>},
        {"RotatingGlow", Is<Core::UIRotatingGlow>},
        {"ieEdit", Is<UIEditIE>},
        {"text", Is<UITextStatic>},
    };
    for (const Case &c : cases) {
        UIWnd *w = CreateWidgetByType(c.type);
        EXPECT_TRUE(c.is(w)) << c.type;
        delete w;
    }
    // "sprite" is the engine's own sprite widget, none of the game's.
    UIWnd *sprite = CreateWidgetByType("sprite");
    ASSERT_NE(sprite, nullptr);
    // typeid on a reference to a polymorphic object gives its real class. This is stricter than
    // Is, which would also accept a class derived from UIWndSprite.
    const UIWnd &made = *sprite;
    EXPECT_EQ(typeid(made), typeid(UIWndSprite));
    delete sprite;
    // An unknown, empty or null type name gives null rather than a default window. "resourceValue"
    // is among them because it exists only while it is registered.
    for (const char *unknown : {"button", "resourceValue", "", static_cast<const char *>(nullptr)})
        EXPECT_EQ(CreateWidgetByType(unknown), nullptr) << (unknown ? unknown : "null");
}

TEST_F(FactoryTest, LaterKindsRegisterAtOnePoint) {
    auto makeProbe = []() -> UIWnd * { return new cProbe(); };
    EXPECT_TRUE(RegisterGameWidget("resourceValue", makeProbe));
    // Names that differ only in case are the same kind, and the first registration stays. A name
    // the game already has, a null maker and an empty name are refused too.
    EXPECT_FALSE(RegisterGameWidget("ResourceValue", makeProbe)); // known already
    EXPECT_FALSE(RegisterGameWidget("box", makeProbe));           // a game kind
    EXPECT_FALSE(RegisterGameWidget("gameLogo", nullptr));
    EXPECT_FALSE(RegisterGameWidget("", makeProbe));
    UIWnd *w = CreateWidget("Registered", file.c_str());
    EXPECT_TRUE(Is<cProbe>(w));
    ASSERT_NE(w, nullptr);
    // A registered kind goes through the same loading as the built-in ones, so its position comes
    // from the layout.
    EXPECT_EQ(w->x, 7);
    delete w;
    // Registrations outlast the test that made them, so they are cleared here; otherwise
    // "resourceValue" would stay known to later tests.
    ClearRegisteredGameWidgets();
    EXPECT_EQ(CreateWidgetByType("resourceValue"), nullptr);
}

TEST_F(FactoryTest, CreateWidgetAppliesTheCommonKeys) {
    UIWnd *w = CreateWidget("Keys", file.c_str());
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->state, kUIStateActive);
    EXPECT_EQ((w->flags & kUIFlagSelectMask) >> kUISelectShift, 1); // low two bits of 5
    EXPECT_TRUE(w->IsHidden());
    EXPECT_NE(w->font, nullptr);
    // The new window is attached to nothing, so the caller owns it and must delete it.
    EXPECT_EQ(w->parent, nullptr);
    delete w;
    // "stage" defaults to 0, the state mouse focus skips.
    w = CreateWidget("Plain", file.c_str());
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->state, kUIStateIgnore);
    EXPECT_FALSE(w->IsHidden());
    delete w;
    // A section without a usable type gives null, just as a section that is not there does.
    for (const char *section : {"Unknown", "NoType", "Missing"})
        EXPECT_EQ(CreateWidget(section, file.c_str()), nullptr) << section;
}

TEST_F(FactoryTest, ChildrenArePlacedRelativeToTheirParent) {
    UIWnd *panel = CreateChildWidget("Panel", &parent, file.c_str(), 0);
    ASSERT_NE(panel, nullptr);
    // The old font is released before its pointer is overwritten, which would otherwise lose that
    // reference. The panel then has a known font for its children to take over.
    grReleaseFont(panel->font);
    panel->font = grLoadFont("font.png");
    // The panel stands at (100, 100), so "Plain", placed at (10, 5) in the layout, lands at (110,
    // 105) with offset 1 and stays at (10, 5) with offset 0. The offset is not used for docked
    // rows.
    struct Case {
        const char *section;
        bool docked;
        int offset;
        int x, y;
    } cases[] = {
        {"Plain", false, 1, 110, 105}, // ini position relative to the parent
        {"Plain", false, 0, 10, 5},
        // Anchor: the parent's horizontal centre, then its bottom, top or middle.
        {"Docked", true, 0, 180, 150},
        {"DockedTop", true, 0, 203, 104},
        {"DockedMiddle", true, 0, 200, 125},
    };
    for (const Case &c : cases) {
        UIWnd *child = c.docked ? CreateDockedChildWidget(c.section, panel, file.c_str())
                                : CreateChildWidget(c.section, panel, file.c_str(), c.offset);
        ASSERT_NE(child, nullptr) << c.section;
        EXPECT_EQ(child->parent, panel);
        EXPECT_EQ(child->x, c.x) << c.section;
        EXPECT_EQ(child->y, c.y) << c.section;
        EXPECT_EQ(child->font, panel->font); // no "font": the parent's
    }
    EXPECT_EQ(CreateChildWidget("Unknown", panel, file.c_str(), 1), nullptr);
    // Each of the five rows added one child, and the failed creation added none.
    EXPECT_EQ(panel->GetChildCount(), 5);
}

TEST_F(FactoryTest, ChildOfAFullParentIsNotMade) {
    UIWnd full;
    // A window accepts one child fewer than kUIMaxChildren, so this loop fills it exactly.
    for (int i = 0; i < kUIMaxChildren - 1; ++i)
        ASSERT_NE(full.AddChild(new UIWnd()), nullptr);
    // When the parent has no room the caller gets null, and the parent's child count stays as it
    // was.
    EXPECT_EQ(CreateChildWidget("Plain", &full, file.c_str(), 0), nullptr);
    EXPECT_EQ(full.GetChildCount(), kUIMaxChildren - 1);
}

TEST_F(FactoryTest, MenuMouseFocusFollowsThePoint) {
    UIWnd menu;
    UIWnd *b[3];
    for (int i = 0; i < 3; ++i) {
        const std::string section = "Button" + std::to_string(i);
        b[i] = CreateChildWidget(section.c_str(), &menu, file.c_str(), 0);
        ASSERT_NE(b[i], nullptr);
    }
    // Adding a child moves the focus to it, so the focus is cleared to make the first step a real
    // change.
    menu.focus = -1;
    // The steps run in order and each starts from the state the one before left. The focused child
    // is in state 2 and the others in state 1. The third step moves within the same child, so
    // nothing changes and the result is false.
    struct Step {
        int x, y;
        bool changed;
        int focus;
        int states[3];
    } steps[] = {
        {5, 5, true, 0, {2, 1, 1}},
        {35, 5, true, 1, {1, 2, 1}},
        {36, 6, false, 1, {1, 2, 1}},
        {100, 100, true, -1, {1, 1, 1}},
    };
    for (const Step &s : steps) {
        EXPECT_EQ(UpdateMenuMouseFocus(&menu, uiPackPoint(s.x, s.y)), s.changed) << s.x;
        EXPECT_EQ(menu.focus, s.focus) << s.x;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(b[i]->state, s.states[i]) << s.x << " child " << i;
    }
    // A child in state 0 is never focused; one pressed and left goes back to
    // normal.
    b[0]->state = kUIStateIgnore;
    // The focus was already -1 after the last step and a child in state 0 cannot take it, so no
    // change is reported.
    EXPECT_FALSE(UpdateMenuMouseFocus(&menu, uiPackPoint(5, 5)));
    EXPECT_EQ(menu.focus, -1);
    UpdateMenuMouseFocus(&menu, uiPackPoint(65, 5));
    b[2]->state = kUIStatePress;
    // The point (65, 50) is below the buttons, so the pressed child loses the focus and its
    // pressed state with it.
    UpdateMenuMouseFocus(&menu, uiPackPoint(65, 50));
    EXPECT_EQ(b[2]->state, kUIStateNormal);
}

TEST_F(FactoryTest, MouseTestWindowFocusesTheChildUnderTheMouse) {
    auto *panel = dynamic_cast<Core::UIWndWithMouseTest *>(
        CreateChildWidget("Panel", &parent, file.c_str(), 0));
    ASSERT_NE(panel, nullptr);
    cProbe *probes[3];
    for (int i = 0; i < 3; ++i) {
        probes[i] = new cProbe();
        probes[i]->Load(file.c_str(), ("Button" + std::to_string(i)).c_str());
        panel->AddChild(probes[i]);
        // Load gives positions relative to the panel, and Move shifts them by the panel's own
        // position to where the mouse events will fall.
        probes[i]->Move(panel->x, panel->y); // (100, 100), (130, 100), (160, 100)
    }
    probes[0]->SetHidden(true);
    panel->focus = -1;
    // Events enter at the top window, so each move has to pass from parent through the panel
    // before a probe can count it.
    auto move = [&](int x, int y) {
        uitest::SendEvent(&parent, WM_MOUSEMOVE, 0, uiPackPoint(x, y));
    };
    move(105, 105); // over the hidden child: no focus
    EXPECT_EQ(panel->focus, -1);
    move(135, 105);
    EXPECT_EQ(panel->focus, 1);
    EXPECT_EQ(probes[1]->state, kUIStateActive);
    EXPECT_EQ(probes[1]->moves, 1); // the move goes on to the focused child
    // Leaving a pressed child for a neighbour must reset it to normal, or it would go on looking
    // held down.
    probes[1]->state = kUIStatePress;
    move(165, 105);
    EXPECT_EQ(panel->focus, 2);
    EXPECT_EQ(probes[1]->state, kUIStateNormal);
    // A click on it reaches the screen as the button's command.
    uitest::Click(&parent, 166, 106);
    // The command carries the name of the button's layout section.
    EXPECT_EQ(parent.commands, std::vector<std::string>{"Button2"});
    move(250, 140);
    EXPECT_EQ(panel->focus, -1);
    EXPECT_EQ(probes[2]->state, kUIStateNormal);
    EXPECT_EQ(probes[2]->moves, 2);
}

TEST_F(FactoryTest, RemoveChildWndKeepsTheWindowAndMendsTheFocus) {
    UIWnd *c[3];
    // The loop variable is a reference to the array slot, so each assignment fills c.
    for (UIWnd *&w : c)
        w = parent.AddChild(new UIWnd());
    // Each added child takes the focus, so the last of the three holds it.
    ASSERT_EQ(parent.focus, 2);
    const int before = parent.focusChanges;
    // Removing the focused last child leaves index 2 without a window. The focus falls back to
    // index 1, which is another window, so one change is reported.
    RemoveChildWnd(c[2], &parent);
    EXPECT_EQ(parent.GetChildCount(), 2);
    EXPECT_EQ(parent.focus, 1);
    EXPECT_EQ(parent.focusChanges, before + 1);
    // Removal only detaches the window; the caller owns it again and deletes it.
    EXPECT_EQ(c[2]->parent, nullptr);
    delete c[2];
    // The index moves back onto the window it named: no focus change.
    RemoveChildWnd(c[0], &parent);
    // With c[0] gone, c[1] slides from index 1 to 0, and the focus index follows it.
    EXPECT_EQ(parent.GetChild(0), c[1]);
    EXPECT_EQ(parent.focus, 0);
    EXPECT_EQ(parent.focusChanges, before + 1);
    delete c[0];
    RemoveChildWnd(c[0], &parent); // not a child: nothing
    EXPECT_EQ(parent.GetChildCount(), 1);
}

TEST_F(FactoryTest, ScreenSwitchOutsideAnEventIsImmediate) {
    auto *root = new UIWnd();
    SetRootWindow(root);
    bool firstDeleted = false;
    auto *first = new cProbe(&firstDeleted);
    // No cScreenSwitchScope is open, so the switch is carried out before the call returns.
    SwitchRootScreen(first, 0);
    EXPECT_EQ(root->GetChildCount(), 1);
    EXPECT_EQ(root->GetChild(0), first);
    auto *second = new cProbe();
    SwitchRootScreen(second, 0);
    // The root owns its screen, and a switch deletes the one it replaces.
    EXPECT_TRUE(firstDeleted);
    EXPECT_EQ(root->GetChildCount(), 1);
    EXPECT_EQ(root->GetChild(0), second);
    // Asking for the current screen must not run the delete step, which would destroy the very
    // window that is to stay.
    SwitchRootScreen(second, 0); // the same screen again stays
    EXPECT_EQ(root->GetChild(0), second);
    // Unlike a switch, this hands the screen back alive, and the test deletes it.
    RemoveFromRoot(second);
    EXPECT_EQ(root->GetChildCount(), 0);
    EXPECT_EQ(second->parent, nullptr);
    delete second;

    bool rootDeleted = false;
    auto *probeRoot = new cProbe(&rootDeleted);
    // Setting another root does not delete the former one, so the test still owns root and frees
    // it at the end.
    SetRootWindow(probeRoot);
    probeRoot->AddChild(new UIWnd());
    // A null screen with 1 is the request to quit: it deletes the root window and clears the
    // global pointer.
    SwitchRootScreen(nullptr, 1);
    EXPECT_TRUE(rootDeleted);
    EXPECT_EQ(GetRootWindow(), nullptr);
    delete root;
}

// A screen that switches to another one from its own command handler and
// goes on using itself afterwards.
class cSwitchingScreen : public UIWnd {
public:
    UIWnd *next = nullptr;
    int handled = 0;
    int OnCommand(UIWnd *) override {
        // With a scope open this only records the request. Carried out at once, it would delete
        // this screen while its own method is running, and the next line would write to freed
        // memory.
        SwitchRootScreen(next, 0);
        handled += 1; // still alive here
        return 1;
    }
};

TEST_F(FactoryTest, ScreenSwitchInsideAnEventWaitsForItsEnd) {
    auto *root = new UIWnd();
    SetRootWindow(root);
    bool oldDeleted = false;
    auto *screen = new cSwitchingScreen();
    SwitchRootScreen(screen, 0);
    bool skippedDeleted = false;
    auto *skipped = new cProbe(&skippedDeleted);
    auto *next = new cProbe();
    screen->next = next;
    // The probe is a child of the screen, so its flag also tells when the screen is deleted
    // together with its children.
    auto *button = screen->AddChild(new cProbe(&oldDeleted));
    {
        // The scope's end carries out the pending switch. Locals are destroyed in reverse order,
        // so the guard declared after it ends first, while the button still exists.
        cScreenSwitchScope scope;
        SwitchRootScreen(skipped, 0); // replaced by the later request
        UIWndGuard guard(button);
        // This calls the screen's OnCommand, which asks for next. The newer request takes the
        // place of skipped, and skipped is deleted at once because it will never be shown.
        Core::NotifyParent(button);
        EXPECT_EQ(screen->handled, 1);
        EXPECT_TRUE(IsScreenSwitchPending());
        EXPECT_TRUE(skippedDeleted);
        EXPECT_EQ(root->GetChild(0), screen);
        EXPECT_FALSE(oldDeleted);
    }
    EXPECT_FALSE(IsScreenSwitchPending());
    EXPECT_TRUE(oldDeleted);
    EXPECT_EQ(root->GetChildCount(), 1);
    EXPECT_EQ(root->GetChild(0), next);

    // A quit asked for inside an event also waits, and stays asked for.
    {
        cScreenSwitchScope scope;
        SwitchRootScreen(nullptr, 1);
        // A later request for a screen does not cancel the quit, so the root is gone once the
        // scope closes.
        SwitchRootScreen(new UIWnd(), 0);
        EXPECT_EQ(GetRootWindow(), root);
    }
    EXPECT_EQ(GetRootWindow(), nullptr);
}

TEST_F(FactoryTest, PlacementHelpers) {
    UIWnd *w = CreateChildWidget("Button0", &parent, file.c_str(), 0);
    ASSERT_NE(w, nullptr);
    MoveWndTo(w, sPoint{40, 30});
    EXPECT_EQ(w->x, 40);
    EXPECT_EQ(w->y, 30);
    auto *sprite = new UIWndSprite();
    // As a child of parent the sprite is freed in TearDown.
    parent.AddChild(sprite);
    sprite->Load("factory.ini", "Button0");
    // The slot index matches the state set on the next line, kUIStateNormal, so this is the
    // picture that gets drawn.
    sprite->sprites[1] = grLoadSprite("n.png");
    sprite->state = kUIStateNormal;
    // Centred on (100, 60): the 20 x 20 window's corner at (90, 50).
    grBeginScene();
    grFillRect(0, 0, kWidth, kHeight, kBackground);
    // Besides drawing, this moves the window and leaves it there; the scaled drawing below starts
    // from that new position.
    DrawWndCentredAt(sprite, sPoint{100, 60});
    grEndScene(nullptr, nullptr);
    EXPECT_EQ(sprite->x, 90);
    EXPECT_EQ(sprite->y, 50);
    EXPECT_EQ(Pixel(90, 50), 0xFFFFFFFFu);
    // Twice the 40 x 16 sprite about its centre (110, 58): (70, 42)-(150, 74).
    grBeginScene();
    // Painting the background again removes the first drawing, so the pixels checked next come
    // from the scaled sprite alone.
    grFillRect(0, 0, kWidth, kHeight, kBackground);
    // Scaling is about the sprite's centre, not the window's: (90 + 40 / 2, 50 + 16 / 2) is (110,
    // 58), while the window is centred on (100, 60).
    DrawWndSpriteScaled(sprite, 2.0f);
    grEndScene(nullptr, nullptr);
    EXPECT_EQ(Pixel(70, 42), 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(69, 42), kBackground);
    EXPECT_EQ(Pixel(110, 58), 0xFF3050C0u);
    // The right and bottom edges are exclusive, so (149, 73) is the last pixel drawn and (150, 74)
    // is already background.
    EXPECT_EQ(Pixel(149, 73), 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(150, 74), kBackground);
}

} // namespace

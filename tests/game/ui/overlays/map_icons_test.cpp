// The map icons: the classes the factory makes for every "icon" sub-type,
// their clicks and events, the child-script templates, the screen clamp,
// the information icon's fade and the focus marker's record.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/data/error_log.h"
#include "engine/data/ini_file.h"
#include "engine/util/allocator.h"
#include "game/core/animation_calls.h"
#include "game/core/animation_manager.h"
#include "game/core/binary_stream.h"
#include "game/core/event_hub.h"
#include "game/core/name_hash.h"
#include "game/core/test_switches.h"
#include "game/level/level_view.h"
#include "game/level/object_factory.h"
#include "game/level/object_manager.h"
#include "game/level/subject_object.h"
#include "game/ui/overlays/hint_window.h"
#include "game/ui/overlays/map_icons.h"
#include "game/ui/overlays/overlays.h"
#include "tests/game/ui/overlays/overlay_fixture.h"
#include "tests/game/ui/overlays/overlay_reference.h"
#include "tests/support/test_support.h"

namespace {

using overlaytest::OverlayTest;

// Each row makes one object through the factory and checks its most derived class, its click flag
// and, for the information icons, the hint window it was handed.
TEST_F(OverlayTest, FactoryMakesEveryIconSubType) {
    auto *window = new Icon::cHintInfo();
    // The factory takes the window over, so the test must not delete it.
    factory->SetHintInfo(window);
    struct sRow {
        const char *subType;
        // A plain function pointer is enough because the lambdas below capture nothing.
        bool (*isClass)(Map::cObject *);
        bool clickable;
        bool getsWindow;
    };
    const sRow rows[] = {
        {"hint",
         [](Map::cObject *o) {
             // A cUpgradeInfo passes the cObjectInfo cast too, so the second cast is what tells
             // "hint" from "upgradeHint".
             return dynamic_cast<Icon::cObjectInfo *>(o) != nullptr &&
                    dynamic_cast<Icon::cUpgradeInfo *>(o) == nullptr;
         },
         false, true},
        {"upgradeHint",
         [](Map::cObject *o) { return dynamic_cast<Icon::cUpgradeInfo *>(o) != nullptr; }, false,
         true},
        {"upgradeLevel",
         [](Map::cObject *o) { return dynamic_cast<Icon::cUpgradeLevel *>(o) != nullptr; }, true,
         false},
        {"bar",
         [](Map::cObject *o) {
             // Same pattern as for "hint": an operation bar is also a cBar and has to be ruled
             // out.
             return dynamic_cast<Icon::cBar *>(o) != nullptr &&
                    dynamic_cast<Icon::cOperationBar *>(o) == nullptr;
         },
         false, false},
        {"operation",
         [](Map::cObject *o) { return dynamic_cast<Icon::cOperationBar *>(o) != nullptr; }, false,
         false},
        {"focusMarker",
         [](Map::cObject *o) { return dynamic_cast<Icon::cFocusMarker *>(o) != nullptr; }, false,
         false},
        {"objectHintMarker",
         [](Map::cObject *o) { return dynamic_cast<Icon::cObjectHintMarker *>(o) != nullptr; },
         false, false},
        {"broken",
         [](Map::cObject *o) {
             // "broken" has no class of its own, so the factory falls back to the plain cIcon. The
             // negative casts prove that no derived icon was made instead.
             return dynamic_cast<Map::cIcon *>(o) != nullptr &&
                    dynamic_cast<Icon::cBar *>(o) == nullptr &&
                    dynamic_cast<Icon::cObjectInfo *>(o) == nullptr &&
                    dynamic_cast<Icon::cUpgradeLevel *>(o) == nullptr;
         },
         true, false},
    };
    for (const sRow &row : rows) {
        SCOPED_TRACE(row.subType);
        EXPECT_TRUE(Map::cObjectFactory::IsClassBuilt("icon", row.subType));
        Map::cObject *o = factory->Create("icon", row.subType);
        EXPECT_TRUE(row.isClass(o));
        EXPECT_EQ((o->flags & Map::kObjClickable) != 0, row.clickable);
        if (row.getsWindow) {
            EXPECT_EQ(static_cast<Icon::cObjectInfo *>(o)->window, window);
        }
        // Everything but the arrow starts hidden; no icon is pickable.
        EXPECT_EQ(o->IsHidden(), std::string(row.subType) != "objectHintMarker");
        // The pickable flag is checked only on objects that derive from cIcon; a row whose class
        // does not derive from it skips the check.
        if (dynamic_cast<Map::cIcon *>(o) != nullptr) {
            EXPECT_EQ(o->flags & Map::kObjPickable, 0u);
        }
        // The object never entered the registry, so the test gives it back to the factory itself.
        factory->DestroyObject(o);
    }
}

// The factory owns its hint window: made with the factory once the overlays
// are installed, handed to its information icons, freed when replaced and
// with the factory (the sanitizer tree sees a window freed twice or never).
TEST_F(OverlayTest, TheFactoryMakesAndFreesItsOwnHintWindow) {
    // A second factory beside the fixture's, so that the test can delete it and exercise the
    // release of the window.
    auto *own = new Map::cObjectFactory();
    Icon::cHintInfo *made = own->GetHintInfo();
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->name, "Hint");
    for (const char *sub : {"hint", "upgradeHint"}) {
        auto *info = static_cast<Icon::cObjectInfo *>(own->Create("icon", sub));
        EXPECT_EQ(info->window, made) << sub;
        own->DestroyObject(info);
    }
    auto *handed = new Icon::cHintInfo();
    // The replaced window is freed here, so "made" must not be used after this call.
    own->SetHintInfo(handed);
    EXPECT_EQ(own->GetHintInfo(), handed);
    // Frees "handed" along with the factory; a delete of the window in the test would be a second
    // one.
    delete own;
    // Without the overlays a factory has no window.
    UninstallOverlays();
    // The window is made with the factory, so the overlays have to be uninstalled before this
    // constructor runs. They are installed again afterwards because the fixture's TearDown
    // uninstalls them.
    Map::cObjectFactory bare;
    EXPECT_EQ(bare.GetHintInfo(), nullptr);
    InstallOverlays();
}

// With an arena set, three sub-types are taken from it and lack kObjHeap, while the others still
// come from the heap and carry the flag. DestroyObject has to cope with both kinds.
TEST_F(OverlayTest, PooledIconsComeFromTheLevelArena) {
    cArenaAllocator arena;
    factory->SetAllocator(&arena);
    for (const char *sub : {"upgradeLevel", "upgradeHint", "objectHintMarker"}) {
        Map::cObject *o = factory->Create("icon", sub);
        EXPECT_EQ(o->flags & Map::kObjHeap, 0u) << sub;
        factory->DestroyObject(o);
    }
    // "other" is an unknown sub-type and stands for the plain icon the factory falls back to.
    for (const char *sub : {"hint", "bar", "operation", "focusMarker", "other"}) {
        Map::cObject *o = factory->Create("icon", sub);
        EXPECT_NE(o->flags & Map::kObjHeap, 0u) << sub;
        factory->DestroyObject(o);
    }
    // The arena is a local of this test and the fixture's factory outlives it, so the pointer is
    // cleared before the arena goes.
    factory->SetAllocator(nullptr);
}

// Needs no fixture: the clamp works on the point and the two half sizes alone.
TEST(IconClamp, KeepsIconsOnTheScreenAndClearOfTheCorners) {
    struct sCase {
        sPoint at;
        int hw, hh;
        sPoint expected;
    };
    // With hw 20 and hh 10 the limits are x from 20 + 15 = 35 to 1009 - 20 = 989, and y from 10 +
    // 45 = 55. Near the top the side panels narrow the x range further: {25, 30} ends at x 100
    // instead of 35, while the same x at y 300 stops at 35.
    const sCase cases[] = {
        {{500, 300}, 20, 10, {500, 300}},  // nothing to do
        {{25, 300}, 20, 10, {35, 300}},    // left edge: hw + 15
        {{1000, 300}, 20, 10, {989, 300}}, // right edge: 1009 - hw
        {{500, 45}, 20, 10, {500, 55}},    // top: hh + 45
        // The corner: the top rule tests the unclamped x (x - hw = 5).
        {{25, 30}, 20, 10, {100, 55}},
        {{90, 30}, 20, 10, {100, 55}},  // inside the left panel, not the edge
        {{970, 30}, 20, 10, {944, 55}}, // the right panel
    };
    for (const sCase &c : cases) {
        const sPoint p = Map::ClampIconPoint(c.at, c.hw, c.hh);
        EXPECT_EQ(p.x, c.expected.x) << c.at.x << "," << c.at.y;
        EXPECT_EQ(p.y, c.expected.y) << c.at.x << "," << c.at.y;
    }
}

// A click returns false whether or not it was sent on, so the recorded events are the only proof
// of what it did.
TEST_F(OverlayTest, PlainIconClickSendsItsSubTypeToTheOwner) {
    Map::cObject *owner = Add("simple", "", 100, 100);
    Map::cObject *icon = Add("icon", "broken", 100, 60);
    // The event takes its second object id from parentId, which is set by hand here because the
    // icon was not made as a child.
    icon->parentId = owner->id;
    recorder.Listen(hub, {25});
    // Hidden: ignored.
    EXPECT_FALSE(icon->OnClick(true));
    EXPECT_TRUE(recorder.events.empty());
    icon->SetHidden(false);
    EXPECT_FALSE(icon->OnClick(true));
    // Exactly one event also shows that the click on the hidden icon was not queued and sent
    // later.
    ASSERT_EQ(recorder.events.size(), 1u);
    const sEventData &e = recorder.events[0];
    EXPECT_EQ(e.objectId, icon->id);
    EXPECT_EQ(e.objectId2, owner->id);
    EXPECT_EQ(e.objectId3, -1);
    // Both hash fields carry the sub-type's hash. The event stores them signed, hence the casts
    // before comparing with HashString.
    EXPECT_EQ(uint32_t(e.subTypeHash), HashString("broken"));
    EXPECT_EQ(uint32_t(e.typeHash), HashString("broken"));
    EXPECT_EQ(e.resourceKind, kResourceKindNone);
    // value1 mirrors the argument of OnClick: 1 for true here and 0 for false below.
    EXPECT_EQ(e.value1, 1);
    icon->OnClick(false);
    EXPECT_EQ(recorder.events.back().value1, 0);
}

// Event 42 starts the bar, Tick moves it on, and the end of the period hides it again. The bar
// reacts only when the event's second object id is its parentId.
TEST_F(OverlayTest, OperationBarFillsWithTheWorkOfItsOwner) {
    Map::cObject *owner = Add("simple", "", 100, 100);
    Map::cObject *other = Add("simple", "", 300, 100);
    auto *bar = static_cast<Icon::cOperationBar *>(factory->Create("icon", "operation"));
    // Makes the bar an observer of event 42; without it the posted events would not reach it.
    factory->RegisterEvents(bar);
    bar->parentId = owner->id;
    registry->AddObject(bar);
    auto workStarted = [&](int objectId, int ms) {
        sEventData e(42);
        // The bar matches on objectId2, so this id is arbitrary and must have no effect.
        e.objectId = 77;
        e.objectId2 = objectId;
        e.value0 = ms;
        PostEvent(e);
    };
    // Work of another object must neither start nor show the bar.
    workStarted(other->id, 1000);
    EXPECT_TRUE(bar->barTimer.IsStopped());
    EXPECT_TRUE(bar->IsHidden());

    workStarted(owner->id, 1000);
    EXPECT_FALSE(bar->IsHidden());
    // 400 of 1000 ms gives a fraction of 0.4.
    bar->Tick(400);
    EXPECT_FLOAT_EQ(bar->barTimer.GetFraction(), 0.4f);
    // A second start for the same object begins again.
    workStarted(owner->id, 500);
    // The restart drops the 400 ms already counted and takes the new period, so the next 250 ms
    // make 250 / 500 = 0.5.
    EXPECT_EQ(bar->barTimer.value, 0);
    EXPECT_EQ(bar->barTimer.period, 500);
    bar->Tick(250);
    EXPECT_FLOAT_EQ(bar->barTimer.GetFraction(), 0.5f);
    EXPECT_FALSE(bar->IsHidden());
    // The second 250 ms reach the period of 500 exactly, and that same tick already stops the
    // timer and hides the bar.
    bar->Tick(250);
    EXPECT_TRUE(bar->IsHidden());
    EXPECT_TRUE(bar->barTimer.IsStopped());
}

// RegisterEvents subscribes each class to its own event: 20 for upgrade level icons, 42 for
// operation bars and 120 for hints. Find gives an index into the observer list, negative when the
// object is not in it.
TEST_F(OverlayTest, UpgradeLevelIconsFollowUpgradeEvents) {
    Map::cObject *icon = factory->Create("icon", "upgradeLevel");
    factory->RegisterEvents(icon);
    EXPECT_GE(hub.GetObserverList(20).Find(icon), 0);
    Map::cObject *bar = factory->Create("icon", "operation");
    factory->RegisterEvents(bar);
    EXPECT_GE(hub.GetObserverList(42).Find(bar), 0);
    Map::cObject *info = factory->Create("icon", "hint");
    factory->RegisterEvents(info);
    EXPECT_GE(hub.GetObserverList(120).Find(info), 0);
    Map::cObject *upgradeHint = factory->Create("icon", "upgradeHint");
    factory->RegisterEvents(upgradeHint);
    // An upgrade hint is a cObjectInfo too, but it must not inherit the subscription to event 120.
    EXPECT_LT(hub.GetObserverList(120).Find(upgradeHint), 0);
    for (Map::cObject *o : {icon, bar, info, upgradeHint}) {
        factory->DestroyObject(o);
    }
}

TEST_F(OverlayTest, ChildScriptTemplatesKeepTheirClassesAndOffsets) {
    // "mill" is a group: isList marks it, and its numbered keys name the template sections. Key 1
    // becomes list[0], key 2 list[1] and so on, which the indices below rely on.
    overlaytest::WriteIni("kids.ini", "[mill]\nisList=1\n1=H\n2=F\n3=B\n4=P\n"
                                      "[H]\ntype=icon\nsubType=hint\ny=-70\nboundXS=90\n"
                                      "[F]\ntype=icon\nsubType=focusMarker\nscale=0\nisSmall=1\n"
                                      "[B]\ntype=icon\nsubType=operation\nx=5\ny=-40\n"
                                      "[P]\ntype=icon\nsubType=broken\nx=-10\n");
    auto *window = new Icon::cHintInfo();
    factory->SetHintInfo(window);
    factory->LoadChildScripts("kids.ini");
    Map::cObject *owner = Add("simple", "mill", 200, 300);
    gArray<Map::cObject *> list;
    // Clones the group's templates into the list and sets their parent, but leaves adding them to
    // the registry to the caller.
    factory->CreateChildren("mill", "kids.ini", list, owner);
    ASSERT_EQ(list.Count(), 4);
    for (Map::cObject *o : list) {
        EXPECT_EQ(o->parentId, owner->id);
        registry->AddObject(o);
    }
    auto *hint = dynamic_cast<Icon::cObjectInfo *>(list[0]);
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->window, window);
    // Offsets are relative to the owner at 200, 300: 300 - 70 = 230 here, 200 + 5 = 205 for the
    // bar and 200 - 10 = 190 for the plain icon.
    EXPECT_EQ(hint->GetPositionInt().y, 230);
    EXPECT_EQ(hint->boundXS, 90);
    auto *focus = dynamic_cast<Icon::cFocusMarker *>(list[1]);
    ASSERT_NE(focus, nullptr);
    EXPECT_TRUE(focus->isSmall);
    // A scale of 0 in the ini file is read as 1, so the marker does not vanish.
    EXPECT_FLOAT_EQ(focus->scale, 1.0f);
    // Kind 4 is what a marker has when its section does not set isGreen.
    EXPECT_EQ(focus->kind, 4);
    auto *bar = dynamic_cast<Icon::cOperationBar *>(list[2]);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetPositionInt().x, 205);
    // The clone of a bar listens for its owner's work.
    EXPECT_GE(hub.GetObserverList(42).Find(bar), 0);
    // A plain icon's clone is a plain map object (its base clone).
    EXPECT_EQ(dynamic_cast<Map::cIcon *>(list[3]), nullptr);
    EXPECT_EQ(list[3]->GetPositionInt().x, 190);
    // The owner finds its children by sub-type.
    EXPECT_EQ(owner->FindChild("hint"), hint);
    EXPECT_EQ(owner->FindChild("focusMarker"), focus);
}

// Show starts a 100 ms wait in which nothing is drawn, then a fade of 300 ms from 0 to 255. Hiding
// runs the same fade backwards, and IsHidden turns true only at its end.
TEST_F(OverlayTest, InformationIconWaitsFadesAndHides) {
    auto *icon = static_cast<Icon::cObjectInfo *>(factory->Create("icon", "hint"));
    registry->AddObject(icon);
    icon->Show();
    EXPECT_FALSE(icon->IsHidden());
    EXPECT_FALSE(icon->IsDrawn()); // the 100 ms wait
    icon->Tick(75);
    EXPECT_FALSE(icon->IsDrawn());
    icon->Tick(25); // the wait ends: the fade starts over from 0
    EXPECT_TRUE(icon->IsDrawn());
    EXPECT_FLOAT_EQ(icon->GetAlpha(), 0.0f);
    icon->Tick(150);
    // Half of the 300 ms fade: 255 * 150 / 300 = 127.5.
    EXPECT_NEAR(icon->GetAlpha(), 127.5f, 0.5f);
    icon->Tick(150);
    EXPECT_FLOAT_EQ(icon->GetAlpha(), 255.0f);

    // Hidden at once: fades out from 255 and is hidden below 10.
    icon->SetHidden(true);
    EXPECT_TRUE(icon->IsHiding());
    EXPECT_FLOAT_EQ(icon->GetAlpha(), 255.0f);
    icon->Tick(150);
    EXPECT_NEAR(icon->GetAlpha(), 127.5f, 0.5f);
    // While it fades out the icon counts as hiding but not yet as hidden.
    EXPECT_FALSE(icon->IsHidden());
    icon->Tick(150);
    EXPECT_TRUE(icon->IsHidden());
    EXPECT_FALSE(icon->IsHiding());
    // A second hide of a hidden icon changes nothing.
    icon->Hide(false);
    EXPECT_FALSE(icon->IsHiding());
}

// The level view hands every mouse move on to the information icons: an
// icon fades out while the mouse is over its window and in again once the
// mouse has left it.
TEST_F(OverlayTest, TheViewsMouseMovesFadeTheHintUnderTheMouse) {
    // The owner is built directly, not by the factory, so the id and type the icon looks at are
    // filled in by hand.
    auto *owner = new Map::cSubjectObject();
    owner->id = 900;
    owner->typeHash = static_cast<int32_t>(HashString("building"));
    owner->autoHideClickInfo = true; // no gain shown while its click info is off
    registry->AddObject(owner);
    auto *icon = static_cast<Icon::cObjectInfo *>(factory->Create("icon", "hint"));
    icon->parentId = owner->id;
    // With the screen point at x 500 and a width of 90, the window ends at x 590. That makes 520 a
    // point inside and 590 the first one outside.
    icon->boundXS = 90;
    icon->boundYS = 30;
    icon->screenPoint = sPoint{500, 330};
    registry->AddObject(icon);
    icon->Show();
    // One tick for the wait and one for the fade, because the tick that ends the wait adds nothing
    // to the fade. The ASSERT stops the test if the hint is not fully in, since the rest depends
    // on it.
    icon->Tick(100);
    icon->Tick(300);
    ASSERT_FLOAT_EQ(icon->GetAlpha(), 255.0f);

    Game::cGameView view;
    // Both coordinates travel packed in one argument; the view unpacks them into the overlay mouse
    // point.
    view.OnMouseMove(0, uiPackPoint(520, 340));
    EXPECT_EQ(GetOverlayMousePoint().x, 520);
    EXPECT_EQ(GetOverlayMousePoint().y, 340);
    icon->Tick(25);
    EXPECT_TRUE(icon->IsHiding());
    EXPECT_TRUE(icon->overWindow);
    // The window's edge is outside (open intervals); the pointer is back on
    // the owner alone, so the hint comes back.
    owner->flags |= Map::kObjHovered;
    view.OnMouseMove(0, uiPackPoint(590, 340));
    icon->Tick(25);
    EXPECT_FALSE(icon->overWindow);
    EXPECT_FALSE(icon->IsHiding());
    // The hint comes back through a new 100 ms wait and does not resume the fade that was cut off.
    EXPECT_TRUE(icon->IsWaiting());
}

// A pointer that leaves the owner across the hint's window, or only passes
// over the place of a hidden hint, does not bring the hint back.
TEST_F(OverlayTest, TheHintStaysHiddenOnceThePointerHasLeftItsOwner) {
    auto *owner = new Map::cSubjectObject();
    owner->id = 901;
    owner->typeHash = static_cast<int32_t>(HashString("building"));
    owner->autoHideClickInfo = true;
    registry->AddObject(owner);
    auto *icon = static_cast<Icon::cObjectInfo *>(factory->Create("icon", "hint"));
    icon->parentId = owner->id;
    icon->boundXS = 90;
    icon->boundYS = 30;
    icon->screenPoint = sPoint{500, 330};
    registry->AddObject(icon);
    Game::cGameView view;
    // The first pass shows the hint fully before the pointer crosses it. The second reuses the
    // icon that the first pass left hidden, so the order of the two values matters.
    for (bool shownFirst : {true, false}) {
        SCOPED_TRACE(shownFirst);
        if (shownFirst) {
            // Stands for the pointer entering the owner: the hover flag is set and the hint is
            // shown.
            owner->flags |= Map::kObjHovered;
            icon->SetHidden(false);
            icon->Tick(100);
            icon->Tick(300);
            ASSERT_FLOAT_EQ(icon->GetAlpha(), 255.0f);
        }
        // Onto the window: it fades out; off the owner while over it.
        view.OnMouseMove(0, uiPackPoint(520, 340));
        icon->Tick(25);
        // Stands for the pointer leaving the owner while it is still over the hint's window.
        owner->flags &= ~Map::kObjHovered;
        icon->SetHidden(true);
        // Off the window, elsewhere on the map.
        view.OnMouseMove(0, uiPackPoint(800, 600));
        // 500 ms is more than the 100 ms wait and the 300 ms fade together, so a hint that wrongly
        // came back would be fully visible by now.
        for (int t = 0; t < 500; t += 25) {
            icon->Tick(25);
        }
        EXPECT_FALSE(icon->overWindow);
        EXPECT_TRUE(icon->IsHidden());
        EXPECT_FALSE(icon->IsWaiting());
        EXPECT_FALSE(icon->IsDrawn() && !icon->IsHidden());
    }
}

// The pointer leaving the owner before the hint is fully in never makes it
// brighter than it was: hidden in the wait it is gone at once, hidden while
// fading in it fades out from the alpha reached.
TEST_F(OverlayTest, InformationIconHiddenBeforeItIsFullyInNeverFlashes) {
    // The alpha reached is 255 * (shownFor - 100) / 300, so 385 ms give 255 * 285 / 300 = 242.25.
    // The fade out keeps the same speed and loses 255 * 75 / 300 = 63.75 in 75 ms, which leaves
    // 178.5.
    const struct {
        int shownFor;      // ms between Show and the hide
        float alphaAtHide; // drawn alpha right after the hide (-1: not drawn)
        float alphaLater;  // 75 ms later (-1: hidden)
    } cases[] = {
        {50, -1.0f, -1.0f},
        {100 + 150, 127.5f, 63.75f},
        {100 + 285, 242.25f, 178.5f},
        {100 + 300, 255.0f, 191.25f},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.shownFor);
        auto *icon = static_cast<Icon::cObjectInfo *>(factory->Create("icon", "hint"));
        registry->AddObject(icon);
        icon->Show();
        // Steps of 5 ms divide each shownFor evenly and end the wait exactly at 100 ms, so no time
        // is lost at the change from wait to fade.
        for (int t = 0; t < c.shownFor; t += 5) {
            icon->Tick(5);
        }
        icon->SetHidden(true);
        if (c.alphaAtHide < 0.0f) {
            EXPECT_TRUE(icon->IsHidden());
            EXPECT_FALSE(icon->IsHiding());
        } else {
            EXPECT_TRUE(icon->IsDrawn());
            EXPECT_NEAR(icon->GetAlpha(), c.alphaAtHide, 0.6f);
        }
        // The ceiling for every later alpha. It starts at 0 for an icon that is already hidden, so
        // one that showed up again would fail as well.
        float highest = icon->IsHidden() ? 0.0f : icon->GetAlpha();
        icon->Tick(75);
        if (c.alphaLater < 0.0f) {
            EXPECT_TRUE(icon->IsHidden());
        } else {
            EXPECT_NEAR(icon->GetAlpha(), c.alphaLater, 0.6f);
        }
        // 400 ms outlast the longest fade out of 300 ms, so the icon has to be hidden after the
        // loop.
        for (int t = 0; t < 400; t += 25) {
            if (!icon->IsHidden() && icon->IsDrawn()) {
                EXPECT_LE(icon->GetAlpha(), highest + 0.01f);
                // Lowering the ceiling to the alpha just seen makes the loop demand a fade that
                // never rises, not merely one that stays below its start.
                highest = icon->GetAlpha();
            }
            icon->Tick(25);
        }
        EXPECT_TRUE(icon->IsHidden());
        EXPECT_FALSE(icon->IsHiding());
    }
}

// Hide(true) puts a hold of 1000 ms before the usual 300 ms fade out.
TEST_F(OverlayTest, DelayedHideHoldsFullAlphaForASecond) {
    auto *icon = static_cast<Icon::cObjectInfo *>(factory->Create("icon", "hint"));
    registry->AddObject(icon);
    icon->Show();
    icon->Tick(100);
    icon->Tick(300);
    icon->Hide(true);
    // 975 ms is just short of the hold's end. The next 25 ms complete it, and only the tick after
    // that runs the fade.
    icon->Tick(975);
    EXPECT_FLOAT_EQ(icon->GetAlpha(), 255.0f);
    icon->Tick(25);
    icon->Tick(300);
    EXPECT_TRUE(icon->IsHidden());
}

// Reads a marker from an ini section, writes it as a binary record and reads that into a fresh
// marker, which must end up with the same fields.
TEST_F(OverlayTest, FocusMarkerRecordRoundTrips) {
    overlaytest::WriteIni("map.ini", "[M]\nx=10\ny=20\nisSmall=1\nscale=0\nisGreen=1\n"
                                     "isSaveble=1\n"
                                     "[N]\nscale=1.5\n");
    struct sCase {
        const char *section;
        bool small;
        float scale;
        int kind;
        bool saveble;
    };
    // M shows that scale 0 becomes 1 and that isGreen gives kind 0. N leaves out everything but
    // the scale and so checks the defaults: not small, kind 4, not pickable.
    const sCase cases[] = {{"M", true, 1.0f, 0, true}, {"N", false, 1.5f, 4, false}};
    for (const sCase &c : cases) {
        SCOPED_TRACE(c.section);
        auto *a = static_cast<Icon::cFocusMarker *>(factory->Create("icon", "focusMarker"));
        ASSERT_TRUE(a->ReadIni("map.ini", c.section));
        EXPECT_EQ(a->isSmall, c.small);
        EXPECT_FLOAT_EQ(a->scale, c.scale);
        EXPECT_EQ(a->kind, c.kind);
        // isSaveble is kept in the pickable flag, and the record has to carry that flag along.
        EXPECT_EQ((a->flags & Map::kObjPickable) != 0, c.saveble);
        cBinaryStream out;
        ASSERT_TRUE(out.OpenWrite("rec.bin"));
        a->WriteBin(out);
        // Closed before the second stream opens the same file for reading.
        out.Close();
        auto *b = static_cast<Icon::cFocusMarker *>(factory->Create("icon", "focusMarker"));
        cBinaryStream in;
        ASSERT_TRUE(in.OpenRead("rec.bin"));
        ASSERT_TRUE(b->ReadBin(in));
        // ReadBin must consume exactly what WriteBin wrote; otherwise whatever follows in a longer
        // stream would be read from the wrong place.
        EXPECT_TRUE(in.IsAtEnd());
        EXPECT_EQ(b->isSmall, c.small);
        EXPECT_FLOAT_EQ(b->scale, c.scale);
        EXPECT_EQ(b->kind, c.kind);
        EXPECT_EQ((b->flags & Map::kObjPickable) != 0, c.saveble);
        factory->DestroyObject(a);
        factory->DestroyObject(b);
    }
}

TEST_F(OverlayTest, FocusMarkerTakesItsOwnersOperationStateWhileShown) {
    class cOwner : public Map::cObject {
    public:
        // A fixed state that differs from the marker's initial kind of 4, so that taking it over
        // is visible.
        int GetOperationState() override { return 1; }
    };
    auto *owner = new cOwner();
    owner->id = 500;
    owner->layer = 7;
    registry->AddObject(owner);
    auto *marker = static_cast<Icon::cFocusMarker *>(factory->Create("icon", "focusMarker"));
    marker->parentId = owner->id;
    marker->layer = 1;
    registry->AddObject(marker);
    // Uses the owner's layer: the marker's own 1 becomes 8, just above the owner's 7.
    marker->OnLoaded();
    EXPECT_EQ(marker->layer, 8); // sorts with its owner
    marker->Tick(25);
    EXPECT_EQ(marker->kind, 4); // hidden: not followed
    // The same tick as before, now with the marker shown, must copy the owner's state into kind.
    marker->SetHidden(false);
    marker->Tick(25);
    EXPECT_EQ(marker->kind, 1);
    EXPECT_FALSE(marker->OnClick(true));
}

// The owner is a "simple" object and not a building, so there is nothing to upgrade: the icon
// shows itself on load but has no markers, refuses the click and posts no event 25.
TEST_F(OverlayTest, UpgradeLevelIconWithoutABuildingOwnerIsInert) {
    Map::cObject *owner = Add("simple", "", 100, 100);
    auto *icon = static_cast<Icon::cUpgradeLevel *>(factory->Create("icon", "upgradeLevel"));
    icon->parentId = owner->id;
    registry->AddObject(icon);
    recorder.Listen(hub, {25});
    icon->OnLoaded();
    EXPECT_FALSE(icon->IsHidden());
    EXPECT_EQ(icon->markers, 0);
    EXPECT_FALSE(icon->CanUpgrade(false));
    EXPECT_FALSE(icon->OnClick(true));
    EXPECT_FALSE(icon->pressed);
    EXPECT_TRUE(recorder.events.empty());
    // The pause between pulses is checked only as a range, from 10000 to 30000 with both ends
    // allowed.
    EXPECT_GE(icon->pulsePause.period, 10000);
    EXPECT_LE(icon->pulsePause.period, 30000);
}

} // namespace

namespace {

TEST_F(OverlayTest, ShippedChildScriptsBuildTheirIconClasses) {
    std::filesystem::create_directories("data");
    const char *files[] = {"data/buildings/icons.ini", "data/bonus/icons.ini",
                           "data/artefacts/icons.ini", "data/obstacles/icons.ini",
                           "data/person/icons.ini"};
    // Puts the shipped files into the working directory under the same relative paths that
    // LoadChildScripts is given below.
    ASSERT_TRUE(overlaytest::CopyContentFiles({files[0], files[1], files[2], files[3], files[4]}));
    // Drops ini files already held in memory, so that the fresh copies are read.
    iniUnloadAll();
    for (const char *file : files) {
        factory->LoadChildScripts(file);
    }
    Map::cChildScriptLibrary *library = factory->GetLibrary();
    EXPECT_GT(library->GetGroupCount(), 20);
    // The library finds a template by the group's hash together with the hash of the file name.
    // The string must therefore match the one passed to LoadChildScripts exactly.
    const uint32_t buildings = HashString("data/buildings/icons.ini");
    const uint32_t barn = HashString("barn");
    // The indices below rely on this count and on the order in the group, hence the ASSERT. A
    // change to the shipped group means changing both.
    ASSERT_EQ(library->ChildScriptCount(barn, buildings), 5);
    EXPECT_NE(
        dynamic_cast<const Icon::cObjectInfo *>(library->ChildScriptTemplate(barn, buildings, 0)),
        nullptr);
    EXPECT_NE(
        dynamic_cast<const Icon::cFocusMarker *>(library->ChildScriptTemplate(barn, buildings, 1)),
        nullptr);
    const auto *upgrade =
        dynamic_cast<const Icon::cUpgradeLevel *>(library->ChildScriptTemplate(barn, buildings, 2));
    ASSERT_NE(upgrade, nullptr);
    EXPECT_TRUE(upgrade->isForBarn);
    EXPECT_NE(
        dynamic_cast<const Icon::cUpgradeInfo *>(library->ChildScriptTemplate(barn, buildings, 3)),
        nullptr);
    const uint32_t mill = HashString("sawMill");
    ASSERT_EQ(library->ChildScriptCount(mill, buildings), 7);
    EXPECT_NE(
        dynamic_cast<const Icon::cOperationBar *>(library->ChildScriptTemplate(mill, buildings, 4)),
        nullptr);
    // Catches a sub-type without a class in any of the five files, not only in the two groups
    // looked at above.
    EXPECT_EQ(leveltest::ErrorLogText().find("not built"), std::string::npos);
}

// The section names of an ini file of the content, in order.
std::vector<std::string> ContentSections(const char *file) {
    std::string text;
    EXPECT_TRUE(qvtest::ReadFile(qvtest::SourcePath(std::string("content/") + file), &text));
    std::vector<std::string> names;
    size_t at = 0;
    while ((at = text.find("\n[", at)) != std::string::npos) {
        const size_t end = text.find(']', at);
        names.push_back(text.substr(at + 2, end - at - 2));
        at = end;
    }
    return names;
}

// Every shipped template of a class that draws pictures names, in the slots
// its class draws, animations of the shipped table: the focus markers their
// kinds 0, 1 and 3, the bars their back and fill, the upgrade buttons their
// eight slots (the barn's also its two worker markers). The arrow and the
// hint window's bar name theirs in the code.
TEST_F(OverlayTest, ShippedTemplatesNameAnimationsOfTheTable) {
    Core::cAnimationManager &anims = Core::cAnimationManager::Instance();
    std::vector<std::string> animationNames = ContentSections("animations.ini");
    for (const auto &fragment :
         std::filesystem::directory_iterator(qvtest::SourcePath("content/anim"))) {
        for (const std::string &name :
             ContentSections(("anim/" + fragment.path().filename().string()).c_str())) {
            animationNames.push_back(name);
        }
    }
    for (const std::string &name : animationNames) {
        // Names already in the table, such as the arrow the fixture adds, are not added a second
        // time.
        if (anims.FindDefByName(name.c_str()) == nullptr) {
            anims.AddDef(name.c_str(), "always");
        }
    }
    // The table has to be filled and sorted before the child scripts load, because the check below
    // expects their animation names to be found in it.
    anims.Sort();
    for (const char *name :
         {"ObjectHint_Arrow", "OperationBar", "OperationBar_Full", "OperationBarGreen_Full"}) {
        EXPECT_NE(anims.FindDefByName(name), nullptr) << name;
    }
    const char *files[] = {"data/buildings/icons.ini", "data/bonus/icons.ini",
                           "data/artefacts/icons.ini", "data/obstacles/icons.ini",
                           "data/person/icons.ini"};
    ASSERT_TRUE(overlaytest::CopyContentFiles({files[0], files[1], files[2], files[3], files[4]}));
    iniUnloadAll();
    int checked = 0;
    for (const char *file : files) {
        factory->LoadChildScripts(file);
        for (const std::string &group : ContentSections(file)) {
            // Sections without isList are the templates themselves; only the groups that list them
            // can be looked up in the library.
            if (iniGetInt(file, group.c_str(), "isList", 0) == 0) {
                continue;
            }
            const uint32_t key = HashString(group.c_str());
            const uint32_t script = HashString(file);
            const int count = factory->GetLibrary()->ChildScriptCount(key, script);
            for (int i = 0; i < count; ++i) {
                const Map::cObject *t = factory->GetLibrary()->ChildScriptTemplate(key, script, i);
                // Stays empty for classes whose templates name no pictures; these are neither
                // checked nor counted.
                std::vector<int> slots;
                if (dynamic_cast<const Icon::cFocusMarker *>(t) != nullptr) {
                    // Slot 2 is left out because a focus marker draws only kinds 0, 1 and 3.
                    slots = {0, 1, 3};
                } else if (dynamic_cast<const Icon::cBar *>(t) != nullptr) {
                    // Operation bars land here too, since they derive from cBar.
                    slots = {0, 1};
                } else if (const auto *u = dynamic_cast<const Icon::cUpgradeLevel *>(t)) {
                    slots = {0, 1, 2, 3, 4, 5, 6, 7};
                    if (u->isForBarn) {
                        slots.push_back(8);
                        slots.push_back(9);
                    }
                }
                for (int slot : slots) {
                    // An idHash of 0 means that the slot has no animation.
                    EXPECT_NE(t->GetAnimPlayer(slot).idHash, 0u)
                        << file << " [" << group << "] template " << i << " slot " << slot;
                }
                checked += slots.empty() ? 0 : 1;
            }
        }
    }
    // Without this floor the test would pass when no group or template was found, as the loops
    // would then check nothing.
    EXPECT_GT(checked, 40);
}

} // namespace

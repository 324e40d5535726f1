// The map object base: events of removal, fog and reachability, the hover
// protocol, the highlight pulse, copies and where animations are drawn.

#include <gtest/gtest.h>

#include <algorithm>

#include "game/core/animation_manager.h"
#include "game/core/name_hash.h"
#include "tests/game/level/level_fixtures.h"

namespace {

using leveltest::LevelTest;

class ObjectTest : public LevelTest {};

TEST_F(ObjectTest, KillOpensTheFogAreaOnce) {
    recorder.Listen(hub, {15, 26, 41});
    Map::cObject *o = Add("simple", "x", 100.7f, 50.2f);
    o->SetName("Rock");
    o->flags |= Map::kObjFogArea;
    o->fogAreaDeltaX = 5;
    o->fogAreaDeltaY = -5;
    o->fogAreaRadius = 30;
    o->fogAreaRadius2 = 20;
    o->Kill();
    ASSERT_EQ(recorder.Ids(), (std::vector<int>{26, 15}));
    const sEventData &fog = recorder.events[0];
    EXPECT_EQ(fog.objectId, o->id);
    EXPECT_EQ(fog.objectId2, -1);
    EXPECT_EQ(fog.x, 105);
    EXPECT_EQ(fog.y, 45);
    EXPECT_EQ(fog.resourceKind, 25);
    EXPECT_EQ(fog.value0, 30);
    EXPECT_EQ(fog.value1, 20);
    EXPECT_EQ(fog.value2, 0);
    EXPECT_EQ(fog.value4, 1);
    EXPECT_EQ(recorder.events[1].tag, int32_t(HashString("Rock")));
    EXPECT_TRUE(o->IsDead());
    recorder.events.clear();
    o->Kill(); // the area is open: only the removal again
    EXPECT_EQ(recorder.Ids(), (std::vector<int>{15}));
    o->OnReachable();
    EXPECT_TRUE(o->IsReachable());
    EXPECT_EQ(recorder.events.back().id, 41);

    // Without a hub nothing is posted and the fog area stays closed.
    g_eventDispatcher = nullptr;
    Map::cObject lone;
    lone.flags |= Map::kObjFogArea;
    lone.Kill();
    EXPECT_TRUE(lone.IsDead());
    EXPECT_TRUE(lone.flags & Map::kObjFogArea);
}

TEST_F(ObjectTest, ChildrenAreOnlyThoseOfAnObjectWithAnId) {
    Map::cObject *top = Add("simple", "x", 10.0f, 10.0f);
    Map::cObject *parent = Add("simple", "x", 20.0f, 20.0f);
    Map::cObject *child = Add("simple", "hint", 20.0f, 20.0f);
    child->parentId = parent->id;
    // An object not yet given an id (as a worker hiding itself while it is
    // built) finds and hides nothing, though top-level objects have parent -1.
    Map::cObject unnumbered;
    ASSERT_EQ(unnumbered.id, -1);
    unnumbered.HideChildren();
    EXPECT_EQ(unnumbered.FindChild("x"), nullptr);
    EXPECT_FALSE(top->IsHidden());
    EXPECT_FALSE(parent->IsHidden());
    EXPECT_EQ(parent->FindChild("hint"), child);
    parent->HideChildren();
    EXPECT_TRUE(child->IsHidden());
    EXPECT_FALSE(top->IsHidden());
}

class cPicky : public Map::cObject {
public:
    bool accept = false;
    int moves = 0;
    int leaves = 0;
    bool OnMouseEnter(sPoint) override { return accept; }
    void OnMouseMove(sPoint) override { ++moves; }
    void OnMouseLeave() override { ++leaves; }
};

TEST_F(ObjectTest, HoverProtocol) {
    cPicky o;
    o.HandleMouseMove(sPoint{0, 0});
    EXPECT_FALSE(o.IsHovered()); // refused
    o.HandleMouseLeave();
    EXPECT_EQ(o.leaves, 0);
    o.accept = true;
    o.HandleMouseMove(sPoint{0, 0});
    o.HandleMouseMove(sPoint{1, 0});
    EXPECT_TRUE(o.IsHovered());
    EXPECT_EQ(o.moves, 1);
    o.HandleMouseLeave();
    EXPECT_EQ(o.leaves, 1);
    EXPECT_FALSE(o.IsHoveredOrHighlighted());
}

TEST_F(ObjectTest, HighlightPulsesThreeTimesThenStops) {
    Map::cObject o;
    o.SetHighlight(true);
    int steps = 0;
    uint32_t brightest = 0;
    while ((o.flags & Map::kObjHighlighted) && steps < 1000) {
        o.Animate(25);
        brightest = std::max(brightest, o.outlineColor.argb & 0x00FFFFFFu);
        ++steps;
    }
    // 3 x 1000 ms; the blink timer spends one step on each of the two empty
    // pauses between pulses.
    EXPECT_EQ(steps, 122);
    EXPECT_EQ(o.outlineColor.argb, Map::kObjectOutlineColor);
    EXPECT_GT(brightest, 0x00505028u);
    EXPECT_LE(brightest, 0x00646432u);
}

TEST_F(ObjectTest, ClonesKeepTheLookAndDropTheIdentity) {
    Map::cObject *o = Add("icon", "bar", 10.5f, 20.0f, 7);
    o->SetName("Bar");
    o->parentId = 3;
    o->parentTag = 9;
    o->flags |= Map::kObjHidden | Map::kObjDead | Map::kObjHovered | Map::kObjClickable;
    o->SetAnimPlayer(2, *Core::cAnimationManager::Instance().Get("walk"));
    o->SetAnimation(2, false);
    o->flags &= ~Map::kObjHeap; // as if it came from the arena
    Map::cObject *c = o->Clone();
    o->flags |= Map::kObjHeap;
    EXPECT_TRUE(c->flags & Map::kObjHeap); // the copy itself is on the heap
    EXPECT_EQ(c->x, 10.5f);
    EXPECT_EQ(c->layer, 7);
    EXPECT_EQ(c->id, -1);
    EXPECT_EQ(c->parentId, -1);
    EXPECT_EQ(c->nameHash, 0);
    EXPECT_EQ(c->parentTag, 0);
    EXPECT_TRUE(c->name.Empty());
    EXPECT_EQ(c->typeHash, o->typeHash);
    EXPECT_EQ(c->subTypeHash, int32_t(HashString("bar")));
    EXPECT_TRUE(c->IsHidden());
    EXPECT_TRUE(c->flags & Map::kObjClickable);
    EXPECT_FALSE(c->flags & (Map::kObjDead | Map::kObjHovered));
    EXPECT_EQ(c->players[2].idHash, HashString("walk"));
    EXPECT_EQ(c->currentAnimation, 0);
    delete c;
}

TEST_F(ObjectTest, AnimationOffsetsScaleWithTheObject) {
    Map::cObject o;
    o.x = 100.5f; // nearest: 100 (ties to even)
    o.y = 50.6f;
    o.objectScale = 2.0f;
    sObjectDrawContext ctx;
    ctx.valid = 1;
    ctx.offsetX = 3;
    EXPECT_EQ(o.AnimDrawPoint(ctx, sPoint{10, 0}), (sPoint{123, 51}));
    o.objectScale = 1.5f;
    EXPECT_EQ(o.AnimDrawPoint(ctx, sPoint{-3, 3}), (sPoint{99, 55}));
}

TEST_F(ObjectTest, HitBoxesFarOutsideTheIntRangeStillTestPoints) {
    // A record whose bound box edge lies beyond the int range: the left edge
    // is far off to the left, the right edge at 234.
    Map::cObject o;
    o.boundX = -1768515712;
    o.boundXS = 1768515946;
    o.boundY = 0;
    o.boundYS = 2147483647;
    EXPECT_TRUE(o.IsPointInBound(sPoint{100, 100}, false));
    EXPECT_FALSE(o.IsPointInBound(sPoint{300, 100}, false));
    o.boundXS = -2147483647 - 1; // a negative half size holds no point
    EXPECT_FALSE(o.IsPointInBound(sPoint{100, 100}, false));
}

TEST_F(ObjectTest, EditKeysMoveSupportPoints) {
    Map::cObject o;
    o.x = 10.9f;
    o.y = 20.0f;
    EXPECT_EQ(o.OnEditKey(sPoint{15, 25}, 'p'), 2);
    EXPECT_EQ(o.GetSupportPoint(1), (sPoint{5, 5}));
    EXPECT_EQ(o.OnEditKey(sPoint{10, 20}, 'q'), 3);
    EXPECT_EQ(o.OnEditKey(sPoint{0, 0}, 'z'), 'z');
    EXPECT_EQ(o.GetSupportPointWorld(1), (sPoint{16, 25}));
}

} // namespace

/*
 * Shows the player's resource counts as a row of counters on a background built from repeated
 * slabs, with an extra strip of three counters on one level. Level events set flags in shown, and
 * UpdateVisibility turns these into hidden states; Draw then writes the store's counts, sizes the
 * background by the number of visible counters and lets the base class draw the row. Counters are
 * found by resource kind name on each use, so a missing one is simply skipped. The strip's
 * counters stay hidden except while Update or DrawPowderStrip works with them.
 */
#include "game/ui/interface/resource_panel.h"

#include <cmath>

#include "engine/data/ini_file.h"
#include "engine/gfx/draw_batch.h"
#include "engine/gfx/graph_font.h"
#include "engine/gfx/sprite_base.h"
#include "game/core/animation_instance.h"
#include "game/core/widgets/core_widgets.h"
#include "game/core/widgets/widget_factory.h"
#include "game/level/level_context.h"
#include "game/level/object_queries.h"
#include "game/objects/buildings/resource_building.h"
#include "game/ui/interface/level_interface.h"

namespace Interface {

namespace {

constexpr int kPowderKinds[3] = {21, 22, 23};
constexpr int kPowderLevel = 43;
constexpr int kHintGap = 23;
constexpr uint32_t kPulseRgb = 0x000F9202u; // red 15, green 146, blue 2

// Gives null for a null window as well as for another type, so the result of Counter can be passed
// in unchecked.
UIResourceValue *AsCounter(UIWnd *w) {
    return dynamic_cast<UIResourceValue *>(w);
}

// Finds the hint by position: it must be child 0, or the hint calls quietly do nothing.
Core::UIHint *HintOf(UIWnd *w) {
    return w == nullptr ? nullptr : dynamic_cast<Core::UIHint *>(w->GetChild(0));
}

// Bounds the kinds that can have a counter; the shown flags are bounded by kResourceSlots instead.
bool KindHasCounter(int kind) {
    return kind >= 0 && kind < kResourceKinds;
}

} // namespace

// The caller receives a new object and owns it.
UIWnd *MakeResourceValue() {
    return new UIResourceValue();
}

// ---------------------------------------------------------------- counter

UIResourceValue::UIResourceValue() {
    // With the timers stopped, a fresh counter draws at normal size and in its own colour until
    // Start or Blink is called.
    pulse.timer.Stop();
    blink.pulse.timer.Stop();
    blink.pause.Stop();
}

void UIResourceValue::Load(sFilePath iniFile, const char *sectionName) {
    UIWnd::Load(iniFile, sectionName);
    numberX = iniGetInt(iniFile, sectionName, "numberX", 0);
    numberY = iniGetInt(iniFile, sectionName, "numberY", 0);
    imageX = iniGetInt(iniFile, sectionName, "imageX", 0);
    imageY = iniGetInt(iniFile, sectionName, "imageY", 0);
    CreateChildWidget("Hint", this, iniFile, 1);
}

// Makes the number swell, with a scale between 1 and 2, and Draw colours it with kPulseRgb until
// the timer stops.
void UIResourceValue::Start() {
    pulse.Start(500, 1.0f, 2.0f, 0);
}

// Acts on the icon, not on the number: Draw multiplies the sprite's size by this value, between 1
// and 1.5.
void UIResourceValue::Blink() {
    blink.Set(300, 1.0f, 1.5f, 25, 3);
    blink.Restart();
}

int UIResourceValue::Update(int ms) {
    if (!pulse.timer.IsStopped()) {
        pulse.Update(ms);
    }
    blink.Update(ms);
    return UIWnd::Update(ms);
}

// Draws icon, number and hint itself without the base Draw, so a further child added to a counter
// would not appear.
int UIResourceValue::Draw() {
    if (IsHidden()) {
        return 0;
    }
    const uint32_t alpha = color.argb & 0xFF000000u;
    if (CBaseSprite *sprite = sprites[kUIStateIgnore]) {
        // Comes before width and height are read, as the layout below depends on them.
        sprite->EnsureLoaded();
        float w = static_cast<float>(sprite->width);
        float h = static_cast<float>(sprite->height);
        if (!blink.IsIdle()) {
            const float f = blink.GetValue();
            w = std::round(w * f);
            h = std::round(h * f);
        }
        // The centre comes from the unscaled size, so the icon grows evenly to both sides: 40 wide
        // at x 100 with factor 1.5, it spans 90 to 150.
        const float cx = static_cast<float>(x + sprite->width / 2 + imageX);
        const float cy = static_cast<float>(y + sprite->height / 2 + imageY);
        const uint32_t c = 0x00FFFFFFu | alpha;
        const uint32_t diffuse[4] = {c, c, c, c};
        const uint32_t specular[4] = {0, 0, 0, 0};
        grDrawSpriteRectEx(kAnimModeBlended, cx - w * 0.5f, cy - h * 0.5f, w, h, sprite, 0, 0,
                           sprite->width, sprite->height, diffuse, specular, 0);
    }
    if (font != nullptr && !text.Empty()) {
        const bool pulsing = !pulse.timer.IsStopped();
        const float scale = pulsing ? pulse.GetValue() : 1.0f;
        // The pulse replaces only the red, green and blue parts; the widget's own alpha is kept.
        const uint32_t c = pulsing ? (kPulseRgb | alpha) : color.argb;
        grDrawTextScaled(kAnimModeBlendedFaded, kAnimModeBlendedFaded.mask, font,
                         static_cast<float>(x + xs / 2 + numberX), y + ys / 2 + numberY, scale,
                         scale, text.c_str(), c, 0, 0, 0);
    }
    // Drawn last so that the hint lies over the icon and the number.
    if (UIWnd *hint = GetChild(0)) {
        hint->Draw();
    }
    return 0;
}

void UIResourceValue::ShowHint(const char16_t *hintText) {
    if (Core::UIHint *hint = HintOf(this)) {
        hint->Show(hintText);
    }
}

void UIResourceValue::HideHint() {
    if (Core::UIHint *hint = HintOf(this)) {
        hint->Hide();
    }
}

// ------------------------------------------------------------------ panel

UIResourceInterface::UIResourceInterface() {
    for (int k = 0; k < kResourceSlots; ++k) {
        // Kinds 20 to 23 are left out of UpdateVisibility, so they keep the hidden state given in
        // Load. The three strip kinds are among them.
        allowed[k] = (k >= 20 && k <= 23) ? 0 : 1;
    }
}

// Null for a kind out of range and for a kind whose widget was not created; callers must expect
// both.
UIWnd *UIResourceInterface::Counter(int kind) const {
    if (!KindHasCounter(kind)) {
        return nullptr;
    }
    return FindChild(GetResourceKindName(kind, &GetResourceKinds()));
}

void UIResourceInterface::Load(sFilePath iniFile, const char *) {
    for (const char *piece : {"Slab", "SlabCorner"}) {
        if (UIWnd *w = CreateChildWidget(piece, this, iniFile, 1)) {
            // These two are patterns that the drawing methods below move about and draw several
            // times, so they stay hidden in between.
            w->SetHidden(true);
        }
    }
    const sResourceKinds &kinds = GetResourceKinds();
    UIWnd *box = CreateChildWidget("ResourcesBox", this, iniFile, 1);
    for (int k = 0; k < kResourceKinds; ++k) {
        UIWnd *counter = CreateChildWidget(GetResourceKindName(k, &kinds), this, iniFile, 1);
        if (counter == nullptr) {
            continue;
        }
        counter->SetTextUtf8("0");
        counter->SetHidden(true);
        if (box != nullptr) {
            // The counter stays findable as a child of the panel, which Counter relies on.
            box->AddChild(counter);
        }
    }
    for (int i = 0; i < 3; ++i) {
        // Must follow the loop above, since Counter finds only children that already exist.
        powder[i] = Counter(kPowderKinds[i]);
        if (powder[i] != nullptr) {
            if (UIWnd *hint = powder[i]->GetChild(0)) {
                // Puts the hint below its counter: a counter 32 high gets its hint at y 55.
                hint->y = static_cast<int16_t>(powder[i]->ys + kHintGap);
            }
        }
    }
}

void UIResourceInterface::UpdateVisibility() {
    for (int k = 0; k < kResourceKinds; ++k) {
        // A kind that is not allowed is passed over, not hidden, so its present state remains.
        if (allowed[k] == 0) {
            continue;
        }
        if (UIWnd *counter = Counter(k)) {
            counter->SetHidden(shown[k] == 0);
        }
    }
    if (UIWnd *box = FindChild("ResourcesBox")) {
        // Runs after the loop so that the box starts with the new hidden states already set.
        box->Start();
    }
}

void UIResourceInterface::ResetShown() {
    for (int k = 0; k < kResourceKinds; ++k) {
        // Kinds 0 to 3 are shown from the beginning of a level; others must earn their flag
        // through a building or an event.
        shown[k] = k < 4 ? 1 : 0;
    }
}

// Only adds flags and never clears one, so a kind stays shown after its building is gone, until
// ResetShown runs. Buildings in a state other than 0 do not count.
void UIResourceInterface::ShowWorkingBuildingKinds() {
    Map::sObjectQuery query("building", nullptr);
    while (Map::cObject *object = query.NextProductionBuilding()) {
        auto *building = dynamic_cast<Map::cResourceBuilding *>(object);
        if (building != nullptr && building->GetState() == 0) {
            const int kind = building->GetResourceKind();
            if (kind >= 0 && kind < kResourceSlots) {
                shown[kind] = 1;
            }
        }
    }
}

void UIResourceInterface::HideHints() {
    for (int k = 0; k < kResourceKinds; ++k) {
        if (UIResourceValue *counter = AsCounter(Counter(k))) {
            counter->HideHint();
        }
    }
}

void UIResourceInterface::OnEvent(const sEventData *event) {
    Game::cObserver::OnEvent(event);
    const int kind = event->resourceKind;
    switch (event->id) {
    // The order matters: the reset clears the last level's flags, the buildings add theirs, and
    // only then are the counters updated. Setting levelShown lets the mouse and strip hints work.
    case 1:
        HideHints();
        ResetShown();
        ShowWorkingBuildingKinds();
        UpdateVisibility();
        levelShown = true;
        break;
    case 10:
        levelShown = false;
        HideHints();
        break;
    case 132:
        HideHints();
        break;
    // Looks through the buildings again, which can reveal further kinds but hides none.
    case 16:
    case 21:
        ShowWorkingBuildingKinds();
        UpdateVisibility();
        break;
    case 109:
        // A bonus's kind comes straight from the map file: only real kinds
        // reach the flags and counters.
        if (KindHasCounter(kind)) {
            if (shown[kind] == 0) {
                shown[kind] = 1;
                UpdateVisibility();
            }
            // Starts the pulse after the counter has been revealed, so the first gain of a kind is
            // animated too.
            if (UIWnd *counter = Counter(kind)) {
                counter->Start();
            }
        }
        break;
    case 111:
        // No range test is needed here, as Counter returns null for a kind outside its range.
        if (UIResourceValue *counter = AsCounter(Counter(kind))) {
            counter->Blink();
        }
        break;
    // Reveals the kind without any animation. The wider bound is enough because only the flag
    // array is indexed.
    case 112:
        if (kind >= 0 && kind < kResourceSlots) {
            shown[kind] = 1;
            UpdateVisibility();
        }
        break;
    default:
        break;
    }
}

int UIResourceInterface::OnMouseMove(int buttons, int position) {
    // Every counter of the box is also a child of the panel.
    if (levelShown && FindChild("ResourcesBox") != nullptr) {
        const int px = uiPointX(position);
        const int py = uiPointY(position);
        const sResourceKinds &kinds = GetResourceKinds();
        for (int k = 0; k < kResourceKinds; ++k) {
            UIResourceValue *counter = AsCounter(Counter(k));
            if (counter == nullptr) {
                continue;
            }
            // Every counter is tested on each move, so leaving one hides its hint in the same pass
            // that shows the next one's.
            if (counter->HitTest(px, py) != 0) {
                counter->ShowHint(
                    GetResourceCaption(FindResourceKind(&kinds, counter->name), &kinds, false));
            } else {
                counter->HideHint();
            }
        }
    }
    UpdateMouseFocus(buttons, position);
    return UIWnd::OnMouseMove(buttons, position);
}

int UIResourceInterface::Update(int ms) {
    if (levelShown && Map::GetLevelNumber() == kPowderLevel) {
        sPoint cursor{};
        // The position is polled on each update, so strip hints follow the cursor without a mouse
        // move event.
        const bool hasCursor = GetGameCursorPos(&cursor);
        const sResourceKinds &kinds = GetResourceKinds();
        for (int i = 0; i < 3; ++i) {
            UIResourceValue *counter = AsCounter(powder[i]);
            if (counter == nullptr) {
                continue;
            }
            // Shown just for the hit test and the base update, then hidden again below, so that
            // Draw does not count them among the row's visible counters.
            counter->SetHidden(false);
            if (hasCursor && counter->HitTest(cursor.x, cursor.y) != 0) {
                counter->ShowHint(GetResourceCaption(kPowderKinds[i], &kinds, false));
            } else {
                counter->HideHint();
            }
        }
        // The result is kept because the counters may be hidden only after the base update has
        // run.
        const int r = UIWnd::Update(ms);
        for (UIWnd *counter : powder) {
            if (counter != nullptr) {
                counter->SetHidden(true);
            }
        }
        return r;
    }
    return UIWnd::Update(ms);
}

// Needs the slab, which Draw checks before calling; the corner and each counter may be missing.
void UIResourceInterface::DrawPowderStrip() {
    UIWnd *slab = FindChild("Slab");
    UIWnd *corner = FindChild("SlabCorner");
    for (UIWnd *counter : powder) {
        if (counter != nullptr) {
            counter->SetHidden(false);
        }
    }
    slab->SetHidden(false);
    if (corner != nullptr) {
        corner->SetHidden(false);
        const int16_t cornerX = corner->x;
        const int16_t cornerY = corner->y;
        MoveWndTo(corner, {463, -2 - corner->ys});
        DrawWndSpriteScaled(corner, -1.0f);
        MoveWndTo(corner, {cornerX, cornerY});
    }
    const int cornerW = corner != nullptr ? corner->xs : 0;
    const int16_t slabX = slab->x;
    const int16_t slabY = slab->y;
    // Slabs and counter centres advance by the same width and so stay aligned. With a corner 10
    // wide and slabs 60 wide, slabs go to x 423, 483 and 543, and centres to 570, 630 and 690. A
    // missing counter takes up no place.
    int sx = 463 + 2 * cornerW - slab->xs;
    sPoint centre{570, 18};
    for (UIWnd *counter : powder) {
        if (counter == nullptr) {
            continue;
        }
        MoveWndTo(slab, {sx, -3 - slab->ys});
        DrawWndSpriteScaled(slab, -1.0f);
        sx += slab->xs;
        DrawWndCentredAt(counter, centre);
        centre.x += slab->xs;
    }
    // DrawBackground takes its row height from the slab's y, so the old position must be back
    // before it runs.
    MoveWndTo(slab, {slabX, slabY});
    // Hidden again so that the base Draw does not paint these counters a second time.
    for (UIWnd *counter : powder) {
        if (counter != nullptr) {
            counter->SetHidden(true);
        }
    }
}

void UIResourceInterface::DrawBackground(int visible) {
    UIWnd *slab = FindChild("Slab");
    UIWnd *corner = FindChild("SlabCorner");
    UIWnd *box = FindChild("ResourcesBox");
    if (slab == nullptr || corner == nullptr || box == nullptr) {
        return;
    }
    slab->SetHidden(false);
    corner->SetHidden(false);
    const int16_t slabX = slab->x, slabY = slab->y, cornerX = corner->x, cornerY = corner->y;
    // Centres the slabs on the box's x. With x 512, four slabs 60 wide and corners 10 wide, the
    // left corner goes to 382, the slabs run from 392 to 632 and the right corner follows at 632.
    int left = box->x - (slab->xs * visible) / 2 - corner->xs;
    const uint8_t flips = corner->flips;
    // One corner sprite serves both ends: bit 0x01 is set for the left end and cleared for the
    // right, and the saved byte is put back afterwards.
    corner->flips = static_cast<uint8_t>(flips | 0x01);
    MoveWndTo(corner, {left, cornerY});
    corner->Draw();
    left += corner->xs;
    for (int i = 0; i < visible; ++i) {
        MoveWndTo(slab, {left, slabY});
        slab->Draw();
        left += slab->xs;
    }
    corner->flips = static_cast<uint8_t>(flips & ~0x01);
    MoveWndTo(corner, {left, cornerY});
    corner->Draw();
    corner->flips = flips;
    MoveWndTo(slab, {slabX, slabY});
    MoveWndTo(corner, {cornerX, cornerY});
    slab->SetHidden(true);
    corner->SetHidden(true);
}

int UIResourceInterface::Draw() {
    if (IsHidden()) {
        return 0;
    }
    sResourceStore *store = Map::GetPlayerStore();
    // Without a store there are no counts to write, so the strip and the background are left out
    // as well.
    if (store == nullptr) {
        return UIWnd::Draw();
    }
    int visible = 0;
    for (int k = 0; k < kResourceKinds; ++k) {
        if (UIWnd *counter = Counter(k)) {
            // Hidden counters get their number too, so the strip and any newly revealed kind show
            // the current count.
            counter->SetTextF("%d", store->Count(k));
            if (!counter->IsHidden()) {
                ++visible;
            }
        }
    }
    if (Map::GetLevelNumber() == kPowderLevel && FindChild("Slab") != nullptr) {
        DrawPowderStrip();
    }
    // Comes before the base Draw so that the counters are painted over the slabs.
    DrawBackground(visible);
    return UIWnd::Draw();
}

} // namespace Interface

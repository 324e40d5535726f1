/*
 * Implements two switches that step through choices and two bars that show and edit a value from 0
 * to 1. Each loads its own ini section and then numbered child sprites: the choices of a switch,
 * or the empty track, filled track and handle of a bar. Key down puts a widget in the press state;
 * stepping on key up and dragging the value both need that state. Changes are reported through
 * OnCommand or, for the second bar, OnNotify. Child positions in the ini file are relative and
 * become absolute once, while loading.
 */
#include "engine/ui/ui_switches.h"

#include <cmath>

#include "engine/data/ini_file.h"
#include "engine/gfx/graph_font.h"
#include "engine/gfx/sprites.h"
#include "engine/platform/sys_codes.h"

namespace {

// Saturates instead of wrapping: 40000 becomes 32767, where a plain cast would give -25536 and
// throw the widget to the other side.
int16_t ToInt16(int value) {
    return static_cast<int16_t>(value > 32767 ? 32767 : (value < -32768 ? -32768 : value));
}

float Clamp01(float v) {
    if (!(v > 0.0f)) {
        return 0.0f; // also NaN
    }
    return v > 1.0f ? 1.0f : v;
}

int Abs(int v) {
    return v < 0 ? -v : v;
}

// The key is tested first because lParam is read as a pointer position only for the left button.
int PressedOn(UIWnd *widget, int key, int lParam) {
    return key == VK_LBUTTON && widget->HitTest(uiPointX(lParam), uiPointY(lParam)) != 0;
}

// A font the target already has wins, so callers load the target before sharing.
void ShareFont(UIWnd *from, UIWnd *to) {
    if (to->font == nullptr && from->font != nullptr) {
        to->font = static_cast<CGraphFont *>(grCopySprite(from->font));
    }
}

// The value of key "0".."9" of the section, copied (empty when missing).
void ChoiceSection(UIWnd *owner, int index, char *out, int size) {
    // The key is a single character, so index must stay within 0..9.
    char key[2] = {static_cast<char>('0' + index), 0};
    strCopyN(out, iniGetString(owner->iniFile.c_str(), owner->section.c_str(), key, ""), size);
}

// The choices of a switch (also the track pieces of the bars).
void LoadSwitchChoices(UIWnd *owner) {
    // Loading stops at the first missing or empty key, so the keys must run from "0" without a
    // gap: with "0", "1" and "3" present only two children load. The order matters to the bars,
    // where DrawBar takes children 0, 1 and 2 as empty track, filled track and handle.
    for (int i = 0; i < 10; ++i) {
        char choiceSection[kIniReadBufferSize];
        ChoiceSection(owner, i, choiceSection, sizeof choiceSection);
        if (choiceSection[0] == 0) {
            break;
        }
        UIWndSprite *choice = new UIWndSprite();
        if (owner->AddChild(choice) == nullptr) {
            // A refused child has no owner, so it is freed here.
            delete choice;
            break;
        }
        choice->Load(owner->iniFile.c_str(), choiceSection);
        // Sizes are shared both ways. With no width of its own the owner takes the first non-zero
        // one, say 120, and a later choice without a width then gets 120 too. Height works the
        // same way.
        if (owner->xs == 0) {
            owner->xs = choice->xs;
        } else if (choice->xs == 0) {
            choice->xs = owner->xs;
        }
        if (owner->ys == 0) {
            owner->ys = choice->ys;
        } else if (choice->ys == 0) {
            choice->ys = owner->ys;
        }
        // Turns the offset from the ini file into an absolute position. This happens once per
        // load, so a later change of the owner's position has to move the children as well.
        choice->x = ToInt16(choice->x + owner->x);
        choice->y = ToInt16(choice->y + owner->y);
        ShareFont(owner, choice);
        choice->SetState(kUIStateNormal);
    }
}

// Focuses the next (step 1) or previous (-1) choice, gives it the switch's
// state and reports the switch to its parent chain.
void SelectStep(UIWndButtonPrompt *owner, int step) {
    // The new index is passed on without a range check, so what happens past either end is up to
    // SetFocus. The command is sent even when no choice has the focus.
    owner->SetFocus(owner->focus + step, 0);
    if (UIWnd *choice = owner->FocusedChild()) {
        choice->SetState(owner->state);
    }
    owner->OnCommand(owner);
}

// Only marks the press on the switch and its current choice; the choice changes in SwitchKeyUp. A
// running effect swallows the key, while a switch that is not active lets it go on to others.
int SwitchKeyDown(UIWndButtonPrompt *owner, int key, int lParam) {
    if (owner->IsHidden()) {
        return 0;
    }
    if (owner->EffectGate() != 0) {
        return 1;
    }
    if (owner->state != kUIStateActive) {
        return 0;
    }
    if (PressedOn(owner, key, lParam) || key == VK_RETURN || key == VK_LEFT || key == VK_RIGHT) {
        owner->SetState(kUIStatePress);
        if (UIWnd *choice = owner->FocusedChild()) {
            choice->SetState(kUIStatePress);
        }
        return 1;
    }
    return 0;
}

int SwitchKeyUp(UIWndButtonPrompt *owner, int key, int lParam) {
    if (uiEditMode() != 0) {
        return uiEditModeKey(owner, key, lParam);
    }
    if (owner->IsHidden() || owner->state == kUIStateIgnore) {
        return 0;
    }
    if (owner->EffectGate() != 0) {
        return 1;
    }
    // A release counts only after a press this switch took, so a button pressed elsewhere and
    // released here does nothing.
    if (owner->state != kUIStatePress) {
        return 0;
    }
    if (key == VK_RETURN || PressedOn(owner, key, lParam)) {
        // The state must return to active before the step, because SelectStep copies the switch's
        // state to the newly focused choice, which would otherwise appear pressed.
        owner->SetState(kUIStateActive);
        SelectStep(owner, 1);
        return 1;
    }
    if (key == VK_RIGHT) {
        SelectStep(owner, 1);
        return 1;
    }
    if (key == VK_LEFT) {
        SelectStep(owner, -1);
        return 1;
    }
    return 0;
}

// Advances the focused choice only; the others stand still until they are selected. The owner's
// clock runs even without a choice but stops while the owner is hidden.
int UpdateCurrentChoice(UIWnd *owner, int ms) {
    if (owner->IsHidden()) {
        return 0;
    }
    owner->clock += ms;
    UIWnd *choice = owner->FocusedChild();
    if (choice == nullptr) {
        return 0;
    }
    UIWndGuard g(choice);
    return choice->Update(ms) != 0 ? 1 : 0;
}

struct sTrack {
    int x, y, w, h;
};

sTrack RectOf(const UIWnd *w) {
    return sTrack{w->x, w->y, w->xs, w->ys};
}

// Draws the bar's pieces: the empty and filled track and the handle.
void DrawBar(UIWnd *bar, float value, int vertical, const sTrack &track) {
    if (bar->IsHidden()) {
        return;
    }
    uiDrawStateSprite(bar);
    // The state indexes the sprite arrays, so a value outside 0..3 falls back to 0.
    const int st = (bar->state >= 0 && bar->state < 4) ? bar->state : 0;
    UIWnd *pieces[3] = {bar->GetChild(0), bar->GetChild(1), bar->GetChild(2)};
    CBaseSprite *sprite[3] = {};
    for (int i = 0; i < 3; ++i) {
        // A hidden piece is treated as missing. After this loop a non-null sprite[i] means that
        // pieces[i] is non-null too, which the drawing below relies on.
        if (pieces[i] != nullptr && !pieces[i]->IsHidden()) {
            sprite[i] = pieces[i]->sprites[st];
        } else {
            pieces[i] = nullptr;
        }
    }
    const sDrawState drawState = uiWidgetDrawState(bar->color);
    const uint32_t color = bar->color.argb;
    const bool bounds = uiBoundsMode() != 0;
    auto outline = [&](int ox, int oy, int ow, int oh) {
        if (bounds) {
            grDrawRect(static_cast<float>(ox), static_cast<float>(oy), static_cast<float>(ox + ow),
                       static_cast<float>(oy + oh), 0xFFFF00FFu);
        }
    };
    if (vertical == 0) {
        // Splits the track at the value: 0.3 of a width of 200 gives 60 filled and 140 remaining
        // pixels.
        const int filled = static_cast<int>(std::lround(value * static_cast<float>(track.w)));
        if (sprite[1] != nullptr && filled > 0) {
            grDrawSpriteRect(drawState, track.x, pieces[1]->y, filled, sprite[1]->height, sprite[1],
                             0, 0, filled, sprite[1]->height, color, bar->clock);
            outline(track.x, pieces[1]->y, filled, sprite[1]->height);
        }
        const int rest = track.w - filled;
        if (sprite[0] != nullptr && rest > 0) {
            // The source starts at column `filled` too, so the empty track's picture stays in
            // place and is uncovered or covered as the value changes, rather than sliding along.
            grDrawSpriteRect(drawState, track.x + filled, pieces[0]->y, rest, sprite[0]->height,
                             sprite[0], filled, 0, rest, sprite[0]->height, color, bar->clock);
            outline(track.x + filled, pieces[0]->y, rest, sprite[0]->height);
        }
        if (sprite[2] != nullptr) {
            // The handle's position already includes the bar's, so the bar's is taken out and the
            // track's put in. With the bar at 100, the track at 110, a handle offset of -5 (stored
            // as 95) and 60 filled, the handle goes to 165.
            const int hx = pieces[2]->x + filled + track.x - bar->x;
            const int hy = pieces[2]->y + track.y - bar->y;
            grDrawSpriteRect(drawState, hx, hy, sprite[2]->width, sprite[2]->height, sprite[2], 0,
                             0, sprite[2]->width, sprite[2]->height, color, bar->clock);
            outline(hx, hy, sprite[2]->width, sprite[2]->height);
        }
    } else {
        // A vertical bar fills from the bottom and uses the bar's own rectangle, not the track.
        // With a height of 200 and a value of 0.25, the empty piece covers the upper 150 pixels
        // and the filled one the lower 50.
        const int m = static_cast<int>(std::lround(value * static_cast<float>(bar->ys)));
        if (sprite[0] != nullptr) {
            int rows = static_cast<int>(
                std::lround((1.0f - value) * static_cast<float>(sprite[0]->height)));
            // Keeps at least one source row, since near a value of 1 the rounded count is 0.
            rows = rows < 1 ? 1 : rows;
            grDrawSpriteRect(drawState, bar->x, bar->y, bar->xs, bar->ys - m, sprite[0], 0, 0,
                             sprite[0]->width, rows, color, bar->clock);
            outline(bar->x, bar->y, bar->xs, bar->ys - m);
        }
        if (sprite[1] != nullptr) {
            int rows = static_cast<int>(std::lround(value * static_cast<float>(sprite[1]->height)));
            rows = rows < 1 ? 1 : rows;
            // Takes the lowest rows of the picture, so a filled sprite 80 high at 0.25 shows rows
            // 60 to 79.
            grDrawSpriteRect(drawState, bar->x, bar->y + bar->ys - m, bar->xs, m, sprite[1], 0,
                             sprite[1]->height - rows, sprite[1]->width, rows, color, bar->clock);
            outline(bar->x, bar->y + bar->ys - m, bar->xs, m);
        }
        if (sprite[2] != nullptr) {
            // The handle rises with the value: a full bar leaves it at its loaded position, an
            // empty one puts it a bar height lower.
            const int hy = pieces[2]->y + bar->ys - m;
            grDrawSpriteRect(drawState, pieces[2]->x, hy, sprite[2]->width, sprite[2]->height,
                             sprite[2], 0, 0, sprite[2]->width, sprite[2]->height, color,
                             bar->clock);
            outline(pieces[2]->x, hy, sprite[2]->width, sprite[2]->height);
        }
    }
    if (bounds) {
        int w = bar->xs, h = bar->ys;
        const UIWnd *c1 = bar->GetChild(1);
        const UIWnd *c0 = bar->GetChild(0);
        // A bar without a size is outlined with that of the filled track, or of the empty track
        // when there is no filled one.
        if (w <= 0) {
            w = c1 != nullptr ? c1->xs : (c0 != nullptr ? c0->xs : 0);
        }
        if (h <= 0) {
            h = c1 != nullptr ? c1->ys : (c0 != nullptr ? c0->ys : 0);
        }
        outline(bar->x, bar->y, w, h);
    }
}

// What a slider's mouse move answers before it follows the pointer: 0 while
// hidden or ignoring input, 1 while an effect runs or the buttons are not
// exactly the left one; -1 when the move goes on to the slider.
int DragGate(UIWnd *w, int buttons) {
    if (w->IsHidden()) {
        return 0;
    }
    if (w->EffectGate() != 0) {
        return 1;
    }
    // An exact comparison: the left button together with Shift gives 5, not 1, and does not drag.
    if (static_cast<uint32_t>(buttons) != MK_LBUTTON) {
        return 1;
    }
    if (w->state == kUIStateIgnore) {
        return 0;
    }
    return -1;
}

} // namespace

// ---------------------------------------------------------------------------
// UISwitchBase
// ---------------------------------------------------------------------------

void UISwitchBase::Load(sFilePath file, const char *sectionName) {
    LoadFromIni(file, sectionName, 0);
    if (file.IsNull() || sectionName == nullptr) {
        return;
    }
    // The choices are looked up through the widget's stored file and section, so LoadFromIni has
    // to run first.
    LoadSwitchChoices(this);
}

int UISwitchBase::OnKeyDown(int key, int lParam) {
    return SwitchKeyDown(this, key, lParam);
}

int UISwitchBase::OnKeyUp(int key, int lParam) {
    return SwitchKeyUp(this, key, lParam);
}

int UISwitchBase::Update(int ms) {
    return UpdateCurrentChoice(this, ms);
}

int UISwitchBase::Draw() {
    if (IsHidden()) {
        return 0;
    }
    UIWnd *choice = FocusedChild();
    if (choice == nullptr) {
        return 0;
    }
    UIWndGuard g(choice);
    return choice->Draw();
}

// A step made from code is reported through OnCommand just like one made with a key.
void UISwitchBase::SelectPrev() {
    SelectStep(this, -1);
}

void UISwitchBase::SelectNext() {
    SelectStep(this, 1);
}

// ---------------------------------------------------------------------------
// UISwitchSelect
// ---------------------------------------------------------------------------

UISwitchSelect::~UISwitchSelect() {
    // The arrows are members and are destroyed after this body, so they are cut off first and
    // cannot reach back into a switch that is being torn down.
    leftArrow.parent = nullptr;
    rightArrow.parent = nullptr;
}

void UISwitchSelect::Load(sFilePath file, const char *sectionName) {
    UIWndButtonIE::Load(file, sectionName);
    if (file.IsNull() || sectionName == nullptr) {
        return;
    }
    // The arrows load before the choices because AddChild subtracts their widths. Their section
    // names are fixed, so switches that share an ini file also share the arrow sections.
    const char *f = iniFile.c_str();
    leftArrow.Load(f, "left");
    leftArrow.Move(x, y);
    rightArrow.Load(f, "right");
    rightArrow.y = ToInt16(y + rightArrow.y);
    // Placed from the right edge: a switch at 100 with width 300, an arrow 20 wide and an offset
    // of -5 give 375, so the arrow ends at 395.
    rightArrow.x = ToInt16(x + xs + rightArrow.x - rightArrow.xs);
    for (UIWndSprite *arrow : {&leftArrow, &rightArrow}) {
        ShareFont(this, arrow);
        arrow->SetState(kUIStateNormal);
        // The arrows get a parent but do not join the child list, so they take no focus index and
        // must be moved, drawn and given states by hand.
        arrow->parent = this;
    }
    for (int i = 0; i < 10; ++i) {
        char choiceSection[kIniReadBufferSize];
        ChoiceSection(this, i, choiceSection, sizeof choiceSection);
        if (choiceSection[0] == 0) {
            break;
        }
        UIWndSprite *choice = new UIWndSprite();
        // Loaded before it is added, unlike in LoadSwitchChoices, because AddChild here replaces
        // the loaded size and shifts the loaded position.
        choice->Load(f, choiceSection);
        if (AddChild(choice) == nullptr) {
            delete choice;
            break;
        }
    }
}

UIWnd *UISwitchSelect::AddChild(UIWnd *window) {
    if (UIWnd::AddChild(window) == nullptr) {
        return nullptr;
    }
    // The choice gets the room between the arrows, whatever size it loaded: 300 less two arrows of
    // 20 leaves 260, starting 20 from the left edge.
    window->xs = ToInt16(xs - rightArrow.xs - leftArrow.xs);
    window->ys = ys;
    window->x = ToInt16(window->x + x + leftArrow.xs);
    window->y = ToInt16(window->y + y);
    window->SetState(kUIStateNormal);
    return window;
}

int UISwitchSelect::Move(int dx, int dy) {
    leftArrow.Move(dx, dy);
    rightArrow.Move(dx, dy);
    return UIWnd::Move(dx, dy);
}

void UISwitchSelect::SetState(int newState) {
    UIWnd::SetState(newState);
    if (UIWnd *choice = FocusedChild()) {
        choice->SetState(newState);
    }
    leftArrow.SetState(newState);
    rightArrow.SetState(newState);
}

int UISwitchSelect::OnKeyDown(int key, int lParam) {
    if (EffectGate() != 0) {
        return 1;
    }
    // The arrow gets its key before SwitchKeyDown changes the state tested here. It is sent as
    // Enter, so an arrow key and a click look the same to it and need no position.
    if (state == kUIStateActive) {
        if (key == VK_RIGHT || PressedOn(&rightArrow, key, lParam)) {
            rightArrow.OnKeyDown(VK_RETURN, 0);
        } else if (key == VK_LEFT || PressedOn(&leftArrow, key, lParam)) {
            leftArrow.OnKeyDown(VK_RETURN, 0);
        }
    }
    return SwitchKeyDown(this, key, lParam);
}

int UISwitchSelect::OnKeyUp(int key, int lParam) {
    if (uiEditMode() != 0) {
        return uiEditModeKey(this, key, lParam);
    }
    if (EffectGate() != 0) {
        return 1;
    }
    // The arrows are tested before SwitchKeyUp, where a click anywhere on the switch steps
    // forward; a release on the left arrow would otherwise go the wrong way.
    if (state == kUIStatePress) {
        if (key == VK_RIGHT || PressedOn(&rightArrow, key, lParam)) {
            rightArrow.OnKeyUp(VK_RETURN, 0);
            SelectStep(this, 1);
            return 1;
        }
        if (key == VK_LEFT || PressedOn(&leftArrow, key, lParam)) {
            leftArrow.OnKeyUp(VK_RETURN, 0);
            SelectStep(this, -1);
            return 1;
        }
    }
    return SwitchKeyUp(this, key, lParam);
}

int UISwitchSelect::Draw() {
    if (IsHidden()) {
        return 0;
    }
    if (EffectGate() != 0) {
        return 1;
    }
    // The colour is copied at each draw, so the arrows follow changes to the switch's colour. The
    // choice is drawn last and lies on top of the button, arrows and prompt.
    leftArrow.color = color;
    rightArrow.color = color;
    UIWndButtonIE::Draw();
    leftArrow.Draw();
    rightArrow.Draw();
    if (uiBoundsMode() != 0) {
        uiDrawBounds(this);
    }
    if (prompt != nullptr) {
        UIWndGuard g(prompt);
        prompt->Draw();
    }
    UIWnd *choice = FocusedChild();
    if (choice == nullptr) {
        return 0;
    }
    UIWndGuard g(choice);
    return choice->Draw();
}

// ---------------------------------------------------------------------------
// UIProgress
// ---------------------------------------------------------------------------

namespace {

// Drawing and pointer handling of a horizontal bar both take the track from here, so the filled
// edge meets the pointer.
sTrack ProgressTrack(UIProgress *bar) {
    if (UIWnd *c1 = bar->GetChild(1)) {
        return RectOf(c1);
    }
    if (UIWnd *c0 = bar->GetChild(0)) {
        return RectOf(c0);
    }
    return RectOf(bar);
}

// The value at a position; false (nothing changes) on a track without extent.
bool ProgressValueAt(UIProgress *bar, int position, float *out) {
    const int px = uiPointX(position);
    const int py = uiPointY(position);
    // The top of a vertical bar is 1: with the bar at 50 and a height of 200, a pointer at 100
    // gives 0.75. The result can leave 0..1 in either direction, so callers clamp it.
    if (bar->vertical != 0) {
        if (bar->ys == 0) {
            return false;
        }
        *out = 1.0f - static_cast<float>(py - bar->y) / static_cast<float>(bar->ys);
        return true;
    }
    const sTrack track = ProgressTrack(bar);
    if (track.w == 0) {
        return false;
    }
    *out = static_cast<float>(px - track.x) / static_cast<float>(track.w);
    return true;
}

} // namespace

void UIProgress::Load(sFilePath file, const char *sectionName) {
    LoadFromIni(file, sectionName, 0);
    if (file.IsNull() || sectionName == nullptr) {
        return;
    }
    LoadSwitchChoices(this);
    vertical = iniGetInt(iniFile.c_str(), section.c_str(), "vertical", 0);
}

int UIProgress::OnKeyDown(int key, int lParam) {
    if (IsHidden() || state == kUIStateIgnore) {
        return 0;
    }
    if (EffectGate() != 0) {
        return 1;
    }
    if (key == VK_LBUTTON) {
        if (HitTest(uiPointX(lParam), uiPointY(lParam)) == 0) {
            return 1;
        }
        float v = 0.0f;
        if (!ProgressValueAt(this, lParam, &v)) {
            return 1;
        }
        value = v;
    } else if (key == VK_LEFT) {
        value -= 0.1f;
        // The size of repeat is the clock at the press and its sign the direction; Update turns
        // the time since then into further steps.
        repeat = -clock;
    } else if (key == VK_RIGHT) {
        value += 0.1f;
        repeat = clock;
    } else {
        return 0;
    }
    value = Clamp01(value);
    if (parent != nullptr) {
        UIWnd *up = parent;
        UIWndGuard g(up);
        up->OnCommand(this);
    }
    SetState(kUIStatePress);
    return 1;
}

int UIProgress::OnKeyUp(int key, int lParam) {
    if (EffectGate() != 0) {
        return 1;
    }
    if (uiEditMode() != 0) {
        return uiEditModeKey(this, key, lParam);
    }
    if (key == VK_LEFT || key == VK_RIGHT) {
        repeat = 0;
    }
    return SwitchKeyUp(this, key, lParam);
}

int UIProgress::OnMouseMove(int buttons, int position) {
    if (const int gate = DragGate(this, buttons); gate >= 0) {
        return gate;
    }
    // The value follows the pointer only in the press state, but the parent is told of each move
    // that passes the gate, changed or not.
    if (state == kUIStatePress) {
        float v = 0.0f;
        if (ProgressValueAt(this, position, &v)) {
            value = Clamp01(v);
        }
    }
    if (parent != nullptr) {
        UIWnd *up = parent;
        UIWndGuard g(up);
        up->OnCommand(this);
    }
    return 1;
}

int UIProgress::Update(int ms) {
    if (repeat != 0) {
        // One step of 0.1 for each full 200 ms held. With repeat at -1000 and the clock at 1450,
        // 450 ms give two steps down, and repeat becomes -1450, dropping the odd 50 ms. The
        // command is sent even when the value is already at its limit.
        const long long held = static_cast<long long>(clock) - Abs(repeat);
        long long n = held / 200;
        if (repeat < 0) {
            n = -n;
        }
        if (n != 0) {
            value = Clamp01(value + static_cast<float>(n) * 0.1f);
            repeat = repeat < 0 ? -clock : clock;
            OnCommand(this);
        }
    }
    return UIWnd::Update(ms);
}

int UIProgress::Draw() {
    DrawBar(this, value, vertical, ProgressTrack(this));
    return 0;
}

void UIProgress::SetValue(float newValue) {
    value = Clamp01(newValue);
}

float UIProgress::GetValue() {
    return value;
}

// ---------------------------------------------------------------------------
// UIProgress2
// ---------------------------------------------------------------------------

namespace {

// Prefers the empty track and accepts a piece only when it has a normal-state sprite, unlike
// ProgressTrack, which starts with the filled one and asks only that it exists.
sTrack SliderTrack(UIProgress2 *slider) {
    UIWnd *c0 = slider->GetChild(0);
    if (c0 != nullptr && c0->sprites[kUIStateNormal] != nullptr) {
        return RectOf(c0);
    }
    UIWnd *c1 = slider->GetChild(1);
    if (c1 != nullptr && c1->sprites[kUIStateNormal] != nullptr) {
        return RectOf(c1);
    }
    return RectOf(slider);
}

void SliderFollow(UIProgress2 *slider, int position) {
    const sTrack track = SliderTrack(slider);
    if (slider->vertical != 0) {
        const int top = track.y;
        const int bottom = track.y + track.h;
        if (bottom == top) {
            return;
        }
        int py = uiPointY(position);
        // The ends are sorted so that a track with a negative height clamps properly. The division
        // keeps the unsorted ends, so the track's own y still means 1.
        const int lo = top < bottom ? top : bottom;
        const int hi = top < bottom ? bottom : top;
        py = py < lo ? lo : (py > hi ? hi : py);
        slider->value =
            Clamp01(1.0f - static_cast<float>(py - top) / static_cast<float>(bottom - top));
        return;
    }
    const int left = track.x;
    const int right = track.x + track.w;
    if (right == left) {
        return;
    }
    int px = uiPointX(position);
    const int lo = left < right ? left : right;
    const int hi = left < right ? right : left;
    // Clamping first keeps a drag beyond the track at its end: on a track from 100 to 300, a
    // pointer at 350 counts as 300 and gives 1, and 150 gives 0.25.
    px = px < lo ? lo : (px > hi ? hi : px);
    slider->value = Clamp01(static_cast<float>(px - left) / static_cast<float>(right - left));
}

} // namespace

void UIProgress2::Load(sFilePath file, const char *sectionName) {
    LoadFromIni(file, sectionName, 0);
    if (file.IsNull() || sectionName == nullptr) {
        return;
    }
    LoadSwitchChoices(this);
    vertical = iniGetInt(iniFile.c_str(), section.c_str(), "vertical", 0) != 0 ? 1 : 0;
}

int UIProgress2::OnKeyDown(int key, int lParam) {
    if (IsHidden() || state == kUIStateIgnore) {
        return 0;
    }
    if (EffectGate() != 0) {
        return 1;
    }
    if (key == VK_LBUTTON) {
        if (HitTest(uiPointX(lParam), uiPointY(lParam)) == 0) {
            return 1;
        }
        // The value is set before the notification, so a handler that reads it gets the new one.
        SliderFollow(this, lParam);
        OnNotify(this, kUINotifyChangeBegin);
        SetState(kUIStatePress);
        UIWndSprite::OnKeyDown(key, lParam);
        return 1;
    }
    float step = 0.0f;
    // Only the keys along the bar's axis act. The others return 0 and stay unhandled.
    if (vertical == 0) {
        step = key == VK_LEFT ? -0.1f : (key == VK_RIGHT ? 0.1f : 0.0f);
    } else {
        step = key == VK_UP ? 0.1f : (key == VK_DOWN ? -0.1f : 0.0f);
    }
    if (step == 0.0f) {
        return 0;
    }
    value = Clamp01(value + step);
    OnNotify(this, kUINotifyChangeBegin);
    SetState(kUIStatePress);
    UIWndSprite::OnKeyDown(key, lParam);
    return 1;
}

int UIProgress2::OnMouseMove(int buttons, int position) {
    if (const int gate = DragGate(this, buttons); gate >= 0) {
        return gate;
    }
    if (state == kUIStatePress) {
        SliderFollow(this, position);
        OnNotify(this, kUINotifyChanged);
    }
    UIWnd::OnMouseMove(buttons, position);
    return 1;
}

int UIProgress2::OnKeyUp(int key, int lParam) {
    if (IsHidden()) {
        return 0;
    }
    if (EffectGate() != 0) {
        return 1;
    }
    if (uiEditMode() != 0) {
        return uiEditModeKey(this, key, lParam);
    }
    // Tested before the base handler runs, as that may change the state. It closes the change that
    // key down began, whichever key is released.
    if (state == kUIStatePress) {
        OnNotify(this, kUINotifyChangeEnd);
    }
    UIWndSprite::OnKeyUp(key, lParam);
    return 1;
}

int UIProgress2::OnMouseWheel(int delta, int a, int b) {
    (void)a;
    (void)b;
    // Only the sign of delta counts, and nothing is played or reported at a limit. A wheel step
    // has no release, so the begin and end notices are sent together.
    if ((delta > 0 && value < 1.0f) || (delta < 0 && value > 0.0f)) {
        value = Clamp01(value + (delta > 0 ? 0.1f : -0.1f));
        PlayStateSound(kUIStateActive, kUIStatePress);
        OnNotify(this, kUINotifyChangeBegin);
        OnNotify(this, kUINotifyChangeEnd);
    }
    return 1;
}

int UIProgress2::Update(int ms) {
    return UpdateCurrentChoice(this, ms);
}

int UIProgress2::Draw() {
    if (vertical != 0) {
        DrawBar(this, value, 1, SliderTrack(this));
    } else {
        DrawBar(this, value, 0, SliderTrack(this));
    }
    return 0;
}

// Sends no notification, so a handler may set the value without triggering itself.
void UIProgress2::SetValue(float newValue) {
    value = Clamp01(newValue);
}

float UIProgress2::GetValue() {
    return value;
}

/*
 * Implements the base window of the widget tree: loading from an ini section, passing input,
 * update and draw calls through the tree, focus handling, timed effects and deletion. Input goes
 * from a window to its focused child, commands and notifications climb through the parents, and
 * Update and Draw walk the children. The child array has no gaps and ends at its first null, a
 * rule that the walks rely on and DetachChild restores. Calls that may run handlers hold a
 * UIWndGuard, whose busy count makes uiDeleteWnd postpone a deletion until the last guard in the
 * detached tree is released. Positions are absolute, so moving a window also moves its
 * descendants.
 */
#include "engine/ui/ui_wnd.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "engine/app/app_frame.h"
#include "engine/data/error_log.h"
#include "engine/data/ini_file.h"
#include "engine/gfx/draw_batch.h"
#include "engine/gfx/graph_font.h"
#include "engine/gfx/sprites.h"
#include "engine/platform/platform.h"
#include "engine/platform/sys_codes.h"
#include "engine/sound/sound.h"

namespace {

constexpr int kKeyF2 = VK_F2;
constexpr float kPi = 3.141590118408203f;

// An ini file name as UTF-8 (wide names are converted).
void StoreFileName(gHeapStr &out, sFilePath file) {
    if (file.IsNull()) {
        out.Clear();
        return;
    }
    if (file.isWide == 0) {
        // When the name is already out's own buffer there is nothing to copy, and the string is
        // not assigned from itself.
        if (file.Narrow() != out.text) {
            out.Assign(file.Narrow());
        }
        return;
    }
    char *narrow = strWideToUtf8Alloc(file.Wide());
    out.Assign(narrow);
    memFree(narrow);
}

// Clamps instead of wrapping: 40000 becomes 32767, where a plain cast would give -25536 and throw
// the window to the other side.
int16_t ToInt16(int value) {
    if (value > 32767) {
        return 32767;
    }
    if (value < -32768) {
        return -32768;
    }
    return static_cast<int16_t>(value);
}

int Abs(int v) {
    return v < 0 ? -v : v;
}

// Depth-first search for a held guard. A guard counts on its own window only, so a handler deep in
// the tree is found by visiting the descendants.
bool SubtreeBusy(const UIWnd *window) {
    if (window->BusyCount() > 0) {
        return true;
    }
    for (int i = 0; i < kUIMaxChildren && window->children[i] != nullptr; ++i) {
        if (SubtreeBusy(window->children[i])) {
            return true;
        }
    }
    return false;
}

// After a handler ended on a window: deletes the detached tree it belongs to
// when that tree waits for deletion and no handler runs in it any more.
void CollectPending(UIWnd *window) {
    // The pending flag sits on the top of the detached tree, while the guard that just ended may
    // belong to a descendant, hence the climb. The window passed in may be gone when this returns.
    UIWnd *top = window;
    while (top->parent != nullptr) {
        top = top->parent;
    }
    if (top->IsDeletePending() && !SubtreeBusy(top)) {
        delete top;
    }
}

// A snapshot of the children, for walks during which handlers may change the
// array: each child is visited only while it is still a child.
struct sChildSnapshot {
    // Entries from count onward are left uninitialised.
    UIWnd *items[kUIMaxChildren];
    int count = 0;
    explicit sChildSnapshot(const UIWnd *owner) {
        while (count < kUIMaxChildren && owner->children[count] != nullptr) {
            items[count] = owner->children[count];
            ++count;
        }
    }
};

// Compares pointers without reading through child, so it can be asked about a snapshot entry that
// has been deleted meanwhile.
bool StillChild(const UIWnd *owner, const UIWnd *child) {
    for (int i = 0; i < kUIMaxChildren && owner->children[i] != nullptr; ++i) {
        if (owner->children[i] == child) {
            return true;
        }
    }
    return false;
}

} // namespace

// ---------------------------------------------------------------------------
// Effects
// ---------------------------------------------------------------------------

void sUIEffect::Load(sFilePath iniFile, const char *sectionName) {
    char sectionBuffer[256];
    strCopyN(sectionBuffer, sectionName != nullptr ? sectionName : "", sizeof sectionBuffer);
    type = static_cast<uint8_t>(iniGetInt(iniFile, sectionBuffer, "type", 0));
    period = iniGetInt(iniFile, sectionBuffer, "period", 0);
    targetX = ToInt16(iniGetInt(iniFile, sectionBuffer, "x", 0));
    targetY = ToInt16(iniGetInt(iniFile, sectionBuffer, "y", 0));
    scale = iniGetFloat(iniFile, sectionBuffer, "scale", 0.0f);
    // Written as a negated comparison so that NaN also becomes 0, as negative values do.
    if (!(scale >= 0.0f)) {
        scale = 0.0f;
    }
    // degrees x pi, then / 180, in float: the order fixes the last bit.
    rotate = iniGetFloat(iniFile, sectionBuffer, "rotate", 0.0f) * kPi / 180.0f;
    start = 0;
}

// An odd type stays active for good once loaded; an even type ends after its period. With type 2,
// start 0 and period 500 the result is 1 at clock 500 and 0 at 501. The subtraction is done in 64
// bits so that it cannot overflow.
int sUIEffect::IsActive(int clockNow) const {
    if (type == 0) {
        return 0;
    }
    const long long elapsed = static_cast<long long>(clockNow) - start;
    return (elapsed <= period || (type & 1) != 0) ? 1 : 0;
}

// Only the upper end is limited: a clock before start gives a negative result.
float sUIEffect::Progress(int clockNow) const {
    if (period <= 0) {
        return 1.0f;
    }
    const float b =
        static_cast<float>(static_cast<long long>(clockNow) - start) / static_cast<float>(period);
    return b > 1.0f ? 1.0f : b;
}

void uiPushEffectTransform(const sUIEffect *effect, int clockNow, sPoint centre) {
    if (effect == nullptr) {
        return;
    }
    // e is the strength of the effect. An odd type runs from the normal place to the target (e
    // from 0 to 1), an even type from the target back (e from 1 to 0). With scale 0.5 and b 0.25,
    // type 1 gives e 0.25 and s 0.875; type 2 gives e 0.75 and s 0.625.
    const float b = effect->Progress(clockNow);
    const float e = (effect->type & 1) != 0 ? b : 1.0f - b;
    const float angle = effect->rotate * e;
    const float s = 1.0f + (effect->scale - 1.0f) * e;
    // Squaring applies to the move alone; rotation and scale stay linear. At e 0.5 a type of 4 or
    // more has covered 0.25 of the way to the target.
    const float f = effect->type < 4 ? e : e * e;
    const float cs = s * std::cos(angle);
    const float sn = s * std::sin(angle);
    const float cx = static_cast<float>(centre.x);
    const float cy = static_cast<float>(centre.y);
    const float dx = cx + (static_cast<float>(effect->targetX) - cx) * f;
    const float dy = cy + (static_cast<float>(effect->targetY) - cy) * f;
    // Row vectors: p' = p * T(-c) * M * T(c + (target - c) f).
    float m[16] = {};
    m[0] = cs;  // x' from x
    m[1] = -sn; // y' from x
    m[4] = sn;  // x' from y
    m[5] = cs;  // y' from y
    m[10] = 1.0f;
    // These two terms send the centre exactly to (dx, dy): its rotated and scaled position cancels
    // out, so the window turns and scales about its own centre.
    m[12] = -cx * cs - cy * sn + dx;
    m[13] = cx * sn - cy * cs + dy;
    m[15] = 1.0f;
    // The matrix stays pushed; the caller has to pop it after drawing.
    grPushTransform(m);
}

// ---------------------------------------------------------------------------
// Guards and deletion
// ---------------------------------------------------------------------------

UIWndGuard::UIWndGuard(UIWnd *window) : m_window(window) {
    if (m_window != nullptr) {
        m_window->m_busy += 1;
    }
}

UIWndGuard::~UIWndGuard() {
    if (m_window == nullptr) {
        return;
    }
    // The count drops before the check, otherwise the window would still look busy to SubtreeBusy.
    // With nested guards on one window, only the last to go reaches CollectPending.
    m_window->m_busy -= 1;
    if (m_window->m_busy == 0) {
        // This may delete m_window, so nothing may touch it afterwards.
        CollectPending(m_window);
    }
}

void uiDeleteWnd(UIWnd *window) {
    // A second request for a window already waiting is ignored; the last guard to end will delete
    // it.
    if (window == nullptr || window->m_deletePending) {
        return;
    }
    // Detaching comes before the busy test, so a window whose deletion is postponed already gets
    // no more calls from its former parent.
    if (window->parent != nullptr) {
        window->parent->DetachChild(window);
    }
    // With no parent, this window is the top that CollectPending reaches when it climbs from a
    // descendant.
    window->parent = nullptr;
    if (SubtreeBusy(window)) {
        window->m_deletePending = true;
        return;
    }
    delete window;
}

// ---------------------------------------------------------------------------
// UIWnd
// ---------------------------------------------------------------------------

UIWnd::~UIWnd() {
    if (parent != nullptr) {
        // Deleted directly while still in a tree: the parent must not keep it.
        parent->DetachChild(this);
        parent = nullptr;
    }
    for (CBaseSprite *&sprite : sprites) {
        grReleaseSprite(sprite);
        sprite = nullptr;
    }
    grReleaseFont(font);
    font = nullptr;
    // Slot and parent pointer are cleared before the delete. Otherwise the child's destructor
    // would call DetachChild on this window while it is being destroyed.
    for (int i = kUIMaxChildren - 1; i >= 0; --i) {
        UIWnd *child = children[i];
        children[i] = nullptr;
        if (child != nullptr) {
            child->parent = nullptr;
            delete child;
        }
    }
    focus = -1;
    delete effect;
    effect = nullptr;
}

// Goes through the virtual LoadFromIni with reload 0, so a derived class that overrides only that
// one still gets its own loading.
void UIWnd::Load(sFilePath file, const char *sectionName) {
    LoadFromIni(file, sectionName, 0);
}

// With reload nonzero the name, position, effect and any nonzero size are kept, so a window moved
// at run time stays where it is; sprites, sounds, alignment and the select bits are read again. A
// null file or section leaves the window untouched.
void UIWnd::LoadFromIni(sFilePath file, const char *sectionName, int reload) {
    if (file.IsNull() || sectionName == nullptr) {
        return;
    }
    // The names may be this window's own strings.
    gHeapStr fileName;
    StoreFileName(fileName, file);
    gHeapStr sectionCopy(sectionName);
    iniFile = fileName;
    section = sectionCopy;
    // From here on the reads use the stored members, since the arguments may have pointed into the
    // strings just replaced.
    const char *f = iniFile.c_str();
    const char *s = section.c_str();
    if (reload == 0) {
        strCopyN(name, s, kUINameSize);
    }
    // The ini position is refreshed on a reload too, while x and y follow it only on the first
    // load.
    iniX = ToInt16(iniGetInt(f, s, "x", 0));
    iniY = ToInt16(iniGetInt(f, s, "y", 0));
    if (reload == 0) {
        x = iniX;
        y = iniY;
        xs = ToInt16(iniGetInt(f, s, "xs", 0));
        ys = ToInt16(iniGetInt(f, s, "ys", 0));
    }
    const char16_t *caption = iniGetTextW(f, s, "name", u"");
    // On a reload an empty caption does not wipe a text that was set at run time.
    if (reload == 0 || (caption != nullptr && caption[0] != 0)) {
        SetText(caption);
    }
    // Two bits of select go into bits 1 and 2 of flags: select 2 is stored as 4. The hidden and
    // edit-selected bits are preserved.
    const int select = iniGetInt(f, s, "select", 0) & 3;
    flags = static_cast<uint8_t>((flags & ~kUIFlagSelectMask) | (select << kUISelectShift));
    xalign = static_cast<int8_t>(iniGetInt(f, s, "xalign", 0));
    yalign = static_cast<int8_t>(iniGetInt(f, s, "yalign", 0));

    // The order matches the state values 0 to 3, so the slot index of a sprite is also the state
    // it belongs to.
    static const char *const kStateKeys[4] = {"ignore", "normal", "active", "press"};
    for (int i = 0; i < 4; ++i) {
        const char *spriteName = iniGetString(f, s, kStateKeys[i], "");
        if (spriteName[0] == 0) {
            continue;
        }
        char key[32];
        char spriteCopy[kIniReadBufferSize];
        // Both names are copied to local buffers, so neither depends on what a returned pointer
        // holds after the next ini read.
        strCopyN(spriteCopy, spriteName, sizeof spriteCopy);
        strFormat(key, sizeof key, "%s_alpha", kStateKeys[i]);
        const char *alphaName = iniGetString(f, s, key, "");
        char alphaCopy[kIniReadBufferSize];
        strCopyN(alphaCopy, alphaName, sizeof alphaCopy);
        CBaseSprite *loaded = grLoadSprite(spriteCopy, alphaCopy[0] != 0 ? alphaCopy : nullptr);
        // An ini entry replaces the slot even if the load returned null; a missing entry, skipped
        // above, keeps the sprite that was there.
        grReleaseSprite(sprites[i]);
        sprites[i] = loaded;
        strFormat(key, sizeof key, "%s_flip_x", kStateKeys[i]);
        // Bits 0 to 3 hold the x flips and bits 4 to 7 the y flips. For "active", index 2, these
        // are 0x04 and 0x40.
        if (iniGetInt(f, s, key, 0) == 1) {
            flips |= static_cast<uint8_t>(1u << i);
        }
        strFormat(key, sizeof key, "%s_flip_y", kStateKeys[i]);
        if (iniGetInt(f, s, key, 0) == 1) {
            flips |= static_cast<uint8_t>(1u << (i + 4));
        }
        if (loaded != nullptr) {
            // A size of 0 means the size of the first sprite that loads, in the order of the keys.
            // Later sprites find xs and ys already set unless that sprite's own size was 0.
            if (xs == 0) {
                xs = loaded->width;
            }
            if (ys == 0) {
                ys = loaded->height;
            }
        }
    }
    strCopyN(sndNormalActive, iniGetString(f, s, "sndNormalActive", ""), kUISoundNameSize);
    strCopyN(sndActivePress, iniGetString(f, s, "sndActivePress", ""), kUISoundNameSize);

    const char *fontName = iniGetString(f, s, "font", "");
    // Without a font entry the window keeps the one it has, for example the font AddChild gave it.
    if (fontName[0] != 0) {
        char fontCopy[kIniReadBufferSize];
        strCopyN(fontCopy, fontName, sizeof fontCopy);
        grReleaseFont(font);
        font = grLoadFont(fontCopy, nullptr);
    }
    // Effects are created on the first load only, so a reload does not restart or replace one that
    // is in progress.
    if (reload == 0) {
        const char *effectName = iniGetString(f, s, "effect", "");
        if (effectName[0] != 0) {
            char effectCopy[256];
            strCopyN(effectCopy, effectName, sizeof effectCopy);
            delete effect;
            effect = new sUIEffect();
            effect->Load(f, effectCopy);
        }
    }
}

// Without an effect both this and EffectGate return 0; with one, exactly one of them returns 1.
int UIWnd::EffectActive() const {
    return effect != nullptr && effect->IsActive(clock) != 0 ? 1 : 0;
}

// An even effect lets input through while it runs and blocks it afterwards: type 2 with start 0
// and period 500 blocks from clock 501. An effect of type 0 is never active and therefore blocks
// from the beginning.
int UIWnd::EffectGate() const {
    return effect != nullptr && effect->IsActive(clock) == 0 ? 1 : 0;
}

// Integer division drops the half: x 10 and xs 5 give 12.
sPoint UIWnd::Centre() const {
    return sPoint{x + xs / 2, y + ys / 2};
}

// The caller must pop the transform exactly when this returns 1, on each way out.
int UIWnd::PushEffect() {
    if (EffectActive() == 0) {
        return 0;
    }
    uiPushEffectTransform(effect, clock, Centre());
    return 1;
}

// Normally only the focused child gets the key and its result is passed back. In edit mode the key
// goes to each child and the results are ignored, so one child cannot keep it from the others.
int UIWnd::OnKeyDown(int key, int lParam) {
    if (EffectGate() != 0) {
        return 1;
    }
    if (uiEditMode() != 0) {
        sChildSnapshot snap(this);
        for (int i = 0; i < snap.count; ++i) {
            // An earlier handler in this walk may have removed the child, so membership is checked
            // before the pointer is used.
            if (StillChild(this, snap.items[i])) {
                UIWndGuard g(snap.items[i]);
                snap.items[i]->OnKeyDown(key, lParam);
            }
        }
        return 0;
    }
    UIWnd *child = FocusedChild();
    if (child == nullptr) {
        return 0;
    }
    // Keeps the child alive until its handler has returned, even if that handler asks for its own
    // removal.
    UIWndGuard g(child);
    return child->OnKeyDown(key, lParam);
}

// Unlike OnKeyDown, the edit-mode walk starts at the last child and stops at the first one that
// reports the key as handled.
int UIWnd::OnKeyUp(int key, int lParam) {
    if (EffectGate() != 0) {
        return 1;
    }
    if (uiEditMode() != 0) {
        sChildSnapshot snap(this);
        for (int i = snap.count - 1; i >= 0; --i) {
            if (!StillChild(this, snap.items[i])) {
                continue;
            }
            UIWndGuard g(snap.items[i]);
            if (snap.items[i]->OnKeyUp(key, lParam) != 0) {
                return 1;
            }
        }
        return 0;
    }
    UIWnd *child = FocusedChild();
    if (child == nullptr) {
        return 0;
    }
    UIWndGuard g(child);
    return child->OnKeyUp(key, lParam);
}

int UIWnd::OnChar(int character, int lParam) {
    if (EffectGate() != 0) {
        return 1;
    }
    UIWnd *child = FocusedChild();
    if (child == nullptr) {
        return 0;
    }
    UIWndGuard g(child);
    return child->OnChar(character, lParam);
}

// Children hold absolute coordinates, so the same offset is applied down the whole subtree. Each
// coordinate is clamped on its own, so a move past the 16-bit range changes the distances between
// windows.
int UIWnd::Move(int dx, int dy) {
    for (int i = 0; i < kUIMaxChildren && children[i] != nullptr; ++i) {
        children[i]->Move(dx, dy);
    }
    x = ToInt16(x + dx);
    y = ToInt16(y + dy);
    return 0;
}

// The child's result is dropped: apart from a blocking effect, a mouse move is reported as not
// consumed.
int UIWnd::OnMouseMove(int buttons, int position) {
    if (EffectGate() != 0) {
        return 1;
    }
    UIWnd *child = FocusedChild();
    if (child != nullptr) {
        UIWndGuard g(child);
        child->OnMouseMove(buttons, position);
    }
    return 0;
}

int UIWnd::Play(int fadeIn, int flag, int third) {
    if (EffectGate() != 0) {
        return 1;
    }
    UIWnd *child = FocusedChild();
    if (child == nullptr) {
        return 0;
    }
    UIWndGuard g(child);
    return child->Play(fadeIn, flag, third);
}

// Climbs until an override handles the command; the root returns 0. The sender stays the window
// that started it, not the one passing it on.
int UIWnd::OnCommand(UIWnd *sender) {
    if (parent == nullptr) {
        return 0;
    }
    // The handler may detach this window and clear parent, so the pointer is taken first and the
    // guard holds the parent itself.
    UIWnd *up = parent;
    UIWndGuard g(up);
    return up->OnCommand(sender);
}

int UIWnd::OnNotify(UIWnd *sender, int code) {
    if (parent == nullptr) {
        return 0;
    }
    UIWnd *up = parent;
    UIWndGuard g(up);
    return up->OnNotify(sender, code);
}

void UIWnd::OnFocusChanged() {
    for (int i = 0; i < kUIMaxChildren && children[i] != nullptr; ++i) {
        children[i]->OnFocusChanged();
    }
}

void UIWnd::Reload(int value) {
    // A window that was not loaded from an ini section skips its own reload, but its children are
    // still reloaded.
    if (!iniFile.Empty() && !section.Empty()) {
        LoadFromIni(iniFile.c_str(), section.c_str(), 1);
    }
    for (int i = GetChildCount() - 1; i >= 0; --i) {
        if (children[i] != nullptr) {
            children[i]->Reload(value);
        }
    }
}

int UIWnd::Update(int ms) {
    // A hidden window does not advance its clock and does not pass time on, so effects in its
    // subtree stand still until it is shown.
    if (IsHidden()) {
        return 0;
    }
    clock += ms;
    sChildSnapshot snap(this);
    for (int i = snap.count - 1; i >= 0; --i) {
        UIWnd *child = snap.items[i];
        if (!StillChild(this, child)) {
            continue;
        }
        UIWndGuard g(child);
        // A nonzero result ends the walk at once; the children with lower indices get no time in
        // this step.
        if (child->Update(ms) != 0) {
            return 1;
        }
    }
    return 0;
}

int UIWnd::Draw() {
    if (IsHidden()) {
        return 0;
    }
    // Pushed before the children are drawn, so the effect of a window carries its whole subtree
    // along.
    const int pushed = PushEffect();
    if (uiBoundsMode() != 0) {
        uiDrawBounds(this);
    }
    // Drawn from last to first, so child 0 ends up on top. UpdateMouseFocus tests in the opposite
    // order and so finds the topmost child first.
    for (int i = GetChildCount() - 1; i >= 0; --i) {
        UIWnd *child = children[i];
        UIWndGuard g(child);
        if (child->Draw() != 0) {
            // The early exit has to pop as well, or the transform would stay in force for whatever
            // is drawn next.
            if (pushed != 0) {
                grPopTransform();
            }
            return 1;
        }
    }
    if (pushed != 0) {
        grPopTransform();
    }
    return 0;
}

UIWnd *UIWnd::AddChild(UIWnd *window) {
    if (window == nullptr) {
        return nullptr;
    }
    if (window->m_deletePending) {
        errLog("UIWnd: window \"%s\" is being deleted and cannot join \"%s\"\n", window->name,
               name);
        return nullptr;
    }
    const int count = GetChildCount();
    // The last slot is left empty, which limits a window to 127 children.
    if (count >= kUIMaxChildren - 1) {
        errLog("UIWnd: window \"%s\" cannot take another child (\"%s\"): %d children already\n",
               name, window->name, count);
        return nullptr;
    }
    // A window has one parent at a time, so it leaves the old one first. Adding a window that is
    // already a child here moves it to the end of the array.
    if (window->parent != nullptr && window->parent != this) {
        window->parent->DetachChild(window);
    } else if (window->parent == this && StillChild(this, window)) {
        DetachChild(window);
    }
    // Counted again because a detach above may have shortened this array.
    const int at = GetChildCount();
    children[at] = window;
    // The new child takes the focus by index alone: no state changes and OnFocusChanged is not
    // called.
    focus = static_cast<int8_t>(at);
    window->parent = this;
    // The child's font is replaced by a copy of this window's, or by none if this window has none.
    // A font of its own must therefore be loaded after it has joined.
    grReleaseFont(window->font);
    window->font = font != nullptr ? static_cast<CGraphFont *>(grCopySprite(font)) : nullptr;
    return window;
}

int UIWnd::DetachChild(UIWnd *window) {
    const int count = GetChildCount();
    int index = -1;
    for (int i = 0; i < count; ++i) {
        if (children[i] == window) {
            index = i;
            break;
        }
    }
    if (index < 0) {
        return 0;
    }
    // Remembered before the array shifts, to tell a mere change of index from a change of the
    // focused window.
    UIWnd *before = FocusedChild();
    // Closing the gap keeps the later siblings reachable, as the walks stop at the first null.
    for (int i = index; i + 1 < count; ++i) {
        children[i] = children[i + 1];
    }
    children[count - 1] = nullptr;
    window->parent = nullptr;
    const int remaining = count - 1;
    // With children A, B, C and focus 2, removing A leaves C at index 1; focus becomes 1 and no
    // one is notified. Removing C makes B the focused child, so OnFocusChanged runs. Removing the
    // only child gives focus -1.
    if (focus >= remaining) {
        focus = static_cast<int8_t>(remaining - 1);
        if (FocusedChild() != before) {
            OnFocusChanged();
        }
    }
    return 1;
}

void UIWnd::RemoveChild(UIWnd *window) {
    if (window == nullptr) {
        return;
    }
    if (window->parent == this) {
        DetachChild(window);
    }
    // Also accepts a window that belongs to another parent: uiDeleteWnd detaches it from there.
    uiDeleteWnd(window);
}

void UIWnd::Start() {
    UIWnd *child = FocusedChild();
    if (child != nullptr) {
        UIWndGuard g(child);
        child->Start();
    }
}

// The right and bottom edges are outside: x 10 and xs 5 cover 10 to 14. A negative size is tested
// by its absolute value, to the right of and below the position.
int UIWnd::HitTest(int px, int py) {
    if (IsHidden()) {
        return 0;
    }
    return (px >= x && px < x + Abs(xs) && py >= y && py < y + Abs(ys)) ? 1 : 0;
}

void UIWnd::SetValue(float) {}

float UIWnd::GetValue() {
    return 0.0f;
}

void UIWnd::SetState(int newState) {
    // A window that starts to ignore input gives up its parent's focus, so keys are no longer sent
    // to it. OnFocusChanged is not called for this.
    if (newState == kUIStateIgnore && parent != nullptr && parent->FocusedChild() == this) {
        parent->focus = -1;
    }
    // Must come before the assignment, since the sound depends on the old state as well as the new
    // one.
    PlayStateSound(state, newState);
    state = static_cast<int8_t>(newState);
}

void UIWnd::Reserved22() {}

int *UIWnd::GetPos(int pos[2]) {
    pos[0] = x;
    pos[1] = y;
    return pos;
}

// Children are shifted through their own GetPos and SetPos, so overrides take part. Moving this
// window from x 10 to 15 takes a child at 20 to 25.
void UIWnd::SetPos(const int pos[2]) {
    const int dx = pos[0] - x;
    const int dy = pos[1] - y;
    for (int i = 0; i < kUIMaxChildren && children[i] != nullptr; ++i) {
        int p[2];
        children[i]->GetPos(p);
        p[0] += dx;
        p[1] += dy;
        children[i]->SetPos(p);
    }
    x = ToInt16(pos[0]);
    y = ToInt16(pos[1]);
}

int UIWnd::OnMouseWheel(int delta, int a, int b) {
    if (EffectGate() != 0) {
        return 1;
    }
    if (uiEditMode() != 0) {
        sChildSnapshot snap(this);
        for (int i = snap.count - 1; i >= 0; --i) {
            if (!StillChild(this, snap.items[i])) {
                continue;
            }
            UIWndGuard g(snap.items[i]);
            if (snap.items[i]->OnMouseWheel(delta, a, b) != 0) {
                return 1;
            }
        }
        return 0;
    }
    UIWnd *child = FocusedChild();
    if (child == nullptr) {
        return 0;
    }
    UIWndGuard g(child);
    return child->OnMouseWheel(delta, a, b);
}

// ---- non-virtual ----

UIWnd *UIWnd::FindChild(const char *childName) const {
    const int i = FindChildIndex(childName);
    return i >= 0 ? children[i] : nullptr;
}

// Looks at direct children only, ignores case and returns the first of several equal names.
int UIWnd::FindChildIndex(const char *childName) const {
    if (childName == nullptr) {
        return -1;
    }
    for (int i = 0; i < kUIMaxChildren && children[i] != nullptr; ++i) {
        if (strCmpNoCase(children[i]->name, childName) == 0) {
            return i;
        }
    }
    return -1;
}

int UIWnd::GetChildCount() const {
    int n = 0;
    while (n < kUIMaxChildren && children[n] != nullptr) {
        ++n;
    }
    return n;
}

// An index of -1 gives null, which is how FocusedChild reports that nothing has the focus.
UIWnd *UIWnd::GetChild(int index) const {
    if (index < 0 || index >= GetChildCount()) {
        return nullptr;
    }
    return children[index];
}

UIWnd *UIWnd::FocusedChild() const {
    return GetChild(focus);
}

// Looks for a child in the Normal state, beginning at index and stepping by direction with
// wrap-around. With children Normal, Ignore, Normal and focus 0, SetFocus(1, 0) skips child 1 and
// activates child 2.
void UIWnd::SetFocus(int index, int direction) {
    const int count = GetChildCount();
    if (count == 0) {
        focus = -1;
        return;
    }
    UIWnd *current = FocusedChild();
    if (current != nullptr) {
        if (index == focus) {
            if (current->state == kUIStateNormal) {
                current->SetState(kUIStateActive);
            }
            return;
        }
        // Being Normal again, the old child is a candidate too, so the focus can come back to it
        // when no other child accepts it.
        if (current->state == kUIStateActive || current->state == kUIStatePress) {
            current->SetState(kUIStateNormal);
        }
    }
    // Direction 0 means to keep going the way the focus was moving, so a disabled child is stepped
    // over rather than bounced off.
    if (direction == 0) {
        direction = index > focus ? 1 : (index < focus ? -1 : 0);
    }
    long long at = index;
    for (int step = 0; step < count; ++step) {
        int candidate = static_cast<int>(at % count);
        // The remainder of a negative number is negative: with 3 children, -1 gives -1 and then 2,
        // the last child.
        if (candidate < 0) {
            candidate += count;
        }
        UIWnd *child = children[candidate];
        if (child != nullptr && child->state == kUIStateNormal) {
            // The index is stored before SetState and OnFocusChanged, so their handlers already
            // see the new focused child.
            focus = static_cast<int8_t>(candidate);
            child->SetState(kUIStateActive);
            OnFocusChanged();
            return;
        }
        at += direction;
    }
    // No child was in the Normal state; the focus is cleared without calling OnFocusChanged.
    focus = -1;
}

void UIWnd::UpdateMouseFocus(int buttons, int position) {
    (void)buttons;
    const int px = uiPointX(position);
    const int py = uiPointY(position);
    const int count = GetChildCount();
    for (int i = 0; i < count; ++i) {
        UIWnd *child = children[i];
        if (child->state != kUIStateIgnore && child->HitTest(px, py) != 0) {
            SetFocus(i, 1);
            break;
        }
    }
    UIWnd *current = FocusedChild();
    // A press is cancelled when the pointer leaves the focused child. The state is written
    // directly, so overrides of SetState do not run.
    if (current != nullptr && current->HitTest(px, py) == 0 && current->state == kUIStatePress) {
        current->state = kUIStateActive;
    }
}

void UIWnd::SetColor(sColor newColor) {
    color = newColor;
    for (int i = 0; i < kUIMaxChildren && children[i] != nullptr; ++i) {
        children[i]->SetColor(newColor);
    }
}

void UIWnd::SetText(const char16_t *newText) {
    // Assigning the text its own buffer is skipped; null still goes on to Assign.
    if (newText == text.text && newText != nullptr) {
        return;
    }
    text.Assign(newText);
}

void UIWnd::SetTextUtf8(const char *newText) {
    // The newly allocated wide string is handed over to text rather than copied.
    text.Adopt(strUtf8ToWideAlloc(newText));
}

void UIWnd::SetTextF(const char *format, ...) {
    char buffer[256];
    // A null format therefore sets an empty text.
    buffer[0] = 0;
    if (format != nullptr) {
        va_list args;
        va_start(args, format);
        strFormatV(buffer, sizeof buffer, format, args);
        va_end(args);
    }
    SetTextUtf8(buffer);
}

void UIWnd::SetIniName(const char *fileName) {
    iniFile.Assign(fileName);
}

// Two changes have a sound, Normal to Active and Active to Press. Others, such as releasing a
// press, are silent, and so is an empty sound name.
void UIWnd::PlayStateSound(int oldState, int newState) {
    const char *sound = nullptr;
    if (oldState == kUIStateNormal && newState == kUIStateActive) {
        sound = sndNormalActive;
    } else if (oldState == kUIStateActive && newState == kUIStatePress) {
        sound = sndActivePress;
    }
    if (sound != nullptr && sound[0] != 0) {
        sndPlay(sound, kSndCategoryEffects);
    }
}

void UIWnd::SetHidden(bool hidden) {
    if (hidden) {
        flags |= kUIFlagHidden;
    } else {
        flags &= static_cast<uint8_t>(~kUIFlagHidden);
    }
}

// ---------------------------------------------------------------------------
// Debug modes and edit mode
// ---------------------------------------------------------------------------

int uiBoundsMode() {
    return sysGetWidgetBoundsFlag();
}

int uiEditMode() {
    return sysGetWidgetEditFlag();
}

void uiDrawBounds(const UIWnd *window) {
    const uint32_t outline = (window->flags & kUIFlagEditSelected) != 0 ? 0xFFFFFFFFu : 0xFFFF00FFu;
    grDrawRect(static_cast<float>(window->x), static_cast<float>(window->y),
               static_cast<float>(window->x + window->xs),
               static_cast<float>(window->y + window->ys), outline);
}

void uiSaveEditedRect(UIWnd *window) {
    if (window == nullptr || window->iniFile.Empty()) {
        return;
    }
    const char *f = window->iniFile.c_str();
    iniSetInt(f, window->name, "x", window->x, 1);
    iniSetInt(f, window->name, "y", window->y, 1);
    iniSetInt(f, window->name, "xs", window->xs, 1);
    iniSetInt(f, window->name, "ys", window->ys, 1);
}

// A left click inside the rectangle toggles the selection; the other keys act on a selected
// window. The return value 1 means consumed.
int uiEditModeKey(UIWnd *window, int key, int lParam) {
    if (window == nullptr) {
        return 0;
    }
    if (key == VK_LBUTTON && window->HitTest(uiPointX(lParam), uiPointY(lParam)) != 0) {
        window->flags ^= kUIFlagEditSelected;
        return 1;
    }
    if ((window->flags & kUIFlagEditSelected) == 0) {
        return 0;
    }
    // Shift makes a step 10 units instead of 1, and Alt applies it to the size instead of the
    // position: Alt, Shift and Right turn xs 40 into 50. The fields are written directly, so
    // children stay where they are.
    const int step = (platGetKeyState(VK_SHIFT) & 0x8000) != 0 ? 10 : 1;
    const bool alt = (static_cast<uint32_t>(lParam) & kKeyDataAlt) != 0;
    switch (key) {
    case VK_LEFT:
        (alt ? window->xs : window->x) = ToInt16((alt ? window->xs : window->x) - step);
        break;
    case VK_RIGHT:
        (alt ? window->xs : window->x) = ToInt16((alt ? window->xs : window->x) + step);
        break;
    case VK_UP:
        (alt ? window->ys : window->y) = ToInt16((alt ? window->ys : window->y) - step);
        break;
    case VK_DOWN:
        (alt ? window->ys : window->y) = ToInt16((alt ? window->ys : window->y) + step);
        break;
    // Saves the rectangle and ends the selection, so further arrow keys no longer change the
    // window.
    case kKeyF2:
        uiSaveEditedRect(window);
        window->flags &= static_cast<uint8_t>(~kUIFlagEditSelected);
        break;
    default:
        break;
    }
    // A selected window also consumes keys that have no meaning here.
    return 1;
}

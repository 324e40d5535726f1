/*
 * Loads, draws and handles input for the basic widgets: a sprite with text, a wrapped text block,
 * buttons with a prompt or end caps, and a one-line editor. Loading climbs the class chain: each
 * level runs its base load, stops on a null file or section, then reads its own ini keys through
 * the stored iniFile and section. The widget's state ties the rest together: it picks the sprite
 * and the text style, a key or mouse press moves it from active to press, and the release moves it
 * back and may run OnCommand. Drawing puts the state's sprite down first and the text over it.
 */
#include "engine/ui/ui_widgets.h"

#include <cmath>
#include <vector>

#include "engine/data/ini_file.h"
#include "engine/gfx/graph_font.h"
#include "engine/gfx/sprites.h"
#include "engine/platform/sys_codes.h"

namespace {

int Abs(int v) {
    return v < 0 ? -v : v;
}

// Clamps instead of letting the cast wrap: 40000 becomes 32767, where a bare cast would give
// -25536.
int16_t ToInt16(int value) {
    return static_cast<int16_t>(value > 32767 ? 32767 : (value < -32768 ? -32768 : value));
}

// A missing cap counts as zero wide, so the layout sums in UIWndButtonIE::Draw need no null tests.
int SpriteWidth(const CBaseSprite *sprite) {
    return sprite != nullptr ? sprite->width : 0;
}

// Space and the control characters from tab to carriage return. The no-break space is not among
// them, so wrapping does not split a line there.
bool IsBlank(char16_t c) {
    return c == u' ' || (c >= 9 && c <= 13);
}

// Reading text[i + 1] stays inside the string: it happens only when text[i] is '<', so at worst it
// meets the terminator.
bool IsForcedBreak(const char16_t *text, int i) {
    return text[i] == u'<' && text[i + 1] == u'>';
}

// A copy of a span of text, terminated, cut at the longest line.
void CopySpan(std::vector<char16_t> &out, const char16_t *text, int start, int length) {
    // Both clamps come before the copy: a negative length yields just the terminator. The caller
    // must still keep start + length within the text.
    if (length > kUIMaxLineUnits) {
        length = kUIMaxLineUnits;
    }
    if (length < 0) {
        length = 0;
    }
    out.assign(text + start, text + start + length);
    out.push_back(0);
}

// Measures the span as a whole and rounds once, after scaling: 101 units at xFont 0.5 give 51. The
// explicit length lets it measure part of a string without a copy.
int SpanWidth(CGraphFont *font, const char16_t *text, int start, int length, float xFont) {
    const int w = grGetTextWidth(font, text + start, length);
    return static_cast<int>(std::lround(static_cast<float>(w) * xFont));
}

// The hit test matters only for the left button; other keys give 0, which is why the callers test
// VK_RETURN separately.
int PressedOn(UIWnd *widget, int key, int lParam) {
    return key == VK_LBUTTON && widget->HitTest(uiPointX(lParam), uiPointY(lParam)) != 0;
}

} // namespace

// ---------------------------------------------------------------------------
// Shared drawing
// ---------------------------------------------------------------------------

sDrawState uiWidgetDrawState(sColor color) {
    // Opaque white leaves the standard state as it is; any other colour, even one that differs
    // only in alpha, switches both the colour and the alpha operation.
    sDrawState state = kDrawStateStandard;
    if (color.argb != 0xFFFFFFFFu) {
        state.alphaOp = 4;
        state.colorOp = 4;
    }
    return state;
}

// Adds the select bits from the flags to the state and wraps the sum into 0..3, so state 3 with a
// select value of 1 gives style 0.
int uiWidgetTextStyle(const UIWnd *widget) {
    return (widget->state + ((widget->flags & kUIFlagSelectMask) >> kUISelectShift)) & 3;
}

// A negative xs or ys replaces the sprite's own size, while a positive one is ignored here. The
// low four bits of flips negate the width and the next four the height, one bit per state: state 2
// uses bits 2 and 6.
void uiDrawStateSprite(UIWnd *widget) {
    if (widget->state >= 0 && widget->state < 4) {
        CBaseSprite *sprite = widget->sprites[widget->state];
        if (sprite != nullptr) {
            int w = widget->xs < 0 ? widget->xs : sprite->width;
            int h = widget->ys < 0 ? widget->ys : sprite->height;
            if ((widget->flips & (1u << widget->state)) != 0) {
                w = -w;
            }
            if ((widget->flips & (1u << (widget->state + 4))) != 0) {
                h = -h;
            }
            grDrawSpriteRect(uiWidgetDrawState(widget->color), widget->x, widget->y, w, h, sprite,
                             0, 0, sprite->width, sprite->height, widget->color.argb,
                             widget->clock);
        }
    }
    if (uiBoundsMode() != 0) {
        uiDrawBounds(widget);
    }
}

void uiDrawWidgetText(UIWnd *widget) {
    if (widget->text.Empty() || widget->font == nullptr) {
        return;
    }
    const char16_t *text = widget->text.c_str();
    int ty = widget->y;
    // Alignment picks an anchor on the widget: negative keeps the top or left edge, zero the
    // middle, positive the far edge. Abs is needed because xs and ys may be negative for a
    // mirrored sprite.
    if (widget->yalign == 0) {
        ty += Abs(widget->ys) / 2;
    } else if (widget->yalign > 0) {
        ty += Abs(widget->ys);
    }
    int tx = widget->x;
    if (widget->xalign == 0) {
        tx += Abs(widget->xs) / 2;
    } else if (widget->xalign > 0) {
        tx += Abs(widget->xs);
    }
    // Only "<>" breaks lines here; there is no wrapping to the width. The first line sits at the
    // anchor and each later one goes two font heights lower, so with a height of 20 the second
    // line is at ty + 40.
    const int step = 2 * grGetFontHeight(widget->font);
    const sDrawState state = uiWidgetDrawState(widget->color);
    const int style = uiWidgetTextStyle(widget);
    std::vector<char16_t> line;
    int start = 0;
    // The end test is inside the body so that the last span, which has no break after it, is drawn
    // before the loop stops.
    for (int i = 0;; ++i) {
        if (text[i] == 0 || IsForcedBreak(text, i)) {
            CopySpan(line, text, start, i - start);
            grDrawText(state, state.mask, widget->font, tx, ty, line.data(), widget->color.argb,
                       style, widget->xalign, widget->yalign);
            if (text[i] == 0) {
                break;
            }
            ++i; // the '>'
            start = i + 1;
            ty += step;
        }
    }
}

// ---------------------------------------------------------------------------
// UIWndSprite
// ---------------------------------------------------------------------------

void UIWndSprite::LoadFromIni(sFilePath file, const char *sectionName, int reload) {
    UIWnd::LoadFromIni(file, sectionName, reload);
    if (file.IsNull() || sectionName == nullptr) {
        return;
    }
    // The keys are read through the iniFile and section members rather than the arguments, so this
    // has to follow the base load.
    const char *f = iniFile.c_str();
    const char *s = section.c_str();
    xsSpr = ToInt16(iniGetInt(f, s, "xsSpr", 0));
    ysSpr = ToInt16(iniGetInt(f, s, "ysSpr", 0));
    xalignSpr = static_cast<int8_t>(iniGetInt(f, s, "xalignSpr", -1));
    yalignSpr = static_cast<int8_t>(iniGetInt(f, s, "yalignSpr", -1));
}

// The order of the tests decides who gets the key: edit mode and hidden widgets let it pass, a
// closed effect gate swallows it, and the base class is asked before the widget itself reacts.
// Only an active widget can enter the press state.
int UIWndSprite::OnKeyDown(int key, int lParam) {
    if (uiEditMode() != 0 || IsHidden()) {
        return 0;
    }
    if (EffectGate() != 0) {
        return 1;
    }
    if (state == kUIStateIgnore) {
        return 0;
    }
    if (UIWnd::OnKeyDown(key, lParam) != 0) {
        return 1;
    }
    if (state == kUIStateActive && (key == VK_RETURN || PressedOn(this, key, lParam))) {
        SetState(kUIStatePress);
        return 1;
    }
    return 0;
}

// In edit mode the release goes to the base first and then to uiEditModeKey, so no command runs
// from here.
int UIWndSprite::OnKeyUp(int key, int lParam) {
    if (IsHidden()) {
        return 0;
    }
    if (EffectGate() != 0) {
        return 1;
    }
    if (uiEditMode() != 0) {
        if (UIWnd::OnKeyUp(key, lParam) != 0) {
            return 1;
        }
        return uiEditModeKey(this, key, lParam);
    }
    if (state == kUIStateIgnore) {
        return 0;
    }
    if (UIWnd::OnKeyUp(key, lParam) != 0) {
        return 1;
    }
    // Any release that gets this far ends the press, but the command runs only for Return or a
    // left button released over the widget. Dragging off before letting go therefore cancels the
    // click. The state is reset first, so OnCommand already finds the widget active.
    if (state == kUIStatePress) {
        SetState(kUIStateActive);
        if (key == VK_RETURN || PressedOn(this, key, lParam)) {
            return OnCommand(this);
        }
    }
    return 0;
}

int UIWndSprite::Draw() {
    if (IsHidden()) {
        return 0;
    }
    const int pushed = PushEffect();
    CBaseSprite *sprite = (state >= 0 && state < 4) ? sprites[state] : nullptr;
    if (sprite != nullptr) {
        // Zero in xsSpr or ysSpr means the sprite's own size.
        int w = xsSpr != 0 ? xsSpr : sprite->width;
        int h = ysSpr != 0 ? ysSpr : sprite->height;
        if ((flips & (1u << state)) != 0) {
            w = -w;
        }
        if ((flips & (1u << (state + 4))) != 0) {
            h = -h;
        }
        int left = x;
        // Alignment uses the size without its sign, so a flip does not move the sprite's box. With
        // x = 100, xs = 80 and w = -30, left is 100 + (80 - 30) / 2 = 125.
        if (xalignSpr == 0) {
            left = x + (xs - Abs(w)) / 2;
        } else if (xalignSpr > 0) {
            left = x + xs - Abs(w);
        }
        int top = y;
        if (yalignSpr == 0) {
            top = y + (ys - Abs(h)) / 2;
        } else if (yalignSpr > 0) {
            top = y + ys - Abs(h);
        }
        grDrawSpriteRect(uiWidgetDrawState(color), left, top, w, h, sprite, 0, 0, sprite->width,
                         sprite->height, color.argb, clock);
    }
    uiDrawWidgetText(this);
    if (uiBoundsMode() != 0) {
        uiDrawBounds(this);
    }
    // The first null slot ends the list, so the children must be stored without gaps.
    for (int i = 0; i < kUIMaxChildren && children[i] != nullptr; ++i) {
        UIWndGuard g(children[i]);
        children[i]->Draw();
    }
    // The pop must match the push: PushEffect reports whether there is a transform to remove, and
    // no path returns between the two.
    if (pushed != 0) {
        grPopTransform();
    }
    return 0;
}

// ---------------------------------------------------------------------------
// UITextStatic
// ---------------------------------------------------------------------------

void UITextStatic::LoadFromIni(sFilePath file, const char *sectionName, int reload) {
    UIWndSprite::LoadFromIni(file, sectionName, reload);
    if (file.IsNull() || sectionName == nullptr) {
        return;
    }
    const char *f = iniFile.c_str();
    const char *s = section.c_str();
    xFont = iniGetFloat(f, s, "xFont", 1.0f);
    yFont = iniGetFloat(f, s, "yFont", 1.0f);
    spacing = iniGetFloat(f, s, "spacing", 1.0f);
    for (float *v : {&xFont, &yFont, &spacing}) {
        // Written as a negated test so that NaN, which fails every comparison, is replaced by 1
        // along with zero and negative values.
        if (!(*v > 0.0f)) {
            *v = 1.0f;
        }
    }
}

// Greedy line breaking. Returns the full number of lines even when lines is null or maxLines is
// smaller, so a caller can count first and then fill an array of that size. With a width of zero
// or less only "<>" breaks a line.
int uiWrapText(CGraphFont *font, const char16_t *text, int width, float xFont, sUITextLine *lines,
               int maxLines) {
    if (text == nullptr) {
        return 0;
    }
    int count = 0;
    auto emit = [&](int start, int length) {
        // The cut applies to the stored length only: the rest of an overlong line is dropped, not
        // carried over to the next one.
        if (length > kUIMaxLineUnits) {
            length = kUIMaxLineUnits;
        }
        if (lines != nullptr && count < maxLines) {
            lines[count] = sUITextLine{start, length};
        }
        ++count;
    };
    int lineStart = 0;
    while (true) {
        int lastFit = -1; // end of the last candidate that fitted
        int i = lineStart;
        bool restart = false;
        while (true) {
            const char16_t c = text[i];
            if (c == 0) {
                // The last word has no blank after it, so its fit is tested here. With one unit
                // per character and width 5, "ab cd ef" has lastFit = 5 when the end is reached at
                // 8; it emits (0, 5), restarts at 6 and then emits (6, 2).
                if (width > 0 && lastFit >= 0 &&
                    SpanWidth(font, text, lineStart, i - lineStart, xFont) > width) {
                    emit(lineStart, lastFit - lineStart);
                    lineStart = lastFit + 1;
                    restart = true;
                } else {
                    emit(lineStart, i - lineStart);
                }
                break;
            }
            if (IsForcedBreak(text, i)) {
                // A forced break ends the candidate as it stands: no width test.
                emit(lineStart, i - lineStart);
                lineStart = i + 2;
                restart = true;
                break;
            }
            // Blanks and the soft hyphen (0x00AD) are the places where a line may end. The
            // character at the break belongs to neither line.
            if (IsBlank(c) || c == 0x00AD) {
                if (width > 0) {
                    if (SpanWidth(font, text, lineStart, i - lineStart, xFont) <= width) {
                        lastFit = i;
                    } else {
                        // Too wide: go back to the last break that fitted. If there was none, a
                        // single word is wider than the line and is emitted whole, overflowing.
                        // Either way lineStart moves forward, so the outer loop ends.
                        if (lastFit >= 0) {
                            emit(lineStart, lastFit - lineStart);
                            lineStart = lastFit + 1;
                        } else {
                            emit(lineStart, i - lineStart);
                            lineStart = i + 1;
                        }
                        restart = true;
                        break;
                    }
                }
            }
            ++i;
        }
        if (!restart) {
            break;
        }
        // Blanks are skipped at the start of every line but the first, including after "<>", so an
        // indent there is lost.
        while (text[lineStart] != 0 && IsBlank(text[lineStart])) {
            ++lineStart;
        }
    }
    return count;
}

int UITextStatic::Draw() {
    if (IsHidden()) {
        return 0;
    }
    uiDrawStateSprite(this);
    if (!text.Empty() && font != nullptr) {
        const char16_t *t = text.c_str();
        // The first pass only counts, the second fills the array. Both need the same font, width
        // and scale, or the count would not match.
        const int total = uiWrapText(font, t, xs, xFont, nullptr, 0);
        std::vector<sUITextLine> lines(static_cast<size_t>(total));
        uiWrapText(font, t, xs, xFont, lines.data(), total);
        const int fontHeight = grGetFontHeight(font);
        int h;
        // A spacing more than 0.02 away from 1 sets the line height and yFont is then left out of
        // it; otherwise yFont does. For a font height of 20, spacing 1.5 gives 30, while spacing 1
        // with yFont 1.5 also gives 30.
        if (std::fabs(spacing - 1.0f) > 0.02f) {
            h = static_cast<int>(std::lround(static_cast<float>(fontHeight) * spacing));
        } else {
            h = static_cast<int>(static_cast<float>(fontHeight) * yFont);
        }
        int offsetX = 0;
        if (xalign == 0) {
            offsetX = Abs(xs) / 2;
        } else if (xalign > 0) {
            offsetX = Abs(xs);
        }
        // The whole block is aligned, not each line, and in 64 bits so that many lines cannot
        // overflow. Three lines of 20 in a box with y = 10 and ys = 100 start at 10 + (100 - 60) /
        // 2 = 30; a block taller than the box starts above it.
        const long long block = static_cast<long long>(total) * h;
        long long top = y;
        if (yalign == 0) {
            top = y + (Abs(ys) - block) / 2;
        } else if (yalign > 0) {
            top = y + Abs(ys) - block;
        }
        std::vector<char16_t> line;
        for (int i = 0; i < total; ++i) {
            const long long lineY = top + static_cast<long long>(i) * h;
            if (lineY > 32767 || lineY < -32768) {
                continue; // far outside the screen
            }
            CopySpan(line, t, lines[static_cast<size_t>(i)].start,
                     lines[static_cast<size_t>(i)].length);
            DrawLine(line.data(), x + offsetX, static_cast<int>(lineY));
        }
    }
    for (int i = 0; i < kUIMaxChildren && children[i] != nullptr; ++i) {
        UIWndGuard g(children[i]);
        children[i]->Draw();
    }
    return 0;
}

// The vertical alignment passed is fixed at -1 because Draw has already worked out the top of each
// line; only xalign is still left to the text call.
void UITextStatic::DrawLine(const char16_t *line, int lineX, int lineY) {
    const sDrawState state = uiWidgetDrawState(color);
    grDrawTextScaled(state, state.mask, font, static_cast<float>(lineX), lineY, xFont, yFont, line,
                     color.argb, uiWidgetTextStyle(this), xalign, -1);
}

// ---------------------------------------------------------------------------
// UIWndButtonPrompt
// ---------------------------------------------------------------------------

UIWndButtonPrompt::~UIWndButtonPrompt() {
    // The widget owns its prompt, so a window given to SetPrompt must not be deleted elsewhere.
    uiDeleteWnd(prompt);
    prompt = nullptr;
}

void UIWndButtonPrompt::LoadFromIni(sFilePath file, const char *sectionName, int reload) {
    UIWndSprite::LoadFromIni(file, sectionName, reload);
    if (file.IsNull() || sectionName == nullptr) {
        return;
    }
    char promptName[256];
    strCopyN(promptName, iniGetString(iniFile.c_str(), section.c_str(), "prompt", ""),
             sizeof promptName);
    // An empty key removes a prompt left from an earlier load.
    if (promptName[0] == 0) {
        SetPrompt(nullptr);
    }
}

void UIWndButtonPrompt::SetPrompt(UIWnd *window) {
    // Without this test, setting the current prompt again would delete the window and then keep a
    // dangling pointer to it.
    if (window == prompt) {
        return;
    }
    uiDeleteWnd(prompt);
    prompt = window;
}

// The prompt shows only while the button is active or pressed.
void UIWndButtonPrompt::OnFocusChanged() {
    if (prompt != nullptr) {
        prompt->SetHidden(!(state == kUIStateActive || state == kUIStatePress));
    }
}

int UIWndButtonPrompt::Draw() {
    if (IsHidden()) {
        return 0;
    }
    // Drawn before the button, so the button covers the prompt where they overlap; UIWndButtonIE
    // draws its prompt last instead.
    if (prompt != nullptr) {
        UIWndGuard g(prompt);
        prompt->Draw();
    }
    return UIWndSprite::Draw();
}

// ---------------------------------------------------------------------------
// UIWndButtonIE
// ---------------------------------------------------------------------------

void UIWndButtonIE::Load(sFilePath file, const char *sectionName) {
    LoadFromIni(file, sectionName, 0);
    if (file.IsNull() || sectionName == nullptr) {
        return;
    }
    // The order must match the sprite slots: 0..3 hold the middle, 4..7 the left cap and 8..11 the
    // right cap, each indexed by state. "rightnormal" is entry 5 and lands in slot 9, which Draw
    // reads as 8 + state.
    static const char *const kCaps[8] = {"leftignore",  "leftnormal",  "leftactive",  "leftpress",
                                         "rightignore", "rightnormal", "rightactive", "rightpress"};
    for (int i = 0; i < 8; ++i) {
        char capName[kIniReadBufferSize];
        strCopyN(capName, iniGetString(iniFile.c_str(), section.c_str(), kCaps[i], ""),
                 sizeof capName);
        // A missing key keeps whatever sprite the slot already holds.
        if (capName[0] == 0) {
            continue;
        }
        CBaseSprite *loaded = grLoadSprite(capName, nullptr);
        grReleaseSprite(sprites[4 + i]);
        sprites[4 + i] = loaded;
    }
}

int UIWndButtonIE::Draw() {
    if (IsHidden()) {
        return 0;
    }
    if (state >= 0 && state < 4) {
        CBaseSprite *left = sprites[4 + state];
        CBaseSprite *right = sprites[8 + state];
        CBaseSprite *middle = sprites[state];
        const sDrawState drawState = uiWidgetDrawState(color);
        const int wl = SpriteWidth(left);
        const int wr = SpriteWidth(right);
        if (middle != nullptr) {
            const int inner = Abs(xs) - wr - wl;
            const int mw = middle->width;
            const int mh = middle->height;
            if (left != nullptr && right != nullptr) {
                int at = x + wl;
                int remaining = inner;
                // Between two caps the middle is tiled, and the last tile is cropped, not
                // squeezed. With xs = 100, caps of 10 and a middle of 32, the inner 80 is drawn as
                // 32, 32 and 16. The mw test prevents an endless loop on a zero-width sprite.
                while (remaining > 0 && mw > 0) {
                    const int tile = remaining < mw ? remaining : mw;
                    grDrawSpriteRect(drawState, at, y, tile, mh, middle, 0, 0, tile, mh, color.argb,
                                     clock);
                    at += tile;
                    remaining -= tile;
                }
            } else {
                // Without both caps the middle is drawn once, its full width stretched to xs.
                int w = xs;
                int h = mh;
                if ((flips & (1u << state)) != 0) {
                    w = -w;
                }
                if ((flips & (1u << (state + 4))) != 0) {
                    h = -h;
                }
                grDrawSpriteRect(drawState, x + wl, y, w, h, middle, 0, 0, mw, mh, color.argb,
                                 clock);
            }
        }
        if (left != nullptr) {
            grDrawSpriteRect(drawState, x, y, left->width, left->height, left, 0, 0, left->width,
                             left->height, color.argb, clock);
        }
        if (right != nullptr) {
            grDrawSpriteRect(drawState, x + Abs(xs) - wr, y, right->width, right->height, right, 0,
                             0, right->width, right->height, color.argb, clock);
        }
    }
    uiDrawWidgetText(this);
    if (uiBoundsMode() != 0) {
        uiDrawBounds(this);
    }
    if (prompt != nullptr) {
        UIWndGuard g(prompt);
        prompt->Draw();
    }
    return 0;
}

// ---------------------------------------------------------------------------
// UIEditIE
// ---------------------------------------------------------------------------

void UIEditIE::Load(sFilePath file, const char *sectionName) {
    UIWndButtonIE::Load(file, sectionName);
    if (file.IsNull() || sectionName == nullptr) {
        return;
    }
    const char *f = iniFile.c_str();
    const char *s = section.c_str();
    auto channel = [&](const char *key) {
        const int v = iniGetInt(f, s, key, 255);
        return v < 0 ? 0 : (v > 255 ? 255 : v);
    };
    cursorColor =
        sColor(channel("CursorR"), channel("CursorG"), channel("CursorB"), channel("CursorA"));
    // Zero, negative and larger values all become 1024. OnChar keeps one unit of the limit free,
    // so 1024 allows 1023 typed units.
    const int limit = iniGetInt(f, s, "strsize", 1024);
    lengthLimit = static_cast<int16_t>(limit <= 0 || limit > 1024 ? 1024 : limit);
}

int UIEditIE::OnKeyDown(int key, int lParam) {
    (void)lParam;
    if (EffectGate() != 0) {
        return 1;
    }
    const int length = text.Length();
    // SetValue can place the cursor without regard to the text, so it is brought back into
    // 0..length before it is used as an index.
    if (cursor > length) {
        cursor = static_cast<int16_t>(length);
    }
    switch (key) {
    // Removes the unit before the cursor: "abcd" with the cursor at 2 becomes "acd" with the
    // cursor at 1. At the start it returns 0, leaving the key unhandled.
    case VK_BACK:
        if (cursor <= 0) {
            return 0;
        }
        {
            std::vector<char16_t> edited(text.c_str(), text.c_str() + length);
            edited.erase(edited.begin() + (cursor - 1));
            edited.push_back(0);
            text.Assign(edited.data());
        }
        cursor = static_cast<int16_t>(cursor - 1);
        return 1;
    // Removes the unit after the cursor, which stays in place: "abcd" at 2 becomes "abd".
    case VK_DELETE:
        if (cursor >= length) {
            return 0;
        }
        {
            std::vector<char16_t> edited(text.c_str(), text.c_str() + length);
            edited.erase(edited.begin() + cursor);
            edited.push_back(0);
            text.Assign(edited.data());
        }
        return 1;
    case VK_LEFT:
        if (cursor > 0) {
            cursor = static_cast<int16_t>(cursor - 1);
        }
        return 1;
    case VK_RIGHT:
        if (cursor < length) {
            cursor = static_cast<int16_t>(cursor + 1);
        }
        return 1;
    case VK_HOME:
        cursor = 0;
        return 1;
    case VK_END:
        cursor = static_cast<int16_t>(length);
        return 1;
    default:
        return 0;
    }
}

int UIEditIE::OnKeyUp(int key, int lParam) {
    if (EffectGate() != 0) {
        return 1;
    }
    if (uiEditMode() != 0) {
        return uiEditModeKey(this, key, lParam);
    }
    // Return runs the command on release, with no press state needed, unlike in UIWndSprite.
    if (key == VK_RETURN) {
        return OnCommand(this);
    }
    return 0;
}

int UIEditIE::OnChar(int character, int lParam) {
    (void)lParam;
    if (EffectGate() != 0) {
        return 1;
    }
    if (character < 32 || character > 0xFFFF) {
        return 0;
    }
    const char16_t glyph[2] = {static_cast<char16_t>(character), 0};
    // A character that measures zero wide in this font is refused, since it would add a unit the
    // player could not see.
    if (grGetTextWidth(font, glyph) == 0) {
        return 0;
    }
    const int length = text.Length();
    if (length >= lengthLimit - 1) {
        return 0;
    }
    if (cursor > length) {
        cursor = static_cast<int16_t>(length);
    }
    // The edit is tried on a copy, so a character that would make the text reach the widget's
    // width is refused with the text unchanged. The text therefore never needs to scroll while
    // typing.
    std::vector<char16_t> edited(text.c_str(), text.c_str() + length);
    edited.insert(edited.begin() + cursor, glyph[0]);
    edited.push_back(0);
    if (grGetTextWidth(font, edited.data()) >= xs) {
        return 0;
    }
    text.Assign(edited.data());
    cursor = static_cast<int16_t>(cursor + 1);
    return 1;
}

// The value is the cursor position, limited to 0..1024 but not to the text length; the methods
// that use it do that. NaN is the one value not equal to itself and becomes 0.
void UIEditIE::SetValue(float value) {
    int v = static_cast<int>(std::lround(value));
    if (!(value == value)) {
        v = 0;
    }
    cursor = static_cast<int16_t>(v > 1024 ? 1024 : (v < 0 ? 0 : v));
}

int UIEditIE::Draw() {
    UIWndButtonIE::Draw();
    if (IsHidden() || font == nullptr) {
        return 0;
    }
    // The caret blinks with bit 9 of the clock: 512 clock units off, then 512 on.
    if ((state == kUIStateActive || state == kUIStatePress) && (clock & 0x200) != 0) {
        const int length = text.Length();
        const int at = cursor > length ? length : cursor;
        // The caret stands after the text before the cursor; centred text adds half the free
        // width. With x = 100, xs = 200, 30 units before the cursor and 80 in all, cx is 100 + 30
        // + 60 = 190.
        int cx = x + grGetTextWidth(font, text.c_str(), at);
        if (xalign == 0) {
            cx += (xs - grGetTextWidth(font, text.c_str())) / 2;
        }
        const int fh = grGetFontHeight(font);
        grFillRect(static_cast<float>(cx), static_cast<float>(y + (ys - fh) / 2),
                   static_cast<float>(cx + 3), static_cast<float>(y + (ys + fh) / 2),
                   cursorColor.argb);
    }
    return 0;
}

/*
 * Implements text, fade, hint, icon and scrolling widgets that run on timers. Update advances the
 * timers and Draw shows the resulting state; the typing text and the fade report their end through
 * NotifyParent, which calls the parent's OnCommand. UIMenuWithFade is such a parent: it recognises
 * its fade by name and uses the report to move from opening to open or to finish closing. Widgets
 * read their own keys after the base Load has run.
 */
#include "game/core/widgets/core_widgets.h"

#include <cmath>
#include <string>
#include <vector>

#include "engine/data/files.h"
#include "engine/data/ini_file.h"
#include "engine/gfx/draw_batch.h"
#include "engine/gfx/graph_font.h"
#include "engine/gfx/sprites.h"
#include "game/core/animation_instance.h"
#include "game/core/widgets/widget_util.h"

namespace Core {

namespace {

int Min(int a, int b) {
    return a < b ? a : b;
}

int Max(int a, int b) {
    return a > b ? a : b;
}

// The colour text's lines: "<>" ends a line; within a line the words
// (separated by blanks) are added while the line, measured at the font's
// horizontal scale, still fits the width; a word that does not fit starts
// the next line, and a word wider than the width stands alone.
std::vector<std::u16string> WrapColorText(CGraphFont *font, const char16_t *text, int width,
                                          float xFont) {
    // The scaled width is rounded before comparing: 101 at scale 0.5 is 50.5, counts as 51 and
    // does not fit 50.
    auto fits = [&](const std::u16string &line) {
        const float w = static_cast<float>(grGetTextWidth(font, line.c_str())) * xFont;
        return static_cast<int>(std::lround(w)) <= width;
    };
    std::vector<std::u16string> lines;
    std::u16string line;
    std::u16string word;
    bool lineHasWord = false;
    // The first word of a line is accepted without measuring, otherwise an overlong word would
    // never be placed. Two blanks in a row give an empty word, which keeps the extra blank in the
    // line.
    auto endWord = [&]() {
        std::u16string candidate = line;
        if (lineHasWord) {
            candidate += u' ';
        }
        candidate += word;
        if (lineHasWord && !fits(candidate)) {
            lines.push_back(line);
            line = word;
        } else {
            line = candidate;
        }
        lineHasWord = true;
        word.clear();
    };
    // The loop has no end condition because the closing zero must still finish the last word and
    // line. "ab<>cd" gives "ab" and "cd", "ab<>" gives "ab" and an empty line, and an empty text
    // gives one empty line. The second character is read only after a '<', so never beyond the
    // zero.
    for (const char16_t *at = text;; ++at) {
        if (*at == 0 || *at == u' ' || (at[0] == u'<' && at[1] == u'>')) {
            endWord();
            if (*at == 0) {
                lines.push_back(line);
                break;
            }
            if (*at == u'<') {
                lines.push_back(line);
                line.clear();
                lineHasWord = false;
                ++at; // the '>'
            }
            continue;
        }
        word += *at;
    }
    return lines;
}

} // namespace

// Returns the parent's answer, or 0 when there is no sender or parent. The parent is held in a
// guard while its handler runs.
int NotifyParent(UIWnd *sender) {
    if (sender == nullptr || sender->parent == nullptr) {
        return 0;
    }
    UIWnd *up = sender->parent;
    UIWndGuard guard(up);
    return up->OnCommand(sender);
}

// ---------------------------------------------------------------------------
// UIWndWithMouseTest
// ---------------------------------------------------------------------------

int UIWndWithMouseTest::OnMouseMove(int buttons, int position) {
    const int px = uiPointX(position);
    const int py = uiPointY(position);
    const int count = GetChildCount();
    int hit = -1;
    // Where children overlap, the lowest index wins.
    for (int i = 0; i < count; ++i) {
        UIWnd *child = children[i];
        if (!child->IsHidden() && child->state != kUIStateIgnore && child->HitTest(px, py) != 0) {
            hit = i;
            break;
        }
    }
    if (hit >= 0) {
        SetFocus(hit, 1);
    } else {
        focus = -1;
    }
    // Children the pointer has left go back to normal, whichever of them has the focus. This comes
    // before the move is passed on, so the focused child's handler sees its siblings already
    // reset.
    for (int i = 0; i < count; ++i) {
        UIWnd *child = children[i];
        if ((child->state == kUIStateActive || child->state == kUIStatePress) &&
            child->HitTest(px, py) == 0) {
            child->SetState(kUIStateNormal);
        }
    }
    if (UIWnd *child = FocusedChild()) {
        UIWndGuard guard(child);
        child->OnMouseMove(buttons, position);
    }
    return 0;
}

// ---------------------------------------------------------------------------
// UITypingText
// ---------------------------------------------------------------------------

void UITypingText::SetFullText(const char16_t *source) {
    m_full.Assign(source);
    // The cached length bounds the typing and must change together with m_full.
    m_length = m_full.Length();
}

void UITypingText::ShowFirst(int n) {
    // Counts outside the text are clamped: 9 of a 5 letter text shows 5, a negative count shows
    // none.
    n = Max(0, Min(n, m_length));
    std::vector<char16_t> shown(m_full.c_str(), m_full.c_str() + n);
    shown.push_back(0);
    SetText(shown.data());
}

void UITypingText::Load(sFilePath file, const char *sectionName) {
    UITextStatic::Load(file, sectionName);
    if (!WidgetLoadable(file, sectionName)) {
        return;
    }
    typingTimer.period = iniGetInt(iniFile.c_str(), section.c_str(), "period", 0);
    endTimer.period = iniGetInt(iniFile.c_str(), section.c_str(), "timeout", 0);
    // The base Load has put the whole text on display. It is kept aside as the full text and the
    // display emptied; typing starts with Start, which restarts the timer.
    SetFullText(text.c_str());
    m_position = 0;
    ShowFirst(0);
}

// Each run of the typing timer adds one letter. After the last letter it runs once more, and only
// then does the closing pause begin: three letters at 50 ms appear at about 50, 100 and 150 ms and
// the pause starts at about 200. Displayed text longer than the position, set from elsewhere, ends
// the typing too.
int UITypingText::Update(int ms) {
    if (typingTimer.Update(ms)) {
        if (m_position >= m_length || text.Length() > m_position) {
            endTimer.Restart();
        } else {
            m_position += 1;
            ShowFirst(m_position);
            typingTimer.Restart();
        }
    }
    if (endTimer.Update(ms)) {
        // Nothing of this widget is touched after the report, since the parent's handler may have
        // changed or removed it.
        NotifyParent(this);
        return 1;
    }
    return UITextStatic::Update(ms);
}

void UITypingText::Start() {
    m_position = 0;
    ShowFirst(0);
    typingTimer.Restart();
    SetHidden(false);
}

// Shows the whole text at once and stops both timers, so the parent gets no report for a text
// finished this way.
void UITypingText::Finish() {
    ShowFirst(m_length);
    SetHidden(false);
    typingTimer.Stop();
    endTimer.Stop();
}

int UITypingText::Play(int, int, int) {
    Finish();
    return 0;
}

void UITypingText::ShowNextText() {
    Finish();
    // The counter is raised before the key is built: from 1 it becomes 2 and "name2" is read. A
    // missing key gives an empty text, for which the pause begins after one typing period.
    counter += 1;
    char key[32];
    strFormat(key, sizeof key, "name%d", counter);
    SetFullText(iniGetTextW(iniFile.c_str(), section.c_str(), key, u""));
    SetText(m_full.c_str());
    Start();
}

// ---------------------------------------------------------------------------
// UIRollingSprite
// ---------------------------------------------------------------------------

void UIRollingSprite::Load(sFilePath file, const char *sectionName) {
    UIWnd::Load(file, sectionName);
    if (!WidgetLoadable(file, sectionName)) {
        return;
    }
    const int periodMs = iniGetInt(iniFile.c_str(), section.c_str(), "period", 0);
    moveRight = iniGetInt(iniFile.c_str(), section.c_str(), "isMoveRight", 0) != 0;
    // The offset travels one picture width per period, so the loop closes without a visible seam
    // jump. Without a sprite the range is empty.
    const int width = sprites[kUIStateIgnore] != nullptr ? sprites[kUIStateIgnore]->width : 0;
    offset.Set(periodMs, 0.0f, static_cast<float>(width));
    offset.Restart();
}

int UIRollingSprite::Update(int ms) {
    offset.UpdateLoop(ms);
    return UIWnd::Update(ms);
}

// Shows a window onto an endlessly repeated picture with at most two pieces, which suffices while
// xs is not larger than w. With w = 100, xs = 60 and an offset of 70, moving left draws 30 pixels
// from source 70 at x, then 30 from source 0 at x + 30.
int UIRollingSprite::Draw() {
    CBaseSprite *sprite = sprites[kUIStateIgnore];
    if (IsHidden() || sprite == nullptr) {
        return 0;
    }
    sprite->EnsureLoaded();
    const int w = sprite->width;
    const int o = static_cast<int>(std::ceil(offset.current));
    auto piece = [&](int at, int width, int srcX) {
        // An offset equal to the picture width leaves the first piece empty, and it is dropped
        // here.
        if (width > 0) {
            grDrawSpriteRegion(at, y, width, ys, sprite, srcX, 0, width, ys, 0);
        }
    };
    if (!moveRight) {
        piece(x, Min(xs, w - o), o);
        if (w - o < xs) {
            piece(x + (w - o), xs - (w - o), 0);
        }
    } else {
        // Moving right, the picture's start travels from left to right: offsets 70 and 80 put it
        // at x + 30 and x + 40 in the same 60 pixel window. At offset 10, e is 90, wider than the
        // window, so one piece from source 30 fills it.
        const int e = w - o;
        piece(Max(x, x + xs - e), Min(xs, e), Max(0, e - xs));
        if (xs - e > 0) {
            piece(x, xs - e, w - (xs - e));
        }
    }
    return 0;
}

// ---------------------------------------------------------------------------
// UIMenuWithFade
// ---------------------------------------------------------------------------

void UIMenuWithFade::Load(sFilePath file, const char *sectionName) {
    UIWnd::Load(file, sectionName);
    auto *fade = new UIFade();
    // OnCommand and StartFadeOut find the fade by this name, so it must stay the same in all three
    // places.
    strCopyN(fade->name, "Fade", kUINameSize);
    fade->xs = 1024;
    fade->ys = 768;
    fade->startAlpha = 255;
    fade->finAlpha = 0;
    fade->period = 1000;
    // A refused child still belongs to this method and is deleted here; an accepted one belongs to
    // the menu.
    if (AddChild(fade) == nullptr) {
        delete fade;
        return;
    }
    // Fades the cover from alpha 255 to 0 and holds it there, where UIFade draws nothing.
    fade->Start(1000, true, true);
}

// The same report means different things by state: while opening it completes the entry, while
// closing it ends the menu and returns 1. In other states it goes to the base like any command.
int UIMenuWithFade::OnCommand(UIWnd *sender) {
    if (sender != nullptr && strCmpNoCase(sender->name, "Fade") == 0) {
        if (menuState == kOpening) {
            OnFadeInDone();
            return 0;
        }
        if (menuState == kClosing) {
            OnFadeOutDone();
            return 1;
        }
    }
    return UIWnd::OnCommand(sender);
}

void UIMenuWithFade::OnFadeInDone() {
    menuState = kOpen;
}

// Empty here; a derived menu overrides it to act once the screen is covered.
void UIMenuWithFade::OnFadeOutDone() {}

void UIMenuWithFade::StartFadeOut() {
    if (auto *fade = dynamic_cast<UIFade *>(FindChild("Fade"))) {
        // Plays the fade backwards, from alpha 0 to 255, with the end held so the menu stays
        // covered. Without a fade child the state still becomes closing, but no report will
        // follow.
        fade->Play(0, 1, 0);
    }
    menuState = kClosing;
}

// ---------------------------------------------------------------------------
// UIIconWithNumber
// ---------------------------------------------------------------------------

void UIIconWithNumber::Load(sFilePath file, const char *sectionName) {
    UIWndSprite::Load(file, sectionName);
    if (!WidgetLoadable(file, sectionName)) {
        return;
    }
    numberX = iniGetInt(iniFile.c_str(), section.c_str(), "numberX", 0);
    numberY = iniGetInt(iniFile.c_str(), section.c_str(), "numberY", 0);
}

int UIIconWithNumber::Draw() {
    // The font is taken away while the base draws, so that it does not draw the text in its own
    // place. It must be put back on every path, or the number is lost.
    CGraphFont *own = font;
    font = nullptr;
    UIWndSprite::Draw();
    font = own;
    if (!IsHidden() && font != nullptr && !text.Empty()) {
        grDrawTextScaled(kAnimModeBlendedFaded, kAnimModeBlendedFaded.mask, font,
                         static_cast<float>(x + xs / 2 + numberX), y + ys / 2 + numberY, 1.0f, 1.0f,
                         text.c_str(), color.argb, 0, 1, 0);
    }
    return 0;
}

int UIIconWithNumber::OnMouseMove(int buttons, int position) {
    UpdateMouseFocus(buttons, position);
    if (UIWnd *child = FocusedChild()) {
        UIWndGuard guard(child);
        child->OnMouseMove(buttons, position);
    }
    return UIWndSprite::OnMouseMove(buttons, position);
}

// ---------------------------------------------------------------------------
// UIHint
// ---------------------------------------------------------------------------

void UIHint::Load(sFilePath file, const char *sectionName) {
    UITextStatic::Load(file, sectionName);
    // The fixed name is set even when the section cannot be read, so the hint can be looked up in
    // either case.
    strCopyN(name, "Hint", kUINameSize);
    if (!WidgetLoadable(file, sectionName)) {
        return;
    }
    fadeTime = iniGetInt(iniFile.c_str(), section.c_str(), "period", 0);
    delayTimer.period = iniGetInt(iniFile.c_str(), section.c_str(), "timeout", 0);
    // fadeTime keeps the loaded duration, because Hide overwrites the timer's period with a
    // shorter one.
    fadeTimer.period = fadeTime;
}

void UIHint::Show(const char16_t *newText) {
    // Ignored unless fully hidden. A call during a delay, a fade or while shown does not change
    // the text.
    if (hintState != kHidden) {
        return;
    }
    SetText(newText);
    delayTimer.Restart();
    hintState = kFadingIn;
}

void UIHint::Hide() {
    int fadeOut;
    if (hintState == kShown) {
        fadeOut = fadeTime;
    } else if (hintState == kFadingIn) {
        if (!delayTimer.IsStopped()) {
            // Still waiting: nothing was shown, so nothing fades out.
            delayTimer.Stop();
            hintState = kHidden;
            return;
        }
        // A fade-in cut short gets a shorter fade-out: a fadeTime of 300 with a timer value of 200
        // leaves 100 ms.
        fadeOut = fadeTime - fadeTimer.value;
    } else {
        return;
    }
    fadeTimer.period = fadeOut;
    fadeTimer.Restart();
    hintState = kFadingOut;
}

int UIHint::Update(int ms) {
    if (hintState == kFadingIn) {
        // Delay and fade-in share one state. The fade timer is not advanced in the step that ends
        // the delay, so that step's time does not count towards the fade.
        if (delayTimer.Update(ms)) {
            fadeTimer.period = fadeTime;
            fadeTimer.Restart();
        } else if (fadeTimer.Update(ms)) {
            // Shown: the fade-in ended at full alpha.
            hintState = kShown;
            // Full alpha is set here because the code below leaves the alpha alone once the hint
            // is shown.
            WidgetSetAlpha(this, 255);
        }
    } else if (hintState == kFadingOut) {
        if (fadeTimer.Update(ms)) {
            hintState = kHidden;
        }
    }
    // Read after the state changes above, so a fade that has just started uses its own timer. A
    // fraction of 0.25 means about 64 of 255 when fading in and 191 when fading out.
    const float fraction = fadeTimer.GetFraction();
    if (hintState == kFadingIn) {
        WidgetSetAlpha(this, WidgetAlphaByte(fraction * 255.0f));
    } else if (hintState == kFadingOut) {
        WidgetSetAlpha(this, WidgetAlphaByte((1.0f - fraction) * 255.0f));
    }
    return UITextStatic::Update(ms);
}

int UIHint::Draw() {
    if (hintState == kHidden) {
        return 0;
    }
    return UITextStatic::Draw();
}

// ---------------------------------------------------------------------------
// UIFade
// ---------------------------------------------------------------------------

UIFade::UIFade() {
    // In this state UIWndWithMouseTest passes over the cover, and windows beneath it can still be
    // hit.
    state = kUIStateIgnore;
}

void UIFade::Load(sFilePath file, const char *sectionName) {
    // Checked before the base Load, so that a fade built in code keeps the values assigned to it.
    if (file.Length() == 0 || sectionName == nullptr || sectionName[0] == 0 ||
        fileExists(file) == 0) {
        return;
    }
    UIWnd::Load(file, sectionName);
    const char *f = iniFile.c_str();
    const char *s = section.c_str();
    startAlpha = iniGetInt(f, s, "start", 255);
    finAlpha = iniGetInt(f, s, "fin", 0);
    freeze = iniGetInt(f, s, "isFreeze", 0) != 0;
    period = iniGetInt(f, s, "period", 0);
    const bool fadeIn = iniGetInt(f, s, "isFadeIn", 0) != 0;
    alpha.Set(period, static_cast<float>(startAlpha), static_cast<float>(finAlpha));
    if (iniGetInt(f, s, "isStart", 0) != 0) {
        Start(period, freeze, fadeIn);
    }
}

// Fading in runs from startAlpha to finAlpha, fading out the other way; with 255 and 0, "in" means
// the black cover clears. periodMs applies to this run only, while Play takes its duration from
// the period member.
void UIFade::Start(int periodMs, bool freezeAtEnd, bool fadeIn) {
    const float from = static_cast<float>(fadeIn ? startAlpha : finAlpha);
    const float to = static_cast<float>(fadeIn ? finAlpha : startAlpha);
    alpha.Set(periodMs, from, to);
    if (freezeAtEnd) {
        alpha.timer.flags |= sTimer::kHold;
    } else {
        alpha.timer.flags &= static_cast<uint8_t>(~sTimer::kHold);
    }
    alpha.Restart();
    freeze = freezeAtEnd;
}

int UIFade::Play(int fadeIn, int freezeAtEnd, int) {
    Start(period, freezeAtEnd != 0, fadeIn != 0);
    return 0;
}

int UIFade::Update(int ms) {
    if (alpha.Update(ms)) {
        NotifyParent(this);
        return 1;
    }
    return 0;
}

int UIFade::Draw() {
    if (IsHidden()) {
        return 0;
    }
    uint32_t a;
    if (!alpha.timer.IsStopped()) {
        // Once stopped, a frozen fade stays at its end value, and one of 5 or less is not drawn at
        // all. A fade that is not frozen disappears the moment it ends.
        a = WidgetAlphaByte(alpha.current);
    } else if (freeze) {
        a = WidgetAlphaByte(alpha.to);
        if (a <= 5) {
            return 0;
        }
    } else {
        return 0;
    }
    // Only the alpha byte is filled, so the cover is black: alpha 128 gives 0x80000000.
    grFillRect(static_cast<float>(x), static_cast<float>(y), static_cast<float>(x + xs),
               static_cast<float>(y + ys), a << 24);
    return 0;
}

// ---------------------------------------------------------------------------
// UIColorText
// ---------------------------------------------------------------------------

void UIColorText::Load(sFilePath file, const char *sectionName) {
    UITextStatic::Load(file, sectionName);
    if (!WidgetLoadable(file, sectionName)) {
        return;
    }
    const char *f = iniFile.c_str();
    const char *s = section.c_str();
    int a = iniGetInt(f, s, "a", 0);
    // Zero and missing look the same here, so "a" cannot ask for fully transparent text. The
    // colour parts default to black.
    if (a == 0) {
        a = 255;
    }
    color = sColor(iniGetInt(f, s, "r", 0), iniGetInt(f, s, "g", 0), iniGetInt(f, s, "b", 0), a);
    isMul = iniGetInt(f, s, "isMul", 0) != 0;
}

int UIColorText::Draw() {
    if (IsHidden()) {
        return 0;
    }
    if (font != nullptr && !text.Empty()) {
        sDrawState mode = {2, 2, 1, 0x65, 15};
        // Opaque white and opaque black keep the first mode; isMul matters only for other colours.
        if (color.argb != 0xFFFFFFFFu && color.argb != 0xFF000000u) {
            mode = isMul ? sDrawState{4, 4, 1, 0x65, 15} : sDrawState{4, 3, 1, 0x65, 15};
        }
        // Wrapping is done at every draw, so a changed text, width or scale shows at once.
        const std::vector<std::u16string> lines = WrapColorText(font, text.c_str(), xs, xFont);
        const int count = static_cast<int>(lines.size());
        const int lineHeight = static_cast<int>(static_cast<float>(grGetFontHeight(font)) * yFont);
        // The space left over: 100 pixels less three lines of 20 is 40, so centred text starts 20
        // down and bottom text 40. Text taller than the box makes it negative, and centred lines
        // then stick out above and below.
        const long long room = WidgetAbs(ys) - static_cast<long long>(lineHeight) * count;
        long long top = y;
        if (yalign > 0) {
            top += room;
        } else if (yalign == 0) {
            top += room / 2;
        }
        // The anchor is the left edge, middle or right edge, and the draw call gets the same
        // xalign to place the line around it.
        int anchor = x;
        if (xalign > 0) {
            anchor += WidgetAbs(xs);
        } else if (xalign == 0) {
            anchor += WidgetAbs(xs) / 2;
        }
        const int style = uiWidgetTextStyle(this);
        for (int i = 0; i < count; ++i) {
            const long long lineY = top + static_cast<long long>(i) * lineHeight;
            // Lines outside the 16-bit range are skipped one by one; later lines may still be in
            // range.
            if (lineY > 32767 || lineY < -32768) {
                continue;
            }
            grDrawTextScaled(mode, mode.mask, font, static_cast<float>(anchor),
                             static_cast<int>(lineY), xFont, yFont,
                             lines[static_cast<size_t>(i)].c_str(), color.argb, style, xalign, -1);
        }
    }
    // Goes past UITextStatic, whose Draw would put the unwrapped text on top.
    return UIWnd::Draw();
}

} // namespace Core

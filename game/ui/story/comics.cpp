/*
 * Runs one story page from fade-in to the hand-over to the level flow. CreateComics sets the page
 * number before Load, which builds the section names from it. OnFadeInDone starts the caption; its
 * commands arm the pause before the next text or the automatic close, and key presses shorten the
 * same path through FinishTexts and Close. The end of the fade-out sets pageDone, and the next
 * Update reports the page. Gliding figures, teleport glows and the fire are separate widgets that
 * advance on their own timers.
 */
#include "game/ui/story/comics.h"

#include <cmath>
#include <string>

#include "engine/data/error_log.h"
#include "engine/data/ini_file.h"
#include "engine/gfx/draw_batch.h"
#include "engine/gfx/sprites.h"
#include "engine/sound/sound.h"
#include "game/app/level_flow.h"
#include "game/core/animation_instance.h"
#include "game/core/random_streams.h"
#include "game/core/widgets/core_decor.h"
#include "game/core/widgets/widget_factory.h"
#include "game/level/level_view.h"
#include "game/objects/effects/assembled_effects.h"
#include "game/objects/effects/effect_manager.h"

namespace Menu {

namespace {

constexpr int kEscape = 27;
constexpr int kFireworksPage = 22;

void StartTimer(sTimer &timer, int period) {
    timer.period = period;
    timer.Start(0);
}

// Replaces just the top byte of the colour. An opacity of 0.5 gives 127.5, rounded to 128 (0x80).
// Without the clamp a value above 255 would lose its high bits in the shift: 1.2 gives 306, which
// would come out as 50.
void SetAlpha(UIWnd *window, float opacity) {
    if (window == nullptr) {
        return;
    }
    const long a = std::lround(opacity * 255.0f);
    const uint32_t alpha = uint32_t(a < 0 ? 0 : (a > 255 ? 255 : a));
    window->SetColor(sColor((window->color.argb & 0xFFFFFFu) | alpha << 24));
}

FxManager::cFireWorksBase *PageFireworks(int page) {
    return page == kFireworksPage ? FxManager::GetComicsFireWorks() : nullptr;
}

std::string Numbered(const char *prefix, int n) {
    char buffer[64];
    strFormat(buffer, sizeof buffer, "%s%d", prefix, n);
    return buffer;
}

} // namespace

// ---------------------------------------------------------------------------
// UIComics
// ---------------------------------------------------------------------------

UIComics::UIComics() {
    autoClose.period = kComicsAutoCloseMs;
    nextTextDelay.period = kComicsNextTextMs;
}

// Children are created front to back: caption first, moving pieces next, the page picture last.
// Draw relies on this on page 22, where it takes the last child for the picture. A missing caption
// or picture is logged and the page still runs.
void UIComics::Load(sFilePath file, const char *sectionName) {
    Core::UIMenuWithFade::Load(file, sectionName);
    const std::string text = Numbered("Text", page);
    caption_ = dynamic_cast<Core::UITypingText *>(CreateChildWidget(text.c_str(), this, file, 0));
    if (caption_ == nullptr) {
        errLog("Comics: page %d has no caption \"%s\"\n", page, text.c_str());
    }
    auto mover = [&](const char *piece, bool opaque) {
        auto *glider = new UIComicsMover();
        glider->Load(file, piece, opaque);
        if (AddChild(glider) == nullptr) {
            delete glider;
        }
    };
    auto glow = [&](const char *piece) {
        auto *teleport = new UIComicsTeleportation();
        teleport->Load(file, piece);
        if (AddChild(teleport) == nullptr) {
            delete teleport;
            return;
        }
        // Load leaves the glow hidden and its timers unstarted; this call sets both going.
        teleport->Start();
    };
    switch (page) {
    case 10:
        glow("TeleportGlow2");
        break;
    case 12:
        mover("Hand1", true);
        break;
    case 14:
        mover("Dizedaers09", true);
        break;
    case 15:
        glow("TeleportGlow1");
        mover("SphinxNose", false);
        mover("SphinxCrack", false);
        break;
    case 17:
        mover("Dizedaers11", true);
        break;
    case 18:
        glow("TeleportGlow3");
        break;
    case kFireworksPage:
        // Created before Back22, so it lies in front of it and the fireworks are drawn between the
        // two.
        CreateChildWidget("Back22_2", this, file, 0);
        break;
    default:
        break;
    }
    const std::string back = Numbered("Back", page);
    if (CreateChildWidget(back.c_str(), this, file, 0) == nullptr) {
        errLog("Comics: page %d has no picture \"%s\"\n", page, back.c_str());
    }
    strCopyN(name, "Comics", kUINameSize);
}

// Escape completes a step of the texts, closes the page and sets skip, which blocks further keys
// and is passed to the level flow. Another key calls FinishTexts until the automatic close is
// running or textsFinished is set, and after that it closes the page. Held-key repeats are
// ignored, so one long press cannot run through all the steps.
int UIComics::OnKeyDown(int key, int lParam) {
    if (menuState == kOpen && !skip && !Game::IsHeldKeyRepeat(key, lParam)) {
        if (key == kEscape) {
            FinishTexts();
            Close();
            skip = true;
        } else if (!textsFinished && autoClose.IsStopped()) {
            FinishTexts();
        } else {
            Close();
        }
        sndPlay("menu_click", 0);
    }
    return UIWnd::OnKeyDown(key, lParam);
}

int UIComics::OnMouseMove(int buttons, int position) {
    UpdateMenuMouseFocus(this, position);
    if (UIWnd *child = FocusedChild()) {
        UIWndGuard g(child);
        child->OnMouseMove(buttons, position);
    }
    return UIWnd::OnMouseMove(buttons, position);
}

// A command from the caption is taken as the end of the current text: 1500 ms until the next one
// if there is one, else 7000 ms until the page closes itself.
int UIComics::OnCommand(UIWnd *sender) {
    if (sender != nullptr && sender == caption_) {
        if (HasNextText()) {
            StartTimer(nextTextDelay, kComicsNextTextMs);
        } else {
            StartTimer(autoClose, kComicsAutoCloseMs);
        }
    }
    return Core::UIMenuWithFade::OnCommand(sender);
}

int UIComics::Update(int ms) {
    if (FxManager::cFireWorksBase *fireworks = PageFireworks(page)) {
        if (pageDone) {
            fireworks->Stop(true);
        } else {
            fireworks->Update(float(ms) / 1000.0f);
        }
    }
    if (pageDone) {
        // The level flow replaces this screen after the step; ask only once.
        if (!reported_) {
            reported_ = true;
            OnComicsPageDone(page, rowFlag != 0, skip);
        }
        return 0;
    }
    if (menuState == kOpen && autoClose.Update(ms)) {
        Close();
    }
    if (menuState == kOpen && nextTextDelay.Update(ms)) {
        NextText();
    }
    return UIWnd::Update(ms);
}

int UIComics::Draw() {
    FxManager::cFireWorksBase *fireworks = PageFireworks(page);
    if (fireworks == nullptr || IsHidden() || GetChildCount() == 0) {
        return Core::UIMenuWithFade::Draw();
    }
    // The fireworks go between the page's picture and everything else.
    const int last = GetChildCount() - 1;
    {
        UIWndGuard g(GetChild(last));
        GetChild(last)->Draw();
    }
    fireworks->Draw();
    for (int i = last - 1; i >= 0; --i) {
        UIWnd *child = GetChild(i);
        UIWndGuard g(child);
        child->Draw();
    }
    return 0;
}

void UIComics::OnFadeInDone() {
    if (FxManager::cFireWorksBase *fireworks = PageFireworks(page)) {
        fireworks->Start();
    }
    menuState = kOpen;
    if (caption_ != nullptr) {
        caption_->Start();
    }
}

void UIComics::OnFadeOutDone() {
    pageDone = true;
}

// textNumber is the number of the text to come, so the first lookup is "name1" in the caption's
// own ini section. A missing or empty entry ends the sequence, so the numbers must run without a
// gap.
bool UIComics::HasNextText() const {
    if (pageDone || caption_ == nullptr) {
        return false;
    }
    const std::string key = Numbered("name", textNumber);
    const char *value =
        iniGetString(caption_->iniFile.c_str(), caption_->section.c_str(), key.c_str(), "");
    return value != nullptr && value[0] != '\0';
}

bool UIComics::NextText() {
    if (pageDone) {
        return false;
    }
    // Stopped first, so that a pause still running cannot bring up a further text right after this
    // one.
    nextTextDelay.Stop();
    if (!HasNextText()) {
        return false;
    }
    caption_->ShowNextText();
    textNumber += 1;
    return true;
}

// Takes the texts one step further. With more to come, the first call starts the 1500 ms pause,
// and a call during that pause ends it and shows the next text at once. After the last text it
// starts the automatic close and sets textsFinished, so the next key closes the page.
void UIComics::FinishTexts() {
    if (caption_ != nullptr) {
        caption_->Play(0, 0, 0);
    }
    if (HasNextText()) {
        if (nextTextDelay.IsStopped()) {
            StartTimer(nextTextDelay, kComicsNextTextMs);
        } else {
            nextTextDelay.Stop();
            NextText();
        }
        return;
    }
    StartTimer(autoClose, kComicsAutoCloseMs);
    textsFinished = true;
}

void UIComics::Close() {
    StartFadeOut();
}

UIWnd *CreateComics(int page) {
    auto *comics = new UIComics();
    comics->page = page;
    comics->rowFlag = 0;
    comics->Load(kComicsIni, "Main");
    return comics;
}

// ---------------------------------------------------------------------------
// UIComicsMover
// ---------------------------------------------------------------------------

void UIComicsMover::Load(sFilePath file, const char *sectionName, bool opaque) {
    // The section serves twice: it holds the glider's own settings and describes the picture
    // created as child 0, which ApplyOpacity fades. Until the waiting time is over, opaque decides
    // whether the figure already shows at its start position.
    UIWnd::Load(file, sectionName);
    CreateChildWidget(sectionName, this, file, 1);
    const char *f = iniFile.c_str();
    const char *s = section.c_str();
    startX = iniGetInt(f, s, "startPosX", 0);
    startY = iniGetInt(f, s, "startPosY", 0);
    MoveWndTo(this, sPoint{startX, startY});
    StartTimer(startDelay, iniGetInt(f, s, "startEffectTime", 0));
    opacityPeriod_ = iniGetInt(f, s, "startOpacityEffectTime", 0);
    opacityDelay.period = opacityPeriod_;
    wholeEffect.period = iniGetInt(f, s, "wholeEffectTime", 0);
    opacityBegin = iniGetFloat(f, s, "opacityBegin", 0.0f);
    opacityEnd = iniGetFloat(f, s, "opacityEnd", 0.0f);
    opacity = opaque ? 1.0f : 0.0f;
    ApplyOpacity();
    // Turns the path into a unit direction and a speed in pixels per millisecond. With 300 across,
    // 400 down and 2000 ms, the length is 500, the direction (0.6, 0.8) and the speed 0.25. A
    // period of 0 gives speed 0 instead of a division by zero.
    const float dx = float(iniGetInt(f, s, "destPosX", 0) - startX);
    const float dy = float(iniGetInt(f, s, "destPosY", 0) - startY);
    const float length = std::sqrt(dx * dx + dy * dy);
    // A glider that only fades in place has no direction.
    dirX = length > 0.0f ? dx / length : 0.0f;
    dirY = length > 0.0f ? dy / length : 0.0f;
    speed = wholeEffect.period > 0 ? length / float(wholeEffect.period) : 0.0f;
}

void UIComicsMover::ApplyOpacity() {
    SetAlpha(GetChild(0), opacity);
}

int UIComicsMover::Update(int ms) {
    if (phase == kWaiting) {
        if (startDelay.Update(ms)) {
            phase = kMoving;
            opacity = opacityBegin;
            ApplyOpacity();
            opacityDelay.Start(0);
            wholeEffect.Start(0);
        }
    } else if (phase == kMoving) {
        if (opacityDelay.Update(ms)) {
            opacityRunning = true;
        }
        if (wholeEffect.Update(ms)) {
            phase = kDone;
        } else {
            // The fade fills what the whole effect leaves after the opacity delay. With 2000 ms in
            // all and a delay of 500 the span is 1500 ms, so a 15 ms step from 0 to 1 adds 0.01. A
            // span of zero or less leaves the opacity unchanged.
            const int opacitySpan = wholeEffect.period - opacityPeriod_;
            if (opacityRunning && opacitySpan > 0) {
                opacity += (opacityEnd - opacityBegin) * float(ms) / float(opacitySpan);
                ApplyOpacity();
            }
            // The position is computed afresh from the start and the summed distance, so rounding
            // to whole pixels does not build up. At speed 0.25, 100 ms give 25, which direction
            // (0.6, 0.8) turns into 15 across and 20 down.
            distance += float(ms) * speed;
            MoveWndTo(this, sPoint{startX + int(std::lround(distance * dirX)),
                                   startY + int(std::lround(distance * dirY))});
        }
    }
    return UIWnd::Update(ms);
}

// ---------------------------------------------------------------------------
// UIComicsTeleportation
// ---------------------------------------------------------------------------

void UIComicsTeleportation::Load(sFilePath file, const char *sectionName) {
    // Part names append 1 to 4 to the section name, so "TeleportGlow2" has its parts in
    // TeleportGlow21 to TeleportGlow24. Each part section holds a period and four points for both
    // curves.
    UIWnd::Load(file, sectionName);
    const std::string base = section.c_str();
    for (int i = 0; i < kParts; ++i) {
        const std::string partName = Numbered(base.c_str(), i + 1);
        const char *s = partName.c_str();
        CreateChildWidget(s, this, file, 1);
        sPart &part = parts[i];
        part.timer.period = iniGetInt(file, s, "period", 0);
        part.timer.flags |= sTimer::kHold;
        for (int k = 0; k < 4; ++k) {
            part.alpha.key[k] = iniGetFloat(file, s, Numbered("alphaPoint", k + 1).c_str(), 0.0f);
            part.alpha.value[k] = iniGetFloat(file, s, Numbered("alphaValue", k + 1).c_str(), 0.0f);
            part.scale.key[k] = iniGetFloat(file, s, Numbered("scalePoint", k + 1).c_str(), 0.0f);
            part.scale.value[k] = iniGetFloat(file, s, Numbered("scaleValue", k + 1).c_str(), 0.0f);
        }
    }
    soundTimer.period = iniGetInt(file, base.c_str(), "soundPeriod", 0);
    SetHidden(true);
}

void UIComicsTeleportation::Start() {
    for (sPart &part : parts) {
        part.timer.Restart();
    }
    // A sound period of 0 means no sound, so the timer is left unstarted.
    if (soundTimer.period != 0) {
        soundTimer.Restart();
    }
    SetHidden(false);
}

int UIComicsTeleportation::Update(int ms) {
    for (int i = 0; i < kParts; ++i) {
        sPart &part = parts[i];
        part.timer.Update(ms);
        const float t = part.timer.GetFraction();
        const std::string partName = Numbered(section.c_str(), i + 1);
        // A part whose widget is missing or not an animation is skipped, while its timer still
        // runs.
        if (auto *anim = dynamic_cast<Core::UIAnimWnd *>(FindChild(partName.c_str()))) {
            SetAlpha(anim, mathEvalCurve4(part.alpha, t));
            const float s = mathEvalCurve4(part.scale, t);
            anim->SetScale(s, s);
        }
    }
    if (soundTimer.Update(ms)) {
        sndPlay("ComicsTeleport", 0);
    }
    return UIWnd::Update(ms);
}

int UIComicsTeleportation::Draw() {
    if (IsHidden()) {
        return 0;
    }
    return UIWnd::Draw();
}

// ---------------------------------------------------------------------------
// UIComicsFire
// ---------------------------------------------------------------------------

void UIComicsFire::Load(sFilePath file, const char *sectionName) {
    UIWnd::Load(file, sectionName);
    StartTimer(flicker, 100);
}

int UIComicsFire::Update(int ms) {
    if (flicker.Update(ms)) {
        // The two random draws are separate, so size and brightness vary independently. A draw of
        // 16384 gives scale 1.0 and brightness 28.05.
        scale = 0.9f + 0.2f * float(Random::get(32768, 1)) / 32768.0f;
        brightness = 15.3f + 25.5f * float(Random::get(32768, 1)) / 32768.0f;
        flicker.Restart();
    }
    return UIWnd::Update(ms);
}

int UIComicsFire::Draw() {
    if (IsHidden()) {
        return 0;
    }
    // The selection bits pick a sprite relative to the state. A slot outside the array or without
    // a sprite falls back to plain drawing.
    const int slot = state + ((flags & kUIFlagSelectMask) >> kUISelectShift);
    if (slot < 0 || slot >= kUISpriteSlots || sprites[slot] == nullptr) {
        return UIWnd::Draw();
    }
    CBaseSprite *sprite = sprites[slot];
    sprite->EnsureLoaded();
    const float w = float(sprite->width) * scale;
    const float h = float(sprite->height) * scale;
    const long b = std::lround(brightness);
    // The brightness goes into all four bytes: 28.05 becomes 28, or 0x1C1C1C1C. Until the first
    // flicker it is 0.
    const uint32_t c = uint32_t(b < 0 ? 0 : (b > 255 ? 255 : b));
    const uint32_t grey = c << 24 | c << 16 | c << 8 | c;
    const uint32_t diffuse[4] = {grey, grey, grey, grey};
    const uint32_t specular[4] = {0, 0, 0, 0};
    // x and y are the centre here: a sprite 100 wide at scale 0.9 is drawn 90 wide from x - 45.
    grDrawSpriteRectEx(kAnimModeAdditive, float(x) - w * 0.5f, float(y) - h * 0.5f, w, h, sprite, 0,
                       0, sprite->width, sprite->height, diffuse, specular, 0);
    return UIWnd::Draw();
}

} // namespace Menu

/*
 * Shows the artefacts of a level and carries found ones to their pictures: a flight crosses the
 * screen, and when it lands the matching picture is uncovered from the bottom up. The runes panel
 * launches a flight for each accepted found event and keeps it until the next LoadRunes. The
 * artefact panel handles one artefact at a time: placing it slides the panel in, finding or losing
 * it picks the happy or sad figure, and sliding out ends in Reset. Both panels learn of a landing
 * from sPanelFlight::Update and pass it on through UIArtefact::SetMode, which starts the reveal.
 */
#include "game/ui/story/artefact_panels.h"

#include <algorithm>
#include <cmath>

#include "engine/data/ini_file.h"
#include "engine/gfx/draw_batch.h"
#include "engine/gfx/sprites.h"
#include "engine/sound/sound.h"
#include "game/core/animation_instance.h"
#include "game/core/animation_manager.h"
#include "game/core/test_switches.h"
#include "game/core/widgets/widget_factory.h"
#include "game/level/artefacts.h"
#include "game/level/level_controllers.h"
#include "game/objects/effects/effect_manager.h"
#include "game/players/player_list.h"

namespace Interface {

namespace {

constexpr int kMaxRunes = 3;
constexpr int kSlideMs = 500;
constexpr int kSadMs = 1000;
constexpr int kFoundMs = 4000;
constexpr int kOffScreenX = 1034;
constexpr int kScreenRight = 1024;

void StartTimer(sTimer &timer, int period) {
    timer.period = period;
    timer.Restart();
}

// Stretches a full-width strip of srcH sprite rows, beginning at srcY, over the w by h rectangle.
// Callers must choose both heights in the same proportion, or the picture is distorted.
void DrawPart(CBaseSprite *sprite, float x, float y, float w, float h, int srcY, int srcH,
              uint32_t colour) {
    const uint32_t diffuse[4] = {colour, colour, colour, colour};
    const uint32_t specular[4] = {0, 0, 0, 0};
    grDrawSpriteRectEx(kAnimModeBlended, x, y, w, h, sprite, 0, srcY, sprite->width, srcH, diffuse,
                       specular, 0);
}

// The child named after the artefact of that id (null when the list has no
// such artefact or the window has no such child).
UIWnd *ChildOfArtefact(const UIWnd *window, int32_t id) {
    if (FindArtefactIndex(id) < 0) {
        return nullptr;
    }
    return window->FindChild(GetArtefactInfo(id).name.c_str());
}

} // namespace

// ---------------------------------------------------------------------------
// UIArtefact
// ---------------------------------------------------------------------------

void UIArtefact::Load(sFilePath file, const char *sectionName) {
    UIWndSprite::Load(file, sectionName);
    scale = iniGetFloat(file, sectionName, "scale", 0.0f);
    // A missing or zero scale would shrink the picture to nothing, so it counts as full size.
    if (scale == 0.0f) {
        scale = 1.0f;
    }
}

// Found takes effect at once. Revealing keeps the window in the ignore state until the timer runs
// out in Update, which then sets the found mode itself. Any other mode is merely stored.
void UIArtefact::SetMode(int newMode) {
    if (newMode == kFound) {
        SetState(kUIStateNormal);
    } else if (newMode == kRevealing) {
        SetState(kUIStateIgnore);
        StartTimer(reveal, kArtefactRevealMs);
        if (sound) {
            sndPlay("ExplorerArtefactFound", 0);
        }
    }
    mode = newMode;
}

int UIArtefact::Update(int ms) {
    if (reveal.Update(ms)) {
        SetState(kUIStateNormal);
        mode = kFound;
    }
    return UIWnd::Update(ms);
}

int UIArtefact::Draw() {
    if (IsHidden()) {
        return 0;
    }
    // The picture comes from the ignore slot whatever the current state is; the mode alone decides
    // how much of it is lit.
    CBaseSprite *picture = sprites[kUIStateIgnore];
    if (picture == nullptr) {
        return UIWnd::Draw();
    }
    picture->EnsureLoaded();
    const float h = float(picture->height);
    const float w = std::round(float(picture->width) * scale);
    const float sh = std::round(h * scale);
    // Only the alpha of the window colour is kept for the dimmed base, so it fades along with the
    // window: 0x80FFFFFF gives 0x80969696.
    const uint32_t alpha = color.argb & 0xFF000000u;
    DrawPart(picture, float(x), float(y), w, sh, 0, picture->height, alpha | 0x969696u);
    if (mode == kFound) {
        DrawPart(picture, float(x), float(y), w, sh, 0, picture->height, color.argb);
    } else if (mode == kRevealing) {
        const float t = std::clamp(reveal.GetFraction(), 0.0f, 1.0f);
        // The lit part grows upwards over the dimmed base. With a height of 80, a scale of 0.5 and
        // t = 0.25, source rows 60 to 79 are drawn 30 pixels below the top, 10 pixels high.
        // Rounding the height up avoids a gap at the lower edge.
        const int srcY = int((1.0f - t) * h);
        DrawPart(picture, float(x), float(y) + (1.0f - t) * h * scale, w, std::ceil(t * h * scale),
                 srcY, picture->height - srcY, color.argb);
    }
    return UIWnd::Draw();
}

// ---------------------------------------------------------------------------
// sPanelFlight
// ---------------------------------------------------------------------------

void sPanelFlight::Start(int32_t artefactId, float flightScale, int fromX, int fromY, int toX,
                         int toY) {
    StartTimer(timer, kPanelFlightMs);
    // The arrival effect is only prepared here; Update starts it at the end point when the flight
    // time is over.
    arrival.reset();
    if (FxManager::cSimpleEffect *prototype = FxManager::GetEffect(FxManager::kArtefactFound)) {
        arrival.reset(prototype->Clone());
    }
    id = artefactId;
    endX = toX;
    endY = toY;
    // With an empty artefact list there is no trail, but the timer still runs and the landing is
    // still reported.
    if (GetArtefactCount() > 0) {
        trail = std::make_unique<FxManager::sFlyingTrail>();
        const sAnimInstance *animation =
            Core::cAnimationManager::Instance().Get(GetArtefactAnimName(artefactId));
        trail->Start(sPoint{fromX, fromY}, sPoint{toX, toY}, animation, flightScale);
    }
}

// Returns true in the step the flight time ends. The arrival effect starts playing only then, so
// the owner has to go on updating and drawing the flight after the landing.
bool sPanelFlight::Update(int ms) {
    if (trail != nullptr) {
        trail->Update(ms);
    }
    if (arrival != nullptr) {
        arrival->Update(float(ms) / 1000.0f);
    }
    if (timer.Update(ms)) {
        if (arrival != nullptr) {
            arrival->Start(float(endX), float(endY));
        }
        return true;
    }
    return false;
}

void sPanelFlight::Draw() const {
    if (trail != nullptr) {
        trail->Draw();
    }
    if (arrival != nullptr) {
        arrival->Draw();
    }
}

// ---------------------------------------------------------------------------
// UIRunesInterface
// ---------------------------------------------------------------------------

void UIRunesInterface::Load(sFilePath file, const char *sectionName) {
    UIWnd::Load(file, sectionName);
}

int UIRunesInterface::OnMouseMove(int buttons, int position) {
    UpdateMenuMouseFocus(this, position);
    if (UIWnd *child = FocusedChild()) {
        UIWndGuard g(child);
        child->OnMouseMove(buttons, position);
    }
    return UIWnd::OnMouseMove(buttons, position);
}

// Passes the command up with this panel as the sender, so the parent does not see which rune it
// came from.
int UIRunesInterface::OnCommand(UIWnd *) {
    return parent != nullptr ? parent->OnCommand(this) : 0;
}

void UIRunesInterface::LoadRunes(int level, int showAll) {
    // The two lists run in parallel, one flag for each flight, and must be cleared and extended
    // together.
    flights.clear();
    arrived.clear();
    while (GetChildCount() > 0) {
        RemoveChild(GetChild(GetChildCount() - 1));
    }
    const char *file = iniFile.c_str();
    if (GetArtefactCount() > 0) {
        const gHeapStr statistics(GetLevelStatisticsPath(level));
        // At most three entries are read: a count of 5 still stops at "artefactSimple3", and zero
        // or less skips the loop and the frame.
        const int count =
            std::min(kMaxRunes, iniGetInt(statistics.c_str(), "Artefacts", "artefactsSimple", 0));
        const cPlayerProfile *profile = cPlayerList::Instance().GetCurrentProfile();
        int32_t firstId = 0;
        for (int k = 1; k <= count; ++k) {
            char key[32];
            strFormat(key, sizeof key, "artefactSimple%d", k);
            const int32_t id = iniGetInt(statistics.c_str(), "Artefacts", key, 0);
            if (k == 1) {
                firstId = id;
            }
            if (FindArtefactIndex(id) < 0) {
                continue;
            }
            const char *runeName = GetArtefactInfo(id).name.c_str();
            UIWnd *rune = CreateChildWidget(runeName, this, file, 1);
            if (rune == nullptr) {
                continue;
            }
            // A rune the current profile lacks, or any rune when there is no profile, is created
            // but hidden, so that Update can find it by name and uncover it later. A non-zero
            // showAll shows every listed rune.
            if (showAll == 0 && (profile == nullptr || !profile->HasArtefact(uint32_t(id)))) {
                rune->SetHidden(true);
            } else {
                rune->SetState(kUIStateNormal);
                if (auto *picture = dynamic_cast<UIArtefact *>(rune)) {
                    picture->SetMode(UIArtefact::kFound);
                }
                runesFound += 1;
            }
        }
        if (count >= 1) {
            // The first rune's group selects the frame, and the frame gives the panel its size.
            // OnEvent needs that size to aim flights at the middle of the panel.
            if (UIWnd *frame = CreateChildWidget(GetArtefactGroupKey(firstId), this, file, 1)) {
                xs = frame->xs;
                ys = frame->ys;
            }
        }
    }
    CreateChildWidget("Pad", this, file, 1);
}

void UIRunesInterface::OnEvent(const sEventData *event) {
    if (event == nullptr || event->id != kEventArtefactFound || event->value0 == 0) {
        return;
    }
    // Big artefacts fly at half size. The target is the centre of the whole panel, not the single
    // rune: x = 900 and xs = 101 give 950.
    const float flightScale = GetArtefactInfo(event->tag).isBig ? 0.5f : 1.0f;
    auto flight = std::make_unique<sPanelFlight>();
    flight->Start(event->tag, flightScale, event->x, event->y, x + xs / 2, y + ys / 2);
    flights.push_back(std::move(flight));
    arrived.push_back(false);
}

int UIRunesInterface::Update(int ms) {
    for (size_t i = 0; i < flights.size(); ++i) {
        // The flight stays in the list after landing so that its arrival effect can play out; the
        // flag keeps the landing from being counted again.
        if (flights[i]->Update(ms) && !arrived[i]) {
            arrived[i] = true;
            if (UIWnd *rune = ChildOfArtefact(this, flights[i]->id)) {
                rune->SetHidden(false);
                rune->SetState(kUIStateIgnore);
                if (auto *picture = dynamic_cast<UIArtefact *>(rune)) {
                    picture->SetMode(UIArtefact::kRevealing);
                }
            }
            runesFound += 1;
            // The sound belongs to the third rune: with two already counted, the next landing
            // brings the count to 3.
            if (runesFound > 2) {
                sndPlay("RuneFound", 0);
            }
        }
    }
    return UIWnd::Update(ms);
}

int UIRunesInterface::Draw() {
    if (IsHidden()) {
        return 0;
    }
    // One pressed child shifts all children by a pixel while they are drawn. The move at the end
    // must undo this exactly, or the panel would creep with every frame. Flights are not children
    // and stay where they are.
    bool pressed = false;
    for (int i = 0; i < GetChildCount(); ++i) {
        pressed = pressed || GetChild(i)->state == kUIStatePress;
    }
    if (pressed) {
        for (int i = 0; i < GetChildCount(); ++i) {
            GetChild(i)->Move(1, 1);
        }
    }
    UIWnd::Draw();
    // The glow is added on top of the children, starting five pixels above and to the left of the
    // panel.
    if (state == kUIStateActive && sprites[kUIStateActive] != nullptr) {
        CBaseSprite *glow = sprites[kUIStateActive];
        glow->EnsureLoaded();
        const uint32_t colour = 0x78787878u;
        const uint32_t diffuse[4] = {colour, colour, colour, colour};
        const uint32_t specular[4] = {0, 0, 0, 0};
        grDrawSpriteRectEx(kAnimModeAdditive, float(x - 5), float(y - 5), float(glow->width),
                           float(glow->height), glow, 0, 0, glow->width, glow->height, diffuse,
                           specular, 0);
    }
    for (const auto &flight : flights) {
        flight->Draw();
    }
    if (pressed) {
        for (int i = 0; i < GetChildCount(); ++i) {
            GetChild(i)->Move(-1, -1);
        }
    }
    return 0;
}

// ---------------------------------------------------------------------------
// UIArtefactInterface
// ---------------------------------------------------------------------------

void UIArtefactInterface::Load(sFilePath file, const char *sectionName) {
    UIWnd::Load(file, sectionName);
    for (const char *part : {"SadMan", "JoyMan", "Man", "Bar", "BarOverlay"}) {
        CreateChildWidget(part, this, file, 1);
    }
    // The figure "Man" determines the panel's top and width; the slides use that width as their
    // distance.
    if (UIWnd *man = FindChild("Man")) {
        Move(0, man->y - y);
        xs = man->xs;
    }
    // Comes after the parts are created, since it hides them and parks the panel beyond the right
    // edge.
    Reset();
    strCopyN(name, "ArtefactInterface", kUINameSize);
}

void UIArtefactInterface::ShowChild(const char *childName, bool shown) {
    if (UIWnd *child = FindChild(childName)) {
        child->SetHidden(!shown);
    }
}

// Returns the panel to its hidden start. The artefact picture is removed because the next artefact
// brings its own, while the fixed parts are only hidden. A running flight is left alone here;
// ResetForLevel drops that too.
void UIArtefactInterface::Reset() {
    Move(kOffScreenX - x, 0);
    for (UIWnd *picture : pictures) {
        RemoveChild(picture);
    }
    pictures.clear();
    for (int i = 0; i < GetChildCount(); ++i) {
        GetChild(i)->SetHidden(true);
    }
    artefactId = 0;
    if (UIWnd *man = FindChild("Man")) {
        xs = man->xs;
    }
    panelState = kHidden;
    found.Stop();
    slide.Stop();
}

void UIArtefactInterface::ResetForLevel() {
    Reset();
    flight.reset();
}

void UIArtefactInterface::SlideOut() {
    StartTimer(slide, kSlideMs);
    panelState = kSlidingOut;
}

void UIArtefactInterface::OnArtefactPlaced(int32_t id) {
    // A panel still busy with an earlier artefact is cleared first, so the old picture goes and
    // the slide begins off screen. The new id is stored afterwards because Reset sets it to zero.
    if (panelState != kHidden) {
        Reset();
    }
    artefactId = id;
    // An id that is not in the list still brings the panel in, just without a picture.
    if (FindArtefactIndex(id) >= 0) {
        if (UIWnd *picture =
                CreateChildWidget(GetArtefactInfo(id).name.c_str(), this, iniFile.c_str(), 1)) {
            pictures.push_back(picture);
        }
    }
    ShowChild("Man", true);
    ShowChild("SadMan", false);
    ShowChild("JoyMan", false);
    if (UIWnd *bar = FindChild("Bar")) {
        bar->SetHidden(false);
        bar->SetValue(1.0f);
    }
    ShowChild("BarOverlay", true);
    StartTimer(slide, kSlideMs);
    panelState = kSlidingIn;
}

bool UIArtefactInterface::OnArtefactFound(sPoint point, int32_t id) {
    // Accepted only once the slide-in is complete and only for the artefact on display; otherwise
    // false is returned and nothing changes.
    if (panelState != kShown || id != artefactId) {
        return false;
    }
    // The four seconds count from the find, not from the landing, so the flight and the happy
    // figure share them.
    StartTimer(found, kFoundMs);
    panelState = kFoundState;
    sPoint target = {0, 0};
    if (UIWnd *picture = ChildOfArtefact(this, id)) {
        target = picture->Centre();
    }
    flight = std::make_unique<sPanelFlight>();
    flight->Start(id, 1.0f, point.x, point.y, target.x, target.y);
    return true;
}

void UIArtefactInterface::OnEvent(const sEventData *event) {
    // Only the loss of the artefact this panel currently holds matters. The sad figure then stays
    // for a second before the panel slides out.
    if (event == nullptr || event->id != kEventArtefactLost || event->tag != artefactId) {
        return;
    }
    ShowChild("Man", false);
    ShowChild("JoyMan", false);
    ShowChild("SadMan", true);
    StartTimer(sad, kSadMs);
    panelState = kSad;
    sndPlay("ExplorerSad", 0);
}

int UIArtefactInterface::Update(int ms) {
    if (flight != nullptr && flight->Update(ms)) {
        // A missing picture gives a null pointer, which the cast passes through, so the figure
        // still changes to the happy one.
        if (auto *picture = dynamic_cast<UIArtefact *>(ChildOfArtefact(this, flight->id))) {
            picture->SetMode(UIArtefact::kRevealing);
        }
        ShowChild("Man", false);
        ShowChild("SadMan", false);
        ShowChild("JoyMan", true);
    }
    // Checked before the switch, so the slide-out gets its first time step in this same call.
    // After the sad wait it begins with the next call.
    if (found.Update(ms)) {
        SlideOut();
    }
    const int w = xs;
    switch (panelState) {
    case kSlidingIn: {
        const bool done = slide.Update(ms);
        if (done) {
            // The last step places the panel exactly, without relying on the fraction. Only from
            // here on can a find be accepted.
            Move(kScreenRight - w - x, 0);
            sndPlay("ExplorerAppeared", 0);
            panelState = kShown;
        } else {
            // Move takes a distance, hence the subtraction of x. With a width of 120 and a
            // fraction of 0.5 the panel's left edge stands at 1024 - 60 = 964.
            Move(kScreenRight - int(std::lround(slide.GetFraction() * float(w))) - x, 0);
        }
        break;
    }
    case kSlidingOut: {
        const bool done = slide.Update(ms);
        if (done) {
            Reset();
        } else {
            // The same path backwards: with a width of 120 and a fraction of 0.25, 90 pixels
            // remain visible and x is 934.
            Move(kScreenRight - int(std::lround((1.0f - slide.GetFraction()) * float(w))) - x, 0);
        }
        break;
    }
    case kSad:
        if (sad.Update(ms)) {
            SlideOut();
        }
        break;
    case kShown:
        // The bar runs down with the time the artefact stays on the map.
        if (const Game::cArtefactController *artefacts = Game::GetArtefactController()) {
            const sTimer &shown = artefacts->appearTimer;
            if (UIWnd *bar = FindChild("Bar")) {
                // With a period of 8000 and a value of 2000 the bar stands at 0.75. A zero period
                // gives an empty bar instead of a division by zero.
                bar->SetValue(shown.period != 0 ? 1.0f - float(shown.value) / float(shown.period)
                                                : 0.0f);
            }
        }
        break;
    default:
        break;
    }
    return UIWnd::Update(ms);
}

int UIArtefactInterface::Draw() {
    for (int i = 0; i < GetChildCount(); ++i) {
        UIWnd *child = GetChild(i);
        UIWndGuard g(child);
        child->Draw();
    }
    // Drawn last so that it passes over the panel's parts, and drawn in every panel state, since
    // Reset does not end a flight.
    if (flight != nullptr) {
        flight->Draw();
    }
    return 0;
}

} // namespace Interface

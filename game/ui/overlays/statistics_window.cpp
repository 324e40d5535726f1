/*
 * Runs the end-of-level statistics page as a chain of phases that Update moves along. ShowResults
 * copies the results and starts the fade-in; then the task, resource, diamond, time and total
 * scores are counted up in turn, and a won level gets its seal stamped. The page then waits for OK
 * or, after a seal, for a timer, and opens the diamonds page if there were diamonds. Skip jumps
 * over the counts, and Close hides the window before it tells the parent. FillStatisticsHooks
 * connects the registered window to the level view and keeps the earlier hooks in use.
 */
#include "game/ui/overlays/statistics_window.h"

#include <cmath>

#include "engine/data/ini_file.h"
#include "engine/gfx/draw_batch.h"
#include "engine/gfx/sprite_base.h"
#include "engine/gfx/sprites.h"
#include "engine/sound/sound.h"
#include "engine/util/strings.h"
#include "game/app/game_sound.h"
#include "game/core/random_streams.h"
#include "game/core/test_switches.h"
#include "game/core/widgets/core_layouts.h"
#include "game/core/widgets/widget_factory.h"
#include "game/level/artefacts.h"
#include "game/level/level_view.h"
#include "game/level/resources.h"
#include "game/objects/effects/effect_manager.h"
#include "game/players/player_profile.h"
#include "game/ui/overlays/diamonds_page.h"
#include "game/ui/overlays/overlays.h"
#include "game/ui/story/artefact_panels.h"

namespace Interface {

namespace {

constexpr int kFadeMs = 1000;
constexpr int kCountMs = 1000;
constexpr int kSealFlightMs = 500;
constexpr int kShakeMs = 200;
constexpr int kWaitMs = 3000;
constexpr int kShakeRange = 5;
constexpr const char *kArtefactIni = "data/interface/artefact.ini";
constexpr const char *kRunesIni = "data/interface/UIRunesInterface.ini";

// The children of the page in loading order; the diamonds page and the
// resource icons are made apart.
constexpr const char *kMovedChildren[] = {"StatisticsOK",
                                          "StatisticsRestart",
                                          nullptr,
                                          "GoldSealStar",
                                          "SilverSealStar",
                                          "ResourcesBox",
                                          "ArtefactsBox",
                                          "ResourcesScoreNum",
                                          "ResourcesScore",
                                          "DiamondsScore",
                                          "DiamondsScoreNum",
                                          "TasksScore",
                                          "TasksScoreNum",
                                          "TimeScore",
                                          "TimeScoreNum",
                                          "LevelLost",
                                          "TotalScore",
                                          "TotalScoreNum",
                                          "LevelName",
                                          "PlayerName",
                                          "Title",
                                          "NamePad",
                                          "Back"};

// Load passes 0 as the last argument when it creates these three children and 1 for the rest.
bool NotMoved(const char *childName) {
    return strCmpNoCase(childName, "GoldSealStar") == 0 ||
           strCmpNoCase(childName, "SilverSealStar") == 0 ||
           strCmpNoCase(childName, "ResourcesBox") == 0;
}

bool Named(const UIWnd *window, const char *text) {
    return window != nullptr && strCmpNoCase(window->name, text) == 0;
}

// The right and bottom edges lie outside: with x = 100 and xs = 50 the points 100 to 149 hit. A
// missing or hidden window is never hit.
bool PointOn(const UIWnd *window, int position) {
    if (window == nullptr || window->IsHidden()) {
        return false;
    }
    const int px = uiPointX(position);
    const int py = uiPointY(position);
    return px >= window->x && px < window->x + window->xs && py >= window->y &&
           py < window->y + window->ys;
}

// One icon per resource kind that has a section, a child of the window
// placed by the box (a layout only places what it holds).
void LoadKindIcons(sFilePath iniFile, UILevelStatistics *window, UIWnd *box) {
    const sResourceKinds &kinds = GetResourceKinds();
    // A kind without a name, or without a "type" in the section of that name, gets no icon.
    // ShowGainedKinds copes with this, since ShowPageChild ignores null.
    for (int k = 0; k < kResourceKinds; ++k) {
        const char *kindName = GetResourceKindName(k, &kinds);
        if (kindName == nullptr || kindName[0] == '\0' ||
            iniGetString(iniFile, kindName, "type", "")[0] == '\0') {
            continue;
        }
        // The icon is made as a child of the window, which is why ShowGainedKinds can find it
        // there by its kind name. It stays hidden until that kind is known to have been gathered.
        if (UIWnd *icon = CreateChildWidget(kindName, window, iniFile, 0)) {
            icon->SetHidden(true);
            if (box != nullptr) {
                box->AddChild(icon);
            }
        }
    }
}

// Returns a reference to the pointer, so SetStatisticsWindow and the window's destructor can
// assign through it. The window is not owned here.
UILevelStatistics *&Registered() {
    static UILevelStatistics *window = nullptr;
    return window;
}

// The hooks held before FillStatisticsHooks.
Game::sViewHooks &Previous() {
    static Game::sViewHooks hooks;
    return hooks;
}

// The registered window is filled first, then the earlier hook runs with the same arguments,
// whether or not a window is registered.
void ShowHook(int level, int highestLevel, const char *playerName, const sLevelStatistics &result,
              cPlayerProfile *profile) {
    ShowLevelStatistics(level, highestLevel, playerName, result, profile);
    if (Previous().showStatistics != nullptr) {
        Previous().showStatistics(level, highestLevel, playerName, result, profile);
    }
}

// A registered window answers alone, even when it is hidden; the earlier hook is asked just when
// there is none.
bool ShownHook() {
    if (Registered() != nullptr) {
        return IsLevelStatisticsShown();
    }
    return Previous().isStatisticsShown != nullptr && Previous().isStatisticsShown();
}

} // namespace

// Unhiding is not enough, because the fade-in also writes its alpha into hidden children. The
// colour is kept and the alpha made full: 0x40FFFFFF becomes 0xFFFFFFFF. Null is ignored, so
// callers may pass a failed FindChild straight in.
void ShowPageChild(UIWnd *window) {
    if (window != nullptr) {
        window->SetHidden(false);
        window->color = sColor((window->color.argb & 0x00FFFFFFu) | 0xFF000000u);
    }
}

// ---- the seal stamp ----

sSealStamp::sSealStamp() {
    // The shake lasts 200 ms and stays stopped until the seal has landed.
    shake.period = kShakeMs;
    shake.flags = sTimer::kStopped;
}

sSealStamp::~sSealStamp() {
    for (CBaseSprite *&sprite : sprites) {
        grReleaseSprite(sprite);
        sprite = nullptr;
    }
}

// May be called again: the old sprites are released before the new ones are loaded. The section
// order fixes the index, gold in sprites[0] and silver in sprites[1], and Draw picks the sprite by
// which.
void sSealStamp::LoadSprites(sFilePath iniFile) {
    const char *sections[2] = {"GoldSeal", "SilverSeal"};
    for (int i = 0; i < 2; ++i) {
        grReleaseSprite(sprites[i]);
        sprites[i] = grLoadSprite(iniGetString(iniFile, sections[i], "ignore", ""));
    }
    // The seal owns a clone of the shared prototype, made once. Without a prototype effect stays
    // empty, so each use tests it first.
    if (!effect) {
        if (const FxManager::cSimpleEffect *prototype =
                FxManager::GetEffect(FxManager::kStatisticsSeal)) {
            effect.reset(prototype->Clone());
        }
    }
}

// The start and target points are read here, so they must be set before the call. The seal shrinks
// from three times its size to its own size while it flies.
void sSealStamp::Start(int duration, int whichSeal) {
    const int d = std::abs(duration);
    x.SetFromInts(d, startX, targetX);
    y.SetFromInts(d, startY, targetY);
    scale.Set(duration, 3.0f, 1.0f);
    x.Restart();
    y.Restart();
    scale.Restart();
    state = kFlying;
    which = whichSeal;
}

// Moves the seal from flying to shaking to done. True is returned in the single step that ends the
// shake, and the window waits for that to show the star. With a 500 ms flight and a 200 ms shake
// this comes after about 700 ms.
bool sSealStamp::Update(int ms, bool sound) {
    bool ended = false;
    if (state == kFlying) {
        scale.Update(ms);
        x.Update(ms);
        // x and y run for the same time, so the arrival of y stands for both. Scale and x are
        // stepped before it so that they have reached their ends as well.
        if (y.Update(ms)) {
            if (sound) {
                sndPlay("StatisticsSeal", 0);
            }
            shake.Restart();
            if (effect) {
                effect->Start(std::round(x.current), std::round(y.current));
            }
            state = kShaking;
        }
    } else if (state == kShaking) {
        if (shake.Update(ms)) {
            state = kDone;
            ended = true;
        }
    }
    // The effect runs in whatever state the seal is, so its particles can play on after the shake.
    // It takes seconds: 20 ms becomes 0.02.
    if (effect) {
        effect->Update(float(ms) / 1000.0f);
    }
    return ended;
}

void sSealStamp::Draw() const {
    if (effect) {
        effect->Draw();
    }
    // The range check keeps an unset which from indexing outside the two sprites. The effect is
    // already drawn by now and so lies beneath the seal.
    CBaseSprite *sprite = which >= 0 && which < 2 ? sprites[which] : nullptr;
    if (sprite == nullptr || state == kIdle) {
        return;
    }
    int cx = int(std::lround(x.current));
    int cy = int(std::lround(y.current));
    // A new random offset is taken at each Draw, which makes the seal tremble around its target; x
    // and y themselves stay unchanged.
    if (state == kShaking) {
        cx += Random::getPeriod(-kShakeRange, kShakeRange, 1);
        cy += Random::getPeriod(-kShakeRange, kShakeRange, 1);
    }
    // The point is the seal's centre: a sprite 100 wide at scale 3 is drawn 300 wide, starting 150
    // to the left of cx.
    const float w = float(sprite->width) * scale.current;
    const float h = float(sprite->height) * scale.current;
    grDrawSpriteRect(kDrawStateStandard, int(std::lround(float(cx) - w / 2)),
                     int(std::lround(float(cy) - h / 2)), int(std::lround(w)), int(std::lround(h)),
                     sprite, 0, 0, sprite->width, sprite->height, 0xFFFFFFFFu, 0);
}

// Puts the seal at its end at once and silently. One 25 ms step covers a 25 ms flight, and setting
// kDone afterwards drops the shake which that step began. A seal that is already done is left
// alone, so ShowResults has to set kIdle before a new result.
void sSealStamp::Finish(int whichSeal) {
    if (state == kDone) {
        return;
    }
    Start(25, whichSeal);
    Update(25, false);
    state = kDone;
}

// ---- the window ----

UILevelStatistics::UILevelStatistics() {
    // One fader serves twice: for the whole page during the fade-in and later for the name pad
    // while the seal flies.
    fader.Set(kFadeMs, 0.0f, 255.0f);
    sealWait.period = kWaitMs;
    sealWait.flags = sTimer::kStopped;
    SetHidden(true);
}

// Clears the registration just when it points to this window, so a different window registered
// since then stays in place.
UILevelStatistics::~UILevelStatistics() {
    if (Registered() == this) {
        Registered() = nullptr;
    }
}

// The base loads first, because the diamonds page is then moved by this window's x and y.
void UILevelStatistics::Load(sFilePath iniFile, const char *sectionName) {
    UIWnd::Load(iniFile, sectionName);
    for (const char *childName : kMovedChildren) {
        // The null entry in the list marks the place of the diamonds page in the child order.
        if (childName == nullptr) {
            if (auto *page = new UIDiamondsStatistics()) {
                // The window takes the page over only if AddChild succeeds; otherwise the page
                // still belongs to this code and is deleted.
                if (UIWnd::AddChild(page) != nullptr) {
                    page->Load(kDiamondsIni, "Main");
                    page->Move(x, y);
                    page->SetHidden(true);
                } else {
                    delete page;
                }
            }
            continue;
        }
        UIWnd *child = CreateChildWidget(childName, this, iniFile, NotMoved(childName) ? 0 : 1);
        if (strCmpNoCase(childName, "ResourcesBox") == 0) {
            LoadKindIcons(iniFile, this, child);
        }
    }
    seal.LoadSprites(iniFile);
    // The seal's points go to the drawing as they are read, without the window's position added.
    // The copies in sealStartX and the others are put back into the seal before each normal
    // flight.
    sealStartX = iniGetInt(iniFile, "Seal", "startX", 0);
    sealStartY = iniGetInt(iniFile, "Seal", "startY", 0);
    sealX = iniGetInt(iniFile, "Seal", "x", 0);
    sealY = iniGetInt(iniFile, "Seal", "y", 0);
    seal.startX = sealStartX;
    seal.startY = sealStartY;
    seal.targetX = sealX;
    seal.targetY = sealY;
    countSound = sndGetSound("StatisticsCount", 0);
    // Set after the base load, so the window is called "Statistics" whatever that load stored.
    strCopyN(name, "Statistics", kUINameSize);
}

// The box has to place its icons again after the base has moved it. The cast also covers a missing
// box and one that is not a layout.
int UILevelStatistics::Move(int dx, int dy) {
    const int result = UIWnd::Move(dx, dy);
    if (auto *layout = dynamic_cast<Core::UILayoutBase *>(FindChild("ResourcesBox"))) {
        layout->Arrange();
    }
    return result;
}

// Null if the child is missing or of another type. Skip and OnCommand treat that as a finished
// page, so the window can still be closed.
UIDiamondsStatistics *UILevelStatistics::DiamondsPage() const {
    return dynamic_cast<UIDiamondsStatistics *>(FindChild("DiamondsStatistics"));
}

void UILevelStatistics::ShowNamed(const char *childName) {
    ShowPageChild(FindChild(childName));
}

// Restarts the whole sequence, also for a window that was shown before. The results are copied,
// while the profile is kept as a pointer. Level and profile must be set before FillArtefactsBox,
// which reads both.
void UILevelStatistics::ShowResults(int levelNumber, const char *playerName,
                                    const sLevelStatistics &results,
                                    cPlayerProfile *playerProfile) {
    SetHidden(false);
    level = levelNumber;
    if (UIWnd *caption = FindChild("LevelName")) {
        caption->SetText(GetLevelCaption(levelNumber));
    }
    if (UIWnd *player = FindChild("PlayerName")) {
        player->SetTextUtf8(playerName != nullptr ? playerName : "");
    }
    result = results;
    fader.Restart();
    phase = kFadeIn;
    // Starts from nothing visible, so numbers, stars or resource icons from an earlier result do
    // not remain. The later phases show their own children.
    for (int i = 0; i < GetChildCount(); ++i) {
        GetChild(i)->SetHidden(true);
    }
    for (const char *shown :
         {"LevelName", "PlayerName", "Title", "StatisticsOK", "StatisticsRestart", "Back"}) {
        ShowNamed(shown);
    }
    profile = playerProfile;
    // Back to idle, or Finish would take the seal of the last result as done and leave it
    // unchanged.
    seal.state = sSealStamp::kIdle;
    sealWait.Stop();
    closer = nullptr;
    FillArtefactsBox();
}

// Rebuilds the box for the current level from its statistics file. Without a path both counts are
// 0 and the box stays empty.
void UILevelStatistics::FillArtefactsBox() {
    artefactsCount = 0;
    UIWnd *box = FindChild("ArtefactsBox");
    if (box == nullptr) {
        return;
    }
    // Removes from the end until none is left, so panels do not pile up when results are shown
    // again.
    while (box->GetChildCount() > 0) {
        box->RemoveChild(box->GetChild(box->GetChildCount() - 1));
    }
    const char *path = GetLevelStatisticsPath(level);
    const int runes = path != nullptr ? iniGetInt(path, "Artefacts", "artefactsSimple", 0) : 0;
    const int artefacts = path != nullptr ? iniGetInt(path, "Artefacts", "artefacts", 0) : 0;
    if (runes > 0) {
        if (auto *panel = new UIRunesInterface()) {
            if (box->AddChild(panel) != nullptr) {
                panel->Load(kRunesIni, "Main");
                panel->LoadRunes(level, 0);
            } else {
                delete panel;
            }
        }
    }
    // The level's artefact: its id in the statistics file, its picture in the
    // section of its name.
    const int32_t artefactId = artefacts > 0 ? iniGetInt(path, "Artefacts", "artefact1", 0) : 0;
    // The id is read just when the file counts at least one artefact, which also means that path
    // is not null here. An id of 0 or one missing from the artefact table gives no picture.
    if (artefactId != 0 && FindArtefactIndex(artefactId) >= 0) {
        if (auto *picture = new UIArtefact()) {
            if (box->AddChild(picture) != nullptr) {
                picture->Load(kArtefactIni, GetArtefactInfo(artefactId).name.c_str());
                // Without a profile, or if the player lacks the artefact, the picture keeps the
                // state its loading gave it.
                if (profile != nullptr && profile->HasArtefact(uint32_t(artefactId))) {
                    picture->state = 1;
                    picture->SetMode(UIArtefact::kFound);
                }
            } else {
                delete picture;
            }
        }
    }
    box->SetHidden(true);
    // The sum comes from the file, not from the panels made: one artefact and three runes give 4.
    // The total phase shows the box if it is above 0.
    artefactsCount = artefacts + runes;
}

void UILevelStatistics::StartCount(int from, int to, int duration) {
    counter.Init(from, to, duration);
}

// Advances the running count, writes its value and returns true at the end. A missing number
// widget does not stop the count, so the phases still move on.
bool UILevelStatistics::CountStep(const char *numberName) {
    const bool done = counter.Update();
    UIWnd *number = FindChild(numberName);
    if (number != nullptr) {
        number->SetTextF("%d", int(counter.value));
    }
    // Starts the sound again whenever it has run out, so it lasts as long as the count. It is
    // panned to the middle of the number: x = 400 and xs = 80 give 440, and 512 serves if there is
    // no number.
    if (countSound != nullptr && sndIsPlaying(countSound) == 0) {
        const int centreX = number != nullptr ? number->x + number->xs / 2 : 512;
        sndSetVolume(countSound, 1.0f);
        sndSetPan(countSound, GetSoundPan(centreX));
        sndPlaySound(countSound, 0);
    }
    return done;
}

// Kind 0 is passed over and kinds with nothing gathered stay hidden. Arrange has to come last,
// when it is settled which icons are visible.
void UILevelStatistics::ShowGainedKinds() {
    UIWnd *box = FindChild("ResourcesBox");
    const sResourceKinds &kinds = GetResourceKinds();
    for (int k = 1; k < kResourceKinds; ++k) {
        if (result.kindsGathered[k] == 0) {
            continue;
        }
        const char *kindName = GetResourceKindName(k, &kinds);
        if (kindName != nullptr) {
            ShowPageChild(FindChild(kindName));
        }
    }
    if (auto *layout = dynamic_cast<Core::UILayoutBase *>(box)) {
        layout->Arrange();
    }
}

// The stars and the artefacts make room for the diamonds page. The seal needs no hiding, as Draw
// leaves it out in this phase.
void UILevelStatistics::GoToDiamondsPage() {
    for (const char *hidden : {"GoldSealStar", "SilverSealStar", "ArtefactsBox"}) {
        if (UIWnd *child = FindChild(hidden)) {
            child->SetHidden(true);
        }
    }
    if (UIDiamondsStatistics *page = DiamondsPage()) {
        page->Start(result.diamondsAgain, result.bonusScoreAtStart);
    }
    phase = kDiamondsPage;
}

// Brings the page to the state the counts would have reached. On the diamonds page it asks that
// page to finish instead, and the phase moves on once Finish returns true.
void UILevelStatistics::Skip() {
    if (phase == kDiamondsPage) {
        UIDiamondsStatistics *page = DiamondsPage();
        if (page == nullptr || page->Finish()) {
            phase = kDiamondsDone;
        }
        return;
    }
    // Relies on the order of the phase values: from kTasks to kSeal there is something to skip,
    // while the fade-in and the waiting phase are left as they are.
    if (phase < kTasks || phase > kSeal) {
        return;
    }
    ShowNamed("TasksScore");
    ShowNamed("TasksScoreNum");
    ShowNamed("ResourcesScoreNum");
    ShowNamed("ResourcesScore");
    ShowNamed("ResourcesBox");
    ShowGainedKinds();
    ShowNamed("DiamondsScoreNum");
    ShowNamed("DiamondsScore");
    // The first number of each pair is the index into the names below, so both lists must keep the
    // same order.
    const int finals[][2] = {{0, result.taskScore},
                             {1, result.resourceScore},
                             {2, result.diamonds},
                             {3, result.timeScore},
                             {4, result.newTotal}};
    const char *numbers[] = {"TasksScoreNum", "ResourcesScoreNum", "DiamondsScoreNum",
                             "TimeScoreNum", "TotalScoreNum"};
    for (const auto &final : finals) {
        if (UIWnd *number = FindChild(numbers[final[0]])) {
            number->SetTextF("%d", final[1]);
        }
    }
    // As in the normal run, a time score of 0 leaves its label and number hidden.
    if (result.timeScore > 0) {
        ShowNamed("TimeScoreNum");
        ShowNamed("TimeScore");
    }
    if (result.won == 0) {
        ShowNamed("LevelLost");
    }
    ShowNamed("TotalScoreNum");
    ShowNamed("TotalScore");
    // A lost level gets no seal. Finish places it without flight or sound, and the matching star
    // is shown at once instead of after the shake.
    if (result.won != 0) {
        const int which = result.gold != 0 ? sSealStamp::kGold : sSealStamp::kSilver;
        seal.Finish(which);
        ShowNamed(which == sSealStamp::kGold ? "GoldSealStar" : "SilverSealStar");
    }
    ShowNamed("NamePad");
    if (UIWnd *box = FindChild("ArtefactsBox")) {
        ShowPageChild(box);
        for (int i = 0; i < box->GetChildCount(); ++i) {
            ShowPageChild(box->GetChild(i));
        }
    }
    // The wait timer is not started here, so after a skip the diamonds page opens on OK and not by
    // itself.
    phase = kWaiting;
}

// The closer, the phase and the hidden flag are set before the call, so the parent finds the
// window already closed. No member is touched after it.
void UILevelStatistics::Close(UIWnd *sender) {
    closer = sender;
    phase = kClosed;
    SetHidden(true);
    if (parent != nullptr) {
        parent->OnCommand(sender);
    }
}

int UILevelStatistics::OnKeyDown(int key, int lParam) {
    if (IsHidden()) {
        return 0;
    }
    // Whatever key it is, it first skips the counts and then goes on to the base class.
    Skip();
    return UIWnd::OnKeyDown(key, lParam);
}

int UILevelStatistics::OnKeyUp(int key, int lParam) {
    if (IsHidden()) {
        return 0;
    }
    return UIWnd::OnKeyUp(key, lParam);
}

int UILevelStatistics::OnMouseMove(int buttons, int position) {
    if (IsHidden()) {
        return 0;
    }
    UIWnd *ok = FindChild("StatisticsOK");
    UIWnd *restart = FindChild("StatisticsRestart");
    // OK is tested first, so it wins where the two buttons overlap.
    UIWnd *under = PointOn(ok, position) ? ok : (PointOn(restart, position) ? restart : nullptr);
    // A button the mouse has left falls back from state 2 or 3 to 1, so two buttons are not lit
    // together.
    for (UIWnd *button : {ok, restart}) {
        if (button != nullptr && button != under && (button->state == 2 || button->state == 3)) {
            button->SetState(1);
        }
    }
    UIWnd *focused = FocusedChild();
    if (focused != nullptr && focused != under && focused->state == 3) {
        focused->SetState(2);
    }
    // With no button under the mouse the focus is cleared, so the move below is not passed on to a
    // button that was left.
    if (under == nullptr) {
        focus = -1;
    } else {
        // Taking the focus makes the button active, so a click presses it.
        SetFocus(FindChildIndex(under->name), 0);
    }
    if (UIWnd *now = FocusedChild()) {
        now->OnMouseMove(buttons, position);
    }
    return UIWnd::OnMouseMove(buttons, position);
}

int UILevelStatistics::OnCommand(UIWnd *sender) {
    // Commands are ignored until the page has faded in, the restart button's as well.
    if (phase == kFadeIn) {
        return 0;
    }
    if (Named(sender, "StatisticsOK")) {
        // The first OK opens the diamonds page if there were diamonds and closes the window
        // otherwise.
        if (phase == kWaiting) {
            if (HadDiamonds()) {
                GoToDiamondsPage();
                return 0;
            }
            Close(sender);
            return 1;
        }
        if (phase == kDiamondsDone) {
            Close(sender);
            return 1;
        }
        // OK here finishes the diamonds page; closing takes another OK, in kDiamondsDone.
        if (phase == kDiamondsPage) {
            UIDiamondsStatistics *page = DiamondsPage();
            if (page == nullptr || page->Finish()) {
                phase = kDiamondsDone;
            }
            return 1;
        }
    } else if (Named(sender, "StatisticsRestart") && phase != kClosed) {
        Close(sender);
        return 1;
    }
    // Other senders, and an OK that no phase above takes, go to the parent.
    return parent != nullptr ? parent->OnCommand(sender) : 0;
}

int UILevelStatistics::Update(int ms) {
    if (IsHidden()) {
        return 0;
    }
    UIWndGuard guard(this);
    switch (phase) {
    case kFadeIn: {
        const bool ended = fader.Update(ms);
        // The clamp matters because 256 shifted left by 24 bits would leave an alpha of 0. A fader
        // at 127.5 gives 127 and so the colour 0x7FFFFFFF.
        const int alpha = fader.current >= 256.0f ? 255 : int(fader.current);
        for (int i = 0; i < GetChildCount(); ++i) {
            GetChild(i)->SetColor(sColor(uint32_t(alpha) << 24 | 0x00FFFFFFu));
        }
        // The pattern of the counting phases: show the next label and number, start their count,
        // then change the phase. CountStep works on the one shared counter, so StartCount must
        // come before the next phase runs.
        if (ended) {
            ShowNamed("TasksScore");
            ShowNamed("TasksScoreNum");
            StartCount(0, result.taskScore, kCountMs);
            phase = kTasks;
        }
        break;
    }
    case kTasks:
        if (CountStep("TasksScoreNum")) {
            ShowNamed("ResourcesScoreNum");
            ShowNamed("ResourcesScore");
            ShowNamed("ResourcesBox");
            ShowGainedKinds();
            StartCount(0, result.resourceScore, kCountMs);
            phase = kResources;
        }
        break;
    case kResources:
        if (CountStep("ResourcesScoreNum")) {
            ShowNamed("DiamondsScoreNum");
            ShowNamed("DiamondsScore");
            StartCount(0, result.diamonds, kCountMs);
            phase = kDiamonds;
        }
        break;
    case kDiamonds:
        if (CountStep("DiamondsScoreNum")) {
            // Without a time score a short dummy count is started, so the time phase still has a
            // fresh counter to step.
            if (result.timeScore > 0) {
                ShowNamed("TimeScoreNum");
                ShowNamed("TimeScore");
                StartCount(0, result.timeScore, kCountMs);
            } else {
                StartCount(0, 100, 50);
            }
            if (result.won == 0) {
                ShowNamed("LevelLost");
            }
            phase = kTime;
        }
        break;
    case kTime: {
        // Without a time score one step passes with the number left hidden.
        const bool done = CountStep("TimeScoreNum") || result.timeScore <= 0;
        if (done) {
            ShowNamed("TotalScoreNum");
            ShowNamed("TotalScore");
            // The total runs on from the earlier one, for instance from 1200 to 1500, and not from
            // 0.
            StartCount(result.previousTotal, result.newTotal, kCountMs);
            phase = kTotal;
        }
        break;
    }
    case kTotal:
        if (CountStep("TotalScoreNum")) {
            if (artefactsCount > 0) {
                ShowNamed("ArtefactsBox");
            }
            ShowNamed("NamePad");
            // A win starts the seal and restarts the fader for the name pad; a loss goes straight
            // to waiting.
            if (result.won != 0) {
                seal.startX = sealStartX;
                seal.startY = sealStartY;
                seal.targetX = sealX;
                seal.targetY = sealY;
                seal.Start(kSealFlightMs,
                           result.gold != 0 ? sSealStamp::kGold : sSealStamp::kSilver);
                fader.Restart();
                phase = kSeal;
            } else {
                phase = kWaiting;
            }
        }
        break;
    case kSeal:
        if (seal.Update(ms, true)) {
            ShowNamed(seal.which == sSealStamp::kGold ? "GoldSealStar" : "SilverSealStar");
            // The 3000 ms wait is started just for a result with diamonds; otherwise the page
            // stays until it is closed.
            if (HadDiamonds()) {
                sealWait.Restart();
            }
            phase = kWaiting;
        }
        break;
    case kWaiting:
        // The timer is stepped in this phase alone, so if OK opens the diamonds page sooner, the
        // rest of the wait has no effect.
        if (sealWait.Update(ms)) {
            sealWait.Stop();
            GoToDiamondsPage();
        }
        break;
    default:
        break;
    }
    // This runs after the switch, so the pad shown at the end of the total count gets the
    // restarted fader's alpha in the same step and does not flash at full strength.
    if (phase == kSeal || phase == kWaiting) {
        fader.Update(ms);
        if (UIWnd *pad = FindChild("NamePad")) {
            const int alpha = fader.current >= 256.0f ? 255 : int(fader.current);
            pad->color = sColor((pad->color.argb & 0x00FFFFFFu) | uint32_t(alpha) << 24);
        }
    }
    // Keeps the landing effect moving in the other phases. In kSeal the switch has already stepped
    // the seal, and a second step would double its speed.
    if (phase != kSeal) {
        seal.Update(ms, true);
    }
    return UIWnd::Update(ms);
}

int UILevelStatistics::Draw() {
    if (IsHidden()) {
        return 0;
    }
    // The artefacts box draws nothing of its own: only its children.
    UIWnd *box = FindChild("ArtefactsBox");
    const bool boxShown = box != nullptr && !box->IsHidden();
    // Hidden for the base Draw and shown again straight after, so that IsHidden gives the right
    // answer outside this method. The children are then drawn over the page.
    if (boxShown) {
        box->SetHidden(true);
    }
    UIWnd::Draw();
    if (boxShown) {
        box->SetHidden(false);
        for (int i = 0; i < box->GetChildCount(); ++i) {
            box->GetChild(i)->Draw();
        }
    }
    // Comes last, so the seal lies on top of the page and the artefacts.
    if (phase == kSeal || phase == kWaiting) {
        seal.Draw();
    }
    return 0;
}

// The caller gets the new window and has to register it with SetStatisticsWindow before the hooks
// can fill it. It is hidden again after loading, until ShowResults.
UILevelStatistics *CreateStatisticsWindow() {
    auto *window = new UILevelStatistics();
    window->Load(kStatisticsIni, "Main");
    window->SetHidden(true);
    return window;
}

// Null is allowed and takes the registration back; ShownHook then asks the earlier hook.
void SetStatisticsWindow(UILevelStatistics *window) {
    Registered() = window;
}

// The highest level is not used here, though ShowHook still passes it to the earlier hook. Without
// a registered window nothing happens.
void ShowLevelStatistics(int level, int, const char *playerName, const sLevelStatistics &result,
                         cPlayerProfile *profile) {
    if (UILevelStatistics *window = Registered()) {
        window->ShowResults(level, playerName, result, profile);
    }
}

bool IsLevelStatisticsShown() {
    const UILevelStatistics *window = Registered();
    return window != nullptr && !window->IsHidden();
}

} // namespace Interface

void FillStatisticsHooks(Game::sViewHooks &hooks) {
    // Guards against a second call on the same hooks. ShowHook would otherwise be stored as its
    // own predecessor and call itself without end.
    if (hooks.showStatistics != Interface::ShowHook) {
        Interface::Previous().showStatistics = hooks.showStatistics;
        Interface::Previous().isStatisticsShown = hooks.isStatisticsShown;
    }
    hooks.showStatistics = Interface::ShowHook;
    hooks.isStatisticsShown = Interface::ShownHook;
}

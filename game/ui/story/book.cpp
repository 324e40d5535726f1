/*
 * Builds the book from ini sections and the current profile, then runs its page turns. UIBook
 * keeps its pages and four controls outside the child list, so it must delete them and pass them
 * mouse moves, updates and drawing itself. A press in OnKeyDown leads to TurnTo, which sets the
 * new spread, starts the animation and replaces one page; Update moves the effect, fades the
 * controls and replaces the other page once the animation timer has stopped. Medal pages hand
 * their work to the shared cAchievements object, which the book prepares in Load.
 */
#include "game/ui/story/book.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/data/error_log.h"
#include "engine/data/ini_file.h"
#include "engine/platform/sys_codes.h"
#include "engine/sound/music.h"
#include "engine/sound/sound.h"
#include "game/app/level_flow.h"
#include "game/core/animation_manager.h"
#include "game/core/name_hash.h"
#include "game/core/widgets/widget_factory.h"
#include "game/objects/effects/effect_manager.h"
#include "game/players/achievements.h"
#include "game/players/player_list.h"

namespace Menu {

namespace {

// Indexed by the kControl values of UIBook, so the order must match that enum. The names are also
// the widget sections looked up in the book's ini file.
constexpr const char *kControlNames[UIBook::kControls] = {"Left", "Right", "AchBookmark",
                                                          "ArtBookmark"};
// The index is the spread number. Each name is both a widget section and the prefix of that
// episode's artefact sections, such as "Egypt_3".
constexpr const char *kEpisodes[kBookRuneSpreads] = {"Africa", "Egypt", "Vikings", "China"};
// 29 medals at six per page need five pages, which are spreads 4 to 8. Changing either number
// means changing kBookLastSpread as well.
constexpr int kMedalCount = 29;
constexpr int kMedalsPerPage = 6;
constexpr int kPadRows = 3;

std::string Format(const char *format, int a) {
    char buffer[128];
    strFormat(buffer, sizeof buffer, format, a);
    return buffer;
}

// The hash of an ini section name serves as the artefact's id, so renaming a section breaks its
// link with saved profiles. Without a profile nothing counts as found.
bool HasArtefact(const cPlayerProfile *profile, const std::string &sectionName) {
    return profile != nullptr && profile->HasArtefact(HashString(sectionName.c_str()));
}

// Gives the target its own assigned copy of a named animation, releasing what it held before. An
// unknown name leaves the target as it was.
void CopyAnimation(sAnimInstance &target, const char *animName) {
    if (const sAnimInstance *table = Core::cAnimationManager::Instance().Get(animName)) {
        target.Release();
        target.Assign(*table);
    }
}

// Focus is brought up to date first, so the move reaches the child now under the mouse and not the
// one focused before.
void PageMouseMove(UIWnd *page, int buttons, int position) {
    UpdateMenuMouseFocus(page, position);
    if (UIWnd *child = page->FocusedChild()) {
        UIWndGuard g(child);
        child->OnMouseMove(buttons, position);
    }
}

// Replaces the top byte of the colour only: 0xFFAABBCC with alpha 128 becomes 0x80AABBCC. Alpha
// must lie in 0 to 255.
void SetAlphaKeepRgb(UIWnd *window, int alpha) {
    window->SetColor(sColor((window->color.argb & 0xFFFFFFu) | uint32_t(alpha) << 24));
}

// Moves the window's top edge to y (children follow).
void MoveToY(UIWnd *window, int y) {
    window->Move(0, y - window->y);
}

} // namespace

// ---------------------------------------------------------------------------
// Pages
// ---------------------------------------------------------------------------

UIBookRunesPage::~UIBookRunesPage() {
    glow.Release();
}

// Creates widgets just for the runes the profile holds, so a rune not yet found leaves its place
// empty. Page numbers start at 1 here because they are part of the section names.
void UIBookRunesPage::Load(sFilePath file, const char *sectionName) {
    UIWnd::Load(file, sectionName);
    const cPlayerProfile *profile = cPlayerList::Instance().GetCurrentProfile();
    const int n = pageNumber;
    for (int r = 1; r <= 9; ++r) {
        for (int i = 0; i < 3; ++i) {
            // Page 4 creates its groups in the order 3, 2, 1 and the other pages in the order 1,
            // 2, 3. The same sections are tried either way; only the creation order of the
            // children differs.
            const int k = n == 4 ? 3 - i : i + 1;
            char part[48];
            strFormat(part, sizeof part, "Rune%d_%d_%d", n, k, r);
            if (HasArtefact(profile, part)) {
                CreateChildWidget(part, this, file, 1);
            }
        }
    }
    const std::string big = Format("Rune%d_Big", n);
    // The glow needs both the big rune in the profile and a widget made for it. Otherwise
    // glow.sprite stays null and Draw skips the glow.
    if (HasArtefact(profile, big) && CreateChildWidget(big.c_str(), this, file, 1) != nullptr) {
        CopyAnimation(glow, (big + "_Glow").c_str());
        glowPulse.Set(5000, 0.0f, 3.14f);
        glowAmplitude = 80.0f;
        glowPulse.Restart();
        CreateChildWidget("RuneGlow1", this, file, 1);
        CreateChildWidget("RuneGlow2", this, file, 1);
    }
    CreateChildWidget("RuneDisk", this, file, 1);
    glowX = iniGetInt(file, "RuneGlow", "x", 0);
    glowY = iniGetInt(file, "RuneGlow", "y", 0);
}

int UIBookRunesPage::OnMouseMove(int buttons, int position) {
    PageMouseMove(this, buttons, position);
    return UIWnd::OnMouseMove(buttons, position);
}

int UIBookRunesPage::Update(int ms) {
    glowPulse.UpdateLoop(ms);
    return UIWnd::Update(ms);
}

int UIBookRunesPage::Draw() {
    const int result = UIWnd::Draw();
    if (!IsHidden() && glow.sprite != nullptr) {
        // The pulse runs from 0 to 3.14, where the sine is never negative, so alpha rises from 80
        // to 160 at the midpoint and returns to about 80. Both ends match, so the loop shows no
        // jump.
        const int alpha = int(std::lround(80.0f + glowAmplitude * std::sin(glowPulse.current)));
        glow.DrawScaled(sPoint{x + glowX, y + glowY}, alpha, 1.3f);
    }
    return result;
}

UIBookArtefactPage::UIBookArtefactPage(const char *episodeName) {
    strCopyN(episode, episodeName, sizeof episode);
}

// Collects the sections to show first and creates the widgets afterwards, because the creation
// order comes from the "order" keys and not from the artefact numbers.
void UIBookArtefactPage::Load(sFilePath file, const char *sectionName) {
    UIWnd::Load(file, sectionName);
    const cPlayerProfile *profile = cPlayerList::Instance().GetCurrentProfile();
    struct sEntry {
        std::string section;
        int order;
    };
    std::vector<sEntry> entries;
    for (int i = 1; i <= 5; ++i) {
        const std::string found = std::string(episode) + "_" + std::to_string(i);
        if (!HasArtefact(profile, found)) {
            continue;
        }
        entries.push_back({found, iniGetInt(file, found.c_str(), "order", 0)});
        const std::string second = found + "_2";
        const char *ignore = iniGetString(file, second.c_str(), "ignore", "");
        // Despite the key's name, text in "ignore" is what adds the second picture, for example
        // "Egypt_3_2" beside "Egypt_3". It needs no profile entry of its own, as the first
        // artefact was already checked.
        if (ignore != nullptr && ignore[0] != '\0') {
            entries.push_back({second, iniGetInt(file, second.c_str(), "order", 0)});
        }
    }
    // The stable sort keeps entries with equal order in the sequence they were collected, which
    // also covers sections with no "order" key, since those read as 0.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const sEntry &a, const sEntry &b) { return a.order < b.order; });
    for (const sEntry &entry : entries) {
        CreateChildWidget(entry.section.c_str(), this, file, 1);
    }
    CreateChildWidget("ArtefactPattern1", this, file, 1);
    CreateChildWidget("ArtefactPattern2", this, file, 1);
    CreateChildWidget(episode, this, file, 1);
}

int UIBookArtefactPage::OnMouseMove(int buttons, int position) {
    PageMouseMove(this, buttons, position);
    return UIWnd::OnMouseMove(buttons, position);
}

void UIBookAchivementPage::Load(sFilePath file, const char *sectionName) {
    UIWnd::Load(file, sectionName);
    const int deltaY = iniGetInt(file, "Main", "deltaY", 0);
    const int deltaX = iniGetInt(file, "Main", "deltaX", 0);
    const int padY = iniGetInt(file, "Main", "PadY", 0);
    const int padX = iniGetInt(file, "Main", "PadX", 0);
    for (int c = 0; c < 2; ++c) {
        for (int r = 0; r < kPadRows; ++r) {
            // Slots are numbered down the first column and then the second, so column 1, row 2 is
            // slot 5. On page 4 that would be medal 29, one past the last index of 28, and the
            // slot gets no pad.
            const int l = kPadRows * c + r;
            if (kMedalsPerPage * pageNumber + l >= kMedalCount) {
                continue;
            }
            const int dx = padX + c * deltaX;
            const int dy = padY + r * deltaY;
            for (const char *kind : {"Pad", "Pattern"}) {
                if (UIWnd *child = CreateChildWidget(kind, this, file, 1)) {
                    child->Move(dx, dy);
                    // Every slot is made from the same two sections, so the slot number is added
                    // to tell the children apart, as in "Pad4" and "Pattern4".
                    strFormat(child->name, kUINameSize, "%s%d", kind, l);
                }
            }
        }
    }
}

int UIBookAchivementPage::OnMouseMove(int buttons, int position) {
    PageMouseMove(this, buttons, position);
    if (Game::cAchievements *achievements = Game::cAchievements::Instance()) {
        // The medals are not child widgets, so the shared object is given the mouse position
        // directly.
        achievements->mouse = sPoint{uiPointX(position), uiPointY(position)};
    }
    return UIWnd::OnMouseMove(buttons, position);
}

int UIBookAchivementPage::Update(int ms) {
    if (Game::cAchievements *achievements = Game::cAchievements::Instance()) {
        achievements->UpdateBookPage(pageNumber, ms, x, y);
    }
    return UIWnd::Update(ms);
}

int UIBookAchivementPage::Draw() {
    const int result = UIWnd::Draw();
    if (Game::cAchievements *achievements = Game::cAchievements::Instance();
        achievements != nullptr && !IsHidden()) {
        // The medals are not children of the page, so its hidden state has to be checked here.
        // They are drawn after the page's own widgets, at the page's position.
        achievements->DrawBookPage(pageNumber, x, y);
    }
    return result;
}

// ---------------------------------------------------------------------------
// UIBook
// ---------------------------------------------------------------------------

UIBook::~UIBook() {
    for (UIWnd *&control : controls) {
        delete control;
        control = nullptr;
    }
    delete effect;
    delete leftPage;
    delete rightPage;
    pageTurn.Release();
}

// Spreads 0 to 3 become rune pages 1 to 4, and spreads from 4 on become medal pages counted from
// 0, so spread 6 shows medal page 2. The move comes after Load so that the created children shift
// with the page.
UIWnd *UIBook::MakeLeftPage(int n) const {
    UIWnd *page = nullptr;
    if (n < kBookRuneSpreads) {
        page = new UIBookRunesPage(n + 1);
    } else {
        page = new UIBookAchivementPage(n - kBookRuneSpreads);
    }
    page->Load(kBookIni, "Main");
    page->Move(offsets.leftX, offsets.leftY);
    return page;
}

UIWnd *UIBook::MakeRightPage(int n) const {
    if (n < 0 || n >= kBookRuneSpreads) {
        return nullptr;
    }
    auto *page = new UIBookArtefactPage(kEpisodes[n]);
    page->Load(kBookIni, "Main");
    page->Move(offsets.rightX, offsets.rightY);
    return page;
}

void UIBook::Load(sFilePath file, const char *sectionName) {
    UIWnd::Load(file, sectionName);
    const char *s = section.c_str();
    // The offsets must be read before the first pages are made, since MakeLeftPage and
    // MakeRightPage place each page by them.
    offsets.leftX = iniGetInt(file, s, "left_page_pos_c_x", 0);
    offsets.leftY = iniGetInt(file, s, "left_page_pos_c_y", 0);
    offsets.rightX = iniGetInt(file, s, "right_page_pos_c_x", 0);
    offsets.rightY = iniGetInt(file, s, "right_page_pos_c_y", 0);
    leftPage = MakeLeftPage(0);
    rightPage = MakeRightPage(0);
    for (int i = 0; i < kControls; ++i) {
        controls[i] = CreateWidget(kControlNames[i], file);
        if (controls[i] == nullptr) {
            errLog("Book: no widget \"%s\" in %s\n", kControlNames[i], iniFile.c_str());
        }
    }
    CreateChildWidget("ArtefactGroupName1", this, file, 1);
    CreateChildWidget("ArtefactGroupName2", this, file, 1);
    bookmarkBaseY = iniGetInt(file, "AchBookmark", "y", 0);
    CreateChildWidget("BookClose", this, file, 1);
    back = CreateChildWidget("Back", this, file, 1);
    strCopyN(name, "Book", kUINameSize);
    CopyAnimation(pageTurn, "Book_page_next");
    // A looping turn would never end: the turn runs the animation once.
    pageTurn.flags &= uint8_t(~kAnimLoop);
    pageTurn.timer.flags &= uint8_t(~sTimer::kCyclic);
    // IsTurning looks only at this timer, so it must stand still until the first TurnTo.
    pageTurn.timer.Stop();
    pageX = iniGetInt(file, "page", "x", 0);
    pageY = iniGetInt(file, "page", "y", 0);
    spread = 0;
    if (controls[kControlLeft] != nullptr) {
        controls[kControlLeft]->SetHidden(true);
    }
    for (int i = 0; i < 3; ++i) {
        const std::string point = Format("p%d", i);
        curve[i] = sPointF{iniGetFloat(file, point.c_str(), "x", 0.0f),
                           iniGetFloat(file, point.c_str(), "y", 0.0f)};
    }
    direction = 0;
    if (auto *prototype =
            dynamic_cast<FxManager::cMultiEffect *>(FxManager::GetEffect(FxManager::kBookEffect))) {
        // The book takes its own copy of the shared effect so that moving and restarting it leaves
        // the prototype untouched. If the lookup gives no cMultiEffect, effect stays null and
        // turns run without it.
        effect = new FxManager::cMultiEffect(*prototype);
    }
    cPlayerProfile *profile = cPlayerList::Instance().GetCurrentProfile();
    if (Game::cAchievements *achievements = Game::cAchievements::Instance()) {
        const sAchievementCounters zeroed{};
        // HasValidMode is tested before mode is used as an index into achiv. With no profile or no
        // valid mode, the medals are built from zero counters.
        achievements->BuildBook(
            profile != nullptr && profile->HasValidMode() ? profile->achiv[profile->mode] : zeroed);
    }
}

// Direction is 1 when going back and -1 when going forward. A bookmark can jump several spreads,
// and the jump still plays as a single turn.
void UIBook::TurnTo(int target) {
    turnState = kTurning;
    direction = spread >= target ? 1 : -1;
    // Hidden controls are skipped in OnKeyDown, so the page buttons cannot start another turn
    // while this one runs. Update shows them again at the end.
    for (int i : {kControlLeft, kControlRight}) {
        if (controls[i] != nullptr) {
            controls[i]->SetHidden(true);
        }
    }
    if (direction == 1) {
        pageTurn.flags |= kAnimFlipX;
    } else {
        // The flip flag stays set from an earlier backward turn, so a forward turn has to clear
        // it.
        pageTurn.flags &= uint8_t(~kAnimFlipX);
    }
    pageTurn.Start(0);
    if (effect != nullptr) {
        const sPointF at = direction == 1 ? curve[0] : curve[2];
        effect->SetPosition(at.x, at.y);
        effect->Stop(true);
        effect->Start(0.0f, -1000.0f);
    }
    // The spread changes at the start of the turn, so the bookmarks already show the target
    // section while the page is still moving.
    spread = std::clamp(target, 0, kBookLastSpread + 1);
    // Only the page being uncovered is replaced now. Going from spread 1 to 2, the right page
    // changes here, while the left one keeps showing spread 1 until Update ends the turn.
    if (direction == -1) {
        delete rightPage;
        rightPage = MakeRightPage(spread);
    } else {
        delete leftPage;
        leftPage = MakeLeftPage(spread);
    }
    sndPlay("BookTurnPage", 0);
}

int UIBook::OnKeyDown(int key, int lParam) {
    for (int i = 0; i < kControls; ++i) {
        UIWnd *control = controls[i];
        if (control == nullptr || control->IsHidden()) {
            continue;
        }
        const int before = control->state;
        control->OnKeyDown(key, lParam);
        // Only a change into the press state during this call counts, so a control that was
        // already pressed does not fire again. After the first such control the loop ends, giving
        // at most one turn per event.
        if (before == kUIStatePress || control->state != kUIStatePress) {
            continue;
        }
        switch (i) {
        case kControlLeft:
            TurnTo(spread - 1);
            break;
        case kControlRight:
            TurnTo(spread + 1);
            break;
        case kControlAchBookmark:
        case kControlArtBookmark: {
            const int target = i == kControlAchBookmark ? kBookRuneSpreads : 0;
            if (spread == target) {
                sndPlay("WrongClick", 0);
            } else {
                TurnTo(target);
                sndPlay("menu_click", 0);
            }
            break;
        }
        default:
            break;
        }
        break;
    }
    return UIWnd::OnKeyDown(key, lParam);
}

void UIBook::HoverControls() {
    for (UIWnd *control : controls) {
        if (control != nullptr && control->state >= kUIStateNormal &&
            control->state <= kUIStatePress) {
            // This also takes a pressed control out of its press state. States outside the range
            // from normal to press are left alone.
            control->SetState(control->HitTest(mouseX, mouseY) != 0 ? kUIStateActive
                                                                    : kUIStateNormal);
        }
    }
}

int UIBook::OnMouseMove(int buttons, int position) {
    mouseX = uiPointX(position);
    mouseY = uiPointY(position);
    UpdateMouseFocus(buttons, position);
    if (UIWnd *child = FocusedChild()) {
        UIWndGuard g(child);
        child->OnMouseMove(buttons, position);
    }
    HoverControls();
    for (UIWnd *page : {leftPage, rightPage}) {
        if (page != nullptr) {
            page->OnMouseMove(buttons, position);
        }
    }
    return UIWnd::OnMouseMove(buttons, position);
}

int UIBook::OnCommand(UIWnd *sender) {
    // In mode 0 the close button is not handled here and goes to the base class. Mode 1 also
    // starts the menu music before the map is shown.
    if (sender != nullptr && strCmpNoCase(sender->name, "BookClose") == 0 && mode != 0) {
        // The screen switch is applied after this handler.
        if (mode == 1) {
            sndPlayMusic("menu", 1, 1);
        }
        ShowGlobalMap();
        return 1;
    }
    return UIWnd::OnCommand(sender);
}

int UIBook::Update(int ms) {
    // Read before pageTurn advances, so the end of the animation is noticed on the following call.
    // The group names wait for that call too, since they need turnState to be idle.
    const bool turning = IsTurning();
    const float t = pageTurn.timer.GetFraction();
    if (effect != nullptr) {
        if (turning) {
            const sPointF s = direction == 1 ? curve[0] : curve[2];
            const sPointF c = curve[1];
            const sPointF e = direction == 1 ? curve[2] : curve[0];
            const float u = 1.0f - t;
            // A quadratic curve through the start and end points, pulled towards curve[1].
            // Halfway, at t = 0.5, the position is a quarter of the start, half of the middle
            // point and a quarter of the end.
            effect->SetPosition(u * u * s.x + 2.0f * t * u * c.x + t * t * e.x,
                                u * u * s.y + 2.0f * t * u * c.y + t * t * e.y);
        }
        effect->Update(float(ms) / 1000.0f);
    }
    if (turnState == kTurning && !turning) {
        // Replaces the page that TurnTo left in place, so both sides now belong to the same
        // spread.
        if (direction == -1) {
            delete leftPage;
            leftPage = MakeLeftPage(spread);
        } else {
            delete rightPage;
            rightPage = MakeRightPage(spread);
        }
        turnState = kIdle;
        if (UIWnd *right = controls[kControlRight]) {
            right->SetHidden(spread >= kBookLastSpread);
            right->SetState(kUIStateNormal);
        }
        if (UIWnd *left = controls[kControlLeft]) {
            left->SetHidden(spread <= 0);
            left->SetState(kUIStateNormal);
        }
        // The buttons were just reset to normal, so they are tested against the last known mouse
        // position. One under a resting mouse lights up without waiting for a move.
        HoverControls();
    }
    for (UIWnd *control : controls) {
        if (control != nullptr) {
            control->Update(ms);
        }
    }
    for (UIWnd *page : {leftPage, rightPage}) {
        if (page != nullptr) {
            page->Update(ms);
        }
    }
    pageTurn.Update(ms);
    int alpha = 255;
    if (IsTurning()) {
        const float f = pageTurn.timer.GetFraction() - 0.5f;
        // Alpha follows a parabola over the turn: 255 at the start, 0 halfway and 255 at the end.
        // At a quarter of the way it is 0.0625 * 1020, about 64.
        alpha = std::min(255, int(std::lround(f * f * 1020.0f)));
    }
    for (int i = 0; i < GetChildCount(); ++i) {
        // The "Back" child keeps its full alpha while the rest fades.
        if (GetChild(i) != back) {
            SetAlphaKeepRgb(GetChild(i), alpha);
        }
    }
    // The medals of the pages fade with the book and know a turn runs.
    if (Game::cAchievements *achievements = Game::cAchievements::Instance()) {
        achievements->bookAlpha = std::min(1.0f, float(alpha) / 255.0f);
        achievements->pageTurning = IsTurning();
    }
    for (UIWnd *control : controls) {
        if (control != nullptr) {
            SetAlphaKeepRgb(control, alpha);
        }
    }
    if (alpha < 10) {
        if (spread == 0 && controls[kControlLeft] != nullptr) {
            controls[kControlLeft]->SetHidden(true);
        }
        if (spread > kBookLastSpread - 1 && controls[kControlRight] != nullptr) {
            controls[kControlRight]->SetHidden(true);
        }
    }
    const bool medals = spread >= kBookRuneSpreads;
    if (UIWnd *ach = controls[kControlAchBookmark]) {
        // The bookmark of the open section stands 12 higher, and a pressed one sits 1 lower.
        // Positions are computed from bookmarkBaseY each time, so repeated updates do not add up.
        // Both bookmarks share the height read from "AchBookmark".
        MoveToY(ach, (medals ? bookmarkBaseY - 12 : bookmarkBaseY) + (ach->state == kUIStatePress));
    }
    if (UIWnd *art = controls[kControlArtBookmark]) {
        MoveToY(art, (medals ? bookmarkBaseY : bookmarkBaseY - 12) + (art->state == kUIStatePress));
    }
    const bool showNames = turnState == kIdle && spread < kBookRuneSpreads;
    for (int i = 1; i <= 2; ++i) {
        if (UIWnd *group = FindChild(Format("ArtefactGroupName%d", i).c_str())) {
            group->SetHidden(!showNames);
            if (showNames) {
                // Each rune spread has two group names, so spread 2 uses keys 5 and 6, and the
                // four spreads together use 1 to 8.
                const std::string key = Format("#ARTEFACT_GROUP%d", 2 * spread + i);
                group->SetText(iniTranslate(INI_TRANSLATION_FILE, key.c_str()));
            }
        }
    }
    return UIWnd::Update(ms);
}

int UIBook::Draw() {
    if (IsHidden()) {
        return 0;
    }
    const int result = UIWnd::Draw();
    for (UIWnd *page : {leftPage, rightPage}) {
        if (page != nullptr) {
            page->Draw();
        }
    }
    for (int i : {kControlLeft, kControlRight}) {
        if (controls[i] != nullptr) {
            controls[i]->Draw();
        }
    }
    // The current section's bookmark is drawn last so that it lies over the other one.
    const int current = spread < kBookRuneSpreads ? kControlArtBookmark : kControlAchBookmark;
    const int other = current == kControlArtBookmark ? kControlAchBookmark : kControlArtBookmark;
    if (controls[other] != nullptr) {
        controls[other]->Draw();
    }
    if (UIWnd *active = controls[current]) {
        const int8_t saved = active->state;
        // The active look is borrowed for drawing only. The real state is put back because
        // OnKeyDown and HoverControls depend on it.
        active->state = kUIStateActive;
        active->Draw();
        active->state = saved;
    }
    if (IsTurning()) {
        pageTurn.Draw(sPoint{pageX, pageY});
    }
    if (effect != nullptr) {
        effect->Draw();
    }
    return result;
}

UIWnd *CreateBook(int mode) {
    auto *book = new UIBook();
    book->Load(kBookIni, "Main");
    // Set after Load, so code in Load cannot depend on the mode.
    book->mode = mode;
    return book;
}

} // namespace Menu

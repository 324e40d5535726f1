/*
 * Loads the medal definitions, thresholds and book layout from two ini files, turns counter values
 * into medal levels, and draws the medal pages of the book. Load has to run first; after that,
 * CheckMedal raises one stored level at a time during play, while BuildBook recomputes the levels
 * from the counters and refills the views. UpdateBookPage then picks the medal under the mouse and
 * sets its scale and the hint, and DrawBookPage paints what those two left in the views. Views,
 * thresholds and book indices share one flat numbering, medal x 3 + level - 1, so silver of medal
 * 4 is entry 13.
 */
#include "game/players/achievements.h"

#include "engine/data/error_log.h"
#include "engine/data/files.h"
#include "engine/data/ini_file.h"
#include "engine/gfx/sprite_base.h"
#include "engine/util/memory.h"
#include "game/core/animation_manager.h"
#include "game/core/name_hash.h"
#include "game/core/widgets/widget_factory.h"

#include <cmath>
#include <string>

namespace Game {

namespace {

// The leading '#' makes SetDisplayText look these up in the translation file. Both tables are
// indexed by level - 1.
const char *const kLevelNameKeys[kMedalLevels] = {"#MEDAL_BRONZE", "#MEDAL_SILVER", "#MEDAL_GOLD"};
const char *const kDefaultPads[kMedalLevels] = {"Medal_Bronze", "Medal_Silver", "Medal_Gold"};

cAchievements *gInstance = nullptr;
tShowMedalFn gShowMedal = nullptr;
// GetView returns this by reference for a bad index, so it has to outlive its callers.
const sMedalView gNoView;

// A display text from a layout value: a '#' key is translated, anything else
// is the text itself.
void SetDisplayText(const char *value, gHeapWStr *out) {
    if (value == nullptr || value[0] == 0) {
        out->Clear();
        return;
    }
    // Only the first character decides: "#MEDAL_GOLD" is looked up, "Gold #1" is shown as written.
    if (value[0] == '#') {
        out->Assign(iniTranslate(INI_TRANSLATION_FILE, value));
        return;
    }
    out->Adopt(strUtf8ToWideAlloc(value));
}

std::string Numbered(const char *base, int n) {
    return std::string(base) + std::to_string(n);
}

// The id hash of a named animation of the table; 0 (logged) when there is none.
uint32_t AnimationId(const char *name, const char *section) {
    // An empty name means "no picture" and gives 0 without a log line; LoadMedal relies on this
    // for medals that have no type.
    if (name == nullptr || name[0] == 0) {
        return 0;
    }
    Core::cAnimationManager *manager = Core::cAnimationManager::IfAlive();
    // With no animation manager alive, names resolve to 0 as well, so the manager and its table
    // must exist before Load runs.
    if (manager == nullptr || manager->FindDefByName(name) == nullptr) {
        errLog("Achievements: no animation %s (section %s of %s)\n", name, section,
               ACHIEVEMENTS_INI_FILE);
        return 0;
    }
    return HashString(name);
}

// Resolves the id at the time of use, so the definitions hold only hashes and no pointers into the
// manager.
const sAnimInstance *AnimationById(uint32_t id) {
    Core::cAnimationManager *manager = Core::cAnimationManager::IfAlive();
    return (id != 0 && manager != nullptr) ? manager->GetByHash(id) : nullptr;
}

void CopyAnimation(sAnimInstance *to, const sAnimInstance *from) {
    // The target is released and its id zeroed before the source is read, so copying an animation
    // onto itself would empty it. sMedalView::Assign checks for self-assignment for this reason.
    to->Release();
    to->idHash = 0;
    if (from != nullptr && from->idHash != 0) {
        to->Assign(*from);
    } else {
        *to = sAnimInstance();
    }
}

sPoint Offset(sPoint a, int x, int y) {
    return sPoint{a.x + x, a.y + y};
}

} // namespace

// ---------------------------------------------------------------------------
// sMedalView
// ---------------------------------------------------------------------------

void sMedalView::Set(const sAnimInstance *padAnim, const sAnimInstance *iconAnim, int iconPosX,
                     int iconPosY, int padPosX, int padPosY, int drawOrder, bool isEarned) {
    CopyAnimation(&pad, padAnim);
    CopyAnimation(&icon, iconAnim);
    iconX = iconPosX;
    iconY = iconPosY;
    padX = padPosX;
    padY = padPosY;
    hoverScale = 1.1f;
    normalScale = 1.0f;
    scale = 1.0f;
    earned = isEarned;
    order = drawOrder;
    // The texts are emptied here, so a caller that wants a caption has to write it after Set, as
    // BuildBook does.
    caption.Clear();
    levelText.Clear();
    halfSize = 0.0f;
    // Has to follow the copy of the pad, whose sprite it measures: 80 x 61 gives 30.5. Without a
    // sprite the half size stays 0 and the mouse never hits the medal.
    if (const CBaseSprite *sprite = pad.sprite) {
        const int side = sprite->width < sprite->height ? sprite->width : sprite->height;
        halfSize = float(side) / 2.0f;
    }
}

void sMedalView::Assign(const sMedalView &other) {
    if (this == &other) {
        return;
    }
    CopyAnimation(&pad, &other.pad);
    CopyAnimation(&icon, &other.icon);
    iconX = other.iconX;
    iconY = other.iconY;
    padX = other.padX;
    padY = other.padY;
    hoverScale = other.hoverScale;
    normalScale = other.normalScale;
    scale = other.scale;
    earned = other.earned;
    halfSize = other.halfSize;
    order = other.order;
    dim = other.dim;
    caption = other.caption;
    levelText = other.levelText;
}

void sMedalView::ReleaseAnimations() {
    CopyAnimation(&pad, nullptr);
    CopyAnimation(&icon, nullptr);
}

void sMedalView::Draw(float alphaFactor, sPoint point, float drawScale, bool dimFlag) const {
    if (!HasPictures()) {
        return;
    }
    // At factor 0.5 an earned medal gets 127 and one not earned 25. The cap matters only for
    // factors above 1.
    float alpha = (earned ? 255.0f : 50.0f) * alphaFactor;
    if (alpha > 255.0f) {
        alpha = 255.0f;
    }
    const float s = drawScale * scale;
    if (!dim || earned) {
        // Only the pictures are scaled; the offsets from the point are added as they are.
        pad.DrawScaled(Offset(point, padX, padY), int(alpha), s);
        icon.DrawScaled(Offset(point, iconX, iconY), int(alpha), s);
        return;
    }
    pad.DrawScaled(Offset(point, padX, padY), dimFlag ? 50 : 255, s);
}

// ---------------------------------------------------------------------------
// cAchievements
// ---------------------------------------------------------------------------

int NextHintAlpha(int alpha) {
    // From 0 the hint is opaque after 13 updates: twelve steps reach 240 and the next is capped at
    // 255.
    return alpha + 20 > 255 ? 255 : alpha + 20;
}

int cHintWnd::Update(int ms) {
    // The fade advances by call and not by ms, so its speed follows the update rate. The colour
    // bits under the alpha are kept.
    const int alpha = NextHintAlpha(color.A());
    color = sColor((uint32_t(alpha) << 24) | (color.argb & 0x00FFFFFFu));
    return Core::UIFrame::Update(ms);
}

int cHintWnd::Draw() {
    UIWnd *info = FindChild("MedalInfo");
    if (info != nullptr) {
        info->Move(0, extraOffset);
    }
    const int result = Core::UIFrame::Draw();
    if (info != nullptr) {
        // Undoes the shift made before drawing; without it the text would move further down with
        // each frame.
        info->Move(0, -extraOffset);
    }
    return result;
}

cAchievements::cAchievements() = default;

cAchievements::~cAchievements() {
    delete m_hintWnd;
}

cAchievements *cAchievements::Instance() {
    return gInstance;
}

cAchievements *cAchievements::Create() {
    if (gInstance == nullptr) {
        // A second call returns the existing instance and keeps its state.
        gInstance = new cAchievements();
    }
    return gInstance;
}

void cAchievements::Destroy() {
    delete gInstance;
    // Cleared so that Instance gives null afterwards and Create can build a new one.
    gInstance = nullptr;
}

void cAchievements::Load() {
    for (int d = 0; d < kMedalLevels; ++d) {
        SetDisplayText(kLevelNameKeys[d], &m_levelNames[d]);
    }
    if (!fileExists(ACHIEVEMENTS_INI_FILE)) {
        errLog("Achievements: %s is missing\n", ACHIEVEMENTS_INI_FILE);
    }
    for (int i = 0; i < kAchievementCount; ++i) {
        LoadMedal(i);
    }
    LoadBookLayout();
    LoadThresholds();
    LoadHintWnd();
    // The new hint frame has empty texts, so the old hover is forgotten and the next one fills
    // them again.
    m_hint = sMedalHint();
    m_hovered = -1;
}

void cAchievements::LoadHintWnd() {
    // Load may run more than once; the earlier frame is freed here, and pointers from GetHintWnd
    // die with it.
    delete m_hintWnd;
    m_hintWnd = new cHintWnd();
    m_hintWnd->Load(ACHIEVEMENTS_INI_FILE, "HintFrame");
    for (const char *name : {"MedalKind", "MedalInfo"}) {
        UIWnd *child = m_hintWnd->FindChild(name);
        // A text that the frame did not get from its own section is created here. If that fails
        // too, the loop goes on, and UpdateBookPage skips the absent child.
        if (child == nullptr) {
            child = CreateChildWidget(name, m_hintWnd, ACHIEVEMENTS_INI_FILE, 1);
        }
        if (child == nullptr) {
            errLog("Achievements: the hint frame has no %s (%s)\n", name, ACHIEVEMENTS_INI_FILE);
            continue;
        }
        child->SetText(u"");
    }
    m_hintWnd->SetHidden(true);
}

void cAchievements::LoadMedal(int i) {
    const std::string section = Numbered("Icon", i);
    const char *s = section.c_str();
    sMedalDef &def = m_medals[i];
    const std::string type = iniGetString(ACHIEVEMENTS_INI_FILE, s, "type", "");
    SetDisplayText(type.c_str(), &def.name);
    const std::string commonAnim = iniGetString(ACHIEVEMENTS_INI_FILE, s, "anim", "");
    const std::string commonName = iniGetString(ACHIEVEMENTS_INI_FILE, s, "name", "");
    // Ini keys count from 1 and arrays from 0: silver of medal 4 reads "pad2" and "anim2" in
    // "Icon4" and is stored at index 1.
    for (int d = 1; d <= kMedalLevels; ++d) {
        const int k = d - 1;
        const char *pad =
            iniGetString(ACHIEVEMENTS_INI_FILE, s, Numbered("pad", d).c_str(), kDefaultPads[k]);
        def.padAnim[k] = AnimationId(pad, s);
        const char *anim =
            iniGetString(ACHIEVEMENTS_INI_FILE, s, Numbered("anim", d).c_str(), nullptr);
        // The null default tells an absent key from an empty one. An absent key falls back to the
        // common "anim" if the medal has a type, while an empty one means no icon.
        if (anim == nullptr) {
            anim = type.empty() ? "" : commonAnim.c_str();
        }
        def.iconAnim[k] = AnimationId(anim, s);
        const char *name =
            iniGetString(ACHIEVEMENTS_INI_FILE, s, Numbered("name", d).c_str(), commonName.c_str());
        SetDisplayText(name, &def.levelText[k]);
        def.icon[k] = sPoint{iniGetInt(ACHIEVEMENTS_INI_FILE, s, Numbered("x", d).c_str(), 0),
                             iniGetInt(ACHIEVEMENTS_INI_FILE, s, Numbered("y", d).c_str(), 0)};
        def.padPos[k] =
            sPoint{iniGetInt(ACHIEVEMENTS_INI_FILE, s, Numbered("pad_x", d).c_str(), 0),
                   iniGetInt(ACHIEVEMENTS_INI_FILE, s, Numbered("pad_y", d).c_str(), 0)};
        // 0 stands for "no order given"; DrawBookPage then uses the level's own place.
        def.order[k] = iniGetInt(ACHIEVEMENTS_INI_FILE, s, Numbered("order", d).c_str(), 0);
    }
}

void cAchievements::LoadBookLayout() {
    const char *f = ACHIEVEMENTS_INI_FILE;
    m_rows = iniGetInt(f, "Book", "rowsCount", 0);
    m_cols = iniGetInt(f, "Book", "colsCount", 0);
    m_padX = iniGetInt(f, "Book", "padX", 0);
    m_padY = iniGetInt(f, "Book", "padY", 0);
    m_deltaX = iniGetInt(f, "Book", "deltaX", 0);
    m_deltaY = iniGetInt(f, "Book", "deltaY", 0);
    m_deltaMedal = iniGetInt(f, "Book", "deltaMedal", 0);
    m_medalOffsetX = iniGetInt(f, "Book", "medalOffsetX", 0);
    m_medalOffsetY = iniGetInt(f, "Book", "medalOffsetY", 0);
    // A page holds at most every medal; anything else is a broken layout.
    if (m_rows < 0 || m_cols < 0 || m_rows > kAchievementCount || m_cols > kAchievementCount) {
        errLog("Achievements: book layout of %d x %d medals refused\n", m_cols, m_rows);
        // With no rows and columns the page loop runs zero times, so the book shows no medals. The
        // limit also keeps the products in ForEachPageMedal small.
        m_rows = 0;
        m_cols = 0;
    }
    // Added to the slot of the hovered medal, so it is relative to the medal and not to the page.
    m_hintOffset = sPoint{iniGetInt(f, "HintFrame", "x", 0), iniGetInt(f, "HintFrame", "y", 0)};
}

void cAchievements::LoadThresholds() {
    if (!fileExists(ACH_COUNTERS_INI_FILE)) {
        errLog("Achievements: %s is missing, every threshold is 0\n", ACH_COUNTERS_INI_FILE);
    }
    for (int i = 0; i < kAchievementCount; ++i) {
        const std::string section = Numbered("ach", i);
        for (int k = 0; k < kMedalLevels; ++k) {
            // Here the keys count from 0: section "ach4", key "1" is the silver threshold of medal
            // 4. An absent key gives 0, which any counter not below 0 reaches.
            m_thresholds[i * kMedalLevels + k] =
                iniGetInt(ACH_COUNTERS_INI_FILE, section.c_str(), Numbered("", k).c_str(), 0);
        }
    }
}

int cAchievements::LevelForValue(int i, int32_t value) const {
    if (i < 0 || i >= kAchievementCount) {
        return 0;
    }
    // Searched from gold down, so the highest threshold met wins. With 10, 50 and 100, a value of
    // 60 gives 2 and exactly 100 gives 3.
    for (int d = kMedalLevels; d >= 1; --d) {
        if (value >= m_thresholds[i * kMedalLevels + d - 1]) {
            return d;
        }
    }
    return 0;
}

int cAchievements::GetThreshold(int i, int medalLevel) const {
    if (i < 0 || i >= kAchievementCount || medalLevel < 1 || medalLevel > kMedalLevels) {
        return 0;
    }
    return m_thresholds[i * kMedalLevels + medalLevel - 1];
}

void cAchievements::SetThreshold(int i, int medalLevel, int value) {
    if (i >= 0 && i < kAchievementCount && medalLevel >= 1 && medalLevel <= kMedalLevels) {
        // Stored levels and finished captions stay as they are; BuildBook has to run again for the
        // book to follow the new value.
        m_thresholds[i * kMedalLevels + medalLevel - 1] = value;
    }
}

int cAchievements::GetMedalLevel(int i) const {
    return (i >= 0 && i < kAchievementCount) ? m_levels[i] : 0;
}

const sMedalView &cAchievements::GetView(int i, int medalLevel) const {
    if (i < 0 || i >= kAchievementCount || medalLevel < 1 || medalLevel > kMedalLevels) {
        return gNoView;
    }
    return m_views[i * kMedalLevels + medalLevel - 1];
}

void cAchievements::BuildCaption(int i, int medalLevel, gHeapWStr *out) const {
    out->Clear();
    if (i < 0 || i >= kAchievementCount || medalLevel < 1 || medalLevel > kMedalLevels) {
        return;
    }
    // The blank follows the number only. A name that should stand apart from it needs its own
    // trailing blank: "Stars" with 50 starts as "Stars50 ".
    const std::string number = std::to_string(GetThreshold(i, medalLevel)) + " ";
    gHeapWStr tail;
    tail.Adopt(strUtf8ToWideAlloc(number.c_str()));
    out->Assign(m_medals[i].name.c_str());
    out->Append(tail.c_str());
    out->Append(m_medals[i].levelText[medalLevel - 1].c_str());
}

void cAchievements::SetView(sMedalView *view, int i, int medalLevel, bool withOffsets, int order,
                            bool earned) const {
    const sMedalDef &def = m_medals[i];
    const int k = medalLevel - 1;
    // The popup passes false and gets pad and icon centred on the same point; the book uses the
    // offsets from the file.
    const sPoint icon = withOffsets ? def.icon[k] : sPoint{0, 0};
    const sPoint pad = withOffsets ? def.padPos[k] : sPoint{0, 0};
    view->Set(AnimationById(def.padAnim[k]), AnimationById(def.iconAnim[k]), icon.x, icon.y, pad.x,
              pad.y, order, earned);
}

bool cAchievements::CheckMedal(const int32_t *value, int i, sPoint point) {
    if (value == nullptr || i < 0 || i >= kAchievementCount) {
        return false;
    }
    const int current = m_levels[i];
    // The stored level is also the index of the next threshold: at 1 (bronze) it reads entry 1,
    // silver. The gold test must come first, or the index would run into the next medal's
    // thresholds.
    if (current >= kMedalLevels || *value < m_thresholds[i * kMedalLevels + current]) {
        return false;
    }
    // With thresholds 10, 50 and 100, level 0 and a value of 60, this stores 1 while the popup
    // shows silver.
    m_levels[i] = current + 1;
    // A jump over several thresholds shows the highest one reached, while the
    // stored level rises by one per call.
    int reached = LevelForValue(i, *value);
    if (reached < m_levels[i]) {
        reached = m_levels[i];
    }
    sMedalView view;
    SetView(&view, i, reached, false, 0, true);
    gHeapWStr caption;
    BuildCaption(i, reached, &caption);
    if (gShowMedal != nullptr) {
        // View and caption are locals, so a handler that keeps them past the call must copy them.
        gShowMedal(view, caption.c_str(), point);
    }
    // The award counts even when no handler is set.
    return true;
}

void cAchievements::SetLevelsFromCounters(const sAchievementCounters &counters) {
    for (int i = 0; i < kAchievementCount; ++i) {
        m_levels[i] = LevelForValue(i, counters.values[i]);
    }
}

void cAchievements::BuildBook(const sAchievementCounters &counters) {
    // Must come first, since the earned flags below compare against these levels.
    SetLevelsFromCounters(counters);
    for (int i = 0; i < kAchievementCount; ++i) {
        for (int d = 1; d <= kMedalLevels; ++d) {
            sMedalView &view = m_views[i * kMedalLevels + d - 1];
            SetView(&view, i, d, true, m_medals[i].order[d - 1], d <= m_levels[i]);
            // Written after SetView, which empties the texts.
            BuildCaption(i, d, &view.caption);
            view.levelText = m_medals[i].levelText[d - 1];
        }
    }
    // Forces the next update to fill the hint again from the rebuilt views.
    m_hovered = -1;
    m_hint.visible = false;
}

sPoint cAchievements::GetSlot(int column, int row, int k) const {
    // The three levels of a medal lie side by side, deltaMedal apart. With deltaX 100, offset 5,
    // padX 10 and deltaMedal 30, column 2 and k 1 give x = 245.
    return sPoint{m_deltaX * column + m_medalOffsetX + m_padX + k * m_deltaMedal,
                  m_deltaY * row + m_medalOffsetY + m_padY};
}

void cAchievements::DrawBookPage(int page, int x, int y) {
    const sPoint origin = {x, y};
    const sMedalView *enlarged = nullptr;
    sPoint enlargedAt = origin;
    ForEachPageMedal(page, [&](int m, int c, int r) {
        for (int pass = 0; pass < kMedalLevels; ++pass) {
            for (int k = 0; k < kMedalLevels; ++k) {
                const sMedalView &view = m_views[m * kMedalLevels + k];
                // Orders 1 to 3 name the pass, and a later pass lies on top. Orders 3, 0, 1 draw
                // gold first, then silver, then bronze. An order above 3 matches no pass and is
                // not drawn.
                const int viewPass = view.order > 0 ? view.order - 1 : k;
                if (viewPass != pass) {
                    continue;
                }
                const sPoint slot = GetSlot(c, r, k);
                const sPoint at = Offset(origin, slot.x, slot.y);
                // The hovered medal is held back and drawn after the page, so its neighbours
                // cannot cover it.
                if (view.earned && view.scale > view.normalScale) {
                    enlarged = &view;
                    enlargedAt = at;
                    continue;
                }
                view.Draw(bookAlpha, at, 1.0f, true);
            }
        }
    });
    if (enlarged != nullptr) {
        enlarged->Draw(bookAlpha, enlargedAt, 1.0f, false);
    }
    if (m_hintWnd != nullptr) {
        m_hintWnd->Draw();
    }
}

void cAchievements::UpdateBookPage(int page, int ms, int x, int y) {
    const sPoint origin = {x, y};
    int hovered = -1;
    sPoint hoveredAt = origin;
    ForEachPageMedal(page, [&](int m, int c, int r) {
        for (int k = 0; k < kMedalLevels; ++k) {
            sMedalView &view = m_views[m * kMedalLevels + k];
            const sPoint slot = GetSlot(c, r, k);
            const sPoint at = Offset(origin, slot.x, slot.y);
            // Converted before subtracting, so the squares cannot overflow an int. The hit circle
            // is centred on the slot, without the pad's own offset.
            const double dx = double(mouse.x) - double(at.x);
            const double dy = double(mouse.y) - double(at.y);
            const int distance = int(std::sqrt(dx * dx + dy * dy));
            // The first hit in page order wins where circles overlap. The distance is cut to a
            // whole number: for a half size of 30, 29.9 counts as 29 and hits, 30.2 counts as 30
            // and misses.
            if (hovered < 0 && float(distance) < view.halfSize) {
                hovered = m * kMedalLevels + k;
                hoveredAt = at;
                // A medal not yet earned still gets the hint but does not grow.
                if (view.earned) {
                    view.scale = view.hoverScale;
                }
            } else {
                view.scale = view.normalScale;
            }
        }
    });
    if (hovered < 0) {
        // Forgotten here so that returning to the same medal starts the fade anew.
        m_hovered = -1;
        m_hint.visible = false;
        if (m_hintWnd != nullptr) {
            m_hintWnd->SetHidden(true);
        }
        return;
    }
    // Only a change of medal refills the hint; doing it on each update would hold the alpha near
    // 0. View 13 splits into medal 4 and level 2.
    if (hovered != m_hovered) {
        const int i = hovered / kMedalLevels;
        const int d = hovered % kMedalLevels + 1;
        BuildCaption(i, d, &m_hint.kind);
        m_hint.info = m_medals[i].levelText[d - 1];
        m_hint.alpha = 0;
        m_hint.position = Offset(hoveredAt, m_hintOffset.x, m_hintOffset.y);
        m_hovered = hovered;
        if (m_hintWnd != nullptr) {
            if (UIWnd *kind = m_hintWnd->FindChild("MedalKind")) {
                kind->SetText(m_hint.kind.c_str());
            }
            if (UIWnd *info = m_hintWnd->FindChild("MedalInfo")) {
                info->SetText(m_hint.info.c_str());
            }
            // White at alpha 0; ShowHint below makes the first step of the fade in this same call.
            m_hintWnd->SetColor(0x00FFFFFFu);
            MoveWndTo(m_hintWnd, m_hint.position);
        }
    }
    m_hint.visible = true;
    ShowHint(ms);
}

void cAchievements::ShowHint(int ms) {
    if (m_hintWnd != nullptr) {
        m_hintWnd->SetHidden(false);
        m_hintWnd->Update(ms);
        // The frame owns the fade and the hint copies it; without a frame the hint steps by the
        // same rule.
        m_hint.alpha = m_hintWnd->color.A();
    } else {
        m_hint.alpha = NextHintAlpha(m_hint.alpha);
    }
    m_hint.color = (uint32_t(m_hint.alpha) << 24) | 0x00FFFFFFu;
}

void SetShowMedalHandler(tShowMedalFn fn) {
    // Null turns the popups off; CheckMedal tests for it.
    gShowMedal = fn;
}

tShowMedalFn GetShowMedalHandler() {
    return gShowMedal;
}

} // namespace Game

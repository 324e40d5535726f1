/*
 * Runs the world map screen, where the player looks over the levels and starts one. Load builds
 * the button panel, the hidden totem panel and the mark windows, then SetObjectManager attaches
 * the map objects and Refresh sets their state from the current profile. Mouse moves drive the
 * hover state behind the info panel and the gate note, while clicks and the "Play" button meet in
 * TryPlayCurrentLevel. A level already won first raises a question, and its "DialogYes" answer is
 * carried out by the next Update through startRequested. While a popup is active it takes the keys
 * and mouse moves ahead of the map.
 */
#include "game/ui/menus/global_map.h"

#include <cmath>
#include <initializer_list>

#include "engine/data/ini_file.h"
#include "engine/platform/sys_codes.h"
#include "engine/sound/sound.h"
#include "game/app/app_flow.h"
#include "game/app/level_flow.h"
#include "game/core/name_hash.h"
#include "game/core/test_switches.h"
#include "game/core/widgets/widget_factory.h"
#include "game/level/artefacts.h"
#include "game/level/level_controllers.h"
#include "game/level/map_loader.h"
#include "game/level/menu_map_walker.h"
#include "game/level/object_manager.h"
#include "game/objects/worldmap/worldmap_objects.h"
#include "game/players/player_list.h"

namespace Menu {

namespace {

// The global map is the application's second menu map.
constexpr int kGlobalMenuMap = 1;
constexpr int kReplayQuestion = 1;
constexpr int kNotice = 2;
constexpr int kPanelGap = 50;

// The panel keeps inside this band of the 1024-pixel screen.
constexpr int kPanelLeft = 20;
constexpr int kPanelRight = 1004;

// Load reads these two when a map is created, so a later change does not reach a map that is
// already open. The objects pointer decides whether the pair is used; the finder goes along with
// it, even when null.
Map::cObjectManager *g_objects = nullptr;
Map::cPathFinder *g_finder = nullptr;

cPlayerProfile *CurrentProfile() {
    return cPlayerList::Instance().GetCurrentProfile();
}

template <class T, class F> void ForEachObject(Map::cObjectManager *manager, F &&visit) {
    if (manager == nullptr) {
        return;
    }
    for (int i = 0; i < manager->GetCount(); ++i) {
        // The cast gives null both for an empty slot and for an object of another type, so visit
        // receives live objects of type T.
        if (auto *object = dynamic_cast<T *>(manager->GetAt(i))) {
            visit(object);
        }
    }
}

// Only the gate of the episode the player has reached stands open.
int OpenEpisode(int levelMax) {
    // Integer division puts eleven level numbers in each episode: a levelMax of 10 gives 1, 11
    // gives 2 and 25 gives 3. UpdateGates closes the gates whose episode differs from this number,
    // the earlier ones included.
    return levelMax / 11 + 1;
}

void StartCurrentLevel(int level) {
    // A true result means the comics come first, and the loading screen is then not opened here.
    if (!ShowComicsBeforeLevel(level)) {
        ShowLevelLoading();
    }
}

} // namespace

// ---------------------------------------------------------------------------
// UIGlobalMapTotemInfo
// ---------------------------------------------------------------------------

void UIGlobalMapTotemInfo::Load(sFilePath file, const char *sectionName) {
    UIWnd::Load(file, sectionName);
    for (const char *child :
         {"LevelName", "Time", "TimeNum", "Scores", "ScoresNum", "Artefacts", "ArtefactsNum",
          "Medal", "MedalNum", "MedalGold", "MedalSilver", "Frame"}) {
        CreateChildWidget(child, this, file, 1);
    }
    SetMedal(kNoMedal);
    // The panel takes the size of its frame, because ShowTotemInfoFor and Show work out the
    // position from xs and ys.
    if (const UIWnd *frame = FindChild("Frame")) {
        xs = frame->xs;
        ys = frame->ys;
    }
}

void UIGlobalMapTotemInfo::Show(int scoreValue, int seconds, int found, int levelNumber, int total,
                                int px, int py) {
    score = scoreValue;
    timeSeconds = seconds;
    artefactsFound = found;
    level = levelNumber;
    artefactsTotal = total;
    // The value runs from 0 to 255 in 500 ms and Draw uses it as the alpha. Each Show starts again
    // from 0, even if the panel was still fading out.
    fade.Set(kFadeMs, 0.0f, 255.0f);
    fade.Restart();
    if (UIWnd *caption = FindChild("LevelName")) {
        caption->SetText(GetLevelCaption(levelNumber));
    }
    const int width = xs;
    // Near the top edge there is no room above the totem, so the panel moves beside it. The caller
    // passes px as the totem's x less half the width; adding half the width and 10 puts the left
    // edge 10 pixels right of the totem. With a width of 200 and a totem at x 500, px goes from
    // 400 to 510.
    if (py < 10) {
        py = 10;
        px += width / 2 + 10;
    } else if (py < 20) {
        px += width / 2 + 10;
    }
    if (px < kPanelLeft) {
        px = kPanelLeft;
    }
    // This limit depends on the width: a panel 200 wide may start at 804 at the furthest. It comes
    // after the left limit, so it wins if both apply.
    if (px > kPanelRight - width) {
        px = kPanelRight - width;
    }
    // High on the screen the sides are kept tighter than the band above. For a panel 200 wide, a
    // px of 804 becomes 724, while a px of 30 becomes 100. It must follow the other limits, since
    // it tests the px they leave.
    if (py < 60) {
        if (px > 774) {
            px = 924 - width;
        } else if (px < 100) {
            px = 100;
        }
    }
    SetHidden(false);
    // Move takes a distance, not a place, so the present position is subtracted.
    Move(px - x, py - y);
}

// Both pictures are set on each call, so the medal of the totem shown before can't stay behind.
// Any value other than gold or silver shows no picture and the "no medal" text.
void UIGlobalMapTotemInfo::SetMedal(int medal) {
    if (UIWnd *picture = FindChild("MedalGold")) {
        picture->SetHidden(medal != kGoldMedal);
    }
    if (UIWnd *picture = FindChild("MedalSilver")) {
        picture->SetHidden(medal != kSilverMedal);
    }
    if (UIWnd *word = FindChild("MedalNum")) {
        const char *key = medal == kGoldMedal     ? "#MEDAL_GOLD"
                          : medal == kSilverMedal ? "#MEDAL_SILVER"
                                                  : "#GLOBALMAP_NO_MEDAL";
        word->SetText(iniTranslate(INI_TRANSLATION_FILE, key));
    }
}

// Only starts the fade-out. The window stays shown until Update sees the value fall under 10 and
// hides it.
void UIGlobalMapTotemInfo::Hide() {
    fade.Set(kFadeMs, 255.0f, 0.0f);
    fade.Restart();
}

int UIGlobalMapTotemInfo::Update(int ms) {
    // The test on the value separates the two directions: a fade-in that ends at 255 leaves the
    // panel shown, and a fade-out that ends at 0 hides it.
    if (fade.Update(ms) && fade.current < 10.0f) {
        SetHidden(true);
    }
    return UIWnd::Update(ms);
}

int UIGlobalMapTotemInfo::Draw() {
    if (IsHidden()) {
        return 0;
    }
    if (UIWnd *line = FindChild("TimeNum")) {
        // Minutes are not split into hours: 125 seconds reads 02:05 and 3725 seconds reads 62:05.
        line->SetTextF("%02d:%02d", timeSeconds / 60, timeSeconds % 60);
    }
    if (UIWnd *line = FindChild("ScoresNum")) {
        line->SetTextF("%d", score);
    }
    if (UIWnd *line = FindChild("ArtefactsNum")) {
        line->SetTextF("%d/%d", artefactsFound, artefactsTotal);
    }
    // The fade value is rounded and put in the top byte of the colour, while the mask keeps the
    // red, green and blue below it. A value of 127.6 gives an alpha of 128. The loop repeats this
    // for the direct children, since each one carries its own colour.
    const uint32_t alpha = uint32_t(std::lround(fade.current)) & 0xFFu;
    color = sColor((color.argb & 0x00FFFFFFu) | alpha << 24);
    for (int i = 0; i < GetChildCount(); ++i) {
        UIWnd *child = GetChild(i);
        child->color = sColor((child->color.argb & 0x00FFFFFFu) | alpha << 24);
    }
    return UIWnd::Draw();
}

// The panel starts hidden, and Draw returns at once until the first Show. The caller owns it until
// a parent accepts it.
UIGlobalMapTotemInfo *CreateTotemInfo() {
    auto *panel = new UIGlobalMapTotemInfo();
    panel->Load(kGlobalTotemInfoIni, "Main");
    panel->SetHidden(true);
    return panel;
}

// ---------------------------------------------------------------------------
// UIGlobalMapInterface
// ---------------------------------------------------------------------------

void UIGlobalMapInterface::Load(sFilePath file, const char *sectionName) {
    UIWnd::Load(file, sectionName);
    for (const char *child : {"Menu", "Play", "Book", "MenuCorner", "BookCorner", "LeftEdge",
                              "RightEdge", "UpEdge", "DownEdge", "PlayPad"}) {
        CreateChildWidget(child, this, file, 1);
    }
    strCopyN(name, "GlobalMapInterface", kUINameSize);
}

// ---------------------------------------------------------------------------
// UIGlobalMap
// ---------------------------------------------------------------------------

UIGlobalMap::~UIGlobalMap() {
    // The sound controller is held by a plain pointer and must be freed here. The marks free
    // themselves through unique_ptr, and the map objects belong to someone else.
    delete sounds;
    sounds = nullptr;
}

void UIGlobalMap::Load(sFilePath file, const char *sectionName) {
    UIWnd::Load(file, sectionName);
    auto *panel = new UIGlobalMapInterface();
    panel->Load(file, sectionName);
    // A null result means that the window was not accepted as a child, so it still belongs to this
    // method and is deleted here. The same holds for the totem panel below, whose pointer is also
    // cleared because later code tests it before use.
    if (AddChild(panel) == nullptr) {
        delete panel;
    }
    totemInfo = CreateTotemInfo();
    if (AddChild(totemInfo) == nullptr) {
        delete totemInfo;
        totemInfo = nullptr;
    }
    LoadMarks(file);
    doubleClick.period = kDoubleClickMs;
    doubleClick.Restart();
    sounds = new Game::cSoundsController();
    sounds->LoadAmbientSounds(kGlobalMapSounds);
    if (const char *notice = TakeGlobalMapNotice()) {
        popup.Open(this, CreateWarning(notice), kNotice);
    }
    if (g_objects != nullptr) {
        SetObjectManager(g_objects, g_finder);
        return;
    }
    Map::cMap &maps = GetGameMap();
    SetObjectManager(maps.GetMenuRegistry(kGlobalMenuMap), maps.GetMenuPathFinder(kGlobalMenuMap));
}

// Null objects leave the present manager in place instead of detaching it. The hover and selection
// pointers refer to objects of the previous manager, so they are cleared before Refresh works on
// the new one.
void UIGlobalMap::SetObjectManager(Map::cObjectManager *objects, Map::cPathFinder *finder) {
    if (objects == nullptr) {
        return;
    }
    m_manager = objects;
    m_finder = finder;
    hoveredTotem = nullptr;
    hoveredGate = nullptr;
    selectedTotem = nullptr;
    m_manager->SetActive(true);
    Refresh(true);
}

void UIGlobalMap::Refresh(bool appearing) {
    const cPlayerProfile *profile = CurrentProfile();
    if (profile == nullptr || m_manager == nullptr) {
        return;
    }
    const int levelMax = profile->GetLevelMax();
    // UpdateObjects goes over every object, totems included, and the totem states are set after
    // it.
    UpdateGates(levelMax);
    UpdateObjects(levelMax);
    RefreshTotems(appearing);
}

// Gives each totem its state and its "current" mark. The appearing flag chooses how a level still
// to be won is shown: kAppearing when a map is being attached, kCurrent after a click, so that
// selecting a totem does not replay its appearance.
void UIGlobalMap::RefreshTotems(bool appearing) {
    const cPlayerProfile *profile = CurrentProfile();
    if (profile == nullptr) {
        return;
    }
    const int levelMax = profile->GetLevelMax();
    const int current = profile->GetLevel();
    const int frontier =
        appearing ? Map::cTotemForWorldMap::kAppearing : Map::cTotemForWorldMap::kCurrent;
    ForEachObject<Map::cTotemForWorldMap>(m_manager, [&](Map::cTotemForWorldMap *totem) {
        const int level = totem->level;
        const int passed = profile->IsLevelGold(level) ? Map::cTotemForWorldMap::kPassedGold
                                                       : Map::cTotemForWorldMap::kPassed;
        int state = Map::cTotemForWorldMap::kHidden;
        // The first branch that fits decides, so the order matters. With levelMax at 14 and level
        // 14 not won, totem 14 gets the frontier state, totem 3 a passed one, and totem 15 stays
        // hidden. Once level 14 is won it falls through to the passed state. An open bonus level,
        // a multiple of 11, is judged by whether it was started and not by levelMax.
        if (!IsLevelShipped(level)) {
            // A level the game does not hold is never lit.
        } else if (level % 11 == 0 && profile->IsBonusLevelOpen(level)) {
            state = profile->IsLevelNotStarted(level) ? frontier : passed;
        } else if (level == levelMax && !profile->IsLevelWon(level)) {
            state = frontier;
        } else if (level <= levelMax) {
            state = passed;
        }
        totem->SetState(state);
        totem->current = level == current ? 1 : 0;
    });
}

void UIGlobalMap::UpdateGates(int levelMax) {
    const int episode = OpenEpisode(levelMax);
    ForEachObject<Map::cGlobalMapGate>(m_manager, [&](Map::cGlobalMapGate *gate) {
        gate->closed = gate->episode != episode ? 1 : 0;
    });
}

void UIGlobalMap::UpdateObjects(int levelMax) {
    if (m_manager == nullptr) {
        return;
    }
    for (int i = 0; i < m_manager->GetCount(); ++i) {
        Map::cObject *object = m_manager->GetAt(i);
        if (object == nullptr) {
            continue;
        }
        // The test includes equality, so an object with level 5 is still hidden at a levelMax of 5
        // and appears at 6.
        const bool hidden = object->level >= levelMax;
        if (auto *person = dynamic_cast<Map::cPersonForMenuMap *>(object)) {
            // A figure stands still while it is hidden. It is handed the manager and finder on
            // each refresh, so after SetObjectManager it no longer uses the earlier ones.
            person->paused = hidden ? 1 : 0;
            person->SetMap(m_manager, m_finder);
        }
        object->SetHidden(hidden);
    }
    const cPlayerProfile *profile = CurrentProfile();
    // These objects are found by the hash of the episode's name and shown once the profile holds
    // that episode's artefact set. The loop must come after the one above, because it overrides
    // the level rule for them. Without a profile they are hidden.
    for (int episode = 0; episode < 4; ++episode) {
        const char *episodeName = GetEpisodeName(episode);
        if (Map::cObject *object = m_manager->FindByNameHash(int(HashString(episodeName)))) {
            object->SetHidden(profile == nullptr || !profile->HasArtefactSet(episodeName));
        }
    }
}

Map::cObject *UIGlobalMap::ObjectAt(int position) const {
    if (m_manager == nullptr) {
        return nullptr;
    }
    // Clickable objects only, each with its own hit test.
    return m_manager->ObjectAtPoint(2, sPoint{uiPointX(position), uiPointY(position)});
}

void UIGlobalMap::ShowTotemInfoFor(Map::cTotemForWorldMap *totem) {
    // Mouse moves arrive repeatedly over the same totem; without this return each of them would
    // restart the panel's fade and read the statistics file again.
    if (totem == hoveredTotem) {
        return;
    }
    hoveredTotem = totem;
    const cPlayerProfile *profile = CurrentProfile();
    // The artefact list is read at application loading, before any map shows;
    // a campaign without artefacts has an empty one and still has its panel.
    if (totemInfo == nullptr || totem == nullptr || profile == nullptr) {
        return;
    }
    const int level = totem->level;
    // The wanted corner centres the panel over the totem with a gap of 50 below it. A totem at
    // 500, 400 and a panel of 200 by 120 give 400, 230. Show then corrects this near the screen
    // edges.
    const int px = mathTruncToInt(totem->x) - totemInfo->xs / 2;
    const int py = mathTruncToInt(totem->y) - totemInfo->ys - kPanelGap;
    const char *statistics = GetLevelStatisticsPath(level);
    // The total adds two counts from the level's statistics file, and a missing key counts as 0.
    // It is the second number of the "3/5" style line in the panel.
    const int total = iniGetInt(statistics, "Artefacts", "artefacts", 0) +
                      iniGetInt(statistics, "Artefacts", "artefactsSimple", 0);
    totemInfo->Show(profile->GetLevelScore(level), profile->GetLevelTime(level),
                    profile->CountArtefactsOfLevel(level), level, total, px, py);
    totemInfo->SetMedal(MedalOfLevel(level));
}

int UIGlobalMap::MedalOfLevel(int level) {
    const cPlayerProfile *profile = CurrentProfile();
    // Winning is tested before gold, so a level not yet won has no medal whatever its gold flag
    // says. Silver stands for a level won without gold.
    if (profile == nullptr || !profile->IsLevelWon(level)) {
        return UIGlobalMapTotemInfo::kNoMedal;
    }
    return profile->IsLevelGold(level) ? UIGlobalMapTotemInfo::kGoldMedal
                                       : UIGlobalMapTotemInfo::kSilverMedal;
}

void UIGlobalMap::LoadMarks(sFilePath file) {
    // Builds one mark from a section of the map's file and reads its drawing offset from the same
    // section. The result may be null, which the drawing methods check. The silver medal passes no
    // offset because DrawTotemMarks places both medals with m_medalOffset.
    auto make = [file](const char *section, sPoint *offset) {
        std::unique_ptr<UIWnd> mark(CreateWidget(section, file));
        if (offset != nullptr) {
            *offset = sPoint{iniGetInt(file, section, "dx", 0), iniGetInt(file, section, "dy", 0)};
        }
        return mark;
    };
    m_totemNumber = make("TotemNumber", &m_numberOffset);
    m_goldMedal = make("TotemGold", &m_medalOffset);
    m_silverMedal = make("TotemSilver", nullptr);
    m_gateNote = make("GateNote", &m_noteOffset);
}

void UIGlobalMap::HoverGate(Map::cGlobalMapGate *gate) {
    // An open gate counts as no gate, so hoveredGate holds a closed one or null and DrawGateNote
    // needs no test of its own.
    if (gate != nullptr && gate->closed == 0) {
        gate = nullptr;
    }
    if (gate == hoveredGate) {
        return;
    }
    hoveredGate = gate;
    const cPlayerProfile *profile = CurrentProfile();
    if (gate == nullptr || m_gateNote == nullptr || profile == nullptr) {
        return;
    }
    // A gate ahead opens with the episode before it; one behind stays shut.
    gFixedStr<64> key;
    // With a levelMax of 14 the open episode is 2: gate 3 uses "#GLOBALMAP_GATE_3", and gate 1
    // uses the text for gates behind. The text is made when the hovered gate changes and not on
    // each mouse move.
    if (gate->episode > OpenEpisode(profile->GetLevelMax())) {
        key.Format("#GLOBALMAP_GATE_%d", gate->episode);
    } else {
        key.Format("#GLOBALMAP_GATE_BEHIND");
    }
    m_gateNote->SetText(iniTranslate(INI_TRANSLATION_FILE, key.c_str()));
}

void UIGlobalMap::DrawTotemMarks() {
    if (m_manager == nullptr) {
        return;
    }
    ForEachObject<Map::cTotemForWorldMap>(m_manager, [&](Map::cTotemForWorldMap *totem) {
        if (totem->state == Map::cTotemForWorldMap::kHidden) {
            return;
        }
        const sPoint at{mathTruncToInt(totem->x), mathTruncToInt(totem->y)};
        if (m_totemNumber != nullptr) {
            // A single plaque window serves all the totems, so its text must be set right before
            // each draw. The medal windows are shared in the same way.
            m_totemNumber->SetTextF("%d", totem->level);
            DrawWndCentredAt(m_totemNumber.get(),
                             sPoint{at.x + m_numberOffset.x, at.y + m_numberOffset.y});
        }
        const int medal = MedalOfLevel(totem->level);
        UIWnd *picture = medal == UIGlobalMapTotemInfo::kGoldMedal     ? m_goldMedal.get()
                         : medal == UIGlobalMapTotemInfo::kSilverMedal ? m_silverMedal.get()
                                                                       : nullptr;
        if (picture != nullptr) {
            DrawWndCentredAt(picture, sPoint{at.x + m_medalOffset.x, at.y + m_medalOffset.y});
        }
    });
}

void UIGlobalMap::DrawGateNote() {
    if (hoveredGate == nullptr || m_gateNote == nullptr) {
        return;
    }
    DrawWndCentredAt(m_gateNote.get(), sPoint{mathTruncToInt(hoveredGate->x) + m_noteOffset.x,
                                              mathTruncToInt(hoveredGate->y) + m_noteOffset.y});
}

// The first click on a totem makes its level current and starts the double click timer; a second
// one on the same totem while the timer runs tries to start the level. Totems above levelMax and
// hidden ones are refused. False therefore covers a refusal, a mere selection and a popup raised
// in place of the start.
bool UIGlobalMap::ClickTotem(Map::cTotemForWorldMap *totem) {
    cPlayerProfile *profile = CurrentProfile();
    if (totem == nullptr || profile == nullptr || totem->level > profile->GetLevelMax() ||
        totem->state == Map::cTotemForWorldMap::kHidden) {
        return false;
    }
    if (totem != selectedTotem) {
        profile->SetLevel(totem->level, false);
        RefreshTotems(false);
        doubleClick.Restart();
        selectedTotem = totem;
        return false;
    }
    // A click that comes too late counts as a new first click. With clicks at 0, 400 and 600 ms,
    // the second restarts the 300 ms timer and the third starts the level.
    if (doubleClick.IsStopped()) {
        doubleClick.Restart();
        return false;
    }
    return TryPlayCurrentLevel();
}

// Tries to start the profile's current level, for the totems and the "Play" button alike. It
// returns true only if the start was made here; a missing level or one already won opens a popup
// and returns false.
bool UIGlobalMap::TryPlayCurrentLevel() {
    const cPlayerProfile *profile = CurrentProfile();
    if (profile == nullptr) {
        return false;
    }
    const int level = profile->GetLevel();
    if (!IsLevelShipped(level)) {
        popup.Open(this, CreateWarning(kLevelMissingNotice), kNotice);
        return false;
    }
    if (profile->IsLevelWon(level)) {
        popup.Open(this, CreateDialog("GlobalMapPlay"), kReplayQuestion);
        return false;
    }
    StartCurrentLevel(level);
    return true;
}

int UIGlobalMap::OnKeyDown(int key, int lParam) {
    if (popup.Active()) {
        return popup.KeyDown(key, lParam);
    }
    bool totemClick = false;
    if (key == VK_LBUTTON) {
        if (auto *totem = dynamic_cast<Map::cTotemForWorldMap *>(ObjectAt(lParam))) {
            totemClick = true;
            sndPlay("menu_click", 0);
            if (ClickTotem(totem)) {
                return 1;
            }
        }
    }
    // Any other key or a click elsewhere drops the selection, so the next click on that totem
    // counts as a first one, even within 300 ms.
    if (!totemClick) {
        selectedTotem = nullptr;
    }
    return UIWnd::OnKeyDown(key, lParam);
}

int UIGlobalMap::OnKeyUp(int key, int lParam) {
    if (popup.Active()) {
        return popup.KeyUp(key, lParam);
    }
    return UIWnd::OnKeyUp(key, lParam);
}

int UIGlobalMap::OnMouseMove(int buttons, int position) {
    if (popup.Active()) {
        popup.MouseMove(buttons, position);
        return 0;
    }
    const sPoint point{uiPointX(position), uiPointY(position)};
    Map::cObject *hit = ObjectAt(position);
    auto *totem = dynamic_cast<Map::cTotemForWorldMap *>(hit);
    if (totem != nullptr && totem->state == Map::cTotemForWorldMap::kHidden) {
        // A hidden totem is no object for the mouse.
        hit = nullptr;
        totem = nullptr;
    }
    if (hit != nullptr) {
        hit->HandleMouseMove(point);
        if (totem != nullptr) {
            ShowTotemInfoFor(totem);
        }
    }
    // This is called with null as well, when the cursor is over no object or over another kind,
    // and that is what takes the note away.
    HoverGate(dynamic_cast<Map::cGlobalMapGate *>(hit));
    if (m_manager != nullptr) {
        for (int i = 0; i < m_manager->GetCount(); ++i) {
            Map::cObject *object = m_manager->GetAt(i);
            if (object == nullptr || object == hit || !object->IsHovered()) {
                continue;
            }
            object->HandleMouseLeave();
            // When the cursor goes straight from one totem to another, ShowTotemInfoFor has
            // already set hoveredTotem to the new one. The old totem then fails this test, and the
            // panel just shown for the new one is not hidden.
            if (object == hoveredTotem) {
                hoveredTotem = nullptr;
                if (totemInfo != nullptr) {
                    totemInfo->Hide();
                }
            }
        }
    }
    UpdateMouseFocus(buttons, position);
    if (UIWnd *child = FocusedChild()) {
        UIWndGuard guard(child);
        child->OnMouseMove(buttons, position);
    }
    return UIWnd::OnMouseMove(buttons, position);
}

int UIGlobalMap::OnCommand(UIWnd *sender) {
    if (sender == nullptr) {
        return 1;
    }
    if (IsNamed(sender, "Menu")) {
        ShowMainMenu();
        return 1;
    }
    if (IsNamed(sender, "Play")) {
        sender->SetState(kUIStateNormal);
        if (TryPlayCurrentLevel()) {
            return 1;
        }
        return UIWnd::OnCommand(sender);
    }
    if (IsNamed(sender, "Book")) {
        OpenBookFromMap();
        return 1;
    }
    // The question has no cancel button of its own; one in the layout
    // answers as "DialogNo" does, so the map never stays locked under it.
    if (IsNamed(sender, "DialogNo") || IsNamed(sender, "DialogCancel")) {
        popup.Close();
        return UIWnd::OnCommand(sender);
    }
    if (IsNamed(sender, "WarningOk")) {
        popup.Close();
        return 1;
    }
    if (IsNamed(sender, "DialogYes")) {
        // The question goes with the screen.
        startRequested = true;
        return 1;
    }
    return UIWnd::OnCommand(sender);
}

int UIGlobalMap::Update(int ms) {
    // The replay answer is carried out here and not inside the dialog button's own command. The
    // flag is cleared before the start so that it acts once, and the rest of this update is
    // skipped.
    if (startRequested) {
        startRequested = false;
        const cPlayerProfile *profile = CurrentProfile();
        if (profile != nullptr) {
            StartCurrentLevel(profile->GetLevel());
        }
        return 1;
    }
    popup.Update(ms);
    doubleClick.Update(ms);
    if (m_manager != nullptr) {
        // Animation and the ticks come before PutObstaclesOnGrid, so the grid is filled from the
        // objects as this step has left them. Tick is called just for the objects that carry the
        // kObjKept6 flag.
        m_manager->AnimateObjects(ms);
        for (int i = 0; i < m_manager->GetCount(); ++i) {
            Map::cObject *object = m_manager->GetAt(i);
            if (object != nullptr && (object->flags & Map::kObjKept6) != 0) {
                object->Tick(ms);
            }
        }
        m_manager->PutObstaclesOnGrid();
    }
    if (sounds != nullptr) {
        sounds->Update(ms);
    }
    return UIWnd::Update(ms);
}

int UIGlobalMap::Draw() {
    if (m_manager != nullptr) {
        // The order sets what covers what: map objects at the bottom, then the totem marks and the
        // gate note, then the child windows, with the popup on top.
        m_manager->DrawObjects();
    }
    DrawTotemMarks();
    DrawGateNote();
    UIWnd::Draw();
    popup.Draw();
    return 0;
}

void SetGlobalMapObjects(Map::cObjectManager *objects, Map::cPathFinder *finder) {
    g_objects = objects;
    g_finder = finder;
}

// The caller owns the returned window. Load needs nothing set beforehand, apart from the objects
// given to SetGlobalMapObjects if the default ones are not wanted.
UIWnd *CreateGlobalMap() {
    auto *map = new UIGlobalMap();
    map->Load(kGlobalMapIni, "Main");
    return map;
}

} // namespace Menu

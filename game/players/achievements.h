#pragma once

#include <cstdint>

#include "engine/util/math.h"
#include "engine/util/strings.h"
#include "game/core/animation_instance.h"
#include "game/core/widgets/core_decor.h"
#include "game/players/player_profile.h"

// The medals: 29 achievement counters per player and mode, each earning
// bronze, silver and gold at three thresholds; the medal popups of a level and
// the medal pages of the book.

#define ACHIEVEMENTS_INI_FILE "data/interface/achievements.ini"
#define ACH_COUNTERS_INI_FILE "data/interface/ach_counters.ini"

namespace Game {

constexpr int kMedalLevels = 3; // 1 bronze, 2 silver, 3 gold

// One medal level as drawn: its pad and icon, where they lie, how large they
// are drawn and whether the player has earned it.
struct sMedalView {
    sAnimInstance pad;  // a counted copy of the table's animation (none: id 0)
    sAnimInstance icon; // the same
    int iconX = 0;
    int iconY = 0;
    int padX = 0;
    int padY = 0;
    float hoverScale = 1.1f;
    float normalScale = 1.0f;
    float scale = 1.0f; // current
    bool earned = false;
    float halfSize = 0.0f; // half the smaller side of the pad picture
    int order = 0;
    bool dim = false;
    gHeapWStr caption;
    gHeapWStr levelText;

    sMedalView() = default;
    sMedalView(const sMedalView &other) { Assign(other); }
    sMedalView &operator=(const sMedalView &other) {
        Assign(other);
        return *this;
    }
    ~sMedalView() { ReleaseAnimations(); }

    // Fills the view: animations (null: none), positions, order and the earned
    // flag; scales 1.1, 1.0, 1.0; no texts.
    void Set(const sAnimInstance *padAnim, const sAnimInstance *iconAnim, int iconPosX,
             int iconPosY, int padPosX, int padPosY, int drawOrder, bool isEarned);
    // A copy of every field; the animations this view held are given back first.
    void Assign(const sMedalView &other);
    // Pad and icon at point + their positions, alpha 255 earned or 50 not, times
    // the factor (capped at 255), drawn at scale x the current scale. A dimmed
    // view not earned draws only its pad, at alpha 50 with dimFlag, else 255.
    void Draw(float alphaFactor, sPoint point, float drawScale, bool dimFlag) const;
    bool HasPictures() const { return pad.idHash != 0 || icon.idHash != 0; }
    void ReleaseAnimations();
};

// The alpha of the medal hint one update later: 20 more, at most 255.
int NextHintAlpha(int alpha);

// The book's medal hint: a frame (section "HintFrame" of the achievements
// file) with the texts "MedalKind" and "MedalInfo", fading in once shown.
class cHintWnd : public Core::UIFrame {
public:
    // How far "MedalInfo" is moved down while the frame draws.
    int extraOffset = 0;

    int Update(int ms) override;
    int Draw() override;
};

// What the book's medal hint shows: where it is, how far it has faded in and
// its two texts.
struct sMedalHint {
    bool visible = false;
    sPoint position = {0, 0};
    int alpha = 0; // rises by 20 per update up to 255
    uint32_t color = 0x00FFFFFF;
    gHeapWStr kind;
    gHeapWStr info;
};

class cAchievements {
public:
    cAchievements();
    ~cAchievements();
    cAchievements(const cAchievements &) = delete;
    cAchievements &operator=(const cAchievements &) = delete;

    // The instance of the run: created by the game's set-up, freed at exit.
    static cAchievements *Instance();
    static cAchievements *Create();
    static void Destroy();

    // Reads the level names, the 29 medals, the book layout and the
    // thresholds, and makes the hint frame. Missing files give defaults
    // (logged).
    void Load();

    // After a counter of the current mode rose to *value: awards the next
    // medal of counter i when the value reaches its threshold, and shows the
    // popup at the point. True when a medal was awarded.
    bool CheckMedal(const int32_t *value, int i, sPoint point);
    // Medal level of each counter from the counters (0..3).
    void SetLevelsFromCounters(const sAchievementCounters &counters);
    // The book's views for the counters of the current mode.
    void BuildBook(const sAchievementCounters &counters);
    void DrawBookPage(int page, int x, int y);
    void UpdateBookPage(int page, int ms, int x, int y);

    // The level reached by a value: 3 at or above gold, 2 silver, 1 bronze, 0.
    int LevelForValue(int i, int32_t value) const;
    // Threshold of counter i for level 1..3 (0 outside).
    int GetThreshold(int i, int medalLevel) const;
    void SetThreshold(int i, int medalLevel, int value);
    // 0..3; 0 outside 0..28.
    int GetMedalLevel(int i) const;
    // The book view of counter i at level 1..3 (a shared empty view outside).
    const sMedalView &GetView(int i, int medalLevel) const;
    // The caption of a medal level: the medal's name, the decimal threshold,
    // a blank and the level's text.
    void BuildCaption(int i, int medalLevel, gHeapWStr *out) const;
    // The book slot of level k (0..2) of the medal in column c and row r,
    // relative to the page origin.
    sPoint GetSlot(int column, int row, int k) const;
    // Medals per book page.
    int GetMedalsPerPage() const { return m_cols * m_rows; }
    const sMedalHint &GetHint() const { return m_hint; }
    // The view index (i x 3 + level - 1) under the mouse, -1 for none.
    int GetHoveredView() const { return m_hovered; }
    // The hint frame (null before Load).
    cHintWnd *GetHintWnd() const { return m_hintWnd; }

    // Set by the book.
    sPoint mouse = {0, 0};
    float bookAlpha = 1.0f;
    bool pageTurning = false;

private:
    struct sMedalDef {
        gHeapWStr name;
        uint32_t padAnim[kMedalLevels] = {};  // animation id hashes, 0 none
        uint32_t iconAnim[kMedalLevels] = {}; // the same
        gHeapWStr levelText[kMedalLevels];
        sPoint icon[kMedalLevels] = {};
        sPoint padPos[kMedalLevels] = {};
        int order[kMedalLevels] = {};
    };

    void LoadMedal(int i);
    void LoadBookLayout();
    void LoadThresholds();
    // Calls fn(medal, column, row) for every slot of the page that holds one
    // of the 29 medals (a page's last slots may lie past them).
    template <typename Fn> void ForEachPageMedal(int page, Fn fn) const {
        if (page < 0 || page > kAchievementCount) {
            return;
        }
        for (int c = 0; c < m_cols; ++c) {
            for (int r = 0; r < m_rows; ++r) {
                const int m = page * m_cols * m_rows + c * m_rows + r;
                if (m >= 0 && m < kAchievementCount) {
                    fn(m, c, r);
                }
            }
        }
    }
    // Fills a view of medal i at level 1..3 with its animations and positions.
    void SetView(sMedalView *view, int i, int medalLevel, bool withOffsets, int order,
                 bool earned) const;

    gHeapWStr m_levelNames[kMedalLevels];
    sMedalDef m_medals[kAchievementCount];
    int m_thresholds[kAchievementCount * kMedalLevels] = {};
    int m_levels[kAchievementCount] = {};
    sMedalView m_views[kAchievementCount * kMedalLevels];
    int m_rows = 0;
    int m_cols = 0;
    int m_padX = 0;
    int m_padY = 0;
    int m_deltaX = 0;
    int m_deltaY = 0;
    int m_deltaMedal = 0;
    int m_medalOffsetX = 0;
    int m_medalOffsetY = 0;
    sPoint m_hintOffset = {0, 0};
    sMedalHint m_hint;
    int m_hovered = -1;
    cHintWnd *m_hintWnd = nullptr;

    void LoadHintWnd();
    void ShowHint(int ms);
};

// The calls out to windows built elsewhere. Each is null until the game sets
// it, and nothing is shown then.
// The in-level medal pad panel: shows an earned medal with its caption at the
// point of the event.
using tShowMedalFn = void (*)(const sMedalView &view, const char16_t *caption, sPoint point);
void SetShowMedalHandler(tShowMedalFn fn);
tShowMedalFn GetShowMedalHandler();

} // namespace Game

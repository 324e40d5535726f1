#pragma once

#include <cstdint>

#include "engine/ui/ui_wnd.h"
#include "engine/util/containers.h"
#include "engine/util/math.h"
#include "game/core/animation_instance.h"
#include "game/core/timers.h"
#include "game/level/map_object.h"
#include "game/level/resources.h"

namespace Map {
class cSubjectObject;
class cBuilding;
} // namespace Map

namespace Icon {

constexpr const char *kHintIni = "data/hint/hint.ini";
constexpr const char *kHintResourcesIni = "data/hint/hintResources.ini";

// The object hint window: one per factory, laid out anew by every visible
// information icon while it draws.
class cHintInfo : public UIWnd {
public:
    cHintInfo();
    ~cHintInfo() override;

    void Load(sFilePath iniFile, const char *section) override;
    int Update(int ms) override;
    int Draw() override;
    void Start() override;

    // What the icon's screen clamp did this frame.
    void SetPlacement(bool nearTopEdge, int clampShiftX) {
        nearTop = nearTopEdge;
        clampShift = clampShiftX;
    }

    // The whole window for a subject owner; for the upgrade of a building.
    bool FillForOwner(Map::cSubjectObject &owner, sPoint halfSize, sPoint point, int alpha);
    bool FillUpgrade(Map::cBuilding &owner, sPoint halfSize, sPoint point, int alpha);

    void Place(sPoint halfSize, sPoint point, int alpha, const char16_t *title,
               const char *stateKey, const char *hintKey, bool refused, bool compact,
               int kindCount);
    void ShowCosts(const sResourceAmounts &cost, sPoint point, sPoint halfSize, int alpha,
                   const char16_t *title, const char *stateKey, const char *hintKey,
                   const sResourceAmounts &gain, bool shortfall, bool refused, bool showsGain,
                   bool exchange);
    void FillRow(const sResourceAmounts &amounts, int row);
    void HideRow(int row);
    void HideExchange();
    void FillExchange(const sResourceAmounts &given, const sResourceAmounts &received);
    void ClearRows();
    void SetShortFall(bool on);
    void SetStatus(const char *key);
    void SetOperationStatus(const char *key);

    // The cell of a kind in a row: 0 spend, 1 get, 2 given, 3 received.
    UIWnd *Cell(int row, int kind) const;
    UIWnd *Part(const char *childName) const { return FindChild(childName); }

    // --- fields, in order ---
    int16_t nameTop = 0;
    int16_t nameToStatus = 0;
    int16_t statusToRest = 0;
    int16_t spendX = 0;
    int16_t spendSignX = 0;
    int16_t shortFallX = 0;
    int16_t shortFallIncrease = 0;
    int16_t getX = 0;
    int16_t getSignX = 0;
    int16_t boxX = 0;
    int16_t compactShift = 0;
    int16_t getShift = 0;
    int16_t spendShift = 0;
    bool progressShown = false;
    bool progressRemaining = false;
    float progress = 0.0f;
    sAnimInstance barEmpty;
    sAnimInstance barFull;
    sAnimInstance barGreen;
    bool nearTop = false;
    int32_t clampShift = 0;

private:
    void Show(const char *childName, bool on) const;
    UIWnd *m_cells[4][kResourceKinds] = {};
    UIWnd *m_rowBox[3] = {};
};

// The arrow that points at objects the level wants noticed, 3000 ms each.
class cObjectHintMarker : public Map::cObject {
public:
    cObjectHintMarker();

    void Animate(int ms) override;
    bool Tick(int ms) override;
    void Draw(const sObjectDrawContext *ctx) override;

    // Points at the object at once with force, else from the third request
    // for it; true when the arrow started.
    bool PointAt(int objectId, bool force);

    struct sTarget {
        int32_t requests = 0;
        int32_t objectId = -1;
        int32_t x = 0;
        int32_t y = 0;
        sTimer timer = {0, 3000, sTimer::kStopped};
    };
    gSmallArray<sTarget, 5> targets;
};

} // namespace Icon

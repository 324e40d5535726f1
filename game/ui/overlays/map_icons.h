#pragma once

#include <cstdint>

#include "engine/util/math.h"
#include "game/core/timers.h"
#include "game/level/map_object.h"

// The icons over map objects: small map objects that belong to an owner
// (their parent id). The factory makes them for the type "icon"; the
// sub-type picks the class (InstallOverlays binds them).

namespace Map {

// Where an icon of half size (hw, hh) at the screen point `at` is drawn so
// that it stays on the screen and clear of the top bar.
sPoint ClampIconPoint(sPoint at, int hw, int hh);

// A plain icon: clickable, hidden until shown; a click tells the level model
// (event 25) which passes the icon's sub-type hash to the owner.
class cIcon : public cObject {
public:
    cIcon();
    cIcon(const cIcon &source) = default;

    void Draw(const sObjectDrawContext *ctx) override;
    bool OnClick(bool byPlayer) override;

    // The rounded position plus the context offset, clamped; hh < 0 takes
    // the bound's half-height.
    sPoint ClampToScreen(const sObjectDrawContext &ctx, int hh = -1) const;
    // The unclamped screen point.
    sPoint ScreenPoint(const sObjectDrawContext &ctx) const;

protected:
    // Draws a player at a screen point with the context's scales and alpha,
    // and the outline at full alpha while hovered.
    void DrawPlayerAt(const sAnimInstance &player, const sObjectDrawContext &ctx, sPoint at,
                      float scale = 1.0f) const;
    // Event 25 for this icon.
    void PostClick(bool byPlayer) const;
};

} // namespace Map

namespace Icon {

class cHintInfo;

// The information icon: fades the shared hint window in over its owner.
class cObjectInfo : public Map::cIcon {
public:
    explicit cObjectInfo(cHintInfo *window = nullptr);
    cObjectInfo(const cObjectInfo &source);

    void OnEvent(const sEventData *event) override;
    Map::cObject *Clone() const override;
    void SetHidden(bool hide) override;
    bool Tick(int ms) override;
    void Draw(const sObjectDrawContext *ctx) override;
    void SubscribeEvents(cEventDispatcher *hub) override;
    // Fills the shared window for the owner.
    virtual bool FillHint(sPoint point, int alpha);

    void Show();
    void Hide(bool delayed);
    bool IsHiding() const { return hiding; }
    float GetAlpha() const { return fade.current; }
    bool IsWaiting() const { return !delay.IsStopped(); }
    // Draw gate: false while a fresh Show waits its 100 ms.
    bool IsDrawn() const { return hiding || delay.IsStopped(); }

    // --- fields, in order ---
    cHintInfo *window = nullptr;
    sTimer delay;
    sInterpolator fade;
    bool hiding = false;
    sPoint screenPoint = {0, 0};
    bool overWindow = false;
    bool clickShown = false;

protected:
    // The fade of every Tick, last.
    void FadeStep(int ms);
    // Hidden at once, nothing left to draw.
    void HideNow();
};

// The upgrade hint: the same window with the owner building's upgrade.
class cUpgradeInfo : public cObjectInfo {
public:
    explicit cUpgradeInfo(cHintInfo *window = nullptr);
    cUpgradeInfo(const cUpgradeInfo &source) = default;

    void OnEvent(const sEventData *event) override;
    Map::cObject *Clone() const override;
    void SetHidden(bool hide) override;
    bool Tick(int ms) override;
    bool OnClick(bool byPlayer) override;
    void SubscribeEvents(cEventDispatcher *hub) override;
    bool OnMouseEnter(sPoint point) override;
    bool FillHint(sPoint point, int alpha) override;
};

// The upgrade button with the owner's level markers.
class cUpgradeLevel : public Map::cIcon {
public:
    cUpgradeLevel();
    cUpgradeLevel(const cUpgradeLevel &source);

    void OnEvent(const sEventData *event) override;
    bool ReadIni(sFilePath file, const char *section) override;
    void WriteIni(sFilePath file, const char *section) const override;
    Map::cObject *Clone() const override;
    void Animate(int ms) override;
    bool Tick(int ms) override;
    void Draw(const sObjectDrawContext *ctx) override;
    void OnLoaded() override;
    bool OnClick(bool byPlayer) override;
    bool OnMouseEnter(sPoint point) override;
    void OnMouseLeave() override;

    // The marker count: the owner's upgrade level, or the workers minus one.
    int ComputeLevel() const;
    // Where marker i sits relative to the icon's screen point.
    sPointF MarkerOffset(int i) const;
    bool CanUpgrade(bool withPayment) const;

    // --- fields, in order ---
    int32_t markers = 0;
    sTimer pulsePause;
    sSineOsc pulse;
    int32_t pulseCount = 0;
    bool pressed = false;
    sTimer pressedTimer;
    bool isForBarn = false;
    sSineOsc bob;
    float bobAmplitude = 2.0f;
};

// A bar whose timer fraction is its filled part.
class cBar : public Map::cIcon {
public:
    cBar();
    cBar(const cBar &source) = default;

    Map::cObject *Clone() const override;
    bool Tick(int ms) override;
    void Draw(const sObjectDrawContext *ctx) override;

    // Starts the bar over that many ms and shows it.
    void StartBar(int durationMs);

    sTimer barTimer;
};

// The progress bar of a running operation: started by event 42.
class cOperationBar : public cBar {
public:
    cOperationBar() = default;
    cOperationBar(const cOperationBar &source) = default;

    void OnEvent(const sEventData *event) override;
    Map::cObject *Clone() const override;
};

// The frame around the object under the mouse, coloured by what a click
// would do there.
class cFocusMarker : public Map::cObject {
public:
    cFocusMarker();
    cFocusMarker(const cFocusMarker &source);

    bool ReadBin(cBinaryStream &stream) override;
    bool ReadIni(sFilePath file, const char *section) override;
    void WriteBin(cBinaryStream &stream) const override;
    void WriteIni(sFilePath file, const char *section) const override;
    Map::cObject *Clone() const override;
    void SetHidden(bool hide) override;
    void Animate(int ms) override;
    bool Tick(int ms) override;
    void Draw(const sObjectDrawContext *ctx) override;
    void OnLoaded() override;
    bool OnClick(bool byPlayer) override;

    void SetupPulse();

    // --- fields, in order ---
    bool isSmall = false;
    int32_t kind = 4;
    float scale = 1.0f;
    sSineOsc pulse;
};

} // namespace Icon

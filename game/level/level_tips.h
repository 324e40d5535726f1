#pragma once

#include <cstdint>

#include "engine/ui/ui_wnd.h"
#include "game/core/animation_instance.h"
#include "game/core/event_hub.h"

namespace Game {

// The tutorial of the first levels: a tip window that opens when the player
// first meets something, with an optional arrow at the map object, and that
// closes when the player acts on that object, clicks elsewhere or presses
// "OK". Embedded in the level view, which hands it events, input and its
// per-step check.
class cTips : public cObserver, public UIWnd {
public:
    static constexpr int kTipCount = 20;
    static constexpr int kNoTip = 20;
    static constexpr const char *kFile = "data/tips/tips.ini";

    cTips();
    ~cTips() override;

    int OnKeyDown(int key, int lParam) override;
    int OnMouseMove(int buttons, int position) override;
    int OnCommand(UIWnd *sender) override;
    int Update(int ms) override;
    int Draw() override;
    void OnEvent(const sEventData *event) override;
    void Subscribe(cEventDispatcher *hub);

    void ShowTip(int n);
    void ShowTipAt(int n, int32_t objectHash, int dx, int dy);
    void HideTip(bool keepCheckBox);
    // The per-step check with the model's level number.
    void Check(int level);

    void SetTipsLevel(int level) { m_tipsLevel = level; }
    int GetTipsLevel() const { return m_tipsLevel; }
    void SetTipsOn(bool on) { m_tipsOn = on ? 1 : 0; }
    bool AreTipsOn() const { return m_tipsOn != 0; }
    bool IsTipShown() const { return m_current != kNoTip; }
    int GetCurrentTip() const { return m_current; }
    bool WasShown(int n) const { return n >= 0 && n < kTipCount && m_shown[n] != 0; }
    bool IsArrowVisible() const { return m_arrowVisible != 0; }
    sPoint GetArrow() const { return sPoint{m_arrowX, m_arrowY}; }
    float GetArrowAngle() const { return m_arrowAngle; }
    int32_t GetTipObject(int n) const { return n >= 0 && n < kTipCount ? m_objects[n] : 0; }

private:
    void RemoveTipChildren();
    bool TryLevelOneTips(const sEventData &e);

    int32_t m_current = kNoTip;
    uint8_t m_shown[kTipCount] = {};
    int32_t m_tipsLevel = 0;
    uint8_t m_arrowVisible = 0;
    int32_t m_arrowX = 0;
    int32_t m_arrowY = 0;
    float m_arrowAngle = 0.0f;
    sAnimInstance m_arrow;
    uint8_t m_tipsOn = 0;
    int32_t m_objects[kTipCount] = {};
};

// True when the registry or the fog is missing, no object has the name, the
// object is hidden or the fog covers its position.
bool IsTipObjectHidden(int32_t nameHash);

} // namespace Game

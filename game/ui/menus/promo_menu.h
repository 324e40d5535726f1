#pragma once

// The promotion page: up to 30 clickable pictures, each with a title and a
// description shown in a hint box under the mouse and a web address opened
// when it is clicked. "PromoExit" fades the page out and reports it to the
// main menu.

#include <memory>
#include <string>
#include <vector>

#include "engine/ui/ui_widgets.h"
#include "game/core/widgets/core_widgets.h"

namespace Menu {

constexpr int kPromoEntries = 30;
constexpr size_t kPromoLinkSize = 500;

struct sPromoEntry {
    std::string link; // empty: opens nothing
    std::string titleKey;
    std::string infoKey;
    UIWnd *window = nullptr; // a child of the page
};

class UIPromoMenu : public Core::UIMenuWithFade {
public:
    std::unique_ptr<UIWndSprite> hintFrame;
    std::unique_ptr<UITextStatic> hintTitle;
    std::unique_ptr<UITextStatic> hintText;
    UIWnd *hoveredLink = nullptr;
    sInterpolator hintFade;
    std::vector<sPromoEntry> entries;

    void Load(sFilePath iniFile, const char *section) override;
    int OnKeyDown(int key, int lParam) override;
    int OnKeyUp(int key, int lParam) override;
    int OnMouseMove(int buttons, int position) override;
    int OnCommand(UIWnd *sender) override;
    int Update(int ms) override;
    int Draw() override;
    void OnFadeOutDone() override;

    void LoadContents(const char *contentFile);
    const sPromoEntry *FindEntry(const UIWnd *window) const;

private:
    void FadeHint(float from, float to);
};

} // namespace Menu

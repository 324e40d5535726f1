/*
 * Shows a page of pictures read from numbered INI sections, with a hint that fades in by the
 * hovered picture and a link opened on click. Load builds the entries and three hint widgets that
 * the page owns apart from its children, so Draw has to draw them itself. Mouse moves set
 * hoveredLink and start the fade, Update advances it, and Draw turns its current value into the
 * hint's alpha. Leaving goes through the fade-out, whose end hands the page to its owner as the
 * sender.
 */
#include "game/ui/menus/promo_menu.h"

#include <initializer_list>

#include "engine/data/error_log.h"
#include "engine/data/ini_file.h"
#include "engine/gfx/draw_batch.h"
#include "engine/gfx/sprite_base.h"
#include "game/app/game_hooks.h"
#include "game/core/widgets/widget_factory.h"
#include "game/core/widgets/widget_util.h"
#include "game/ui/menus/dialogs.h"
#include "game/ui/menus/menu_popups.h"

namespace Menu {

namespace {

constexpr int kHintFadeMs = 300;
// Texture alpha; texture colour plus the vertex colour; source alpha blend.
constexpr sDrawState kBrightenState = {2, 7, 1, 0x65, 15};
constexpr uint32_t kBrightenColour = 0x321E1E10u;

void SetTranslated(UIWnd *window, const std::string &key) {
    // A missing translation becomes empty text, so the hint does not keep the words of the entry
    // shown before.
    const char16_t *text = iniTranslate(INI_TRANSLATION_FILE, key.c_str());
    window->SetText(text != nullptr ? text : u"");
}

} // namespace

void UIPromoMenu::Load(sFilePath file, const char *sectionName) {
    Core::UIMenuWithFade::Load(file, sectionName);
    LoadContents(GetAppState().promo == 2 ? "data/menu/UIPromoMenu_content2.ini"
                                          : "data/menu/UIPromoMenu_content.ini");
    for (const char *child : {"Text", "PromoExit", "Back"}) {
        CreateChildWidget(child, this, file, 1);
    }
    hintFrame = std::make_unique<UIWndSprite>();
    hintFrame->Load(file, "Hint");
    hintFrame->SetState(kUIStateIgnore);
    hintFrame->SetHidden(true);
    hintText = std::make_unique<UITextStatic>();
    hintText->Load(file, "HintText");
    // 30 narrower than the frame; OnMouseMove places the text 15 in from the left, which leaves 15
    // on each side. The frame must be loaded first for its width.
    hintText->xs = int16_t(hintFrame->xs - 30);
    hintText->SetHidden(true);
    hintTitle = std::make_unique<UITextStatic>();
    hintTitle->Load(file, "HintTextTitle");
    hintTitle->xs = hintFrame->xs;
    hintTitle->SetHidden(true);
    hintFade.timer.flags |= sTimer::kHold;
    // OnFadeOutDone passes this page as the sender, and the owner can recognise it by this name.
    strCopyN(name, "PromoMenu", kUINameSize);
}

void UIPromoMenu::LoadContents(const char *contentFile) {
    for (int n = 1; n <= kPromoEntries; ++n) {
        const std::string sectionName = "Content" + std::to_string(n);
        const char *picture = iniGetString(contentFile, sectionName.c_str(), "ignore", "");
        // The first section without a picture ends the list, so the numbers must run without gaps:
        // with Content1, Content2 and Content4 only two entries are loaded.
        if (picture == nullptr || picture[0] == '\0') {
            return;
        }
        sPromoEntry entry;
        entry.link = iniGetString(contentFile, sectionName.c_str(), "url", "");
        // A link of exactly 500 characters is kept, one of 501 is cleared. The entry still gets
        // its picture and hint.
        if (entry.link.size() > kPromoLinkSize) {
            // Too long for the link: refused whole, never cut.
            errLog("Content: the \"url\" of [%s] in \"%s\" is longer than %d characters; "
                   "it opens nothing\n",
                   sectionName.c_str(), contentFile, int(kPromoLinkSize));
            entry.link.clear();
        }
        entry.titleKey = iniGetString(contentFile, sectionName.c_str(), "title", "");
        entry.infoKey = iniGetString(contentFile, sectionName.c_str(), "info", "");
        entry.window = CreateChildWidget(sectionName.c_str(), this, contentFile, 1);
        entries.push_back(entry);
    }
}

// The null test keeps a null argument from matching an entry whose window could not be created.
// The result points into entries, so it is good only until that vector changes; LoadContents is
// what fills it.
const sPromoEntry *UIPromoMenu::FindEntry(const UIWnd *window) const {
    for (const sPromoEntry &entry : entries) {
        if (window != nullptr && entry.window == window) {
            return &entry;
        }
    }
    return nullptr;
}

void UIPromoMenu::FadeHint(float from, float to) {
    hintFade.Set(kHintFadeMs, from, to);
    hintFade.Restart();
}

int UIPromoMenu::OnKeyDown(int key, int lParam) {
    return UIWnd::OnKeyDown(key, lParam);
}

int UIPromoMenu::OnKeyUp(int key, int lParam) {
    return UIWnd::OnKeyUp(key, lParam);
}

int UIPromoMenu::OnMouseMove(int buttons, int position) {
    UpdateMenuMouseFocus(this, position);
    UIWnd *child = FocusedChild();
    if (child == nullptr) {
        // Fades out only if a hint was up. Without the test, each move over empty space would
        // restart the fade from 255 and the hint would flash.
        if (hoveredLink != nullptr) {
            FadeHint(255.0f, 0.0f);
        }
        hoveredLink = nullptr;
    } else if (child != hoveredLink) {
        hoveredLink = nullptr;
        const sPromoEntry *entry = FindEntry(child);
        if (entry != nullptr) {
            hoveredLink = child;
            // Centres the frame under the picture, overlapping its bottom edge by 20. A picture at
            // x 100, 200 wide, with a frame 120 wide, gives 100 + 100 - 60 = 140. The title and
            // text are placed from the frame's position, so the frame moves first.
            MoveWndTo(hintFrame.get(), sPoint{child->x + child->xs / 2 - hintFrame->xs / 2,
                                              child->y + child->ys - 20});
            SetTranslated(hintTitle.get(), entry->titleKey);
            SetTranslated(hintText.get(), entry->infoKey);
            MoveWndTo(hintTitle.get(), sPoint{hintFrame->x, hintFrame->y});
            MoveWndTo(hintText.get(),
                      sPoint{hintFrame->x + 15, hintFrame->y + hintFrame->ys / 2 - 5});
            hintFrame->SetHidden(false);
            hintTitle->SetHidden(false);
            hintText->SetHidden(false);
            FadeHint(0.0f, 255.0f);
        } else {
            FadeHint(255.0f, 0.0f);
        }
    }
    return UIWnd::OnMouseMove(buttons, position);
}

int UIPromoMenu::OnCommand(UIWnd *sender) {
    if (IsNamed(sender, "PromoExit")) {
        // Only an open page starts to fade, so a second click during the fade changes nothing.
        if (menuState == kOpen) {
            StartFadeOut();
        }
        return 0;
    }
    if (const sPromoEntry *entry = FindEntry(sender)) {
        if (!entry->link.empty()) {
            // http and https only, started without a shell; anything else is
            // logged and opens nothing.
            OpenLink(entry->link.c_str());
        }
    }
    return Core::UIMenuWithFade::OnCommand(sender);
}

int UIPromoMenu::Update(int ms) {
    hintFade.Update(ms);
    return UIWnd::Update(ms);
}

int UIPromoMenu::Draw() {
    const int result = UIWnd::Draw();
    // The highlight and the hint wait for the open state, so neither is drawn while the page
    // itself fades.
    if (menuState != kOpen || IsHidden()) {
        return result;
    }
    for (int i = 0; i < GetChildCount(); ++i) {
        UIWnd *child = GetChild(i);
        if ((child->state == kUIStateActive || child->state == kUIStatePress) &&
            FindEntry(child) != nullptr && child->sprites[0] != nullptr) {
            // The hovered or pressed picture is drawn a second time over itself, its whole area
            // scaled to the widget, to brighten it.
            CBaseSprite *picture = child->sprites[0];
            grDrawSpriteRect(kBrightenState, child->x, child->y, child->xs, child->ys, picture, 0,
                             0, picture->width, picture->height, kBrightenColour, 0);
        }
    }
    if (hintFrame != nullptr && !hintFrame->IsHidden()) {
        // The fade value goes into the top byte over white: an alpha of 128 gives 0x80FFFFFF. The
        // frame is drawn before the text and title that lie on it.
        const uint32_t alpha = Core::WidgetAlphaByte(hintFade.current);
        for (UIWnd *part :
             std::initializer_list<UIWnd *>{hintFrame.get(), hintText.get(), hintTitle.get()}) {
            part->SetColor(sColor(alpha << 24 | 0xFFFFFFu));
            part->Draw();
        }
    }
    return result;
}

void UIPromoMenu::OnFadeOutDone() {
    if (parent != nullptr) {
        // The owner may drop the page inside this call, so it is reached through a local and no
        // member is read afterwards.
        UIWnd *owner = parent;
        UIWndGuard guard(owner);
        owner->OnCommand(this);
    }
}

UIWnd *CreatePromoMenu() {
    auto *page = new UIPromoMenu();
    page->Load("data/menu/UIPromoMenu.ini", "Main");
    return page;
}

} // namespace Menu

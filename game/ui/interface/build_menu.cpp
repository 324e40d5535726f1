/*
 * Runs the popup that offers buildings for an empty place. Load creates one hidden row per
 * building name up front, whatever a place will offer; FillFromPlace then sorts a place's options
 * into choices, and Show fills in the matching rows and leaves the choice of the three visible
 * ones to LayoutRows. A press on a row's buy button comes back through OnCommand, which keeps the
 * building's name in chosen and closes the menu. FillFromPlace appends to choices and only Close
 * empties it, so a Close belongs between two fills. Close leaves chosen and placeId as they are,
 * so both can be read afterwards.
 */
#include "game/ui/interface/build_menu.h"

#include <algorithm>
#include <vector>

#include "engine/data/ini_file.h"
#include "engine/gfx/draw_batch.h"
#include "engine/gfx/sprite_base.h"
#include "engine/gfx/sprites.h"
#include "game/core/animation_instance.h"
#include "game/core/widgets/core_layouts.h"
#include "game/core/widgets/widget_factory.h"
#include "game/level/level_balance.h"
#include "game/level/level_controllers.h"
#include "game/level/resources.h"
#include "game/level/worker_operations.h"

namespace Interface {

namespace {

// Each name is the row's widget name, the key into the production buildings and the stem of two
// ini sections: "quarry" needs "quarryImg" and "quarryDesc1". An option's id must equal one of
// them to get a row.
constexpr const char *kRowNames[kBuildMenuRows] = {
    "sawMill",   "waterTower", "quarry",      "beeGarden",   "cottonFarm",
    "grainFarm", "cowFarm",    "factory",     "weavery",     "goatFarm",
    "sheepFarm", "fisherman",  "boatStation", "railStation", "appleGarden"};

constexpr int kBuildCost = 5; // the operation type that pays for a building
constexpr uint32_t kOpaqueWhite = 0xFFFFFFFFu;
constexpr uint32_t kOpaqueGrey = 0xFF969696u;

bool Named(const UIWnd *w, const char *name) {
    return w != nullptr && strCmpNoCase(w->name, name) == 0;
}

// Leaves affordable out on purpose of the test: a building the store cannot pay for still shows
// its price and cost.
bool BelowLimit(const Map::sBuildingOption &o) {
    return o.enabled && !o.limitReached;
}

bool Buyable(const Map::sBuildingOption &o) {
    return o.affordable && BelowLimit(o);
}

void SetShown(UIWnd *w, bool shown) {
    if (w != nullptr) {
        w->SetHidden(!shown);
    }
}

// Sets the state along with the hidden flag, so a row scrolled back into view starts from normal,
// not from the state it had before.
void SetStateShown(UIWnd *w, bool on) {
    if (w != nullptr) {
        w->state = on ? kUIStateNormal : kUIStateIgnore;
        w->SetHidden(!on);
    }
}

} // namespace

const char *GetBuildMenuRowName(int index) {
    return index >= 0 && index < kBuildMenuRows ? kRowNames[index] : nullptr;
}

void UIBuildBuildingWnd::Load(sFilePath iniFile, const char *sectionName) {
    UIWnd::Load(iniFile, sectionName);
    for (const char *piece : {"Marker", "ArrowUp", "ArrowDown"}) {
        CreateChildWidget(piece, this, iniFile, 0);
    }
    const sResourceKinds &kinds = GetResourceKinds();
    CreateChildWidget("VerticalBox", this, iniFile, 0);
    gFixedStr<64> section;
    for (const char *building : kRowNames) {
        UIWnd *row = CreateChildWidget("BuildingWnd", this, iniFile, 0);
        if (row == nullptr) {
            continue;
        }
        strCopyN(row->name, building, kUINameSize);
        row->SetHidden(true);
        section.Format("%sImg", building);
        CreateChildWidget(section.c_str(), row, iniFile, 1);
        if (UIWnd *pad = CreateChildWidget("DisabledPad", row, iniFile, 1)) {
            pad->SetHidden(true);
        }
        section.Format("%sDesc1", building);
        CreateChildWidget(section.c_str(), row, iniFile, 1);
        UIWnd *str1 = CreateChildWidget("ResourceStr1", row, iniFile, 1);
        UIWnd *str2 = CreateChildWidget("ResourceStr2", row, iniFile, 1);
        // A building without a kind in 1..kResourceKinds - 1 produces nothing to name here, so
        // both of its resource lines are hidden.
        const int kind = Game::GetProductionBuildings().ValueOf(building);
        if (kind > 0 && kind < kResourceKinds) {
            if (str2 != nullptr) {
                str2->SetText(GetResourceCaption(kind, &kinds, true));
            }
        } else {
            SetShown(str1, false);
            SetShown(str2, false);
        }
        CreateChildWidget("BuyButton", row, iniFile, 1);
        UIWnd *price = CreateChildWidget("Price", row, iniFile, 0);
        UIWnd *icons[kResourceKinds] = {};
        for (int k = 1; k < kResourceKinds; ++k) {
            icons[k] = CreateChildWidget(GetResourceKindName(k, &kinds), row, iniFile, 0);
            SetShown(icons[k], false);
        }
        // The price goes in first, then the icons by ascending kind. Show still looks the icons up
        // through the row, by the name of their resource kind.
        if (UIWnd *box = CreateChildWidget("CostBox", row, iniFile, 1)) {
            if (price != nullptr) {
                box->AddChild(price);
            }
            for (int k = 1; k < kResourceKinds; ++k) {
                if (icons[k] != nullptr) {
                    box->AddChild(icons[k]);
                }
            }
        }
        CreateChildWidget("Disabled1", row, iniFile, 1);
        CreateChildWidget("Disabled2", row, iniFile, 1);
    }
    CreateChildWidget("Close", this, iniFile, 0);
    CreateChildWidget("Frame", this, iniFile, 0);
    const char *glowName = iniGetString(iniFile, "BuyButton", "add", "");
    // Without an "add" picture glow stays null, and Draw then leaves out the highlight.
    glow = glowName[0] != '\0' ? grLoadSprite(glowName) : nullptr;
    // Replaces the name the window had so far: UIInterface looks the menu up as "BuildBuilding".
    strCopyN(name, "BuildBuilding", kUINameSize);
}

// Null when choices has no such entry or no row bears the option's id, so callers have to check or
// use a helper that accepts null.
UIWnd *UIBuildBuildingWnd::RowOf(int choice) const {
    const Map::sBuildingOption *o = choices.At(choice);
    return o == nullptr ? nullptr : FindChild(o->id.c_str());
}

void UIBuildBuildingWnd::FillFromPlace(const Map::cBuildingPlace &place) {
    struct sNumbered {
        Map::sBuildingOption option;
        int number;
    };
    std::vector<sNumbered> list;
    for (int i = 0; i < place.options.Count(); ++i) {
        list.push_back({*place.options.At(i), i + 1});
    }
    // Example: A is enabled but too dear, B enabled, affordable and at its limit, C disabled but
    // affordable, D enabled, affordable and below its limit. The order becomes D, A, B, C: enabled
    // beats disabled, then the limit counts, and only then the price.
    std::stable_sort(list.begin(), list.end(), [](const sNumbered &a, const sNumbered &b) {
        if (a.option.enabled != b.option.enabled) {
            return a.option.enabled;
        }
        // The limit is compared only between enabled options; two disabled ones go straight on to
        // the price.
        if (a.option.enabled && a.option.limitReached != b.option.limitReached) {
            return !a.option.limitReached;
        }
        if (a.option.affordable != b.option.affordable) {
            return a.option.affordable;
        }
        if (a.option.affordable) {
            return a.number < b.number;
        }
        // Two options that are both too dear count as equal, and the stable sort keeps them in the
        // place's own order.
        return false;
    });
    for (const sNumbered &n : list) {
        choices.PushBack(n.option);
    }
    placeId = place.id;
}

// The row must not be null. Its name gives the picture's name, so "sawMill" leads to "sawMillImg".
void UIBuildBuildingWnd::SetBuyState(UIWnd *row, bool buyable) {
    if (UIWnd *buy = row->FindChild("BuyButton")) {
        buy->state = buyable ? kUIStateNormal : kUIStateIgnore;
    }
    SetShown(row->FindChild("DisabledPad"), !buyable);
    gFixedStr<64> picture;
    picture.Format("%sImg", row->name);
    if (UIWnd *img = row->FindChild(picture.c_str())) {
        img->SetColor(sColor(buyable ? kOpaqueWhite : kOpaqueGrey));
        img->state = buyable ? kUIStateNormal : kUIStateIgnore;
    }
}

// Needs choices filled beforehand. The rows enter the box in the order of choices, which makes the
// sorted order the one on screen.
void UIBuildBuildingWnd::Show() {
    const sResourceKinds &kinds = GetResourceKinds();
    UIWnd *box = FindChild("VerticalBox");
    for (int i = 0; i < choices.Count(); ++i) {
        UIWnd *row = RowOf(i);
        if (row == nullptr) {
            continue;
        }
        const Map::sBuildingOption &o = *choices.At(i);
        if (box != nullptr) {
            box->AddChild(row);
        }
        const sResourceAmounts &cost = GetOperationCostRecord(o.params, kBuildCost);
        // Starts at 1 because Load creates no icon for kind 0.
        for (int k = 1; k < kResourceKinds; ++k) {
            UIWnd *icon = row->FindChild(GetResourceKindName(k, &kinds));
            if (icon == nullptr) {
                continue;
            }
            SetShown(icon, cost[k] != 0 && BelowLimit(o));
            if (cost[k] > 0) {
                icon->SetTextF("%d", cost[k]);
            }
        }
        if (UIWnd *costBox = row->FindChild("CostBox")) {
            costBox->Start();
        }
        SetBuyState(row, Buyable(o));
        // These three exclude each other: a disabled building shows "Disabled1", an enabled one at
        // its limit "Disabled2", and the others the price.
        SetShown(row->FindChild("Disabled1"), !o.enabled);
        SetShown(row->FindChild("Disabled2"), o.enabled && o.limitReached);
        SetShown(row->FindChild("Price"), BelowLimit(o));
    }
    LayoutRows(0);
    SetHidden(false);
}

// Shows the rows first to first + 2. With 5 choices and first = 1, rows 1 to 3 are visible and
// both arrows are shown; at first = 2, 2 + 3 < 5 fails and the down arrow goes. Callers keep first
// in range.
void UIBuildBuildingWnd::LayoutRows(int first) {
    for (int i = 0; i < choices.Count(); ++i) {
        const bool shown = i >= first && i < first + kShownRows;
        SetStateShown(RowOf(i), shown);
    }
    if (UIWnd *box = FindChild("VerticalBox")) {
        // Comes before the marker is moved, since the marker copies the position of a row's
        // picture.
        box->Start();
    }
    UIWnd *marked = nullptr;
    // The first pass accepts only preferable options that can be bought; the second takes the
    // first one that can be bought at all. If neither finds a row, the marker is hidden.
    for (int pass = 0; pass < 2 && marked == nullptr; ++pass) {
        for (int i = 0; i < choices.Count(); ++i) {
            const Map::sBuildingOption &o = *choices.At(i);
            if (Buyable(o) && (pass == 1 || o.isPreferable) && RowOf(i) != nullptr) {
                marked = RowOf(i);
                break;
            }
        }
    }
    if (UIWnd *marker = FindChild("Marker")) {
        marker->SetHidden(marked == nullptr);
        if (marked != nullptr) {
            gFixedStr<64> picture;
            picture.Format("%sImg", marked->name);
            if (const UIWnd *img = marked->FindChild(picture.c_str())) {
                MoveWndTo(marker, {img->x, img->y});
            }
        }
    }
    firstRow = first;
    SetStateShown(FindChild("ArrowUp"), first > 0);
    SetStateShown(FindChild("ArrowDown"), first + kShownRows < choices.Count());
}

void UIBuildBuildingWnd::Close() {
    // Has to run before choices is cleared, because RowOf finds the rows through it.
    for (int i = 0; i < choices.Count(); ++i) {
        SetShown(RowOf(i), false);
    }
    if (UIWnd *box = FindChild("VerticalBox")) {
        // The rows stay the menu's children; the box only forgets them.
        if (auto *layout = dynamic_cast<Core::UILayoutBase *>(box)) {
            layout->ClearPlaced();
        }
    }
    choices.Clear();
    SetHidden(true);
}

// After the menu's own reaction the sender goes on to UIWnd::OnCommand in every case. Close only
// hides widgets, so the pointer is still good there.
int UIBuildBuildingWnd::OnCommand(UIWnd *sender) {
    if (Named(sender, "ArrowUp")) {
        if (firstRow > 0) {
            LayoutRows(firstRow - 1);
        }
    } else if (Named(sender, "ArrowDown")) {
        if (firstRow + kShownRows < choices.Count()) {
            LayoutRows(firstRow + 1);
        }
    } else if (Named(sender, "BuyButton")) {
        // The button's parent is the row, and the row's name is the building.
        chosen.FromText(sender->parent != nullptr ? sender->parent->name : "");
        Close();
    } else if (Named(sender, "Close")) {
        Close();
    }
    return UIWnd::OnCommand(sender);
}

int UIBuildBuildingWnd::OnMouseMove(int buttons, int position) {
    const int px = uiPointX(position);
    const int py = uiPointY(position);
    for (const char *building : kRowNames) {
        UIWnd *row = FindChild(building);
        UIWnd *buy = row != nullptr ? row->FindChild("BuyButton") : nullptr;
        // Only active or pressed buttons go back to normal. One set to ignore by SetBuyState must
        // stay so, or an unaffordable building could be bought.
        if (buy != nullptr && (buy->state == kUIStateActive || buy->state == kUIStatePress) &&
            buy->HitTest(px, py) == 0) {
            buy->state = kUIStateNormal;
        }
    }
    return Core::UIWndWithMouseTest::OnMouseMove(buttons, position);
}

int UIBuildBuildingWnd::Draw() {
    if (IsHidden()) {
        return 0;
    }
    const int r = UIWnd::Draw();
    if (glow == nullptr) {
        return r;
    }
    // The size is read below to centre the picture, so the sprite is loaded first.
    glow->EnsureLoaded();
    for (const char *building : kRowNames) {
        UIWnd *row = FindChild(building);
        UIWnd *buy = row != nullptr ? row->FindChild("BuyButton") : nullptr;
        if (buy == nullptr || buy->IsHidden() || row->IsHidden() ||
            (buy->state != kUIStateActive && buy->state != kUIStatePress)) {
            continue;
        }
        const sPoint c = buy->Centre();
        // Drawn after the window, hence on top of it, and centred on the button: a glow 80 wide on
        // a centre at x = 200 starts at x = 160.
        grDrawSprite(kAnimModeAdditive, c.x - glow->width / 2, c.y - glow->height / 2, glow,
                     0xFFFFFFFFu, 0);
    }
    return r;
}

} // namespace Interface

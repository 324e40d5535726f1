#pragma once

// The popup of an empty building place: the buildings it offers, three rows
// at a time, with their cost, greyed when the store cannot pay.

#include "engine/util/containers.h"
#include "engine/util/strings.h"
#include "game/core/widgets/core_widgets.h"
#include "game/objects/buildings/building_place.h"

class CBaseSprite;

namespace Interface {

class UIBuildBuildingWnd : public Core::UIWndWithMouseTest {
public:
    static constexpr int kShownRows = 3;

    int placeId = -1;
    gSmallArray<Map::sBuildingOption, 20> choices;
    int firstRow = 0;
    gFixedStr<100> chosen;
    CBaseSprite *glow = nullptr;

    void Load(sFilePath iniFile, const char *section) override;
    int OnMouseMove(int buttons, int position) override;
    int OnCommand(UIWnd *sender) override;
    int Draw() override;

    void Show();
    void Close();
    void LayoutRows(int first);
    // The place's options in their shown order: enabled first, then below
    // their limit, then affordable (those by their list order).
    void FillFromPlace(const Map::cBuildingPlace &place);

    UIWnd *RowOf(int choice) const;

private:
    void SetBuyState(UIWnd *row, bool buyable);
};

// The names that have a row, in their order.
const char *GetBuildMenuRowName(int index);
constexpr int kBuildMenuRows = 15;

} // namespace Interface

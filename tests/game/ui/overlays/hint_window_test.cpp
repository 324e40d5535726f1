// The object hint window laid out from the shipped "data/hint" files, and the
// hint arrow's pointing rule.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/data/ini_file.h"
#include "engine/util/strings.h"
#include "game/core/widgets/core_layouts.h"
#include "game/level/level_context.h"
#include "game/level/resources.h"
#include "game/level/subject_object.h"
#include "game/level/workers_controller.h"
#include "game/ui/overlays/hint_window.h"
#include "game/ui/overlays/map_icons.h"
#include "game/ui/overlays/overlays.h"
#include "tests/game/ui/overlays/overlay_fixture.h"
#include "tests/game/ui/overlays/overlay_reference.h"
#include "tests/support/test_support.h"

namespace {

using overlaytest::OverlayTest;

// Checks the hint window and the hint arrow by their children, sizes and flags after each call,
// without comparing pictures. The window is loaded from the shipped layouts and driven first with
// single rows and given values, then through an owner that it asks for texts and offer. A further
// test places it behind a map icon, which takes over its height. The arrow is tested on map
// objects alone, with its timers stopped and restarted to choose what it points at.
std::string Utf8(const char16_t *text) {
    std::string out;
    for (const char16_t *p = text; p != nullptr && *p != 0; ++p) {
        // Each 16-bit unit becomes one byte, which is right for ASCII, the range of the texts
        // compared here.
        out.push_back(static_cast<char>(*p));
    }
    return out;
}

// The window loaded from the game's own layout files.
class HintWindowTest : public OverlayTest {
protected:
    void SetUp() override {
        OverlayTest::SetUp();
        ASSERT_TRUE(overlaytest::CopyContentFiles(
            {"data/hint/hint.ini", "data/hint/hintResources.ini", "data/translation.ini"}));
        iniUnloadAll();
        // Follows the copying and the unloading, so that the layout is read from the files just
        // put in place.
        window.Load(Icon::kHintIni, "Main");
        kinds = &GetResourceKinds();
    }

    int Kind(const char *name) const { return FindResourceKind(kinds, name); }
    // A child that does not exist counts as not shown, so a wrong name would let a "not shown"
    // check pass. The test of the window's parts makes sure that the names used here exist.
    bool Shown(const char *child) const {
        const UIWnd *w = window.FindChild(child);
        return w != nullptr && !w->IsHidden();
    }

    Icon::cHintInfo window;
    const sResourceKinds *kinds = nullptr;
};

TEST_F(HintWindowTest, LoadsItsPartsAndFourCellsPerKind) {
    Icon::cHintInfo *made = CreateHintInfo();
    EXPECT_STREQ(made->name, "Hint");
    EXPECT_TRUE(made->IsHidden());
    // CreateHintInfo hands over a window of its own, separate from the fixture's, and the caller
    // frees it.
    delete made;
    EXPECT_STREQ(window.name, "Hint");
    EXPECT_TRUE(window.IsHidden());
    EXPECT_EQ(window.shortFallIncrease, 10);
    for (const char *child : {"Name", "Status", "OperationStatus", "Spend", "SpendSign", "Get",
                              "GetSign", "Line", "ShortFall", "Woman", "ResourcesBox",
                              "ResourcesBox2", "ExchangeBox", "Frame", "Frame2", "Dot1", "Dot2"}) {
        EXPECT_NE(window.FindChild(child), nullptr) << child;
    }
    const int wood = Kind("Wood");
    // The rows are costs, gains, and the given and received sides of an exchange. From the second
    // row on, the row number is added to the kind's name.
    const char *names[4] = {"Wood", "Wood2", "Wood3", "Wood4"};
    for (int row = 0; row < 4; ++row) {
        ASSERT_NE(window.Cell(row, wood), nullptr) << row;
        EXPECT_STREQ(window.Cell(row, wood)->name, names[row]);
    }
    // The exchange box places the given cells, the arrow, the received cells.
    auto *exchange = dynamic_cast<Core::UILayoutBase *>(window.Part("ExchangeBox"));
    ASSERT_NE(exchange, nullptr);
    // One cell per kind on each side and the arrow between them. The arrow's index is therefore
    // kResourceKinds, and the received cells start right after it.
    ASSERT_EQ(exchange->PlacedCount(), 2 * kResourceKinds + 1);
    EXPECT_STREQ(exchange->Placed(kResourceKinds)->name, "Arrow");
    EXPECT_EQ(exchange->Placed(kResourceKinds + 1), window.Cell(3, 0));
}

TEST_F(HintWindowTest, RowShiftFollowsTheWidestAmount) {
    struct sCase {
        int first, second;
        int shift;
    };
    // The shift is 8 when the amounts shown all have one digit. It is 0 as soon as one has two
    // digits, whichever kind it belongs to, and also when the row is empty.
    const sCase cases[] = {{5, 12, 0}, {5, 3, 8}, {12, 5, 0}, {0, 0, 0}};
    for (const sCase &c : cases) {
        sResourceAmounts amounts;
        amounts[Kind("Wood")] = c.first;
        amounts[Kind("Stone")] = c.second;
        window.FillRow(amounts, 0);
        EXPECT_EQ(window.spendShift, c.shift) << c.first << "," << c.second;
        const bool any = c.first > 0 || c.second > 0;
        EXPECT_EQ(Shown("Spend"), any);
        EXPECT_EQ(Shown("SpendSign"), any);
        // The same window is filled again for each case, so a cell shown for an earlier amount has
        // to be hidden when its amount is 0.
        EXPECT_EQ(!window.Cell(0, Kind("Wood"))->IsHidden(), c.first > 0);
        EXPECT_TRUE(window.Cell(0, Kind("Water"))->IsHidden());
    }
    sResourceAmounts one;
    one[Kind("Stone")] = 12;
    // Row 1 holds the gains and switches its own label, apart from the cost row tested above.
    window.FillRow(one, 1);
    EXPECT_EQ(Utf8(window.Cell(1, Kind("Stone"))->text.c_str()), "12");
    EXPECT_TRUE(Shown("Get"));
    EXPECT_TRUE(Shown("Line"));
}

TEST_F(HintWindowTest, CompactWindowNarrowsForOneKind) {
    struct sCase {
        int kinds;
        int left, width, frameShift;
    };
    // Half size 100 x 40 at (500, 300): the full window is 400..600.
    const sCase cases[] = {{1, 430, 170, -15}, {2, 400, 200, 0}, {3, 430, 170, 0}};
    for (const sCase &c : cases) {
        // The arguments start with half the size, the middle and the alpha; the two flags near the
        // end are "refused" and "compact", followed by the number of kinds.
        window.Place(sPoint{100, 40}, sPoint{500, 300}, 255, u"Mill", nullptr, nullptr, false, true,
                     c.kinds);
        EXPECT_EQ(window.x, c.left) << c.kinds;
        EXPECT_EQ(window.xs, c.width) << c.kinds;
        EXPECT_EQ(window.x + window.xs, 600) << c.kinds; // the right edge stays
        // With one kind the window loses 30 pixels on the left, 400 to 430, and the frame moves by
        // half of that, -15. Three kinds lose the same 30 without a shift, and two keep the full
        // width.
        EXPECT_EQ(window.compactShift, c.frameShift) << c.kinds;
        EXPECT_FALSE(Shown("Name"));
        EXPECT_FALSE(Shown("Frame"));
        EXPECT_TRUE(Shown("Frame2"));
    }
    // Refused and not compact: a single kind no longer narrows the window, and the name and the
    // large frame return.
    window.Place(sPoint{100, 40}, sPoint{500, 300}, 128, u"Mill", nullptr, nullptr, true, false, 1);
    EXPECT_EQ(window.xs, 200);
    EXPECT_TRUE(Shown("Name"));
    EXPECT_TRUE(Shown("Frame"));
    EXPECT_EQ(window.Part("Frame")->state, 1); // refused: the alternate frame
    EXPECT_FALSE(Shown("Frame2"));
    // The alpha sits in the top byte of the colour, and the 128 passed to Place must arrive there.
    EXPECT_EQ(window.Part("Name")->color.argb >> 24, 128u);
}

TEST_F(HintWindowTest, ExchangeShowsTheBoxOnlyWhenItCanBeDone) {
    sResourceAmounts given;
    given[Kind("Wood")] = 3;
    sResourceAmounts received;
    received[Kind("Honey")] = 1;
    // Here the middle comes first and half the size second, the reverse of Place and FillForOwner.
    window.ShowCosts(given, sPoint{500, 300}, sPoint{100, 40}, 255, u"Changer", nullptr, nullptr,
                     received, false, false, true, true);
    EXPECT_TRUE(Shown("ExchangeBox"));
    EXPECT_FALSE(window.Cell(2, Kind("Wood"))->IsHidden());
    EXPECT_FALSE(window.Cell(3, Kind("Honey"))->IsHidden());
    // The exchange box has its own cells in rows 2 and 3, so the cost row stays hidden and the
    // amount does not appear twice.
    EXPECT_TRUE(window.Cell(0, Kind("Wood"))->IsHidden());
    // Cannot be paid: the rows with the shortfall marker instead.
    window.ShowCosts(given, sPoint{500, 300}, sPoint{100, 40}, 255, u"Changer", nullptr, nullptr,
                     received, true, true, true, true);
    EXPECT_FALSE(Shown("ExchangeBox"));
    EXPECT_TRUE(window.Cell(2, Kind("Wood"))->IsHidden());
    EXPECT_FALSE(window.Cell(0, Kind("Wood"))->IsHidden());
    EXPECT_TRUE(Shown("ShortFall"));
    // Of the two sides the cost alone is shown, as it is what the player is short of.
    EXPECT_FALSE(Shown("Get"));
}

// An owner whose texts and offer the test sets.
class cFakeOwner : public Map::cSubjectObject {
public:
    bool ShowsGainInInfo() override { return showsGain; }
    bool GetOperationOffer(sResourceAmounts *gain, sResourceAmounts *cost) override {
        *gain = offerGain;
        *cost = offerCost;
        // Tells the window whether the operation can be done; false brings up the shortfall marker
        // once the owner has been clicked.
        return canDo;
    }
    const char *GetStateHint() override { return stateKey; }
    const char *GetHint() override { return hintKey; }

    // Changed between calls of FillForOwner, which asks the owner anew each time.
    bool showsGain = true;
    bool canDo = true;
    sResourceAmounts offerGain;
    sResourceAmounts offerCost;
    // Both are translation keys, with null for no text. The pointers are kept as they are, so they
    // must outlive the owner's use; the tests give literals.
    const char *stateKey = nullptr;
    const char *hintKey = nullptr;
};

TEST_F(HintWindowTest, FillsTheTextsOfTheOwner) {
    cFakeOwner owner;
    owner.displayName.SetUtf8("Saw mill");
    owner.offerCost[Kind("Wood")] = 2;
    owner.offerGain[Kind("Stone")] = 4;
    owner.stateKey = "#OBJECT_HINT_BROKEN";
    window.FillForOwner(owner, sPoint{100, 40}, sPoint{500, 300}, 255);
    EXPECT_EQ(Utf8(window.Part("Name")->text.c_str()), "Saw mill");
    EXPECT_EQ(Utf8(window.Part("Status")->text.c_str()), "Broken");
    EXPECT_FALSE(window.Cell(0, Kind("Wood"))->IsHidden());
    EXPECT_FALSE(window.Cell(1, Kind("Stone"))->IsHidden());
    EXPECT_FALSE(Shown("ShortFall"));

    // A click that could not be served: the reason, no rows, the other frame.
    owner.clickInfoShown = true;
    // With a click reported, a hint key takes the place of the amounts: the reason is shown and
    // both rows disappear, though the offer is unchanged.
    owner.hintKey = "#OBJECT_HINT_NOPATH";
    window.FillForOwner(owner, sPoint{100, 40}, sPoint{500, 300}, 255);
    EXPECT_EQ(Utf8(window.Part("OperationStatus")->text.c_str()), "There is no path to it");
    EXPECT_TRUE(window.Cell(0, Kind("Wood"))->IsHidden());
    EXPECT_TRUE(window.Cell(1, Kind("Stone"))->IsHidden());
    EXPECT_EQ(window.Part("Frame")->state, 1);

    // Clicked without the means: the shortfall marker.
    owner.hintKey = nullptr;
    // The hint key is cleared just before this, since a reason would hide the rows. Without one,
    // the cost is shown again beside the marker.
    owner.canDo = false;
    window.FillForOwner(owner, sPoint{100, 40}, sPoint{500, 300}, 255);
    EXPECT_TRUE(Shown("ShortFall"));
    EXPECT_FALSE(window.Cell(0, Kind("Wood"))->IsHidden());

    // An owner without gains (a bonus to pick up) is compact and nameless.
    owner.clickInfoShown = false;
    owner.canDo = true;
    // The click and the means are back to normal, so the compact form comes from this switch
    // alone.
    owner.showsGain = false;
    window.FillForOwner(owner, sPoint{100, 40}, sPoint{500, 300}, 255);
    EXPECT_FALSE(Shown("Name"));
    EXPECT_TRUE(Shown("Frame2"));
    // The offer still contains 4 stone, so it is the switch and not an empty gain that hides the
    // row.
    EXPECT_FALSE(Shown("Get"));
}

TEST_F(HintWindowTest, InformationIconTakesTheWindowHeightAsItsBound) {
    cFakeOwner *owner = new cFakeOwner();
    // A fixed id, through which the icon finds its owner as parentId.
    owner->id = 900;
    owner->displayName.SetUtf8("Saw mill");
    owner->offerCost[Kind("Wood")] = 2;
    owner->SetPosition(sPointF{500, 400});
    registry->AddObject(owner);
    // The factory's own window, freed with the factory.
    Icon::cHintInfo &own = *CreateHintInfo();
    factory->SetHintInfo(&own);
    auto *icon = static_cast<Icon::cObjectInfo *>(factory->Create("icon", "hint"));
    icon->parentId = owner->id;
    icon->boundXS = 90;
    // A starting value that the draw replaces with the height the window has taken.
    icon->boundYS = 30;
    icon->SetPosition(sPointF{500, 330});
    registry->AddObject(icon);
    Game::cWorkersController workers;
    // Installed globally for the icon's sake, although the controller is a local of this test.
    Game::SetWorkersController(&workers);
    icon->Show();
    icon->Tick(100);
    sObjectDrawContext ctx;
    ctx.valid = 1;
    icon->Draw(&ctx);
    EXPECT_FALSE(own.IsHidden());
    EXPECT_EQ(icon->boundYS, own.ys);
    EXPECT_GT(own.ys, 0);
    // boundXS is half the width, so the window's left edge lies 90 pixels left of the icon's x of
    // 500.
    EXPECT_EQ(own.x, 500 - 90);
    // Taken out before the local controller goes out of scope. The checks above are EXPECTs, which
    // do not return early, so this line is reached even when one fails.
    Game::SetWorkersController(nullptr);
}

TEST_F(OverlayTest, HintArrowPointsOnTheThirdRequestOrAtOnceWhenForced) {
    // One object at x 600 and one at x 400, to have a target in each half of the screen.
    Map::cObject *target = Add("simple", "", 600, 200);
    Map::cObject *left = Add("simple", "", 400, 250);
    auto *arrow =
        static_cast<Icon::cObjectHintMarker *>(factory->Create("icon", "objectHintMarker"));
    registry->AddObject(arrow);
    EXPECT_EQ(arrow->layer, 100);
    // Requests without force are counted per object: the first two are turned down and the third
    // makes the arrow point.
    EXPECT_FALSE(arrow->PointAt(target->id, false));
    EXPECT_FALSE(arrow->PointAt(target->id, false));
    EXPECT_TRUE(arrow->PointAt(target->id, false));
    EXPECT_TRUE(arrow->PointAt(left->id, true));
    EXPECT_FALSE(arrow->PointAt(12345, true)); // not on the map
    // The entries stand in the order of the first requests: the right object, the left one and the
    // unknown id, which gets an entry even though its request failed.
    ASSERT_EQ(arrow->targets.Count(), 3);
    EXPECT_EQ(arrow->targets[0].x, 600);

    // Right half: mirrored, to the object's left; left half: to its right.
    sObjectDrawContext ctx;
    ctx.valid = 1;
    // With the left object's timer stopped, the arrow is drawn for the entry at x 600. Below, the
    // timers are swapped to select the one at x 400.
    arrow->targets[1].timer.flags |= sTimer::kStopped;
    arrow->Draw(&ctx);
    EXPECT_TRUE(arrow->isFlipX);
    arrow->targets[1].timer.Restart();
    arrow->targets[0].timer.flags |= sTimer::kStopped;
    arrow->Draw(&ctx);
    EXPECT_FALSE(arrow->isFlipX);
    EXPECT_EQ(arrow->GetPositionInt().y, 250);
    // Both timers now start from zero, so the two entries run out together.
    arrow->targets[0].timer.Restart();

    // After 3000 ms the entries are gone and counting starts over.
    arrow->Animate(2975);
    // 2975 ms is one step of 25 ms short of the limit, so the entries must all still be there.
    EXPECT_EQ(arrow->targets.Count(), 3);
    arrow->Animate(25);
    EXPECT_EQ(arrow->targets.Count(), 1); // the unknown object's entry stays
    EXPECT_FALSE(arrow->PointAt(target->id, false));
    EXPECT_FALSE(arrow->PointAt(target->id, false));
    EXPECT_TRUE(arrow->PointAt(target->id, false));
    EXPECT_FALSE(arrow->Tick(25));
}

} // namespace

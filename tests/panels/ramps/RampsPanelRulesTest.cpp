// The Ramps panel's rules over the palette library and the tool hub.

#include "panels/ramps/RampsPanelRules.h"

#include "libraries/PaletteManagerFixture.h"
#include "model/Artwork.h"
#include "tools/ToolManager.h"

#include <gtest/gtest.h>

namespace ferno {
namespace {

using namespace librarytest;

// Checks the ramps functions against a palette library and a tool hub, from making a ramp to
// editing, deleting and dropping one. The library cases build a Rig, pick a palette, call the
// rules and then read the outcome from both the library and the tools. Activating a ramp reaches
// the tools through the callback that Rig installs, so both sides have to agree afterwards. Steps
// inside a case build on each other: selection, active ramp and undo history carry over from one
// call to the next.
constexpr PixelColor black {0, 0, 0, 255}, white {255, 255, 255, 255};

// The library with the tool hub linked as the window links it.
struct Rig {
    Library lib;
    ToolManager tools;
    Rig()
    {
        // The lambda holds this Rig's address, so a Rig has to stay where it was built and outlive
        // the calls that activate a ramp.
        lib->onShadeRampActivated = [this](const std::vector<int>& indices) {
            // The indices go in before the two ink values, so a listener on either ink already
            // finds the new ramp.
            tools.rampIndices.set(indices);
            tools.paintLogic.set(InkType::rampShading);
            tools.inkType.set(InkType::rampShading);
        };
    }
    PaletteManager& p() { return *lib; }
    // Returns a copy of what was added. It keeps the id, but later edits in the library do not
    // show in it, so current indices are read through ramp(i).
    ColorRamp addRamp(std::string name, std::vector<int> indices)
    {
        ColorRamp ramp {Uuid::random(), std::move(name), std::move(indices)};
        lib->addRamp(ramp);
        return ramp;
    }
    // Looks in whichever palette is active at the call, so the same i can mean another ramp after
    // a palette switch; at() throws if there is none.
    const ColorRamp& ramp(std::size_t i) { return lib.active().ramps.at(i); }
};

TEST(RampsPanelRules, ToleranceSliderRoundsOnWriteAndTruncatesItsText)
{
    ToolManager tools;
    struct Case {
        double slider;
        int stored;
        double readBack;
    };
    // The slider's 0 to 1 maps to 0 to 64 whole steps. 0.4999 * 64 = 31.99 is stored as 32, 0.0078
    // * 64 = 0.4992 falls to 0, and 0.0079 * 64 = 0.5056 rises to 1, which reads back as 1/64 =
    // 0.015625.
    for (const Case& c : {Case {0.5, 32, 0.5}, Case {0.4999, 32, 0.5}, Case {0, 0, 0}, Case {1, 64, 1},
             Case {0.0078, 0, 0}, Case {0.0079, 1, 0.015625}}) {
        ramps::setToleranceFromSlider(tools, c.slider);
        EXPECT_EQ(tools.rampShadingTolerance(), c.stored) << c.slider;
        EXPECT_DOUBLE_EQ(ramps::toleranceSliderValue(tools), c.readBack) << c.slider;
    }
    // The text cuts the same 31.99 down to 31, so label and stored value can differ by one.
    EXPECT_EQ(ramps::toleranceText(0.4999), "31");
    EXPECT_EQ(ramps::toleranceText(1.0), "64");
    EXPECT_EQ(ramps::toleranceText(0.0), "0");
    // An unchanged value is not written again.
    int writes = 0;
    tools.rampShadingTolerance.changed.connect([&] { ++writes; });
    // The last case above left 1 stored. 0.0079 and 0.0081 both round to 1 again, so the listener
    // must stay silent.
    ramps::setToleranceFromSlider(tools, 0.0079);
    ramps::setToleranceFromSlider(tools, 0.0081);
    EXPECT_EQ(writes, 0);
}

TEST(RampsPanelRules, DisableHandsTheInkBackToTheBlendMode)
{
    ToolManager tools;
    tools.paintLogic.set(InkType::rampShading);
    tools.inkType.set(InkType::rampShading);
    // This is the value inkType gets back on disabling, while paintLogic goes to normal whatever
    // the blend mode is.
    tools.activeBlendMode.set(InkType::multiply);
    tools.rampIndices.set({1, 2});
    EXPECT_TRUE(ramps::rampPaintingOn(tools));
    ramps::disableRampPainting(tools);
    EXPECT_EQ(tools.paintLogic(), InkType::normal);
    EXPECT_EQ(tools.inkType(), InkType::multiply);
    EXPECT_EQ(tools.rampIndices(), (std::vector {1, 2})) << "the ramp stays for the next time";
    EXPECT_FALSE(ramps::rampPaintingOn(tools));
}

TEST(RampsPanelRules, HeaderPreviewShowsTheFirst32UsableEntriesOpaque)
{
    Palette palette("P", greys(10));
    // Every entry of the ramp below points at this colour, so its alpha of 7 must come out as 255
    // in the preview.
    palette.colors[3].a = 7;
    std::vector<int> forty(40, 3);
    EXPECT_EQ(ramps::headerPreview(forty, &palette).size(), 32u);
    EXPECT_EQ(ramps::headerPreview(forty, &palette)[0].a, 255);
    // The cut to 32 entries comes before the range check: 38 of the 40 entries are usable, yet the
    // two bad ones among the first 32 leave 30 and are not made up for by later entries.
    forty[5] = 99;
    forty[6] = -1;
    EXPECT_EQ(ramps::headerPreview(forty, &palette).size(), 30u) << "out-of-range entries are left out";
    EXPECT_TRUE(ramps::headerPreview(forty, nullptr).empty());
}

TEST(RampsPanelRules, DefaultNamesCountRampsAndTypedNamesStandAsTyped)
{
    Rig r;
    r.lib.user("Names", greys(8));
    r.addRamp("Ramp 1", {0, 1});
    r.addRamp("Ramp 3", {0, 1});
    // The number is the count of ramps plus one, with no look at the names in use: two ramps give
    // "Ramp 3" even though that name is taken.
    EXPECT_EQ(ramps::resolvedNewRampName("", r.p()), "Ramp 3");
    r.addRamp("x", {0, 1});
    EXPECT_EQ(ramps::resolvedNewRampName("", r.p()), "Ramp 4");
    // Only an empty name asks for a default; a single space counts as typed.
    EXPECT_EQ(ramps::resolvedNewRampName(" ", r.p()), " ");
}

TEST(RampsPanelRules, CreateButtonsFollowTheirSourcesAndCreationActivates)
{
    Rig r;
    r.lib.user("Make", greys(10));
    EXPECT_FALSE(ramps::canCreateFromPalette(r.p()));
    // One colour is too few for a ramp, and also for the interpolation controls.
    r.lib->selectedIndices.set({7});
    EXPECT_FALSE(ramps::canCreateFromPalette(r.p()));
    EXPECT_FALSE(ramps::showsInterpolation(r.p()));
    // Three colours can form a ramp but are no pair to interpolate between, so the controls stay
    // hidden.
    r.lib->selectedIndices.set({7, 2, 5});
    EXPECT_TRUE(ramps::canCreateFromPalette(r.p()));
    EXPECT_FALSE(ramps::showsInterpolation(r.p()));
    ASSERT_TRUE(ramps::createFromPaletteSelection(r.p(), ""));
    // The ramp lists the selection in ascending palette order, not in the order 7, 2, 5 given
    // above.
    EXPECT_EQ(r.ramp(0).indices, (std::vector {2, 5, 7}));
    EXPECT_EQ(r.ramp(0).name, "Ramp 1");
    EXPECT_EQ(r.lib->activeRampID(), r.ramp(0).id);
    // Nothing here set the tools directly: creation activated the ramp, and Rig's callback passed
    // it on.
    EXPECT_EQ(r.tools.paintLogic(), InkType::rampShading);
    EXPECT_EQ(r.tools.rampIndices(), (std::vector {2, 5, 7}));

    EXPECT_FALSE(ramps::canCreateFromCanvas(nullptr));
    Artwork art = Artwork::make(4, 4);
    EXPECT_FALSE(ramps::canCreateFromCanvas(&art));
    // An artwork alone is not enough; the canvas button needs a selection on it.
    art.selection = Selection {Rect {{0, 0}, {2, 2}}};
    EXPECT_TRUE(ramps::canCreateFromCanvas(&art));

    EXPECT_FALSE(ramps::canCreateFromSwatches(r.tools));
    // Only the first sample is a colour of the palette, at index 3. The second matches no entry
    // and is left out rather than added.
    r.tools.swatchColors.set({grey(3), PixelColor {9, 9, 8, 255}});
    EXPECT_TRUE(ramps::canCreateFromSwatches(r.tools));
    ASSERT_TRUE(ramps::createFromSwatchSamples(r.p(), r.tools, "Samples"));
    EXPECT_EQ(r.ramp(1).indices, std::vector {3}) << "one match makes a one-entry ramp";
    EXPECT_EQ(ramps::generateTooltip(8), "Interpolate 8 colors between selected pair");
}

TEST(RampsPanelRules, GenerateInterpolatesAppendsRefusesAndCopiesBuiltIns)
{
    Rig r;
    r.lib.user("Ends", {white, grey(9), black});
    // Interpolation runs from index 0 (white) to index 2 (black), whatever order the selection is
    // given in; the grey between them plays no part.
    r.lib->selectedIndices.set({2, 0});
    ASSERT_TRUE(ramps::generateInterpolatedRamp(r.p(), 3, ""));
    EXPECT_EQ(r.lib.active().colors.back(), (PixelColor {128, 128, 128, 255})) << "127.5 rounds up";
    // The one in-between colour is appended as index 3, so existing indices keep their meaning and
    // the ramp reads 0, 3, 2.
    EXPECT_EQ(r.ramp(0).indices, (std::vector {0, 3, 2})) << "from the lower index to the higher";
    EXPECT_EQ(r.tools.rampIndices(), (std::vector {0, 3, 2}));

    r.lib.user("Small", {black, white});
    r.lib->selectedIndices.set({0, 1});
    // The 64 steps include both ends, so 62 new colours join the 2 already there.
    ASSERT_TRUE(ramps::generateInterpolatedRamp(r.p(), 64, "Long"));
    EXPECT_EQ(r.lib.active().colors.size(), 64u) << "62 colours appended";
    // Taken before the undo and compared after the refused call below, which must leave the count
    // of recorded steps the same.
    const auto steps = r.lib.steps().size();
    r.lib.history.undo();
    EXPECT_EQ(r.lib.active().colors, (std::vector {black, white})) << "one undo takes ramp and colours";
    EXPECT_TRUE(r.lib.active().ramps.empty());

    std::vector<PixelColor> many = greys(250);
    many[0] = black;
    many[1] = PixelColor {255, 255, 255, 100};
    r.lib.user("Full", many);
    r.lib->selectedIndices.set({0, 1});
    // 250 colours plus 62 in-between ones would make 312, over the limit of 256. The call returns
    // false and reports a message.
    EXPECT_FALSE(ramps::generateInterpolatedRamp(r.p(), 64, ""));
    ASSERT_FALSE(r.lib.messages.empty());
    EXPECT_NE(r.lib.messages.back().find("past 256 colors"), std::string::npos);
    EXPECT_EQ(r.lib.steps().size(), steps);

    // A built-in palette: the ramp lives in its custom copy.
    r.lib->selectPalette(0);
    // A copy by value, since the active palette changes below and the untouched built-in is
    // compared with this one.
    const Palette builtIn = r.lib.active();
    ASSERT_TRUE(PaletteManager::isBuiltInName(builtIn.name));
    r.lib->selectedIndices.set({0, 1});
    ASSERT_TRUE(ramps::generateInterpolatedRamp(r.p(), 4, "Copied"));
    // Generating switched the active palette to the copy, so the new ramp is looked for there
    // while place 0 keeps the original.
    EXPECT_EQ(r.lib.active().name, builtIn.name + " (Custom)");
    EXPECT_EQ(r.lib.active().ramps.back().name, "Copied");
    EXPECT_EQ(r.lib->palettes()[0], builtIn);
}

TEST(RampsPanelRules, RampsMadeOnABuiltInGoToItsCustomCopy)
{
    Rig r;
    r.lib->selectPalette(0);
    const Palette builtIn = r.lib.active();
    r.lib->selectedIndices.set({1, 0});
    ASSERT_TRUE(ramps::createFromPaletteSelection(r.p(), "Kept"));
    EXPECT_EQ(r.lib.active().name, builtIn.name + " (Custom)");
    // The copy has to be unlocked, or it could not take later edits.
    EXPECT_FALSE(r.lib.active().isLocked);
    ASSERT_EQ(r.lib.active().ramps.size(), 1u);
    EXPECT_EQ(r.lib.active().ramps[0].indices, (std::vector {0, 1}));
    EXPECT_EQ(r.lib->palettes()[0], builtIn) << "the built-in is unchanged";
    // The copy is written with its ramp and read back at the next start.
    r.lib.open();
    bool found = false;
    // After reopening, the copy is found by name, as its place in the list is not assumed.
    for (const Palette& p : r.lib->palettes())
        if (p.name == builtIn.name + " (Custom)") found = p.ramps.size() == 1 && p.ramps[0].name == "Kept";
    EXPECT_TRUE(found);
}

TEST(RampsPanelRules, RowEditsKeepTheToolRampInStepWithTheActiveRamp)
{
    Rig r;
    r.lib.user("Rows", greys(16));
    const ColorRamp active = r.addRamp("A", {9, 1});
    const ColorRamp other = r.addRamp("B", {12, 3, 7});
    // Makes "A" the active ramp, so the tools now hold {9, 1} and later edits to this ramp must
    // reach them.
    ramps::useForShading(r.p(), active);
    EXPECT_TRUE(ramps::isActiveRamp(r.p(), active));
    EXPECT_FALSE(ramps::isActiveRamp(r.p(), other));

    // The ramp's own order is kept, 9 is skipped as already present, and the new 2 and 5 follow in
    // ascending order.
    EXPECT_EQ(ramps::withSelectionAdded({9, 1}, {5, 2, 9}), (std::vector {9, 1, 2, 5}));
    r.lib->selectedIndices.set({5, 2, 9});
    // The last argument says that the ramp is the active one, and with it the tools take the new
    // indices too.
    ramps::addSelectedColors(r.p(), r.tools, r.ramp(0), true);
    EXPECT_EQ(r.ramp(0).indices, (std::vector {9, 1, 2, 5}));
    EXPECT_EQ(r.tools.rampIndices(), (std::vector {9, 1, 2, 5}));
    const auto recorded = r.lib.steps().size();
    ramps::addSelectedColors(r.p(), r.tools, r.ramp(0), true);
    EXPECT_EQ(r.lib.steps().size(), recorded) << "appending nothing records nothing";

    ramps::sortRamp(r.p(), r.tools, other, false, RampSortKey::index);
    EXPECT_EQ(r.ramp(1).indices, (std::vector {3, 7, 12}));
    EXPECT_EQ(r.tools.rampIndices(), (std::vector {9, 1, 2, 5})) << "an inactive ramp leaves the tools alone";

    // {3, 7, 1} replaces the order as given, and reversing it makes {1, 7, 3}. The tools are
    // checked once, after both edits.
    ramps::reorderColors(r.p(), r.tools, r.ramp(0), {3, 7, 1});
    ramps::reverseRamp(r.p(), r.tools, r.ramp(0), true);
    EXPECT_EQ(r.ramp(0).indices, (std::vector {1, 7, 3}));
    EXPECT_EQ(r.tools.rampIndices(), (std::vector {1, 7, 3}));

    ramps::renameRamp(r.p(), r.ramp(0), "Renamed");
    const auto afterRename = r.lib.steps().size();
    ramps::renameRamp(r.p(), r.ramp(0), "Renamed");
    EXPECT_EQ(r.lib.steps().size(), afterRename) << "the same name records nothing";
    EXPECT_EQ(r.lib.steps().back(), "Rename Ramp");

    // Strip edits: insert clamps to the end, the last colour stays.
    ramps::insertColors(r.p(), r.tools, r.ramp(0), 99, {4, 4});
    // Position 99 lands behind the third entry, and both 4s stay: a ramp may repeat an index.
    EXPECT_EQ(r.ramp(0).indices, (std::vector {1, 7, 3, 4, 4}));
    EXPECT_EQ(r.tools.rampIndices(), r.ramp(0).indices);
    const ColorRamp single = r.addRamp("One", {6});
    // Removing the only entry would leave an empty ramp, so the call changes nothing.
    ramps::removeColor(r.p(), r.tools, single, 0);
    EXPECT_EQ(r.ramp(2).indices, std::vector {6});
    // Removal goes by position, not by palette index: position 1 holds 7.
    ramps::removeColor(r.p(), r.tools, r.ramp(0), 1);
    EXPECT_EQ(r.ramp(0).indices, (std::vector {1, 3, 4, 4}));

    // Colours from the strip; an index outside the palette does nothing.
    ramps::setColorFromRamp(r.tools, r.lib.active(), 3, true);
    EXPECT_EQ(r.tools.backgroundColor(), grey(3));
    const PixelColor fg = r.tools.foregroundColor();
    // The palette has 16 colours, so 40 points at none and the foreground must keep its value.
    ramps::setColorFromRamp(r.tools, r.lib.active(), 40, false);
    EXPECT_EQ(r.tools.foregroundColor(), fg);
}

TEST(RampsPanelRules, DeletingTheActiveRampClearsItAndUndoBringsItBackInactive)
{
    Rig r;
    r.lib.user("Delete", greys(8));
    r.addRamp("First", {0, 1});
    const ColorRamp middle = r.addRamp("Middle", {2, 3});
    r.addRamp("Last", {4, 5});
    ramps::useForShading(r.p(), middle);
    ramps::deleteRamp(r.p(), middle);
    EXPECT_FALSE(r.lib->activeRampID());
    EXPECT_EQ(r.lib.active().ramps.size(), 2u);
    // Deletion clears the library's active id only; the tools go on with the indices they were
    // given.
    EXPECT_EQ(r.tools.rampIndices(), (std::vector {2, 3}));
    r.lib.history.undo();
    ASSERT_EQ(r.lib.active().ramps.size(), 3u);
    // Undo puts the ramp back between its neighbours with its old id, but activating it again is
    // left to the user.
    EXPECT_EQ(r.ramp(1).id, middle.id);
    EXPECT_FALSE(r.lib->activeRampID());
}

TEST(RampsPanelRules, RowMenuSortsAndDeletes)
{
    Rig r;
    r.lib.user("Menu", greys(16));
    const ColorRamp ramp = r.addRamp("M", {12, 3, 7});
    bool renaming = false;
    const auto rows = ramps::rowMenu(r.p(), r.tools, ramp, false, [&] { renaming = true; });
    std::vector<std::string> titles;
    for (const StyledMenuRow& row : rows) titles.push_back(row.kind == StyledMenuRow::Kind::divider ? "-" : row.title);
    EXPECT_EQ(titles,
        (std::vector<std::string> {"Rename...", "Reverse", "Set as Active", "-", "Sort by Hue", "Sort by Saturation",
            "Sort by Luminance", "Sort by Index", "-", "Delete"}));
    EXPECT_TRUE(rows.back().isDestructive);
    // Dividers count as rows, so "Sort by Index" is row 7.
    rows[7].action();
    EXPECT_EQ(r.ramp(0).indices, (std::vector {3, 7, 12}));
    // Renaming is handed to the caller's callback, which runs at once.
    rows[0].action();
    EXPECT_TRUE(renaming);
}

TEST(RampsPanelRules, StripGeometry)
{
    using namespace ramps::strip;
    // Cells lie 17 apart: 40 / 17 falls in cell 2. Positions beyond either end clamp to the first
    // or last cell.
    EXPECT_EQ(dragTarget(40, 3), 2);
    EXPECT_EQ(dragTarget(-10, 3), 0);
    EXPECT_EQ(dragTarget(60, 3), 2);
    // The strip is 3 * 17 - 1 = 50 wide. A pointer 10 past its end still counts as inside, one 21
    // past does not.
    EXPECT_TRUE(isInside(60, 0, 3));
    EXPECT_FALSE(isInside(0, -25, 3));
    EXPECT_FALSE(isInside(3 * 17 - 1 + 21, 0, 3));
    // A drop names a gap, not a cell, so three cells have positions 0 to 3 and 900 clamps to 3
    // where dragTarget stops at 2.
    EXPECT_EQ(dropPosition(10, 3), 0);
    EXPECT_EQ(dropPosition(11, 3), 1);
    EXPECT_EQ(dropPosition(900, 3), 3);
    EXPECT_EQ(dropPosition(-40, 3), 0);
    EXPECT_EQ(moved({4, 8, 15}, 1, 0), (std::vector {8, 4, 15}));
    // The target is the index after the move: 4 ends up last, at 2. A source outside the list, as
    // below, leaves it unchanged.
    EXPECT_EQ(moved({4, 8, 15}, 0, 2), (std::vector {8, 15, 4}));
    EXPECT_EQ(moved({4, 8, 15}, 3, 0), (std::vector {4, 8, 15}));
}

TEST(RampsPanelRules, DroppedTextKeepsOnlyDecimalIndicesOfThePalette)
{
    using namespace ramps::strip;
    struct Case {
        std::string text;
        std::vector<int> indices;
    };
    // Each piece between commas must be one whole decimal number below 16 once spaces and tabs are
    // trimmed. A plus sign passes; "1 2", "3e1", "0x4", an overflowing number and a piece ending
    // in a newline are dropped without stopping the rest.
    const Case cases[] = {
        {" 3, 5,, x ,7", {3, 5, 7}},
        {"\t+2\t,-1,0", {2, 0}},
        {"99999999999999999999", {}},
        {"16", {}},
        {"15", {15}},
        {"1 2,3e1,0x4,4", {4}},
        {",,,", {}},
        {"", {}},
        {"-", {}},
        {"2\n", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(parseDroppedIndices(c.text, 16), c.indices) << c.text;
    // Bounded: a huge drop reads at most 4096 pieces.
    std::string big;
    for (int i = 0; i < 10000; ++i) big += "1,";
    // Repeated indices are kept, so the size shows how many of the 10000 pieces were read.
    EXPECT_EQ(parseDroppedIndices(big, 16).size(), maxDropPieces);
}

} // namespace
} // namespace ferno

/*
 * Checks how the palette grid responds to clicks, drops, block drags and the commands around it.
 * The Grid fixture joins the grid model, reached with the arrow operator, to a palette library,
 * and holds the foreground and background colours that the model sets. Three states are kept
 * apart: the set of selected swatches, the one current swatch, and those colours; a click may
 * change one without the others. Edits to a palette go through the library's history, so tests
 * compare the newest step's name and undo back to an equal palette. Index -1 stands for the erase
 * cell in front of the swatches.
 */
#include "PaletteGridFixture.h"

#include <gtest/gtest.h>

using namespace ferno;
using namespace ferno::palettetest;

namespace {

constexpr ModifierFlags plain {};
constexpr ModifierFlags shift {ModifierFlags::shift};
constexpr ModifierFlags command {ModifierFlags::command};
constexpr ModifierFlags option {ModifierFlags::option};
constexpr ModifierFlags commandOption {ModifierFlags::command | ModifierFlags::option};

// Both ends are included. If from is greater than to, the result is empty, so callers pass the
// lower index first.
std::set<int> range(int from, int to)
{
    std::set<int> out;
    for (int k = from; k <= to; ++k) out.insert(k);
    return out;
}

TEST(PaletteGridClicks, ModifiersChooseBetweenRangeToggleAndColour)
{
    Grid g;
    g.user(10);
    g->clickSwatch(7, plain);
    EXPECT_EQ(g.fg, grey(7));
    EXPECT_EQ(g.m().selectedIndices(), std::set<int> {7});

    // The range runs downwards from the current swatch 7 to 3. The clicked swatch then becomes
    // current, so a further Shift click would start from 3.
    g->clickSwatch(3, shift);
    EXPECT_EQ(g.m().selectedIndices(), range(3, 7));
    EXPECT_EQ(g.m().selectedColorIndex(), 3);
    EXPECT_EQ(g.fg, grey(7)) << "a range leaves the colours";

    // Shift on the current swatch, or with none current, is a plain click.
    g->clickSwatch(3, shift);
    EXPECT_EQ(g.m().selectedIndices(), std::set<int> {3});
    EXPECT_EQ(g.fg, grey(3));
    // Clearing the current swatch leaves no anchor for a range, which is a different state from
    // standing on the erase cell.
    g.m().selectedColorIndex.set(std::nullopt);
    g->clickSwatch(5, shift);
    EXPECT_EQ(g.m().selectedIndices(), std::set<int> {5});
    EXPECT_EQ(g.fg, grey(5));

    // Ctrl toggles and keeps the current swatch.
    g->clickSwatch(5, command);
    // Swatch 5 was the only one selected, so the toggle leaves an empty set while 5 stays current.
    // An empty selection therefore doesn't mean that there is no current swatch.
    EXPECT_TRUE(g.m().selectedIndices().empty());
    EXPECT_EQ(g.m().selectedColorIndex(), 5);
    g.m().selectedColorIndex.set(std::nullopt);
    g->clickSwatch(8, command);
    EXPECT_EQ(g.m().selectedIndices(), std::set<int> {8});
    EXPECT_EQ(g.m().selectedColorIndex(), 8) << "a toggle with none current makes it current";
    EXPECT_EQ(g.fg, grey(5));

    // Alt picks the background and a single selection.
    g.m().selectedIndices.set({1, 2, 3});
    g->clickSwatch(9, option);
    EXPECT_EQ(g.bg, grey(9));
    EXPECT_EQ(g.fg, grey(5));
    EXPECT_EQ(g.m().selectedIndices(), std::set<int> {9});
    EXPECT_EQ(g.m().selectedColorIndex(), 9);
}

TEST(PaletteGridClicks, FromTheEraseCellAShiftRangeStartsAtTheFirstSwatch)
{
    Grid g;
    g.user(10);
    g->clickErase();
    EXPECT_EQ(g.m().selectedColorIndex(), -1);
    EXPECT_EQ(g.fg, (PixelColor {0, 0, 0, 0}));
    g->clickSwatch(4, shift);
    // The anchor is -1 here. The range is cut to real swatches, so it gives 0 to 4 and the erase
    // cell is not part of the selection.
    EXPECT_EQ(g.m().selectedIndices(), range(0, 4));
    EXPECT_EQ(g.m().selectedColorIndex(), 4);
}

TEST(PaletteGridClicks, CtrlAltSelectsThePixelsOfTheColourWhenTheWindowCan)
{
    Grid g;
    g.user(4);
    g->leftClickSwatch(g.frame(), 2, commandOption);
    // The callback receives the swatch's colour, not its index, because pixels are matched by
    // colour.
    EXPECT_EQ(g.selectedByColor, std::vector<PixelColor> {grey(2)});
    EXPECT_FALSE(g.m().selectedColorIndex()) << "the click goes no further";
    g->leftClickSwatch(g.frame(), 2, command);
    EXPECT_EQ(g.selectedByColor.size(), 1u);
    EXPECT_EQ(g.m().selectedIndices(), std::set<int> {2});

    Grid without;
    // The flag has to be changed before make() builds the grid again, and the palette is added
    // after that.
    without.withCmdClick = false;
    without.make();
    without.user(4);
    without->leftClickSwatch(without.frame(), 1, commandOption);
    // Without the callback, Ctrl+Alt falls back to the Ctrl rule and not to the Alt rule, so
    // swatch 1 is toggled into the selection.
    EXPECT_EQ(without.m().selectedIndices(), std::set<int> {1}) << "Ctrl toggles instead";
    EXPECT_FALSE(without->callbacks(without.frame(), 1).onCmdClick);
}

TEST(PaletteGridClicks, RightClicksAndTheAddCell)
{
    Grid g;
    g.user(4);
    g.m().selectedIndices.set({0, 1});
    g->rightClickSwatch(3);
    EXPECT_EQ(g.bg, grey(3));
    // A right click replaces the selection {0, 1} with the swatch itself, just as Alt with a click
    // does.
    EXPECT_EQ(g.m().selectedIndices(), std::set<int> {3});
    EXPECT_EQ(g.m().selectedColorIndex(), 3);
    g->rightClickErase();
    EXPECT_EQ(g.bg, (PixelColor {0, 0, 0, 0}));
    // The erase cell changes only the background on a right click; the current swatch does not
    // move to -1 as it does after a left click.
    EXPECT_EQ(g.m().selectedColorIndex(), 3);

    g.fg = PixelColor {9, 8, 7, 255};
    g->clickAdd();
    EXPECT_EQ(g.active().colors.back(), (PixelColor {9, 8, 7, 255}));
    // The palette had swatches 0 to 3, so the added one has index 4 and becomes current.
    EXPECT_EQ(g.m().selectedColorIndex(), 4);
    EXPECT_EQ(g.lib.steps().back(), "Add Swatch");
}

TEST(PaletteGridClicks, TheAddCellAddsTheForegroundWhicheverRouteSetIt)
{
    Grid g;
    g.user(4);
    // A picker colour left over from earlier use. It must not be added once the foreground has
    // come from somewhere else.
    const PixelColor stale {255, 0, 0, 255};
    g.m().continuousPickerColor.set(stale);

    // A swatch click, then any other route (the eyedropper, a hex field).
    g->clickSwatch(2, {});
    g->clickAdd();
    EXPECT_EQ(g.active().colors.back(), grey(2));
    g.fg = PixelColor {0xFB, 0xF2, 0x36, 255};
    g->clickAdd();
    EXPECT_EQ(g.active().colors.back(), (PixelColor {0xFB, 0xF2, 0x36, 255}));

    // The picker set the foreground last, snapped in indexed mode: its own
    // colour is added, not the palette colour it snapped to.
    const PixelColor picked {9, 8, 7, 255};
    g.m().continuousPickerColor.set(picked);
    // The model can tell that the picker was last by comparing the foreground with the result
    // recorded here: both are grey(3), so the picked colour is added. After the click on swatch 1
    // they differ, and the foreground is used again.
    g.m().continuousPickerResult = grey(3);
    g.fg = grey(3);
    g->clickAdd();
    EXPECT_EQ(g.active().colors.back(), picked);
    // A later colour from elsewhere wins again.
    g->clickSwatch(1, {});
    g->clickAdd();
    EXPECT_EQ(g.active().colors.back(), grey(1));
    // Four swatches at the start plus four clicks on the add cell.
    EXPECT_EQ(g.active().colors.size(), 8u);
}

// A drop has four outcomes by target and source: filling a slot, moving a swatch, moving a
// selection, or moving to the end. The step name tells them apart in the history.
TEST(PaletteGridDrops, EachDropMovesByItsOwnRuleInOneStep)
{
    struct Case {
        const char* name;
        std::vector<PixelColor> colors;
        std::set<int> selection;
        int source;
        int target; // -1: the add cell
        std::vector<PixelColor> expected;
        const char* step;
    };
    const PixelColor a = grey(10), b = grey(20), c = grey(30), d = grey(40);
    const Case cases[] = {
        {"onto an empty slot", {a, slot, b}, {}, 0, 1, {a, b}, "Fill Empty Slot"},
        {"an empty slot onto a swatch", {a, slot, b}, {}, 1, 0, {slot, a, b}, "Move Swatch"},
        {"onto the add cell", {a, b, c, d}, {}, 1, -1, {a, c, d, b}, "Move Swatch"},
        {"a selection together", {a, b, c, d}, {0, 1, 3}, 1, 3, {c, a, b, d}, "Move Swatches"},
        {"a selection onto the add cell", {a, b, c, d}, {0, 1}, 0, -1, {c, d, a, b}, "Move Swatches"},
        {"one swatch", {a, b, c, d}, {}, 3, 0, {d, a, b, c}, "Move Swatch"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Grid g;
        g.lib.user("Drops", k.colors);
        g.m().selectedIndices.set(k.selection);
        const Palette before = g.active();
        g->beginReorderDrag(k.source);
        const bool taken = k.target < 0 ? g->dropOnAddCell() : g->dropOnSwatch(k.target);
        EXPECT_TRUE(taken);
        // A finished drop also ends the drag, so its source can't be used by a later drop.
        EXPECT_FALSE(g->dragSourceIndex());
        EXPECT_EQ(g.active().colors, k.expected);
        ASSERT_FALSE(g.lib.steps().empty());
        EXPECT_EQ(g.lib.steps().back(), k.step);
        // A manual order matches none of the sort rules, so the order shown switches to custom.
        EXPECT_EQ(g.m().activeSortOrder(), PaletteSortOrder::custom);
        g.lib.history.undo();
        EXPECT_EQ(g.active(), before) << "undo restores the palette exactly";
    }
}

TEST(PaletteGridDrops, ADropOntoItselfOrWithoutASourceIsRefused)
{
    Grid g;
    g.user(4);
    const Palette before = g.active();
    const std::size_t steps = g.lib.steps().size();
    g->beginReorderDrag(2);
    g->setDragTarget(2);
    EXPECT_FALSE(g->dropOnSwatch(2));
    // Even a refused drop ends the drag. That is why the drop on the add cell below has no source
    // left and is refused as well.
    EXPECT_FALSE(g->dragSourceIndex());
    EXPECT_FALSE(g->dragTargetIndex());
    EXPECT_FALSE(g->dropOnAddCell());
    EXPECT_EQ(g.active(), before);
    EXPECT_EQ(g.lib.steps().size(), steps);
    EXPECT_EQ(g.m().activeSortOrder(), PaletteSortOrder::index);
}

TEST(PaletteGridDrops, ALockedOwnPaletteMovesItsNewCopy)
{
    Grid g;
    g.user(4, "Locked");
    const int locked = g.m().activePaletteIndex();
    g.m().toggleLock(locked);
    g->beginReorderDrag(0);
    EXPECT_TRUE(g->dropOnSwatch(3));
    // The edit goes to a new unlocked palette, which becomes the active one; the index saved
    // before still leads to the locked original.
    EXPECT_NE(g.m().activePaletteIndex(), locked);
    EXPECT_EQ(g.active().name, "Locked (Copy)");
    EXPECT_FALSE(g.active().isLocked);
    // The swatch lands in front of the target. Once 0 is taken out, grey(3) stands at position 2,
    // and grey(0) is inserted there.
    EXPECT_EQ(g.active().colors, (std::vector<PixelColor> {grey(1), grey(2), grey(0), grey(3)}));
    EXPECT_EQ(g.m().palettes()[std::size_t(locked)].colors, greys(4)) << "the locked one stays";
}

TEST(PaletteGridBlockDrag, TheTargetFollowsThePointerWithinTheRoomLeft)
{
    Grid g;
    g.user(254);
    g.m().selectedIndices.set({10, 11, 12});
    EXPECT_EQ(g->blockTarget(2, 2, 8), 0) << "over the erase cell";
    // Cells are 25 wide, so x = 77 falls in column 3. The erase cell takes up column 0, which
    // makes the target one less than the column: 2.
    EXPECT_EQ(g->blockTarget(3 * 25 + 2, 2, 8), 2);
    // x = 900 would be column 36. With eight columns it is held at column 7, which gives 6.
    EXPECT_EQ(g->blockTarget(900, 2, 8), 6) << "the column is capped at the last";
    // The upper limit is the larger of 256 and the palette size, less the number of selected
    // swatches: 256 - 3 = 253 here, and 1000 - 300 = 700 for the big palette below.
    EXPECT_EQ(g->blockTarget(2, 1e9, 8), 253) << "256 minus the selected";
    EXPECT_EQ(g->blockTarget(-50, -50, 8), 0);

    Grid big;
    big.user(1000);
    std::set<int> many;
    for (int k = 0; k < 300; ++k) many.insert(k);
    big.m().selectedIndices.set(many);
    EXPECT_EQ(big->blockTarget(0, 1e9, 8), 700) << "the block can reach the end of a big palette";
}

TEST(PaletteGridBlockDrag, EndingTheDragMovesTheBlockAsOneStep)
{
    Grid g;
    g.user(6);
    g.m().selectedIndices.set({0, 1});
    const Palette before = g.active();
    g->endSelectionDrag();
    EXPECT_EQ(g.active(), before) << "no target, no move";
    // x = 127 is column 5, so the target is 4. It counts positions in the palette before the move:
    // with 0 and 1 taken out, the block goes in at position 2, in front of grey(4).
    g->updateSelectionDrag(5 * 25 + 2, 2, 8);
    EXPECT_EQ(g->selectionDragTarget(), 4);
    g->endSelectionDrag();
    // Ending the drag clears the target, so a second call would find nothing to move.
    EXPECT_FALSE(g->selectionDragTarget());
    EXPECT_EQ(g.active().colors, (std::vector<PixelColor> {grey(2), grey(3), grey(0), grey(1), grey(4), grey(5)}));
    EXPECT_EQ(g.m().activeSortOrder(), PaletteSortOrder::custom);
    g.lib.history.undo();
    EXPECT_EQ(g.active(), before);
}

// Only indexed mode warns. The tolerance applies to each channel by itself, alpha included: (11,
// 19, 31, 254) is one away from (10, 20, 30, 255) in all four and passes, while a red of 12 is two
// away and warns although the rest match.
TEST(PaletteGridRows, TheOffPaletteWarningAllowsOneStepOnEveryChannel)
{
    struct Case {
        ColorMode mode;
        PixelColor palette;
        PixelColor foreground;
        bool warns;
    };
    const Case cases[] = {
        {ColorMode::indexed, {11, 19, 31, 254}, {10, 20, 30, 255}, false},
        {ColorMode::indexed, {12, 20, 30, 255}, {10, 20, 30, 255}, true},
        {ColorMode::indexed, Palette::emptySlotColor, {0, 0, 0, 0}, false},
        {ColorMode::rgba, {12, 20, 30, 255}, {10, 20, 30, 255}, false},
        {ColorMode::grayscale, {12, 20, 30, 255}, {10, 20, 30, 255}, false},
    };
    for (const Case& c : cases) {
        Grid g;
        g.lib.user("W", {c.palette});
        g.mode = c.mode;
        g.fg = c.foreground;
        EXPECT_EQ(g->showsOffPaletteWarning(g.frame()), c.warns) << int(c.mode) << " " << int(c.palette.r);
    }
    Grid empty;
    empty.lib.user("Empty", {});
    empty.mode = ColorMode::indexed;
    // A palette without colours has nothing the foreground could match.
    EXPECT_TRUE(empty->showsOffPaletteWarning(empty.frame()));
}

TEST(PaletteGridRows, SnapAndPlusTakeTheForegroundToThePalette)
{
    Grid g;
    g.lib.user("S", {PixelColor {200, 0, 0, 255}, PixelColor {0, 0, 200, 255}});
    g.fg = PixelColor {10, 10, 190, 255};
    // (10, 10, 190) is 10 away from the blue swatch in each colour channel but 190 away from the
    // other in red and in blue, so swatch 1 wins and becomes current.
    g->snapToPalette();
    EXPECT_EQ(g.fg, (PixelColor {0, 0, 200, 255}));
    EXPECT_EQ(g.m().selectedColorIndex(), 1);
    g.fg = PixelColor {1, 2, 3, 255};
    g->addForegroundColor();
    EXPECT_EQ(g.active().colors.back(), (PixelColor {1, 2, 3, 255}));
    EXPECT_EQ(g.lib.steps().back(), "Add Swatch");
}

TEST(PaletteGridRows, RampsAreMadeFromTheSelectionInIndexOrder)
{
    Grid g;
    g.user(10);
    Palette p = g.active();
    p.ramps = {ColorRamp {Uuid::random(), "A", {0}}, ColorRamp {Uuid::random(), "B", {1}}};
    // The two ends are set to red and blue so that the blend between them differs from the greys
    // at 3, 4 and 5; the checks after generating rely on that.
    p.colors[2] = PixelColor {255, 0, 0, 255};
    p.colors[6] = PixelColor {0, 0, 255, 255};
    g.m().updatePalette(g.m().activePaletteIndex(), p);
    g->clickSwatch(7, plain);
    g->clickSwatch(3, command);
    g->clickSwatch(5, command);
    EXPECT_EQ(g->multiSelectionText(), "3 selected");
    g->createRamp();
    ASSERT_EQ(g.active().ramps.size(), 3u);
    // The name comes from the number of ramps already there, two plus one. The indices are in
    // ascending order although the clicks came as 7, 3, 5.
    EXPECT_EQ(g.active().ramps[2].name, "Ramp 3");
    EXPECT_EQ(g.active().ramps[2].indices, (std::vector<int> {3, 5, 7}));
    EXPECT_EQ(g.lib.steps().back(), "Create Ramp");

    g.m().selectedIndices.set({2, 6});
    // The literal is split because a hex escape takes in as many hex digits as follow: written as
    // one piece, the 6 would become part of the escape. The three bytes are an en dash in UTF-8.
    EXPECT_EQ(g.cellOf(2).rampRangeLabel, "2\xE2\x80\x93" "6");
    ASSERT_TRUE(g->callbacks(g.frame(), 2).onGenerateRamp);
    // before is a copy, so it keeps the old colours, while after below is a reference to the
    // active palette and is read only until the undo.
    const Palette before = g.active();
    g->callbacks(g.frame(), 2).onGenerateRamp();
    EXPECT_TRUE(g.m().selectedIndices().empty());
    const Palette& after = g.active();
    // Only 2 and 6 were selected; generating also takes in the swatches between them and writes
    // new colours there, as one step together with the ramp.
    EXPECT_EQ(after.ramps.back().indices, (std::vector<int> {2, 3, 4, 5, 6}));
    for (int k : {3, 4, 5}) EXPECT_NE(after.colors[std::size_t(k)], before.colors[std::size_t(k)]) << k;
    EXPECT_EQ(g.lib.steps().back(), "Generate Ramp");
    g.lib.history.undo();
    EXPECT_EQ(g.active(), before);
    EXPECT_EQ(rampRangeLabel({4}), std::nullopt);
    EXPECT_EQ(g->multiSelectionText(), std::nullopt);
}

TEST(PaletteGridRows, SortingReordersOnceAndTheResetRestoresABuiltIn)
{
    Grid g;
    g.lib.user("Sort", {PixelColor {11, 0, 0, 255}, slot, PixelColor {10, 200, 5, 255}, PixelColor {10, 200, 0, 255}});
    const Palette before = g.active();
    // The count takes in the empty slot: three colours and one slot read as four.
    EXPECT_EQ(PaletteGridModel::colorCountText(before), "4 colors");
    Palette one;
    one.colors.resize(1);
    EXPECT_EQ(PaletteGridModel::colorCountText(one), "1 color");
    g->pickSortOrder(PaletteSortOrder::red);
    EXPECT_EQ(g.active().colors,
        (std::vector<PixelColor> {{10, 200, 0, 255}, {10, 200, 5, 255}, {11, 0, 0, 255}, slot}));
    EXPECT_EQ(g.lib.steps().back(), "Sort by Red");
    EXPECT_EQ(g.m().activeSortOrder(), PaletteSortOrder::red);
    g.lib.history.undo();
    EXPECT_EQ(g.active(), before);

    g->pickSortOrder(PaletteSortOrder::hue);
    EXPECT_EQ(g.active().colors.back(), slot) << "empty slots end up last";
    EXPECT_EQ(g.lib.steps().back(), "Sort by Hue");
    const std::size_t steps = g.lib.steps().size();
    // Picking index or custom only changes the order shown. The colours stay as the last sort left
    // them, and no history step is added.
    for (PaletteSortOrder o : {PaletteSortOrder::index, PaletteSortOrder::custom}) {
        const Palette now = g.active();
        g->pickSortOrder(o);
        EXPECT_EQ(g.active(), now);
        EXPECT_EQ(g.m().activeSortOrder(), o);
    }
    EXPECT_EQ(g.lib.steps().size(), steps);

    // Hue puts greys (black among them) after every colour.
    Grid h;
    h.lib.user("Hue", {PixelColor {0, 0, 0, 255}, PixelColor {128, 128, 128, 255}, PixelColor {0, 0, 255, 255},
                          PixelColor {255, 0, 0, 255}});
    h->pickSortOrder(PaletteSortOrder::hue);
    const auto& hc = h.active().colors;
    EXPECT_EQ(hc[2], (PixelColor {0, 0, 0, 255}));
    EXPECT_EQ(hc[3], (PixelColor {128, 128, 128, 255}));

    // A built-in: sorted in place, then reset to its definition.
    g.builtIn(0);
    // Taken as a copy, because the palette behind the pointer is about to be sorted.
    const Palette original = *g.frame().palette;
    EXPECT_FALSE(g->showsResetOrder(original));
    g->pickSortOrder(PaletteSortOrder::value);
    // The reset is offered only while the order differs from the definition: hidden at first,
    // shown after the sort, hidden again once reset.
    EXPECT_TRUE(g->showsResetOrder(*g.frame().palette));
    g->resetOrder();
    EXPECT_EQ(g.frame().palette->colors, original.colors);
    EXPECT_FALSE(g->showsResetOrder(*g.frame().palette));
    EXPECT_EQ(g.m().activeSortOrder(), PaletteSortOrder::index);
}

} // namespace
